/*
 * Exercises a ustar archive writer and two readers over the same format, the stream-like C calls
 * and the by-name index, from a file and from a buffer in memory. Most tests build a small package
 * with the writer, keep its bytes as a string, damage or cut them at known offsets, and then check
 * what the readers list, load or refuse. Offsets follow from the 512-byte record: a header takes
 * one record and its data is padded to whole ones. A last group runs tar, bsdtar and Python's
 * tarfile through the shell to compare both directions. Each test works in its own temporary
 * folder.
 */
#include "engine/app/Tar.h"
#include "engine/app/TarIndex.h"
#include "tests/support/LogCapture.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// A temporary folder for the test's files, removed at the end.
class TempDir : public Tvr::Test::TempFolder
{
public:
    TempDir() : TempFolder("tvr-tar") {}
};

std::string ReadFile(const std::string& path)
{
    return Tvr::Test::ReadWholeFile(path);
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    Tvr::Test::WriteWholeFile(path, bytes);
}

// Makes one shell word of a path that may hold spaces. The text must not contain a single quote
// itself, since that would end the quoting early.
std::string Quote(const std::string& text)
{
    return "'" + text + "'";
}

// Runs a shell command with its standard output captured; the exit status of the command.
int RunShell(const std::string& command, std::string* output = nullptr)
{
    // mkstemp replaces the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/tvr-tar-out-XXXXXX";
    const int fd = mkstemp(pattern);
    if (fd < 0)
    {
        return -1;
    }
    // The shell opens the file again by name, so the descriptor is not needed; the empty file
    // stays and keeps the name reserved.
    close(fd);
    // The parentheses make the redirection cover a whole chain such as "cd src && tar ...", and
    // 2>&1 puts error text into the same file for the failure messages. std::system returns a wait
    // status, which on Linux is 256 for exit code 1, so callers compare it with 0 and nothing
    // else.
    const int status = std::system(("(" + command + ") > " + Quote(pattern) + " 2>&1").c_str());
    if (output != nullptr)
    {
        *output = ReadFile(pattern);
    }
    std::remove(pattern);
    return status;
}

// "command -v" is built into the shell and fails when the name is not found, so the tool itself is
// not started.
bool HaveTool(const std::string& tool)
{
    return RunShell("command -v " + tool) == 0;
}

// getline drops the line ends, and a final newline adds no empty entry: "a\nb\n" gives two lines.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
    {
        lines.push_back(line);
    }
    return lines;
}

// Bytes that cross a record boundary and hold every byte value.
std::string BinaryBytes(size_t count)
{
    // The factor 7 is odd and so shares no divisor with 256, which means that 256 indexes in a row
    // give 256 different values: 3, 10, 17 and so on. Counts under 256 therefore miss some values,
    // and counts over 512 are needed to cross a record.
    std::string bytes(count, '\0');
    for (size_t i = 0; i < count; ++i)
    {
        bytes[i] = static_cast<char>((i * 7 + 3) & 0xFF);
    }
    return bytes;
}

// One entry for the writer. For a directory the data is ignored, because a directory header is
// written with no data after it.
struct Member
{
    std::string name;
    std::string data;
    bool directory = false;
};

// A package written by our writer, returned as its bytes.
std::string WritePackage(const TempDir& dir, const std::vector<Member>& members, bool finalize = true)
{
    // The file name is fixed, so two calls on one folder use the same file. Callers have to keep
    // the returned bytes and not the path.
    const std::string path = dir / "written.tar";
    Tvr::mtar_t tar;
    EXPECT_EQ(Tvr::mtar_open(&tar, path.c_str(), "w"), Tvr::MTAR_ESUCCESS);
    for (const Member& member : members)
    {
        if (member.directory)
        {
            EXPECT_EQ(Tvr::mtar_write_dir_header(&tar, member.name.c_str()), Tvr::MTAR_ESUCCESS) << member.name;
            continue;
        }
        // The size goes into the header before the data, and the writer holds the member to it, so
        // the data that follows must have exactly this length. An empty member still makes a write
        // of 0 bytes, which has to succeed.
        const unsigned size = static_cast<unsigned>(member.data.size());
        EXPECT_EQ(Tvr::mtar_write_file_header(&tar, member.name.c_str(), size), Tvr::MTAR_ESUCCESS) << member.name;
        EXPECT_EQ(Tvr::mtar_write_data(&tar, member.data.data(), size), Tvr::MTAR_ESUCCESS) << member.name;
    }
    // Leaving this out gives a package that ends right after the last member's padding, without
    // the two zero records that mark the end.
    if (finalize)
    {
        EXPECT_EQ(Tvr::mtar_finalize(&tar), Tvr::MTAR_ESUCCESS);
    }
    // The archive is closed before the file is read back, so that nothing is still waiting in a
    // stream buffer.
    EXPECT_EQ(Tvr::mtar_close(&tar), Tvr::MTAR_ESUCCESS);
    return ReadFile(path);
}

// Recomputes a header's checksum after a test changed one of its fields.
void FixChecksum(std::string& tar, size_t headerPos)
{
    // The checksum is the sum of the 512 header bytes with its own field, bytes 148 to 155,
    // counted as eight spaces. A full header must lie at headerPos, because the loop reads all of
    // it without a range check.
    unsigned sum = 0;
    for (size_t i = 0; i < 512; ++i)
    {
        sum += (i >= 148 && i < 156) ? ' ' : static_cast<unsigned char>(tar[headerPos + i]);
    }
    char field[9];
    // Six octal digits are enough: the largest possible sum is 504 * 255 + 8 * 32 = 128776, below
    // 8^6 = 262144. The seven bytes copied are the digits and the NUL, and a space fills the
    // eighth.
    std::snprintf(field, sizeof(field), "%06o", sum);
    std::memcpy(&tar[headerPos + 148], field, 7);
    tar[headerPos + 155] = ' ';
}

