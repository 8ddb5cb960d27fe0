// The export tool on the editor as the program runs it (the client's frame, the shell and its host's
// export command) with the editor's tools served on an ephemeral loopback port: each call waits while the
// test runs whole editor frames, and the tool answers once the game is exported or the export has failed.
#include "editor/interface/EditorInterface.h"
#include "editor/undo/UndoProject.h"
#include "engine/assets/AssetDatabase.h"
#include "mcp/McpEditorTools.h"
#include "mcp/McpProtocolServer.h"
#include "mcp/ToolTaskQueue.h"
#include "tests/editor/ExportWiring.h"
#include "tests/editor/ShellFixture.h"
#include "tests/mcp/McpTestServer.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>

namespace
{
namespace fs = std::filesystem;

class McpExportToolsTest : public ShellTest::ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        Start();
        ShellTest::InstallExportWiring(*mClient);
        // The editor's own files where the program has them (the built-in font the sample's texts use).
        mInternal = Tvr::AssetDatabase::GetInternalAssetDirectory();
        Tvr::AssetDatabase::SetInternalAssetDirectory(TVR_SOURCE_DIR "/assets/internal/");
        // A player build of one executable program, as the editor's build lays it out beside the editor.
        fs::create_directories(mRoot / "players/Linux/Assets");
        std::ofstream(mRoot / "players/Linux/tavrel-player") << "#!/bin/sh\n";
        ::chmod((mRoot / "players/Linux/tavrel-player").c_str(), 0755);
        EditorClient_Windows::SetPlayersFolder(mRoot / "players");
        fs::create_directories(mRoot / "out");

        ToolTaskQueue::Get().EndShutdown();
        mServer =
            std::make_unique<McpProtocolServer>("localhost", 0, "MCP Server", "0.0.1", "/sse", "/message", "/mcp");
        RegisterEditorTools(*mServer);
        mServer->start(false);
        mClient2 = std::make_unique<McpTest::TestClient>(mServer->boundPort());
        mClient2->Handshake();
        mTarget = Tvr::CreateExportPackage();
        Tvr::SetExportPackageName(mTarget, "Linux");
        Tvr::SetExportPackageType(mTarget, 5);
    }
    void TearDown() override
    {
        ToolTaskQueue::Get().BeginShutdown();
        mClient2.reset();
        mServer.reset();
        EditorClient_Windows::SetPlayersFolder("");
        Tvr::AssetDatabase::SetInternalAssetDirectory(mInternal.c_str());
        ShellTest::RemoveExportWiring();
        ShellFixture::TearDown();
    }

    // The call's answer: true and its text when it failed. Whole editor frames run while it waits, the
    // queued tool calls taken in each (the pump the editor's own server gets).
    std::pair<bool, std::string> Call(const McpJson& arguments)
    {
        std::future<McpJson> reply =
            std::async(std::launch::async, [&] { return mClient2->CallTool("export_package", arguments); });
        while (reply.wait_for(std::chrono::microseconds(200)) != std::future_status::ready)
        {
            if (ToolTaskQueue::Get().PendingCount() > 0)
            {
                Frame();
                ToolTaskQueue::Get().RunQueuedCalls();
            }
        }
        const McpJson json = reply.get();
        const McpJson& answer = json.contains("result") ? json["result"] : json;
        const McpJson content = answer.value("content", McpJson::array());
        const std::string text = content.empty() ? json.value("error", McpJson::object()).value("message", "")
                                                 : content[0].value("text", "");
        return {answer.value("isError", json.contains("error")), text};
    }
    McpJson Arguments(uint64_t target, const std::string& folder)
    {
        return {{"identifier", std::to_string(target)}, {"folder", folder}};
    }
    std::string GameFolder() const { return mRoot / ("out/" + EditorClient_Windows::GetGameName()); }

    std::unique_ptr<McpProtocolServer> mServer;
    std::unique_ptr<McpTest::TestClient> mClient2;
    uint64_t mTarget = 0;
    std::string mInternal;
};
} // namespace

TEST_F(McpExportToolsTest, ExportsTheGameIntoANewFolderAndNeverOverAnExistingOne)
{
    const auto [failed, text] = Call(Arguments(mTarget, mRoot / "out/"));
    ASSERT_FALSE(failed) << text;
    EXPECT_EQ("Exported the game to " + GameFolder(), text);
    const fs::path program = fs::path(GameFolder()) / EditorClient_Windows::GetGameName();
    EXPECT_TRUE(fs::is_regular_file(program));
    EXPECT_GT(fs::file_size(fs::path(GameFolder()) / "Assets/data.tvk"), 0u);
    EXPECT_FALSE(Tvr::IsExportRunning());

    // The game is there now: a second export is refused and leaves it as it was.
    const auto time = fs::last_write_time(program);
    const auto [again, refusal] = Call(Arguments(mTarget, mRoot / "out"));
    EXPECT_TRUE(again);
    EXPECT_EQ("USER_ERROR: '" + GameFolder() + "' exists already.", refusal.substr(0, refusal.find('\n')));
    EXPECT_EQ(time, fs::last_write_time(program));
}

