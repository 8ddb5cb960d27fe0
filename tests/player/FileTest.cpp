// File objects and file systems: disk files by mode, memory files' growth and seeks, the path functions,
// the two folders FileRead tries and the per-user data folder.
#include "client/host/Client.h"
#include "client/host/FileSystem_Base.h"
#include "client/host/File_Disk.h"
#include "client/host/File_Memory.h"
#include "player_macos/FileSystem_MacOS.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// Collects the warnings the file objects send through the host client.
class WarningClient : public Client
{
public:
    // Formats the message as printf would, so the tests compare finished text and not format
    // strings. Text beyond 1023 characters is cut to leave room for the closing zero.
    void Log_Warning(const char* format, ...) override
    {
        char text[1024];
        va_list arguments;
        va_start(arguments, format);
        std::vsnprintf(text, sizeof(text), format, arguments);
        va_end(arguments);
        warnings.push_back(text);
    }
    // Kept in order of arrival, as several tests compare the whole list.
    std::vector<std::string> warnings;
};

// GoogleTest makes a new fixture object for each test, so each one starts with its own folder and
// an empty list of warnings.
class FileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The global points into this fixture, so it must be set before a file object sends a
        // warning and cleared before the fixture is destroyed.
        gClient = &mClient;
        mRoot = mFolder.Path();
    }
    void TearDown() override { gClient = nullptr; }

    // Takes a name relative to the test's folder and returns the full path. Parent folders are
    // made first because an ofstream does not create them.
    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = mRoot + "/" + name;
        fs::create_directories(fs::path(path).parent_path());
        // The temporary stream closes at the end of this statement, so the bytes can be read from
        // disk as soon as the path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    static std::string ReadAll(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    WarningClient mClient;
    Tvr::Test::TempFolder mFolder;
    std::string mRoot;
};

TEST_F(FileTest, DiskFileModesOpenReadAndWriteAsTheirStreamsDo)
{
    struct Row
    {
        const char* name;
        FileMode_t mode;
        // Changes the outcome in read-write mode, where a missing file is then created; the last
        // row shows that read mode still fails with it set.
        bool create;
        bool exists;
        bool opens;
        uint64_t length; // after opening
        bool reads;
        bool writes;
    };
    const Row rows[] = {
        {"read existing", FILE_MODE_READ, false, true, true, 5, true, false},
        {"read missing", FILE_MODE_READ, false, false, false, 0, false, false},
        {"write truncates", FILE_MODE_WRITE, false, true, true, 0, false, true},
        {"write creates", FILE_MODE_WRITE, false, false, true, 0, false, true},
        {"read-write existing", FILE_MODE_READ_WRITE, false, true, true, 5, true, true},
        {"read-write missing", FILE_MODE_READ_WRITE, false, false, false, 0, false, false},
        {"read-write missing, create", FILE_MODE_READ_WRITE, true, false, true, 0, false, true},
        {"append", FILE_MODE_APPEND, false, true, true, 5, false, true},
        {"read missing, create ignored", FILE_MODE_READ, true, false, false, 0, false, false},
    };
    int index = 0;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // A new name for each row keeps a file created by one row from making a later "missing"
        // row find it.
        const std::string path = mRoot + "/mode" + std::to_string(index++) + ".bin";
        if (row.exists)
        {
            Write(fs::path(path).filename().string(), "hello");
        }
        File_Disk file("f", path.c_str(), row.mode, row.create);
        ASSERT_EQ(file.IsOpen(), row.opens);
        EXPECT_EQ(file.Length(), row.length);
        if (!row.opens)
        {
            // The rows that fail to open all start without a file, and the failed attempt must not
            // leave an empty one behind.
            EXPECT_EQ(fs::exists(path), false);
            continue;
        }
        char buffer[8] = {};
        // Tests for some bytes against none, not for an exact count. The append row has a length
        // of 5 but still expects 0, as that mode does not read.
        EXPECT_EQ(file.Read(buffer, 5) != 0, row.reads && row.length != 0);
        EXPECT_EQ(file.Write("abc", 3), row.writes ? 3u : 0u);
    }
}