// Clears the whole field first, so a short value ends in NULs and an empty one leaves the field
// all zero. A value longer than the field is cut. The checksum is not touched, so a test that
// wants to get past it calls FixChecksum afterwards.
void SetField(std::string& tar, size_t offset, size_t length, const std::string& value)
{
    std::memset(&tar[offset], 0, length);
    std::memcpy(&tar[offset], value.data(), std::min(length, value.size()));
}

// A failed read gives a marker text and not an empty string, so a comparison can tell a missing
// member from one that exists with no data.
std::string MemberText(Tvr::TarIndex& index, const std::string& name)
{
    std::unique_ptr<unsigned char[]> data;
    uint32_t size = 0;
    if (!index.ReadMember(name, data, size))
    {
        return "<unreadable>";
    }
    return std::string(reinterpret_cast<const char*>(data.get()), size);
}

// Same idea as MemberText, but through the pointer into the opened buffer, which an index opened
// from a file does not offer.
std::string ViewText(const Tvr::TarIndex& index, const std::string& name)
{
    const unsigned char* data = nullptr;
    uint32_t size = 0;
    if (!index.MemberView(name, data, size))
    {
        return "<no view>";
    }
    return std::string(reinterpret_cast<const char*>(data), size);
}

// This folder path has 7 + 61 + 51 = 119 bytes, and the file path below has 136. Both are over the
// 100 bytes of the header's name field, so they fit only when split at a slash between the prefix
// and name fields. The file path is built from this one and must stay after it.
const std::string kLongDir = "Assets/" + std::string(60, 'd') + "/" + std::string(50, 'e') + "/";
const std::string kLongFile = kLongDir + "sprite_h\xc3\xa9ros.png";
} // namespace

TEST(Tar, StrerrorNamesEveryCode)
{
    // The last row is a code outside the list and checks the fallback text.
    const std::pair<int, const char*> rows[] = {
        {Tvr::MTAR_ESUCCESS, "success"},
        {Tvr::MTAR_EFAILURE, "failure"},
        {Tvr::MTAR_EOPENFAIL, "could not open"},
        {Tvr::MTAR_EREADFAIL, "could not read"},
        {Tvr::MTAR_EWRITEFAIL, "could not write"},
        {Tvr::MTAR_ESEEKFAIL, "could not seek"},
        {Tvr::MTAR_EBADCHKSUM, "bad checksum"},
        {Tvr::MTAR_ENULLRECORD, "null record"},
        {Tvr::MTAR_ENOTFOUND, "file not found"},
        {Tvr::MTAR_EBADHEADER, "bad header"},
        {-100, "unknown error"},
    };
    for (const auto& [code, text] : rows)
    {
        EXPECT_STREQ(Tvr::mtar_strerror(code), text) << code;
    }
}

TEST(Tar, WrittenPackageReadsBackThroughTheCApi)
{
    TempDir dir;
    const std::string binary = BinaryBytes(700);
    const std::string tar = WritePackage(
        dir,
        {{"project.tvp", "first"}, {"Scenes/a.sne", binary}, {"empty.txt", ""}, {"project.tvp", "second, longer"}});
    // Headers, data padded to 512, then two zero records.
    ASSERT_EQ(tar.size(), 512u * (1 + 1 + 1 + 2 + 1 + 1 + 1 + 2));
    // The end marker is two zero records, 1024 bytes. With it the package comes to 10 records, or
    // 5120 bytes.
    EXPECT_EQ(tar.substr(tar.size() - 1024), std::string(1024, '\0'));
    // The magic is "ustar" with its NUL, then the version "00". The literal is in two parts
    // because "\000" in one piece would be read as a single NUL, and the length is given because
    // the text contains a NUL.
    EXPECT_EQ(tar.substr(257, 8), std::string("ustar\0"
                                              "00",
                                              8));

    Tvr::mtar_t mtar;
    ASSERT_EQ(Tvr::mtar_memory_open(&mtar, tar.data(), tar.size()), Tvr::MTAR_ESUCCESS);
    Tvr::mtar_header_t h;
    // Finding a member leaves the archive at its header, and mtar_read_data then reads that
    // member's data, so the find has to come before the read.
    ASSERT_EQ(Tvr::mtar_find(&mtar, "project.tvp", &h), Tvr::MTAR_ESUCCESS);
    EXPECT_EQ(h.size, 14u) << "the later duplicate wins";
    EXPECT_EQ(h.type, Tvr::MTAR_TREG);
    EXPECT_EQ(h.mode, 0664u);
    std::string data(h.size, '\0');
    ASSERT_EQ(Tvr::mtar_read_data(&mtar, data.data(), h.size), Tvr::MTAR_ESUCCESS);
    EXPECT_EQ(data, "second, longer");

    // Data read in pieces, and a read past the member's end refused without losing the place.
    ASSERT_EQ(Tvr::mtar_find(&mtar, "Scenes/a.sne", &h), Tvr::MTAR_ESUCCESS);
    // The position stays on the header while the data is read. The checks below expect this same
    // value after a refused read and again after the last piece.
    const unsigned headerPos = mtar.pos;
    std::string tooMuch(h.size + 1, '\0');
    EXPECT_EQ(Tvr::mtar_read_data(&mtar, tooMuch.data(), h.size + 1), Tvr::MTAR_EREADFAIL);
    EXPECT_EQ(mtar.pos, headerPos);
    std::string pieces(h.size, '\0');
    // The pieces are 300 and 400 bytes. The second starts in the middle of the first data record
    // and runs into the next, so it depends on the archive remembering how much was already read.
    ASSERT_EQ(Tvr::mtar_read_data(&mtar, pieces.data(), 300), Tvr::MTAR_ESUCCESS);
    ASSERT_EQ(Tvr::mtar_read_data(&mtar, pieces.data() + 300, h.size - 300), Tvr::MTAR_ESUCCESS);
    EXPECT_EQ(pieces, binary);
    EXPECT_EQ(mtar.pos, headerPos);

    ASSERT_EQ(Tvr::mtar_find(&mtar, "empty.txt", &h), Tvr::MTAR_ESUCCESS);
    EXPECT_EQ(h.size, 0u);
    // A null buffer is accepted when nothing is to be read.
    EXPECT_EQ(Tvr::mtar_read_data(&mtar, nullptr, 0), Tvr::MTAR_ESUCCESS);

    // Names are compared byte for byte, so a capital letter is enough to miss.
    EXPECT_EQ(Tvr::mtar_find(&mtar, "Project.tvp", &h), Tvr::MTAR_ENOTFOUND);
    EXPECT_EQ(Tvr::mtar_close(&mtar), Tvr::MTAR_ESUCCESS);
}

