// The project's files as resources, on a project tree of real files: text only for a "text/" type holding
// valid UTF-8 (each way of being invalid gives base64), base64 of every length, folders and unknown paths
// not found, and a file deleted after the tree listed it failing to open.
#include "editor/shell/EditorShell.h"
#include "editor/windows/ProjectTree.h"
#include "mcp/McpToolUtilities.h"
#include "tests/mcp/McpToolFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

namespace
{
class McpResourceMethodsTest : public McpTest::McpToolTest
{
protected:
    void SetUp() override
    {
        McpToolTest::SetUp();
        mTree.fullPath = mFolder.string() + "/";
        mSavedTree = EditorShell::Get().projectTree;
        EditorShell::Get().projectTree = &mTree;
    }
    void TearDown() override
    {
        EditorShell::Get().projectTree = mSavedTree;
        McpToolTest::TearDown();
    }
    // A file on disk and in the tree (in the folder when one is given), as the host's scan makes it.
    void AddFile(const std::string& name, const std::string& bytes, FolderDescription* folder = nullptr)
    {
        std::ofstream(AddEntry(name, folder).fullPath, std::ios::binary) << bytes;
    }
    // A link in the project folder and its entry in the tree (the scan lists a link to a file as a file).
    void AddLink(const std::string& name, const std::filesystem::path& target)
    {
        std::filesystem::create_symlink(target, AddEntry(name, nullptr).fullPath);
    }
    FileDescription& AddEntry(const std::string& name, FolderDescription* folder)
    {
        FolderDescription& parent = folder != nullptr ? *folder : mTree;
        auto file = std::make_unique<FileDescription>();
        file->name = name;
        file->relativePath = parent.relativePath + name;
        file->fullPath = mTree.fullPath + file->relativePath;
        const size_t dot = name.rfind('.');
        file->extension = dot == std::string::npos ? name : name.substr(dot + 1);
        file->parent = &parent;
        FileDescription& added = *file;
        parent.children.push_back(std::move(file));
        return added;
    }
    FolderDescription& AddFolder(const std::string& name)
    {
        auto folder = std::make_unique<FolderDescription>();
        folder->name = name;
        folder->relativePath = name + "/";
        folder->fullPath = mTree.fullPath + folder->relativePath;
        folder->parent = &mTree;
        std::filesystem::create_directories(folder->fullPath);
        FolderDescription& added = *folder;
        mTree.children.push_back(std::move(folder));
        return added;
    }
    McpJson Read(const std::string& uri) { return Request("resources/read", {{"uri", uri}}); }

    FolderDescription mTree;
    FolderDescription* mSavedTree = nullptr;
};

TEST_F(McpResourceMethodsTest, TextOnlyForValidUtf8OfATextType)
{
    const struct
    {
        const char* name;
        std::string bytes;
        const char* mime;
        const char* blob; // null: answered as text
    } rows[] = {
        {"plain.txt", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8C\x8A", "text/plain", nullptr},
        {"empty.txt", "", "text/plain", nullptr},
        {"ff.txt", "a\xFF", "text/plain", "Yf8="},
        {"overlong.txt", std::string("\xC0\x80", 2), "text/plain", "wIA="},
        {"surrogate.txt", "\xED\xA0\x80", "text/plain", "7aCA"},
        {"cut.csv", "a,\xC3", "text/csv", "YSzD"},
        {"abc.bin", "abc", "application/octet-stream", "YWJj"},
        {"four.bin", "abcd", "application/octet-stream", "YWJjZA=="},
        {"empty.bin", "", "application/octet-stream", ""},
        {"Logo.PNG", "png", "application/octet-stream", "cG5n"},
        {"logo.png", "png", "image/png", "cG5n"},
    };
    for (const auto& row : rows)
    {
        AddFile(row.name, row.bytes);
    }
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        const McpJson reply = Read(std::string("file://") + row.name);
        const McpJson& contents = reply["result"]["contents"];
        ASSERT_EQ(contents.size(), 1u) << reply.dump();
        EXPECT_EQ(contents[0]["uri"], std::string("file://") + row.name);
        EXPECT_EQ(contents[0]["mimeType"], row.mime);
        if (row.blob == nullptr)
        {
            EXPECT_EQ(contents[0]["text"], row.bytes);
            EXPECT_FALSE(contents[0].contains("blob"));
        }
        else
        {
            EXPECT_EQ(contents[0]["blob"], row.blob);
            EXPECT_FALSE(contents[0].contains("text"));
        }
    }
}

TEST_F(McpResourceMethodsTest, ListingHoldsEveryFileAndReadingFailsForWhatIsNoFile)
{
    AddFile("top.txt", "top");
    FolderDescription& scenes = AddFolder("Scenes");
    AddFile("Title.sne", "scene", &scenes);
    AddFile("odd\xFF.txt", "not a UTF-8 name");
    const McpJson listed = Request("resources/list", McpJson::object())["result"];
    EXPECT_EQ(listed, McpJson::parse(R"({"resources":[
        {"uri":"file:///top.txt","name":"top.txt","mimeType":"text/plain"},
        {"uri":"file:///Scenes/Title.sne","name":"Title.sne","mimeType":"application/octet-stream"}]})"));
    EXPECT_EQ(Request("resources/list", {{"cursor", 3}})["result"]["nextCursor"], "");
    EXPECT_EQ(Read("Scenes/Title.sne")["result"]["contents"][0]["blob"], "c2NlbmU=");