TEST_F(FileTest, DiskFileReportsMisuseAsWarningsAndFailures)
{
    const std::string path = Write("data.bin", "0123456789");
    {
        File_Disk file("data.bin", path.c_str(), FILE_MODE_READ, false);
        char buffer[16] = {};
        // Asking for zero bytes yields the "File is Empty!" warning even though the file holds ten
        // bytes.
        EXPECT_EQ(file.Read(buffer, 0), 0u);
        EXPECT_EQ(file.Write("x", 1), 0u);
        // Seeking from the end by 0 then telling gives the size; a bad origin fails and stays put.
        EXPECT_EQ(file.Seek(0, FILE_ORIGIN_END), 0);
        EXPECT_EQ(file.Tell(), 10);
        EXPECT_EQ(file.Seek(2, static_cast<FileOrigin_t>(3)), -1);
        EXPECT_EQ(file.Tell(), 10);
        // Sixteen bytes are asked for at offset 4 of 10, so the result is the 6 that remain. The
        // buffer began zeroed, which ends the string after them.
        EXPECT_EQ(file.ReadOffset(4, buffer, 16), 6);
        EXPECT_STREQ(buffer, "456789");
    }
    // The path names an existing file, so the failure can come from the mode value alone.
    File_Disk invalid("bad", path.c_str(), static_cast<FileMode_t>(4), false);
    EXPECT_FALSE(invalid.IsOpen());
    File_Disk missing("missing.bin", (mRoot + "/missing.bin").c_str(), FILE_MODE_READ, false);
    File_Disk writer("w.bin", (mRoot + "/w.bin").c_str(), FILE_MODE_WRITE, false);
    char byte = 0;
    EXPECT_EQ(writer.Read(&byte, 1), 0u);
    // Comparing the whole list fixes the order and also shows that the successful calls, such as
    // the short ReadOffset, warn of nothing.
    EXPECT_EQ(mClient.warnings, (std::vector<std::string>{
                                    "Read data.bin File is Empty!",
                                    "Write data.bin not opened in write mode",
                                    "Seek bad origin for data.bin\n",
                                    " File_Disk Invalid file open mode",
                                    "Failed to open missing.bin (2: No such file or directory)",
                                    "Read w.bin not opened in read mode",
                                }));
}

TEST_F(FileTest, DiskFileLengthGrowsOnlyByBytesPastTheEnd)
{
    const std::string path = Write("len.bin", "abcdef");
    File_Disk file("len.bin", path.c_str(), FILE_MODE_READ_WRITE, false);
    // The write covers offsets 1 and 2, inside the six bytes, so the length must stay 6.
    EXPECT_EQ(file.WriteOffset(1, "XY", 2), 2);
    EXPECT_EQ(file.Length(), 6u);
    // Offset 5 plus 3 bytes ends at 8: one byte replaces the "f" and two extend the file, so the
    // length grows by 2 and not by 3.
    EXPECT_EQ(file.WriteOffset(5, "123", 3), 3);
    EXPECT_EQ(file.Length(), 8u);
    // A null argument flushes all open C output streams, so the test needs no access to the one
    // behind the file object.
    std::fflush(nullptr);
    file.Seek(0, FILE_ORIGIN_BEGIN);
    char buffer[9] = {};
    EXPECT_EQ(file.Read(buffer, 8), 8u);
    // The text goes from "abcdef" to "aXYdef" after the first write and to "aXYde123" after the
    // second.
    EXPECT_STREQ(buffer, "aXYde123");
}

// Writes one byte at a time so that each capacity step can be seen at the exact byte that causes
// it.
TEST_F(FileTest, MemoryFileGrowsTo1024ThenTwiceTheNeedAndKeepsATrailingZero)
{
    File_Memory file("grow");
    EXPECT_EQ(file.GetCapacity(), 0u);
    std::string expected;
    for (int i = 0; i < 1100; ++i)
    {
        // Cycling through the alphabet makes bytes lost or shifted by a move to a larger buffer
        // show up in the final comparison.
        const char c = static_cast<char>('a' + i % 26);
        ASSERT_EQ(file.Write(&c, 1), 1u);
        expected += c;
        if (i == 0)
        {
            EXPECT_EQ(file.GetCapacity(), 1024u);
        }
        // 1023 bytes and the zero fill 1024; the 1024th byte needs 1025 and gets 2050.
        if (i == 1023)
        {
            EXPECT_EQ(file.GetCapacity(), 2050u);
        }
        // The pointer is fetched anew on each pass because growth may move the data, and a kept
        // pointer could then dangle.
        ASSERT_EQ(file.GetData()[file.Length()], '\0');
    }
    EXPECT_EQ(file.Length(), 1100u);
    EXPECT_EQ(std::string(file.GetData(), file.Length()), expected);

    // SetLength grows to exactly the length asked and leaves the cursor alone.
    file.SetLength(5000);
    EXPECT_EQ(file.GetCapacity(), 5000u);
    EXPECT_EQ(file.Tell(), 1100);
    file.SetLength(10);
    EXPECT_EQ(file.Length(), 10u);
    char buffer[4];
    EXPECT_EQ(file.Read(buffer, 4), 0u); // the cursor lies beyond the shortened end
    // Clearing with false resets the length and the cursor; the later call with true also leaves
    // no data buffer.
    file.Clear(false);
    EXPECT_EQ(file.Length(), 0u);
    EXPECT_EQ(file.Tell(), 0);
    file.Clear(true);
    EXPECT_EQ(file.GetData(), nullptr);
}