TEST(Tar, WriterKeepsLongNamesWholeOrRefusesThem)
{
    // A name fits if it has at most 100 bytes, or if some slash leaves 1 to 155 bytes before it
    // and at most 100 after it; the slash itself is not stored. The longest is thus 155 + 1 + 100
    // = 256. In the row over 256 bytes the first slash leaves 141 bytes for the name and the
    // second leaves 181 for the prefix, so neither works.
    struct Row
    {
        const char* label;
        std::string name;
        bool accepted;
    } rows[] = {
        {"100 bytes, no slash", std::string(100, 'n'), true},
        {"101 bytes, no slash", std::string(101, 'n'), false},
        {"prefix 155 + name 100", std::string(155, 'p') + "/" + std::string(100, 'n'), true},
        {"asset path over 100", kLongFile, true},
        {"last component over 100", "Assets/" + std::string(101, 'n'), false},
        {"only split leaves a 156-byte prefix", std::string(156, 'p') + "/x", false},
        {"over 256 bytes", std::string(120, 'p') + "/" + std::string(60, 'q') + "/" + std::string(80, 'n'), false},
        {"leading slash is the only split", "/" + std::string(100, 'n'), false},
        {"empty", "", false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.label);
        TempDir dir;
        const std::string path = dir / "out.tar";
        // Created anew for each row, so the message counts below belong to this row's name alone.
        Tvr::Test::LogCapture log;
        Tvr::mtar_t tar;
        ASSERT_EQ(Tvr::mtar_open(&tar, path.c_str(), "w"), Tvr::MTAR_ESUCCESS);
        const int err = Tvr::mtar_write_file_header(&tar, row.name.c_str(), 3);
        if (!row.accepted)
        {
            // A refusal has to leave no trace but one log message. The file is still empty after
            // the close, so a caller can leave the member out and carry on with the next one.
            EXPECT_EQ(err, Tvr::MTAR_EFAILURE);
            EXPECT_EQ(tar.pos, 0u) << "nothing is written for a refused name";
            EXPECT_EQ(log.Messages().size(), 1u);
            Tvr::mtar_close(&tar);
            EXPECT_EQ(fs::file_size(path), 0u);
            continue;
        }
        ASSERT_EQ(err, Tvr::MTAR_ESUCCESS);
        ASSERT_EQ(Tvr::mtar_write_data(&tar, "abc", 3), Tvr::MTAR_ESUCCESS);
        ASSERT_EQ(Tvr::mtar_finalize(&tar), Tvr::MTAR_ESUCCESS);
        Tvr::mtar_close(&tar);
        EXPECT_TRUE(log.Messages().empty());

        // The reader has to join prefix and name with the slash again, so a wrong split would show
        // up here as a changed name.
        Tvr::TarIndex index;
        ASSERT_TRUE(index.OpenFile(path.c_str()));
        EXPECT_EQ(index.Names(), std::vector<std::string>{row.name});
        EXPECT_EQ(MemberText(index, row.name), "abc");
    }
}

TEST(Tar, WriterMisuseKeepsTheArchiveWalkable)
{
    TempDir dir;
    Tvr::Test::LogCapture log;
    const std::string path = dir / "out.tar";
    Tvr::mtar_t tar;
    ASSERT_EQ(Tvr::mtar_open(&tar, path.c_str(), "w"), Tvr::MTAR_ESUCCESS);
    // Member "a" promises 4 bytes. The 6-byte write is refused as a whole, "ab" brings the count
    // to 2, and until "cd" completes it neither a new header nor the end marker is accepted.
    // Either one would land where a reader expects the rest of the data.
    ASSERT_EQ(Tvr::mtar_write_file_header(&tar, "a", 4), Tvr::MTAR_ESUCCESS);
    EXPECT_EQ(Tvr::mtar_write_data(&tar, "abcdef", 6), Tvr::MTAR_EFAILURE) << "more data than declared";
    ASSERT_EQ(Tvr::mtar_write_data(&tar, "ab", 2), Tvr::MTAR_ESUCCESS);
    EXPECT_EQ(Tvr::mtar_write_file_header(&tar, "b", 1), Tvr::MTAR_EFAILURE) << "member a is unfinished";
    EXPECT_EQ(Tvr::mtar_finalize(&tar), Tvr::MTAR_EFAILURE);
    ASSERT_EQ(Tvr::mtar_write_data(&tar, "cd", 2), Tvr::MTAR_ESUCCESS);
    ASSERT_EQ(Tvr::mtar_finalize(&tar), Tvr::MTAR_ESUCCESS);
    Tvr::mtar_close(&tar);
    // One message for each of the three refused calls; the accepted ones log nothing.
    EXPECT_EQ(log.Messages().size(), 3u);

    Tvr::TarIndex index;
    ASSERT_TRUE(index.OpenFile(path.c_str()));
    EXPECT_EQ(index.Names(), std::vector<std::string>{"a"});
    EXPECT_EQ(MemberText(index, "a"), "abcd");

    // A memory archive is read-only.
    const std::string bytes = ReadFile(path);
    ASSERT_EQ(Tvr::mtar_memory_open(&tar, bytes.data(), bytes.size()), Tvr::MTAR_ESUCCESS);
    EXPECT_EQ(Tvr::mtar_write_file_header(&tar, "c", 0), Tvr::MTAR_EWRITEFAIL);
    Tvr::mtar_close(&tar);
}