    const struct
    {
        McpJson params;
        int code;
        std::string message;
    } rows[] = {
        {McpJson::object(), -32602, "USER_ERROR: Missing 'uri' parameter"},
        {{{"uri", "file://Scenes"}}, -32602, "USER_ERROR: Resource not found: file://Scenes"},
        {{{"uri", "FILE://top.txt"}}, -32602, "USER_ERROR: Resource not found: FILE://top.txt"},
        {{{"uri", "file://../top.txt"}}, -32602, "USER_ERROR: Resource not found: file://../top.txt"},
        {{{"uri", 7}}, -32602, "USER_ERROR: An argument does not have the type or form the tool expects."},
    };
    for (const auto& row : rows)
    {
        const McpJson reply = Request("resources/read", row.params);
        EXPECT_EQ(reply["error"]["code"], row.code) << reply.dump();
        EXPECT_EQ(reply["error"]["message"].get<std::string>().rfind(row.message, 0), 0u) << reply.dump();
    }
    // Deleted after the tree listed it.
    std::filesystem::remove(mFolder / "top.txt");
    const McpJson gone = Read("file://top.txt");
    EXPECT_EQ(gone["error"]["code"], -32603);
    EXPECT_EQ(gone["error"]["message"], "INTERNAL_ERROR: Failed to open resource: file://top.txt");
    EXPECT_EQ(Request("resources/templates/list", nullptr)["result"], McpJson::parse(R"({"resourceTemplates":[]})"));
}

// A listed URI is a valid URI (percent-encoded path, empty host); every spelling the server has given reads
// the file back, and no spelling reaches outside the project.
TEST_F(McpResourceMethodsTest, UrisAreEncodedAndEverySpellingGivenReadsBack)
{
    FolderDescription& rooms = AddFolder("Old Rooms");
    AddFile("Lamp Room #2%.txt", "lamp", &rooms);
    AddFile("caf\xC3\xA9.txt", "cafe");
    const McpJson listed = Request("resources/list", McpJson::object())["result"]["resources"];
    ASSERT_EQ(listed.size(), 2u) << listed.dump();
    EXPECT_EQ(listed[0]["uri"], "file:///Old%20Rooms/Lamp%20Room%20%232%25.txt");
    EXPECT_EQ(listed[1]["uri"], "file:///caf%C3%A9.txt");
    for (const char* uri : {"file:///Old%20Rooms/Lamp%20Room%20%232%25.txt", "file:///Old%20rooms/../Old%20Rooms/x",
                            "file://Old Rooms/Lamp Room #2%.txt", "Old Rooms/Lamp Room #2%.txt",
                            "file:///Old Rooms/Lamp%20Room%20%232%25.txt"})
    {
        const McpJson reply = Read(uri);
        const bool climbs = std::string(uri).find("..") != std::string::npos;
        EXPECT_EQ(reply.contains("error"), climbs) << uri << " " << reply.dump();
        if (!climbs)
        {
            EXPECT_EQ(reply["result"]["contents"][0]["text"], "lamp") << uri;
            EXPECT_EQ(reply["result"]["contents"][0]["uri"], uri);
        }
    }
    EXPECT_EQ(Read("file:///caf%c3%a9.txt")["result"]["contents"][0]["text"], "cafe");
    // Outside the project however it is spelt, and escapes that are broken or hide a NUL: not found.
    const std::filesystem::path outside = mFolder.string() + "-outside.txt";
    std::ofstream(outside) << "secret";
    for (const std::string& uri :
         {"file:///%2E%2E/" + outside.filename().string(),
          "file:///Old%20Rooms/%2e%2e/%2e%2e/" + outside.filename().string(),
          "file:///..%2F" + outside.filename().string(), "file://../" + outside.filename().string(),
          "file:///" + outside.string(), "file:////" + outside.string(), outside.string(),
          std::string("file:///caf%C3%A9.txt%00"), std::string("file:///caf%C3%A9.tx%7"), std::string("file:///%")})
    {
        const McpJson reply = Read(uri);
        EXPECT_EQ(reply["error"]["message"], "USER_ERROR: Resource not found: " + uri) << reply.dump();
    }
    std::filesystem::remove(outside);
}

