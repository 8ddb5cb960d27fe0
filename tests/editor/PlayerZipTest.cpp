// The macOS game rewritten from the player's zip (a fixture made with `zip -y`: a directory tree, an
// executable, a link, an empty file, stored and deflated entries, a name outside the bundle and one that only
// begins with the bundle's name), read back by zipinfo and unzip, which nobody here wrote.
#include "editor/services/PlayerZip.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace
{
const std::string kFixture = std::string(TVR_SOURCE_DIR) + "/tests/editor/data/player-zip/MacOS.zip";

std::string RunCommand(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        std::array<char, 4096> buffer{};
        size_t read = 0;
        while ((read = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        {
            out.append(buffer.data(), read);
        }
        pclose(pipe);
    }
    return out;
}

std::string Quoted(const std::string& path)
{
    return "'" + path + "'";
}

// zipinfo's lines by member name: "mode method size" (the columns that must survive the rewrite).
std::map<std::string, std::string> Listing(const std::string& zip)
{
    std::map<std::string, std::string> members;
    std::istringstream lines(RunCommand("zipinfo -l " + Quoted(zip) + " 2>/dev/null"));
    std::string line;
    while (std::getline(lines, line))
    {
        std::istringstream fields(line);
        std::string mode, version, system, size, kind, compressed, method, date, time;
        if (!(fields >> mode >> version >> system >> size >> kind >> compressed >> method >> date >> time) ||
            version.find('.') == std::string::npos)
        {
            continue;
        }
        std::string name;
        std::getline(fields, name);
        members[name.substr(1)] = mode + " " + method + " " + size + " " + compressed;
    }
    return members;
}
} // namespace

TEST(PlayerZipTest, TheBundleIsRenamedWithItsModesAndThePackageAddedAtTheRoot)
{
    Tvr::Test::TempFolder folder("tvr-player-zip");
    const std::string package = (folder / "data.tvk");
    std::ofstream(package, std::ios::binary) << std::string(5000, 'p');
    const std::string game = (folder / "Harbour.zip");
    std::ofstream(game) << "an older export, replaced";
    std::string failure;
    ASSERT_TRUE(UpdatePlayerZip(kFixture, game, "Tavrel Player.app", "Harbour.app", package, "data.tvk", failure))
        << failure;

    const std::map<std::string, std::string> before = Listing(kFixture);
    const std::map<std::string, std::string> after = Listing(game);
    ASSERT_EQ(10u, before.size());
    ASSERT_EQ(11u, after.size());
    // Each entry under its new name with its mode, method and sizes as they were; only the leading
    // prefix is replaced, also where the name merely begins with it.
    const std::map<std::string, std::string> renamed = {
        {"Tavrel Player.app/", "Harbour.app/"},
        {"Tavrel Player.app/Contents/Info.plist", "Harbour.app/Contents/Info.plist"},
        {"Tavrel Player.app/Contents/Current", "Harbour.app/Contents/Current"},
        {"Tavrel Player.app/Contents/MacOS/Tavrel Player", "Harbour.app/Contents/MacOS/Tavrel Player"},
        {"Tavrel Player.app/Contents/Resources/empty.txt", "Harbour.app/Contents/Resources/empty.txt"},
        {"README.txt", "README.txt"},
        {"Tavrel Player.apps.txt", "Harbour.apps.txt"},
    };
    for (const auto& [from, to] : renamed)
    {
        ASSERT_TRUE(before.count(from)) << from;
        ASSERT_TRUE(after.count(to)) << to;
        EXPECT_EQ(before.at(from), after.at(to)) << to;
    }
    EXPECT_EQ(0u, after.at("Harbour.app/Contents/MacOS/Tavrel Player").rfind("-rwxr-xr-x", 0));
    EXPECT_EQ(0u, after.at("Harbour.app/Contents/Current").rfind("lrwxrwxrwx", 0));
    EXPECT_NE(std::string::npos, after.at("Harbour.app/Contents/Info.plist").find(" defN "));
    EXPECT_NE(std::string::npos, after.at("data.tvk").find(" 5000 ")) << after.at("data.tvk");
    EXPECT_NE(std::string::npos, after.at("data.tvk").find("def")) << "deflated";

    // Every member tests good, the deflated text is the same text (names inside it untouched), the link
    // still names its folder.
    EXPECT_NE(std::string::npos, RunCommand("unzip -tq " + Quoted(game)).find("No errors detected"));
    EXPECT_EQ(RunCommand("unzip -p " + Quoted(kFixture) + " 'Tavrel Player.app/Contents/Info.plist'"),
              RunCommand("unzip -p " + Quoted(game) + " 'Harbour.app/Contents/Info.plist'"));
    EXPECT_EQ("MacOS", RunCommand("unzip -p " + Quoted(game) + " 'Harbour.app/Contents/Current'"));
    EXPECT_EQ(std::string(5000, 'p'), RunCommand("unzip -p " + Quoted(game) + " data.tvk"));
}

TEST(PlayerZipTest, WhatCannotBeReadOrWrittenFails)
{
    Tvr::Test::TempFolder folder("tvr-player-zip-bad");
    const std::string notZip = (folder / "notes.zip");
    std::ofstream(notZip) << std::string(300, 'x');
    const std::string package = (folder / "data.tvk");
    std::ofstream(package) << "package";
    const std::string out = (folder / "Game.zip");

    // Each failure says what went wrong.
    std::vector<PlayerZipEntry> entries;
    std::string failure;
    EXPECT_FALSE(CopyPlayerZipEntries(entries, notZip, out, "A", "B", package, "data.tvk", failure));
    EXPECT_NE(std::string::npos, failure.find("is not a zip archive")) << failure;
    EXPECT_FALSE(UpdatePlayerZip((folder / "missing.zip"), out, "A", "B", package, "data.tvk", failure));
    EXPECT_NE(std::string::npos, failure.find("cannot be read")) << failure;
    EXPECT_FALSE(
        UpdatePlayerZip(kFixture, out, "Tavrel Player.app", "Game.app", (folder / "none.tvk"), "data.tvk", failure));
    EXPECT_NE(std::string::npos, failure.find("package")) << failure;
    EXPECT_FALSE(
        UpdatePlayerZip(kFixture, (folder / "no-such-folder/Game.zip"), "A", "B", package, "data.tvk", failure));
    EXPECT_NE(std::string::npos, failure.find("cannot be written")) << failure;
    // The patch needs an end record: a short file, and one without it, are refused.
    EXPECT_FALSE(PatchZipCentralDirectory({}, notZip));
    const std::string tiny = (folder / "tiny.zip");
    std::ofstream(tiny) << "PK";
    EXPECT_FALSE(PatchZipCentralDirectory({}, tiny));
    EXPECT_FALSE(PatchZipCentralDirectory({}, (folder / "missing.zip")));
    EXPECT_EQ(nullptr, OpenFileUtf8("", "rb"));

    // No package asked for: the bundle alone, still patched.
    ASSERT_TRUE(UpdatePlayerZip(kFixture, out, "Tavrel Player.app", "Game.app", "", "", failure)) << failure;
    EXPECT_EQ(10u, Listing(out).size());
}

namespace
{
void PutWord(std::string& bytes, uint32_t value, int count)
{
    for (int i = 0; i < count; ++i)
    {
        bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

// A zip of one stored entry whose headers claim `claimed` bytes while `data` holds the few it has.
std::string ZipClaiming(uint32_t claimed, const std::string& name, const std::string& data)
{
    std::string zip = "PK\x03\x04";
    PutWord(zip, 20, 2);
    PutWord(zip, 0, 2);
    PutWord(zip, 0, 2); // stored
    PutWord(zip, 0, 4); // time and date
    PutWord(zip, 0, 4); // crc
    PutWord(zip, claimed, 4);
    PutWord(zip, claimed, 4);
    PutWord(zip, static_cast<uint32_t>(name.size()), 2);
    PutWord(zip, 0, 2);
    zip += name + data;
    const uint32_t directory = static_cast<uint32_t>(zip.size());
    zip += "PK\x01\x02";
    PutWord(zip, 0x031E, 2);
    PutWord(zip, 20, 2);
    PutWord(zip, 0, 2);
    PutWord(zip, 0, 2);
    PutWord(zip, 0, 4);
    PutWord(zip, 0, 4);
    PutWord(zip, claimed, 4);
    PutWord(zip, claimed, 4);
    PutWord(zip, static_cast<uint32_t>(name.size()), 2);
    PutWord(zip, 0, 2); // extra
    PutWord(zip, 0, 2); // comment
    PutWord(zip, 0, 2); // disk
    PutWord(zip, 0, 2); // internal attributes
    PutWord(zip, 0x81A40000u, 4);
    PutWord(zip, 0, 4); // local header offset
    zip += name;
    const uint32_t directorySize = static_cast<uint32_t>(zip.size()) - directory;
    zip += "PK\x05\x06";
    PutWord(zip, 0, 4);
    PutWord(zip, 1, 2);
    PutWord(zip, 1, 2);
    PutWord(zip, directorySize, 4);
    PutWord(zip, directory, 4);
    PutWord(zip, 0, 2);
    return zip;
}
} // namespace

// A player archive whose entry claims 4 GiB in a file of a few bytes: the rewrite once took memory for the
// claim (and ran out under a limit); it is refused as damaged, and an entry claiming more than is left after
// it is found cut short. Both leave the export's reason.
TEST(PlayerZipTest, SizesAnEntryClaimsPastTheFileAreRefusedWithTheReason)
{
    Tvr::Test::TempFolder folder("tvr-player-zip-claims");
    const std::string out = (folder / "Game.zip");
    struct Row
    {
        uint32_t claimed;
        const char* reason;
    };
    for (const Row& row : {Row{0xFFFFFFF0u, "claims 4294967280 bytes, more than the whole archive"},
                           Row{150, "is cut short: it is damaged"}})
    {
        SCOPED_TRACE(row.reason);
        const std::string damaged = (folder / "MacOS.zip");
        std::ofstream(damaged, std::ios::binary) << ZipClaiming(row.claimed, "Tavrel Player.app/Info.plist", "plist");
        std::string failure;
        EXPECT_FALSE(UpdatePlayerZip(damaged, out, "Tavrel Player.app", "Game.app", "", "", failure));
        EXPECT_NE(std::string::npos, failure.find("Tavrel Player.app/Info.plist")) << failure;
        EXPECT_NE(std::string::npos, failure.find(row.reason)) << failure;
    }
}