TEST(TarIndex, NamesAreExactAndTheLaterDuplicateWins)
{
    TempDir dir;
    // Several of these names would fall together if the reader tidied paths: "./Scenes/a.sne" and
    // "Scenes/a.sne" must stay separate, and the double slash, the backslashes and the trailing
    // space must survive. Nine members give eight names, because project.tvp comes twice.
    const std::vector<Member> members = {
        {"project.tvp", "old"},         {"Scenes/", "", true},
        {"Scenes/a.sne", "scene"},      {"./Scenes/a.sne", "dot"},
        {"../outside.txt", "up"},       {"C:\\x\\y.png", "backslash"},
        {"Scenes//b.sne ", "odd"},      {"empty", ""},
        {"project.tvp", "new project"},
    };
    const std::string tar = WritePackage(dir, members);
    WriteFile(dir / "p.tar", tar);

    Tvr::TarIndex fromFile;
    Tvr::TarIndex fromMemory;
    ASSERT_TRUE(fromFile.OpenFile((dir / "p.tar").c_str()));
    ASSERT_TRUE(fromMemory.OpenBuffer(tar.data(), tar.size()));
    EXPECT_FALSE(fromFile.IsMemory());
    EXPECT_TRUE(fromMemory.IsMemory());
    // Names come sorted by byte value and not in archive order, with each duplicate listed once. A
    // slash sorts before letters, so "Scenes//b.sne " stands before "Scenes/a.sne".
    const std::vector<std::string> expectedNames = {"../outside.txt", "./Scenes/a.sne", "C:\\x\\y.png", "Scenes/",
                                                    "Scenes//b.sne ", "Scenes/a.sne",   "empty",        "project.tvp"};
    for (Tvr::TarIndex* index : {&fromFile, &fromMemory})
    {
        EXPECT_EQ(index->Names(), expectedNames);
        EXPECT_EQ(MemberText(*index, "project.tvp"), "new project");
        EXPECT_EQ(MemberText(*index, "./Scenes/a.sne"), "dot");
        EXPECT_EQ(MemberText(*index, "Scenes/a.sne"), "scene");
        EXPECT_EQ(MemberText(*index, "empty"), "");
        EXPECT_EQ(MemberText(*index, "Scenes/"), "");
        // Each of these differs from a stored name by case, a leading or trailing slash, or a
        // missing one. A folder is found only with its slash, so "Scenes" fails where "Scenes/"
        // works.
        for (const char* missing : {"scenes/a.sne", "Scenes/a.sne/", "/Scenes/a.sne", "Scenes", ""})
        {
            EXPECT_FALSE(index->Exists(missing)) << missing;
            EXPECT_EQ(MemberText(*index, missing), "<unreadable>") << missing;
        }
    }
    EXPECT_EQ(ViewText(fromMemory, "project.tvp"), "new project");
    EXPECT_EQ(ViewText(fromFile, "project.tvp"), "<no view>");

    // The view points into the caller's buffer: nothing was copied.
    const unsigned char* view = nullptr;
    uint32_t size = 0;
    ASSERT_TRUE(fromMemory.MemberView("Scenes/a.sne", view, size));
    EXPECT_GE(reinterpret_cast<const char*>(view), tar.data());
    EXPECT_LT(reinterpret_cast<const char*>(view), tar.data() + tar.size());

    // A package that was never finished (no end marker) still lists and loads what it holds.
    const std::string unfinished = WritePackage(dir, members, false);
    Tvr::TarIndex partial;
    ASSERT_TRUE(partial.OpenBuffer(unfinished.data(), unfinished.size()));
    EXPECT_EQ(partial.Names(), expectedNames);
    EXPECT_EQ(MemberText(partial, "project.tvp"), "new project");
}

TEST(TarIndex, CorruptFirstHeaderFailsTheOpen)
{
    TempDir dir;
    const std::string valid = WritePackage(dir, {{"a.txt", "alpha"}, {"b.txt", "beta"}});
    struct Row
    {
        const char* label;
        std::string bytes;
        int expected;
    };
    std::vector<Row> rows;
    rows.push_back({"empty", "", Tvr::MTAR_EREADFAIL});
    rows.push_back({"shorter than a header", valid.substr(0, 300), Tvr::MTAR_EREADFAIL});
    rows.push_back({"zero record", std::string(1024, '\0'), Tvr::MTAR_ENULLRECORD});
    rows.push_back({"not a tar", std::string(2048, 'x'), Tvr::MTAR_EBADCHKSUM});
    std::string renamed = valid;
    // Changing 'a' to 'A' lowers the byte sum by 32 while the stored checksum stays the same.
    renamed[0] = 'A';
    rows.push_back({"name changed, checksum not", renamed, Tvr::MTAR_EBADCHKSUM});
    std::string noChecksum = valid;
    SetField(noChecksum, 148, 8, "");
    rows.push_back({"checksum field empty", noChecksum, Tvr::MTAR_EBADCHKSUM});
    std::string badSize = valid;
    // Neither '9' nor 'x' is an octal digit. The checksum is repaired so that the header passes
    // that check and the failure comes from the size field; the next two cases do the same.
    SetField(badSize, 124, 12, "0000000009x");
    FixChecksum(badSize, 0);
    rows.push_back({"size not octal", badSize, Tvr::MTAR_EBADHEADER});
    std::string hugeSize = valid;
    // Eleven octal sevens are 8^11 - 1 = 8589934591, while 32 bits end at 4294967295.
    SetField(hugeSize, 124, 12, "77777777777");
    FixChecksum(hugeSize, 0);
    rows.push_back({"size over 32 bits", hugeSize, Tvr::MTAR_EBADHEADER});
    std::string base256 = valid;
    // A set high bit in the first byte marks a binary, big-endian size. The 1 has four bytes after
    // it, so the value is 2^32 = 4294967296, the first one that does not fit. The length is passed
    // because the literal contains NULs.
    SetField(base256, 124, 12, std::string("\x80\0\0\0\0\0\0\x01\0\0\0\0", 12));
    FixChecksum(base256, 0);
    rows.push_back({"base-256 size over 32 bits", base256, Tvr::MTAR_EBADHEADER});

    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.label);
        Tvr::mtar_t tar;
        EXPECT_EQ(Tvr::mtar_memory_open(&tar, row.bytes.data(), row.bytes.size()), row.expected);
        EXPECT_EQ(tar.stream, nullptr) << "a failed open leaves the archive closed";

        // An index that held a package loses it on a failed open.
        Tvr::TarIndex index;
        // Opened with a good package first, so the checks after the failed open show that the old
        // contents are dropped and not kept.
        ASSERT_TRUE(index.OpenBuffer(valid.data(), valid.size()));
        EXPECT_FALSE(index.OpenBuffer(row.bytes.data(), row.bytes.size()));
        EXPECT_FALSE(index.IsOpen());
        EXPECT_EQ(index.Count(), 0u);
        EXPECT_FALSE(index.Exists("a.txt"));
        EXPECT_EQ(MemberText(index, "a.txt"), "<unreadable>");

        WriteFile(dir / "bad.tar", row.bytes);
        EXPECT_FALSE(index.OpenFile((dir / "bad.tar").c_str()));
        EXPECT_FALSE(index.IsOpen());
    }

    Tvr::mtar_t tar;
    // These three opens fail before any header is looked at: a null buffer with a size, a file
    // that does not exist, and a mode other than reading or writing.
    EXPECT_EQ(Tvr::mtar_memory_open(&tar, nullptr, 10), Tvr::MTAR_EOPENFAIL);
    EXPECT_EQ(Tvr::mtar_open(&tar, (dir / "missing.tar").c_str(), "r"), Tvr::MTAR_EOPENFAIL);
    EXPECT_EQ(Tvr::mtar_open(&tar, (dir / "x.tar").c_str(), "a"), Tvr::MTAR_EOPENFAIL);
    Tvr::TarIndex index;
    EXPECT_FALSE(index.OpenFile((dir / "missing.tar").c_str()));
    EXPECT_FALSE(index.OpenFile(dir.Path().c_str())) << "a folder is not a package";
}