// The rows share one file, so their order matters: 2 from the current position gives 5 because the
// row before left the cursor at 3.
TEST_F(FileTest, MemorySeeksCountBackFromTheEndAndClampOutOfRange)
{
    const char bytes[] = "0123456789";
    File_Memory file("seek", bytes, 10);
    struct Row
    {
        long long offset;
        FileOrigin_t origin;
        int result;
        long position;
    };
    // An offset from the end counts backwards: 4 gives 10 - 4 = 6, and -3 would lie past the end.
    // Out-of-range seeks return -1 yet still move the cursor to the nearer limit, 0 or 10.
    const Row rows[] = {
        {0, FILE_ORIGIN_END, 0, 10},    {4, FILE_ORIGIN_END, 0, 6},        {3, FILE_ORIGIN_BEGIN, 0, 3},
        {2, FILE_ORIGIN_CURRENT, 0, 5}, {-5, FILE_ORIGIN_BEGIN, -1, 0},    {20, FILE_ORIGIN_BEGIN, -1, 10},
        {-3, FILE_ORIGIN_END, -1, 10},  {-20, FILE_ORIGIN_CURRENT, -1, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::to_string(row.offset) + " from " + std::to_string(row.origin));
        EXPECT_EQ(file.Seek(row.offset, row.origin), row.result);
        EXPECT_EQ(file.Tell(), row.position);
    }
    file.Seek(4, FILE_ORIGIN_BEGIN);
    // An unknown origin leaves the cursor alone and returns 0 here, whereas File_Disk returns -1
    // for the same misuse.
    EXPECT_EQ(file.Seek(1, static_cast<FileOrigin_t>(9)), 0);
    EXPECT_EQ(file.Tell(), 4);
    EXPECT_EQ(mClient.warnings.back(), "Seek bad origin for seek\n");
}

TEST_F(FileTest, MemoryFileOverReadOnlyBytesRefusesWrites)
{
    const char bytes[] = "constant";
    {
        // The bytes are const, which selects read-only access; SetData with const bytes below has
        // to give the same result.
        File_Memory file("ro", bytes, 8);
        char buffer[9] = {};
        EXPECT_EQ(file.Read(buffer, 8), 8u);
        EXPECT_STREQ(buffer, "constant");
        // The read left the cursor at the end. Going back to 0 means an accepted write would have
        // overwritten the first bytes and moved the cursor.
        file.Seek(0, FILE_ORIGIN_BEGIN);
        EXPECT_EQ(file.Write("XX", 2), 0u);
        EXPECT_EQ(file.Tell(), 0);
    }
    File_Memory view("view");
    view.SetData(bytes, 8);
    EXPECT_EQ(view.Write("XX", 2), 0u);
    EXPECT_STREQ(bytes, "constant");
    EXPECT_EQ(mClient.warnings,
              (std::vector<std::string>{"Write ro not opened in write mode", "Write view not opened in write mode"}));
}

TEST_F(FileTest, MemoryFileOutgrowingTheCallersBufferMovesToItsOwn)
{
    // Filled with dots so that the zero written after the text can be told from untouched bytes.
    char buffer[4] = {'.', '.', '.', '.'};
    {
        File_Memory file("small", buffer, sizeof(buffer));
        EXPECT_EQ(file.Write("ab", 2), 2u);
        // Two bytes and their closing zero need 3 of the 4 places, so the caller's buffer is still
        // in use. The explicit length of 3 keeps that zero in the comparison.
        EXPECT_EQ(std::string(buffer, 3), std::string("ab\0", 3));
        // Six bytes and a zero need 7 places, more than 4, so the earlier "ab" must be carried
        // over into the new buffer. The write succeeds in full although it also warns.
        EXPECT_EQ(file.Write("cdef", 4), 4u);
        EXPECT_NE(file.GetData(), buffer);
        EXPECT_EQ(std::string(file.GetData()), "abcdef");
    } // frees its own buffer, never the caller's
    EXPECT_EQ(mClient.warnings, (std::vector<std::string>{"Write exceeded maximum size 4"}));
}

