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
    ASSERT_TRUE(UpdatePlayerZip(kFixture, game, "Tavrel Player.app", "Harbour.app", package, "data.tvk"));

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

    std::vector<PlayerZipEntry> entries;
    EXPECT_FALSE(CopyPlayerZipEntries(entries, notZip, out, "A", "B", package, "data.tvk"));
    EXPECT_FALSE(UpdatePlayerZip((folder / "missing.zip"), out, "A", "B", package, "data.tvk"));
    EXPECT_FALSE(UpdatePlayerZip(kFixture, out, "Tavrel Player.app", "Game.app", (folder / "none.tvk"), "data.tvk"))
        << "the package cannot be read";
    EXPECT_FALSE(UpdatePlayerZip(kFixture, (folder / "no-such-folder/Game.zip"), "A", "B", package, "data.tvk"));
    // The patch needs an end record: a short file, and one without it, are refused.
    EXPECT_FALSE(PatchZipCentralDirectory({}, notZip));
    const std::string tiny = (folder / "tiny.zip");
    std::ofstream(tiny) << "PK";
    EXPECT_FALSE(PatchZipCentralDirectory({}, tiny));
    EXPECT_FALSE(PatchZipCentralDirectory({}, (folder / "missing.zip")));
    EXPECT_EQ(nullptr, OpenFileUtf8("", "rb"));

    // No package asked for: the bundle alone, still patched.
    ASSERT_TRUE(UpdatePlayerZip(kFixture, out, "Tavrel Player.app", "Game.app", "", ""));
    EXPECT_EQ(10u, Listing(out).size());
}