TEST(TarIndex, ScanKeepsWhatItReadBeforeABadHeader)
{
    TempDir dir;
    const std::string valid = WritePackage(dir, {{"a.txt", "alpha"}, {"b.txt", "beta"}, {"c.txt", "gamma"}});
    // Each member takes a header and one data record.
    struct Row
    {
        const char* label;
        size_t headerPos;
        bool zeroRecord;
        std::vector<std::string> names;
    } rows[] = {
        {"second checksum wrong", 1024, false, {"a.txt"}},
        {"third checksum wrong", 2048, false, {"a.txt", "b.txt"}},
        {"zero record in place of the second", 1024, true, {"a.txt"}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.label);
        std::string bytes = valid;
        if (row.zeroRecord)
        {
            // A zero record ends the scan, so c.txt is not listed although its own header is
            // intact.
            std::memset(&bytes[row.headerPos], 0, 512);
        }
        else
        {
            // Flips one bit in the second byte of the name, the '.', which lowers the sum by 32
            // and breaks the checksum. The first header is untouched in every row, so the open
            // itself still succeeds.
            bytes[row.headerPos + 1] ^= 0x20;
        }
        Tvr::TarIndex index;
        ASSERT_TRUE(index.OpenBuffer(bytes.data(), bytes.size()));
        EXPECT_EQ(index.Names(), row.names);
        EXPECT_EQ(MemberText(index, "a.txt"), "alpha");
    }
}

TEST(TarIndex, SizesPastTheEndNeverReadOutOfBounds)
{
    TempDir dir;
    const std::string valid = WritePackage(dir, {{"a.txt", "alpha"}, {"big.bin", BinaryBytes(2000)}});

    // Cut in the middle of the second member's data: listed, but not loadable from memory or file.
    const std::string truncated = valid.substr(0, 1024 + 512 + 1000);
    // A vector holds exactly these bytes, without the terminating NUL a std::string keeps after
    // its text, so even a one-byte overrun leaves the buffer and can be caught by a memory
    // checker.
    std::vector<unsigned char> exact(truncated.begin(), truncated.end());
    Tvr::TarIndex index;
    ASSERT_TRUE(index.OpenBuffer(exact.data(), exact.size()));
    EXPECT_EQ(index.Names(), (std::vector<std::string>{"a.txt", "big.bin"}));
    // Both outputs start with recognisable values. A failed read must clear the pointer, so that
    // no old data is taken for the member, and must leave the size as it was.
    std::unique_ptr<unsigned char[]> data(new unsigned char[1]);
    uint32_t size = 77;
    EXPECT_FALSE(index.ReadMember("big.bin", data, size));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 77u);
    EXPECT_EQ(ViewText(index, "big.bin"), "<no view>");
    EXPECT_EQ(MemberText(index, "a.txt"), "alpha");

    WriteFile(dir / "cut.tar", truncated);
    ASSERT_TRUE(index.OpenFile((dir / "cut.tar").c_str()));
    EXPECT_EQ(MemberText(index, "big.bin"), "<unreadable>");
    EXPECT_EQ(MemberText(index, "a.txt"), "alpha");

    // A header whose size reaches far past the data, and one whose next header would lie beyond 4 GiB
    // (the walk must stop rather than wrap around to an earlier position).
    for (const char* sizeField : {"07777777777", "37777777777"})
    {
        SCOPED_TRACE(sizeField);
        std::string bytes = valid;
        // The second header starts at 1024, with its size field 124 bytes in. The sizes are 2^30 -
        // 1 and 2^32 - 1. With the larger one the next header would be at 1536 + 2^32, which in 32
        // bits wraps to 1536, inside the package.
        SetField(bytes, 1024 + 124, 12, sizeField);
        FixChecksum(bytes, 1024);
        std::vector<unsigned char> buffer(bytes.begin(), bytes.end());
        ASSERT_TRUE(index.OpenBuffer(buffer.data(), buffer.size()));
        EXPECT_EQ(index.Names(), (std::vector<std::string>{"a.txt", "big.bin"}));
        EXPECT_EQ(MemberText(index, "big.bin"), "<unreadable>");
        EXPECT_EQ(ViewText(index, "big.bin"), "<no view>");

        WriteFile(dir / "huge.tar", bytes);
        ASSERT_TRUE(index.OpenFile((dir / "huge.tar").c_str()));
        EXPECT_EQ(index.Names(), (std::vector<std::string>{"a.txt", "big.bin"}));
        EXPECT_EQ(MemberText(index, "big.bin"), "<unreadable>");

        Tvr::mtar_t tar;
        ASSERT_EQ(Tvr::mtar_memory_open(&tar, buffer.data(), buffer.size()), Tvr::MTAR_ESUCCESS);
        ASSERT_EQ(Tvr::mtar_seek(&tar, 1024), Tvr::MTAR_ESUCCESS);
        EXPECT_EQ(Tvr::mtar_next(&tar), Tvr::MTAR_ESEEKFAIL);
        // 5000 bytes are within the declared size but more than the 3072 left after the header, so
        // the refusal has to come from the end of the buffer and not from the header's size.
        std::string sink(5000, '\0');
        // Goes back to the header, so the read does not depend on where the failed mtar_next left
        // the position.
        ASSERT_EQ(Tvr::mtar_seek(&tar, 1024), Tvr::MTAR_ESUCCESS);
        EXPECT_EQ(Tvr::mtar_read_data(&tar, sink.data(), 5000), Tvr::MTAR_EREADFAIL);
        Tvr::mtar_close(&tar);
    }
}