TEST_F(FileTest, PathCollapsingFoldsSameAndParentFoldersOnlyAsWholeComponents)
{
    // Each pair is input and expected result. In "a/../../b" the first ".." removes "a" and the
    // second has nothing left to remove, so it stays. A ".." with no separator after it is also
    // kept, as in "a/b/..".
    const char* rows[][2] = {
        {"a/b/../c", "a/c"},
        {"/x/../y", "/y"},
        {"a/../b", "b"},
        {"../../a", "../../a"},
        {"./a/./b", "a/b"},
        {"a\\b\\..\\c", "a\\c"},
        {"name./x", "name./x"},
        {"a/.hidden", "a/.hidden"},
        {"a/..b/c", "a/..b/c"},
        {"a/b/..", "a/b/.."},
        {"/R/./Assets/", "/R/Assets/"},
        {"", ""},
        {"x/y/../../z", "z"},
        {"a/../../b", "../b"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row[0]);
        EXPECT_EQ(FileSystem_Base::MakePathCollapsed(row[0]), row[1]);
    }
}

TEST_F(FileTest, ExtensionIsTheTextAfterTheLastDotButNeverTheLastCharacter)
{
    // A name without a dot, or with its last dot at the very end, comes back whole. The search
    // covers the full path, so a dot in a folder name counts: "dir.d/file" gives "d/file".
    const char* rows[][2] = {
        {"image.png", "png"}, {"README", "README"},    {"archive.tar.gz", "gz"}, {"name.", "name."}, {"", ""},
        {"a", "a"},           {".profile", "profile"}, {"dir.d/file", "d/file"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row[0]);
        EXPECT_EQ(FileSystem_Base::GetFileExtension(row[0]), row[1]);
    }
}

TEST_F(FileTest, OsPathsAndFileNames)
{
    FileSystem_MacOS player;
    // Adds nothing to the base class, so calls on it show the base behaviour beside that of the
    // macOS class.
    struct Base : FileSystem_Base
    {
    } windowsStyle;
    EXPECT_EQ(windowsStyle.BuildOSPath("C:/a/", "b/c.txt"), "C:\\a\\b\\c.txt");
    EXPECT_EQ(player.BuildOSPath("C:/a/", "b/c.txt"), "C:/a/b/c.txt");
    EXPECT_EQ(FileSystem_Base::SlashesToBackSlashes("/a/b"), "\\a\\b");
    EXPECT_EQ(player.GetFileName("/a/b/c.txt"), "c.txt");
    EXPECT_EQ(player.GetFileName("plain"), "plain");
    EXPECT_EQ(player.GetFileName("/a/"), "");
    // Forward slashes do not separate names for the base class, and its result here is empty, not
    // the whole text.
    EXPECT_EQ(windowsStyle.GetFileName("/a/b"), "");
}

TEST_F(FileTest, SearchDirectoryIsTheProgramFolderAndItsAssetFolder)
{
    // Three spellings of one folder: with a closing slash, without one, and with "." and ".."
    // parts that must be folded away.
    for (const char* executable : {"/R/", "/R", "/R/./bin/../"})
    {
        SCOPED_TRACE(executable);
        FileSystem_MacOS files;
        files.Initialize(executable, "Assets/");
        EXPECT_EQ(files.GetSearchDirectory(), "/R/Assets/");
    }
    FileSystem_MacOS files;
    // An asset folder given without its closing slash must still yield a search directory that
    // ends in one.
    files.Initialize("/R/", "Assets");
    EXPECT_EQ(files.GetSearchDirectory(), "/R/Assets/");
}