TEST_F(McpExportToolsTest, RefusesBadArgumentsBeforeExporting)
{
    const uint64_t web = Tvr::CreateExportPackage();
    Tvr::SetExportPackageType(web, 2);
    const std::string out = mRoot / "out";
    const struct
    {
        McpJson arguments;
        std::string firstLine;
    } cases[] = {
        {Arguments(mTarget + 1, out),
         "USER_ERROR: '" + std::to_string(mTarget + 1) + "' is not an export target identifier."},
        {{{"identifier", std::to_string(mTarget)}}, "USER_ERROR: '' is not an existing folder."},
        {Arguments(mTarget, "out"), "USER_ERROR: 'out' is not an existing folder."},
        {Arguments(mTarget, out + "/missing"), "USER_ERROR: '" + out + "/missing' is not an existing folder."},
        {{{"identifier", std::to_string(mTarget)}, {"folder", 7}},
         "USER_ERROR: 'export_package' argument 'folder' must be a string, got 7."},
        {Arguments(mTarget, mProject),
         "USER_ERROR: '" + mProject + "/" + EditorClient_Windows::GetGameName() + "' is inside the project folder."},
        {Arguments(web, out), "UNSUPPORTED: export_package does not export 'Web' targets."},
        {{{"folder", out}}, "USER_ERROR: The argument 'identifier' is missing."},
        {{{"identifier", ""}, {"folder", out}}, "USER_ERROR: The argument 'identifier' is missing."},
    };
    for (const auto& c : cases)
    {
        const auto [failed, text] = Call(c.arguments);
        EXPECT_TRUE(failed) << c.arguments.dump();
        EXPECT_EQ(c.firstLine, text.substr(0, text.find('\n'))) << c.arguments.dump();
    }
    EXPECT_TRUE(fs::is_empty(out));
    EXPECT_FALSE(fs::exists(fs::path(mProject) / EditorClient_Windows::GetGameName()));
    // Without an identifier the answer lists the standalone targets to choose from.
    const auto [missing, targets] = Call({{"folder", out}});
    EXPECT_TRUE(missing);
    EXPECT_NE(std::string::npos, targets.find("\"Linux\" (" + std::to_string(mTarget) + ")")) << targets;
}

TEST_F(McpExportToolsTest, AnswersWithTheFailureOfAnExportThatStops)
{
    // Without a first scene nothing is written.
    Tvr::ProjectInfo info = Tvr::GetProjectInfo();
    const std::string first = info.firstScenePath;
    info.firstScenePath = "";
    Tvr::SetProjectInfo(&info);
    const auto [none, noScene] = Call(Arguments(mTarget, mRoot / "out"));
    EXPECT_TRUE(none);
    EXPECT_EQ("STATE_ERROR: The game cannot be exported: the project has no first scene. Choose one in Project "
              "Settings > General.",
              noScene.substr(0, noScene.find('\n')));
    EXPECT_TRUE(fs::is_empty(mRoot / "out"));

    // Without a player build the package is written but no game is made around it. The shell shows the
    // failure and clears it in the same frame; the tool still answers with it.
    info.firstScenePath = first.c_str();
    Tvr::SetProjectInfo(&info);
    EditorClient_Windows::SetPlayersFolder(mRoot / "no-players");
    const auto [failed, text] = Call(Arguments(mTarget, mRoot / "out"));
    EXPECT_TRUE(failed);
    EXPECT_EQ("USER_ERROR: The game could not be assembled, so nothing was exported: the player could not be copied "
              "from " +
                  (mRoot / "no-players/Linux") + ".",
              text.substr(0, text.find('\n')));
    EXPECT_TRUE(fs::is_empty(mRoot / "out"));
    EXPECT_FALSE(Tvr::HasDeploymentFailed());
    // The answer carries the failure: no alert is left in the editor for nobody to dismiss.
    Frame(2);
    EXPECT_FALSE(EditorShell::Get().GetAlert()->open) << EditorShell::Get().GetAlert()->message;

    // A scene the game changes to, cut short, refuses the export while the package is built: the answer says
    // so, and again no alert is left behind.
    EditorClient_Windows::SetPlayersFolder(mRoot / "players");
    const fs::path lamp = fs::path(mProject) / "Lamp Room.sne";
    const std::string whole = Tvr::Test::ReadWholeFile(lamp);
    std::ofstream(lamp, std::ios::binary | std::ios::trunc) << whole.substr(0, 300);
    fs::create_directories(mRoot / "out2");
    const auto [refused, why] = Call(Arguments(mTarget, mRoot / "out2"));
    EXPECT_TRUE(refused);
    EXPECT_EQ(0u, why.find("STATE_ERROR: The game was not exported: it needs scenes that cannot be read.")) << why;
    Frame(2);
    EXPECT_FALSE(EditorShell::Get().GetAlert()->open) << EditorShell::Get().GetAlert()->message;
}

// A picture the game names is missing: the game is exported all the same (it shows the placeholder there),
// and the answer names the file.
TEST_F(McpExportToolsTest, AGameWithAMissingPictureIsExportedWithAWarningNamingIt)
{
    fs::remove(fs::path(mProject) / "sand.png");
    const auto [failed, text] = Call(Arguments(mTarget, mRoot / "out"));
    ASSERT_FALSE(failed) << text;
    EXPECT_EQ(0u, text.find("Exported the game to " + GameFolder() +
                            ". Warning: The game was exported without files it names"))
        << text;
    EXPECT_NE(std::string::npos, text.find("sand.png (it is missing)")) << text;
    EXPECT_GT(fs::file_size(fs::path(GameFolder()) / "Assets/data.tvk"), 0u);
}