// A package cut short or with a damaged header says what is wrong, by the member where it happens; the
// members before it stay listed. A whole package has nothing to say.
TEST(TarIndex, DamageIsDescribedByTheMemberWhereItIs)
{
    TempDir dir;
    const std::string valid = WritePackage(dir, {{"a.txt", "alpha"}, {"big.bin", BinaryBytes(2000)}});
    std::string badHeader = valid;
    // Makes the 'i' of "big.bin" a capital without repairing the checksum. The damage text then
    // names the member before it, since a name from a damaged header cannot be relied on.
    badHeader[1024 + 1] ^= 0x20;
    // The second header is at 1024, its data at 1536, and the padded data ends at 3584, where the
    // end marker starts. Cut at 3584, both members are complete, yet the package still counts as
    // cut short because the marker is missing.
    struct Row
    {
        const char* label;
        std::string bytes;
        const char* damage;
    };
    const Row rows[] = {
        {"whole", valid, ""},
        {"cut inside the second member's data", valid.substr(0, 1024 + 512 + 1000),
         "it is cut short inside \"big.bin\""},
        {"cut inside the second header", valid.substr(0, 1024 + 100),
         "it is cut short after \"a.txt\" (its end is missing)"},
        {"cut before the end marker", valid.substr(0, 1024 + 512 + 2048),
         "it is cut short after \"big.bin\" (its end is missing)"},
        {"second header damaged", badHeader, "the header after \"a.txt\" is damaged"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.label);
        std::vector<unsigned char> buffer(row.bytes.begin(), row.bytes.end());
        Tvr::TarIndex index;
        ASSERT_TRUE(index.OpenBuffer(buffer.data(), buffer.size()));
        EXPECT_EQ(index.GetDamage(), row.damage);
        EXPECT_EQ(MemberText(index, "a.txt"), "alpha");
        WriteFile(dir / "package.tar", row.bytes);
        ASSERT_TRUE(index.OpenFile((dir / "package.tar").c_str()));
        EXPECT_EQ(index.GetDamage(), row.damage);
        // Closing also clears the damage text, so it is not carried over to a package opened
        // later.
        index.Close();
        EXPECT_EQ(index.GetDamage(), "");
    }
}