TEST_F(FileTest, FileReadTriesTheSearchDirectoryThenTheProjectDirectory)
{
    // The same name holds different text in the two folders, so the contents tell which folder was
    // tried first.
    Write("search/both.txt", "search");
    Write("project/both.txt", "project");
    Write("project/only.txt", "project only");
    FileSystem_MacOS files;
    files.Initialize((mRoot + "/").c_str(), "search/");
    files.SetProjectDirectory((mRoot + "/project").c_str());

    // Takes ownership of the file and deletes it on return, so no handle outlives its check. The
    // "<null>" marker separates a file that was not opened from one that is empty.
    auto contents = [](File_Disk* file)
    {
        std::unique_ptr<File_Disk> owned(file);
        if (owned == nullptr)
        {
            return std::string("<null>");
        }
        std::string text(owned->Length(), '\0');
        owned->Read(text.data(), text.size());
        return text;
    };
    EXPECT_EQ(contents(files.FileRead("both.txt")), "search");
    EXPECT_EQ(contents(files.FileRead("only.txt")), "project only");
    EXPECT_EQ(contents(files.FileRead("none.txt")), "<null>");
    // Writes go to the search directory only; a missing folder gives no file.
    EXPECT_EQ(contents(files.FileWrite("only.txt")), "");
    EXPECT_TRUE(fs::exists(mRoot + "/search/only.txt"));
    EXPECT_EQ(files.FileWrite("missing/x.txt"), nullptr);
    // Unlike FileWrite, this call does not create a file that is absent.
    EXPECT_EQ(files.FileReadWrite("absent.txt"), nullptr);

    // Without a project directory there is no second try, so nothing is read from the root folder.
    FileSystem_MacOS bare;
    bare.Initialize((mRoot + "/").c_str(), "search/");
    EXPECT_EQ(bare.FileRead("etc/hostname"), nullptr);
}

// The per-user data folder: XDG_DATA_HOME when absolute, else HOME/.local/share, plus the identifier.
TEST_F(FileTest, DataFolderFollowsTheUsersXdgFolders)
{
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const char* oldHome = std::getenv("HOME");
    // Copied into strings at once because the setenv calls below may invalidate the pointers that
    // getenv returned.
    const std::string savedXdg = oldXdg != nullptr ? oldXdg : "";
    const std::string savedHome = oldHome != nullptr ? oldHome : "";
    FileSystem_MacOS files;

    setenv("XDG_DATA_HOME", (mRoot + "/xdg/").c_str(), 1);
    // The closing slash in the variable must not be doubled, and the identifier is used without
    // having been set by the test.
    EXPECT_EQ(files.GetApplicationLocalDataDirectory(), mRoot + "/xdg/tavrel-player");
    EXPECT_TRUE(fs::is_directory(mRoot + "/xdg/tavrel-player"));

    // A relative value is passed over, so the result must come from HOME, which is set on the next
    // line.
    setenv("XDG_DATA_HOME", "relative/data", 1);
    setenv("HOME", (mRoot + "/home").c_str(), 1);
    EXPECT_EQ(files.GetApplicationLocalDataDirectory(), mRoot + "/home/.local/share/tavrel-player");

    // A folder that cannot be made or written into gives no data folder at all.
    fs::create_directories(mRoot + "/locked");
    // Mode 0500 lets the owner list and enter the folder but not create anything in it.
    chmod((mRoot + "/locked").c_str(), 0500);
    setenv("XDG_DATA_HOME", (mRoot + "/locked").c_str(), 1);
    // Root is not held back by permission bits, so the expectation would fail when the tests run
    // as root.
    if (geteuid() != 0)
    {
        EXPECT_EQ(files.GetApplicationLocalDataDirectory(), "");
    }
    // An ordinary file in place of the folder cannot have a folder made inside it, which tests the
    // failure for root as well.
    Write("afile", "x");
    setenv("XDG_DATA_HOME", (mRoot + "/afile").c_str(), 1);
    EXPECT_EQ(files.GetApplicationLocalDataDirectory(), "");
    unsetenv("XDG_DATA_HOME");
    unsetenv("HOME");
    EXPECT_EQ(files.GetApplicationLocalDataDirectory(), "");
    // HOME is usable again for this check, so the empty result comes from the identifier, which
    // would otherwise lead out of the data folder.
    files.SetApplicationIdentifier("../escape");
    setenv("HOME", (mRoot + "/home").c_str(), 1);
    EXPECT_EQ(files.GetApplicationLocalDataDirectory(), "");
    chmod((mRoot + "/locked").c_str(), 0700);

    // The environment belongs to the whole process, so values left behind would reach tests that
    // run later in it.
    savedXdg.empty() ? unsetenv("XDG_DATA_HOME") : setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    savedHome.empty() ? unsetenv("HOME") : setenv("HOME", savedHome.c_str(), 1);
}
} // namespace