// A link in the project to a file outside it is no project file: neither listed nor read, and no tool takes
// a path through it; a link to a file inside stays one.
TEST_F(McpResourceMethodsTest, LinksLeadingOutOfTheProjectAreNeitherListedNorRead)
{
    AddFile("inside.txt", "inside");
    const std::filesystem::path outside = mFolder.string() + "-outside";
    std::filesystem::create_directories(outside);
    std::ofstream(outside / "secret.txt") << "secret";
    AddLink("to-inside.txt", mFolder / "inside.txt");
    AddLink("relative-inside.txt", "inside.txt");
    AddLink("to-secret.txt", outside / "secret.txt");
    AddLink("climbs.txt", std::filesystem::path("..") / outside.filename() / "secret.txt");
    AddLink("dangling.txt", outside / "missing.txt");
    std::filesystem::create_directory_symlink(outside, mFolder / "OutDir");

    std::vector<std::string> listed;
    const McpJson resources = Request("resources/list", McpJson::object())["result"]["resources"];
    for (const McpJson& resource : resources)
    {
        listed.push_back(resource["name"]);
    }
    EXPECT_EQ(listed, (std::vector<std::string>{"inside.txt", "to-inside.txt", "relative-inside.txt"}));
    std::vector<std::string> files;
    const McpJson projectFiles = McpJson::parse(Ok("get_project_files", McpJson::object()))["files"];
    for (const McpJson& file : projectFiles)
    {
        files.push_back(file["name"]);
    }
    EXPECT_EQ(files, listed);
    EXPECT_EQ(Read("file:///to-inside.txt")["result"]["contents"][0]["text"], "inside");
    for (const char* uri : {"file:///to-secret.txt", "climbs.txt", "file:///dangling.txt", "file:///OutDir/secret.txt"})
    {
        McpJson reply = Read(uri);
        EXPECT_EQ(reply["error"]["message"], std::string("USER_ERROR: Resource not found: ") + uri) << reply.dump();
    }
    // The paths tools take: through a link out (to a file, a folder, or one not there yet) is outside; a
    // path inside that is not there yet is inside.
    const struct
    {
        const char* path;
        bool inside;
    } rows[] = {{"to-inside.txt", true}, {"Scenes/New.sne", true},     {"to-secret.txt", false},
                {"dangling.txt", false}, {"OutDir/secret.txt", false}, {"OutDir/New/Intro.sne", false}};
    for (const auto& row : rows)
    {
        EXPECT_EQ(IsProjectLocalPath(row.path), row.inside) << row.path;
    }
    std::filesystem::remove_all(outside);
}

TEST_F(McpResourceMethodsTest, ProjectFilesFilterAndPage)
{
    for (const char* name : {"A.sne", "AB.sne", "Hero.png", "Hero.PNG", "notes.txt", "table.csv", "song.ogg"})
    {
        AddFile(name, "x");
    }
    const auto names = [&](const McpJson& arguments)
    {
        std::vector<std::string> found;
        const McpJson reply = McpJson::parse(Ok("get_project_files", arguments));
        for (const McpJson& file : reply["files"])
        {
            found.push_back(file["name"]);
        }
        return found;
    };
    EXPECT_EQ(names({{"glob", "*.png"}}), (std::vector<std::string>{"Hero.png"}));
    EXPECT_EQ(names({{"glob", "?.sne"}}), (std::vector<std::string>{"A.sne"}));
    EXPECT_EQ(names({{"mimeType", "text/"}}), (std::vector<std::string>{"notes.txt", "table.csv"}));
    EXPECT_EQ(names({{"mimeType", "Image"}}), std::vector<std::string>{});
    // A limit below 1 reads as 1.
    for (const int limit : {0, -7})
    {
        EXPECT_EQ(McpJson::parse(Ok("get_project_files", {{"limit", limit}}))["files"].size(), 1u) << limit;
    }
    const McpJson page = McpJson::parse(Ok("get_project_files", {{"limit", 1}, {"offset", 2}}));
    EXPECT_EQ(
        page,
        McpJson::parse(
            R"({"totalMatches":7,"offset":2,"files":[{"uri":"file:///Hero.png","name":"Hero.png","mimeType":"image/png"}],"nextOffset":3})"));
    const McpJson end = McpJson::parse(Ok("get_project_files", {{"offset", 5000}}));
    EXPECT_EQ(end, McpJson::parse(R"({"totalMatches":7,"offset":5000,"files":[]})"));
    // The pattern reads the path as it stands, not as its URI encodes it.
    AddFile("Lamp Room.sne", "x");
    EXPECT_EQ(names({{"glob", "Lamp R*"}}), (std::vector<std::string>{"Lamp Room.sne"}));
}
} // namespace