TEST(TarIndex, SeededMutationsNeverCrash)
{
    TempDir dir;
    const std::string valid = WritePackage(dir, {{"project.tvp", "project"},
                                                 {"Scenes/", "", true},
                                                 {kLongFile, BinaryBytes(600)},
                                                 {"empty", ""},
                                                 {"project.tvp", "again"}});
    const std::vector<std::string> names = {"project.tvp", "Scenes/", kLongFile, "empty"};
    // The fixed seed repeats the same rounds on each run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937 random(20240611u);
    // Gives a number from 0 to bound - 1. The bound must not be 0, because the subtraction would
    // wrap to the largest size_t.
    auto pick = [&random](size_t bound) { return std::uniform_int_distribution<size_t>(0, bound - 1)(random); };
    // Bytes that mean something in a header: octal digits, the space and NUL that end a number, a
    // high bit as in binary sizes, and the slash. The length is given because of the NUL in the
    // middle.
    const std::string interesting = std::string("01234567 \0\x80\xff/", 13);

    size_t opened = 0;
    for (int round = 0; round < 6000; ++round)
    {
        std::string bytes = valid;
        const size_t mutations = 1 + pick(6);
        for (size_t m = 0; m < mutations; ++m)
        {
            const size_t at = pick(bytes.size());
            bytes[at] = pick(2) == 0 ? static_cast<char>(pick(256)) : interesting[pick(interesting.size())];
        }
        if (pick(4) == 0)
        {
            // The new length can be anything from 0 to the full size, so cuts inside a header and
            // an empty package both occur.
            bytes.resize(pick(bytes.size() + 1));
        }
        // Repairing the checksums lets most rounds get past the header check into sizes and names.
        if (pick(2) == 0)
        {
            for (size_t pos = 0; pos + 512 <= bytes.size(); pos += 512)
            {
                // The loop visits each full record, but only those that still carry the magic get
                // a new checksum. Data records are left alone, and FixChecksum never runs past the
                // end.
                if (bytes.compare(pos + 257, 5, "ustar") == 0)
                {
                    FixChecksum(bytes, pos);
                }
            }
        }
        std::vector<unsigned char> buffer(bytes.begin(), bytes.end());
        Tvr::TarIndex index;
        if (!index.OpenBuffer(buffer.data(), buffer.size()))
        {
            continue;
        }
        ++opened;
        for (const std::string& name : index.Names())
        {
            std::unique_ptr<unsigned char[]> data;
            uint32_t size = 0;
            if (index.ReadMember(name, data, size))
            {
                // A successful read gives a pointer even for a member of size 0; a failed read is
                // allowed here.
                ASSERT_NE(data, nullptr);
            }
            const unsigned char* view = nullptr;
            if (index.MemberView(name, view, size))
            {
                // The whole view has to end inside the buffer, whatever size the damaged header
                // claims.
                ASSERT_LE(view + size, buffer.data() + buffer.size());
            }
        }
        Tvr::mtar_t tar;
        if (Tvr::mtar_memory_open(&tar, buffer.data(), buffer.size()) == Tvr::MTAR_ESUCCESS)
        {
            Tvr::mtar_header_t h;
            // The size comes from a damaged header and may be close to 4 GiB, so larger members
            // are skipped before memory is set aside. The extra byte below keeps the buffer
            // pointer usable when the size is 0. The result of the read is ignored, since either
            // outcome is acceptable.
            if (Tvr::mtar_find(&tar, names[pick(names.size())].c_str(), &h) == Tvr::MTAR_ESUCCESS && h.size <= 4096)
            {
                std::vector<unsigned char> out(h.size + 1);
                Tvr::mtar_read_data(&tar, out.data(), h.size);
            }
            Tvr::mtar_close(&tar);
        }
        // Writing a file is slow, so the file reader gets at most 60 of the 6000 rounds.
        if (round % 100 == 0)
        {
            WriteFile(dir / "fuzz.tar", bytes);
            Tvr::TarIndex fileIndex;
            if (fileIndex.OpenFile((dir / "fuzz.tar").c_str()))
            {
                for (const std::string& name : fileIndex.Names())
                {
                    std::unique_ptr<unsigned char[]> data;
                    uint32_t size = 0;
                    fileIndex.ReadMember(name, data, size);
                }
            }
        }
    }
    // Without this floor the test could pass with every package turned away at its first header
    // and nothing else exercised.
    EXPECT_GT(opened, 1000u) << "the mutations should mostly reach past the first header";
}

// Packages made by the standard tools, and packages we write read by them.
class TarInterchange : public ::testing::Test
{
protected:
    // A source tree with a duplicate (appended later), an empty file, an empty folder, binary data and a
    // path over 100 bytes with non-ASCII bytes in it. Maps each member name to its final data.
    void MakeTree()
    {
        WriteFile(mDir / "src/project.tvp", "version 1");
        WriteFile(mDir / "src/empty.txt", "");
        WriteFile(mDir / "src/Scenes/a.sne", BinaryBytes(700));
        WriteFile(mDir / ("src/" + kLongFile), "long path data");
        fs::create_directories(mDir / "src/EmptyDir");
        // Already holds the second version of project.tvp, which is on disk only once the test
        // appends it. The folders have entries of their own, ending in a slash, because the tools
        // store each folder they walk through.
        mExpected = {
            {"project.tvp", "version 2, appended"},       {"empty.txt", ""}, {"Scenes/", ""},
            {"Scenes/a.sne", BinaryBytes(700)},           {"EmptyDir/", ""}, {"Assets/", ""},
            {"Assets/" + std::string(60, 'd') + "/", ""}, {kLongDir, ""},    {kLongFile, "long path data"},
        };
    }

    // Relies on std::map and Names() both sorting by byte value, so the two lists can be compared
    // directly. The ASSERT lines return from this helper only; the calling test goes on with its
    // next tool.
    void ExpectPackageLoads(const std::string& path)
    {
        std::vector<std::string> expectedNames;
        for (const auto& [name, data] : mExpected)
        {
            expectedNames.push_back(name);
        }
        const std::string bytes = ReadFile(path);
        Tvr::TarIndex fromFile;
        Tvr::TarIndex fromMemory;
        ASSERT_TRUE(fromFile.OpenFile(path.c_str()));
        ASSERT_TRUE(fromMemory.OpenBuffer(bytes.data(), bytes.size()));
        EXPECT_EQ(fromFile.Names(), expectedNames);
        EXPECT_EQ(fromMemory.Names(), expectedNames);
        for (const auto& [name, data] : mExpected)
        {
            SCOPED_TRACE(name);
            EXPECT_EQ(MemberText(fromFile, name), data);
            EXPECT_EQ(MemberText(fromMemory, name), data);
            EXPECT_EQ(ViewText(fromMemory, name), data);
        }
    }

    TempDir mDir;
    std::map<std::string, std::string> mExpected;
};

TEST_F(TarInterchange, PackagesFromGnuTarBsdtarAndPythonLoadByteIdentically)
{
    MakeTree();
    const std::string src = Quote(mDir / "src");
    // The commands run inside src, so the names are stored without a folder in front. The archive
    // is written outside src and cannot end up inside itself.
    const std::string members = "project.tvp empty.txt Scenes EmptyDir Assets";
    // Takes the mode, the archive and the names as arguments, so one script serves both steps: "w"
    // creates the package and "a" appends to it.
    const std::string python = "import sys, tarfile\n"
                               "mode, out, names = sys.argv[1], sys.argv[2], sys.argv[3:]\n"
                               "with tarfile.open(out, mode, format=tarfile.USTAR_FORMAT) as t:\n"
                               "    for n in names: t.add(n)\n";
    WriteFile(mDir / "make.py", python);
    struct Row
    {
        const char* tool;
        std::string create;
        std::string append;
    } rows[] = {
        {"tar", "tar --format=ustar -cf OUT " + members, "tar --format=ustar -rf OUT project.tvp"},
        {"bsdtar", "bsdtar --format ustar -cf OUT " + members, "bsdtar -rf OUT project.tvp"},
        {"python3", "python3 " + Quote(mDir / "make.py") + " w OUT " + members,
         "python3 " + Quote(mDir / "make.py") + " a OUT project.tvp"},
    };
    for (Row& row : rows)
    {
        SCOPED_TRACE(row.tool);
        if (!HaveTool(row.tool))
        {
            // A missing tool counts as a failure and not as a skip, while the remaining tools
            // still get their turn.
            ADD_FAILURE() << row.tool << " is not installed";
            continue;
        }
        const std::string out = mDir / (std::string(row.tool) + ".tar");
        // Puts the quoted path in place of the first "OUT". The command has to contain one, since
        // replace throws when find comes back without a position.
        auto withOut = [&out](std::string command) { return command.replace(command.find("OUT"), 3, Quote(out)); };
        // Sets the first version again, because the previous tool's turn left the second one on
        // disk. The file is changed between the two commands, so the package holds both versions
        // and the appended one must win.
        WriteFile(mDir / "src/project.tvp", "version 1");
        std::string log;
        ASSERT_EQ(RunShell("cd " + src + " && " + withOut(row.create), &log), 0) << log;
        WriteFile(mDir / "src/project.tvp", "version 2, appended");
        ASSERT_EQ(RunShell("cd " + src + " && " + withOut(row.append), &log), 0) << log;
        ExpectPackageLoads(out);
    }
}

TEST_F(TarInterchange, GnuLongNameAndPaxMembersAreListedLiterally)
{
    if (!HaveTool("tar"))
    {
        GTEST_SKIP() << "GNU tar is not installed";
    }
    MakeTree();
    const std::string src = Quote(mDir / "src");
    std::string log;
    ASSERT_EQ(RunShell("cd " + src + " && tar --format=gnu -cf " + Quote(mDir / "gnu.tar") + " Assets", &log), 0)
        << log;
    ASSERT_EQ(RunShell("cd " + src + " && tar --format=pax -cf " + Quote(mDir / "pax.tar") + " Assets", &log), 0)
        << log;

    Tvr::TarIndex index;
    ASSERT_TRUE(index.OpenFile((mDir / "gnu.tar").c_str()));
    // In the GNU format a long name is the data of a special member with this name, and the real
    // member follows with its name cut to 100 bytes. The index joins nothing, so it lists those
    // two and does not know the full 136-byte path.
    EXPECT_TRUE(index.Exists("././@LongLink"));
    EXPECT_TRUE(index.Exists(kLongFile.substr(0, 100)));
    EXPECT_FALSE(index.Exists(kLongFile));

    ASSERT_TRUE(index.OpenFile((mDir / "pax.tar").c_str()));
    // The pax format stores its extra attributes in members whose names contain "PaxHeaders". The
    // exact name is left to the tool, so a part of it is searched for.
    bool paxHeader = false;
    for (const std::string& name : index.Names())
    {
        paxHeader = paxHeader || name.find("PaxHeaders") != std::string::npos;
    }
    EXPECT_TRUE(paxHeader);
}

TEST_F(TarInterchange, OurPackagesExtractIdenticallyWithEveryTool)
{
    // The sizes cover no data, less than a record, 1500 bytes in three records, and 513 bytes, one
    // more than a record holds. The last name has 256 bytes, the longest the writer accepts, and
    // fills both name fields.
    const std::vector<Member> members = {
        {"project.tvp", "project data"},
        {"empty.txt", ""},
        {"Scenes/", "", true},
        {"Scenes/a.sne", BinaryBytes(1500)},
        {kLongDir + "sprite.png", BinaryBytes(513)},
        {std::string(155, 'p') + "/" + std::string(100, 'n'), "max"},
    };
    WriteFile(mDir / "ours.tar", WritePackage(mDir, members));
    // Kept in archive order, because the tools list members as they are stored, with the folder's
    // trailing slash.
    std::vector<std::string> listed;
    for (const Member& member : members)
    {
        listed.push_back(member.name);
    }
    const std::string archive = Quote(mDir / "ours.tar");

    for (const char* tool : {"tar", "bsdtar"})
    {
        SCOPED_TRACE(tool);
        if (!HaveTool(tool))
        {
            ADD_FAILURE() << tool << " is not installed";
            continue;
        }
        std::string output;
        ASSERT_EQ(RunShell(std::string(tool) + " -tf " + archive, &output), 0) << output;
        EXPECT_EQ(Lines(output), listed);
        // Each tool extracts into its own folder, so files left by one cannot hide a member the
        // other failed to extract.
        const std::string target = mDir / (std::string("x-") + tool);
        fs::create_directories(target);
        ASSERT_EQ(RunShell(std::string(tool) + " -xf " + archive + " -C " + Quote(target), &output), 0) << output;
        for (const Member& member : members)
        {
            SCOPED_TRACE(member.name);
            const std::string path = target + "/" + member.name;
            if (member.directory)
            {
                EXPECT_TRUE(fs::is_directory(path));
                continue;
            }
            ASSERT_TRUE(fs::is_regular_file(path));
            EXPECT_EQ(ReadFile(path), member.data);
        }
    }

    if (HaveTool("python3"))
    {
        std::string output;
        // The script stands in single quotes for the shell, so it must not contain one itself; the
        // archive path reaches it as an argument.
        ASSERT_EQ(RunShell("python3 -c 'import sys, tarfile\n"
                           "for m in tarfile.open(sys.argv[1]): print(m.name, m.size, m.isdir())' " +
                               archive,
                           &output),
                  0)
            << output;
        std::vector<std::string> expected;
        for (const Member& member : members)
        {
            std::string name = member.name;
            if (member.directory)
            {
                // tarfile reports folder names without the trailing slash the header carries, so
                // the folder is expected as "Scenes 0 True" and the first file as "project.tvp 12
                // False".
                name.pop_back();
            }
            expected.push_back(name + " " + std::to_string(member.data.size()) +
                               (member.directory ? " True" : " False"));
        }
        EXPECT_EQ(Lines(output), expected);
    }
}
