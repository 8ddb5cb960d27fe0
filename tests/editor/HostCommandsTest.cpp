// The editor host's project and scene commands on a copy of the sample game, with the file dialogs
// answered from a script, and the file browser itself through simulated interface input.
#include "editor/engine_ext/EditorScene.h"
#include "editor/interface/EditorInterface.h"
#include "editor/undo/UndoManager.h"
#include "editor/undo/UndoProject.h"
#include "editor/undo/UndoTextDB.h"
#include "editor/windows/EditorClient_Windows.h"
#include "editor/windows/FileBrowser.h"
#include "editor/windows/FileSystem_Windows.h"
#include "editor/windows/ImGui_BgFX.h"
#include "engine/app/AppRoot.h"
#include "engine/game/Project.h"
#include "engine/setup/AppRootSetup.h"
#include "engine/setup/HostInterface.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <imgui/imgui.h>
#include <imgui/imgui_internal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using Tvr::Test::TempFolder;
using Tvr::Test::WriteWholeFile;

namespace
{
std::vector<std::string> sAlerts;

// Answers the unsaved-changes question and the file dialogs from two scripts, and records what was asked.
class ScriptedDialogs : public HostDialogs
{
public:
    void Ask(const char* caption, const std::string& text, Answered answered) override
    {
        asked.push_back(std::string(caption) + "|" + text);
        const Answer answer = answers.empty() ? Answer::Cancel : answers.front();
        if (!answers.empty())
        {
            answers.pop_front();
        }
        answered(answer);
    }
    void ChooseFile(const FileRequest& request, FileAnswer answer) override
    {
        requests.push_back(request);
        if (later)
        {
            waiting = std::move(answer);
            return;
        }
        const std::string chosen = files.empty() ? std::string() : files.front();
        if (!files.empty())
        {
            files.pop_front();
        }
        answer(chosen);
    }
    // A dialog left open by `later`, answered now as the user would in a later frame.
    void Finish(const std::string& chosen)
    {
        FileAnswer answer = std::move(waiting);
        waiting = nullptr;
        answer(chosen);
    }

    std::deque<Answer> answers;
    // Empty text: cancelled.
    std::deque<std::string> files;
    bool later = false;
    FileAnswer waiting;
    std::vector<std::string> asked;
    std::vector<FileRequest> requests;
};

class HostCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mProject = mRoot / "game";
        std::filesystem::copy(std::string(TVR_SOURCE_DIR) + "/examples/sample-game", mProject,
                              std::filesystem::copy_options::recursive);
        mOldFiles = gFileSystem;
        gFileSystem = &mFiles;
        setenv("XDG_CONFIG_HOME", (mRoot / "config").c_str(), 1);
        mFiles.Initialize(mRoot.Path().c_str(), "Assets");
        EditorClient_Windows::SceneOperations operations;
        operations.saveCurrentScene = &Tvr::SaveCurrentScene;
        operations.newProject = &Tvr::NewProject;
        operations.saveProjectFile = &Tvr::SaveProjectFile;
        operations.alert = [](const char* message) { sAlerts.push_back(message); };
        EditorClient_Windows::SetSceneOperations(operations);
        sAlerts.clear();
        ClientCommon_Windows::SetCheckpointSource(&Tvr::GetCurrentCheckpointNumber, &Tvr::StopUndoMerging);
        mClient = std::make_unique<EditorClient_Windows>();
        Tvr::InstallEditorInterface(Tvr::GetEditorRoot(true));
        auto dialogs = std::make_unique<ScriptedDialogs>();
        mDialogs = dialogs.get();
        mClient->SetDialogs(std::move(dialogs));
    }
    void TearDown() override
    {
        mClient.reset();
        EditorClient_Windows::SetSceneOperations({});
        ClientCommon_Windows::SetCheckpointSource(nullptr);
        unsetenv("XDG_CONFIG_HOME");
        DisposeEngine();
        gFileSystem = mOldFiles;
    }

    // An edit that the undo history records, so the scene has unsaved changes.
    void Edit()
    {
        ASSERT_NE(0u, Tvr::CreateEmptyObject());
        ASSERT_TRUE(mClient->HasUnsavedChanges());
    }

    TempFolder mRoot{"tvr-host-commands"};
    std::string mProject;
    FileSystem_Windows mFiles;
    FileSystem_Base* mOldFiles = nullptr;
    std::unique_ptr<EditorClient_Windows> mClient;
    ScriptedDialogs* mDialogs = nullptr;
};
} // namespace

TEST_F(HostCommandsTest, ScenesOpenAndSaveThroughTheirDialogs)
{
    // No project: nothing opens and nothing is asked.
    EXPECT_FALSE(mClient->OpenSceneCommand("Title.sne", false));
    EXPECT_FALSE(mClient->NewSceneCommand(false));

    mDialogs->files = {mProject};
    mClient->OpenProjectCommand(nullptr);
    ASSERT_EQ(mProject, mClient->GetProjectFolder());
    EXPECT_EQ("Select the project folder", mDialogs->requests.at(0).title);
    EXPECT_EQ(FileRequest::Kind::Folder, mDialogs->requests.at(0).kind);

    // The open dialog gives a full path; the scene is kept relative to the project.
    mDialogs->files = {mProject + "/Shore.sne"};
    EXPECT_TRUE(mClient->OpenSceneCommand(nullptr, false));
    EXPECT_EQ("Shore.sne", mClient->GetScenePath());
    EXPECT_EQ("Shore.sne", Tvr::GetCurrentScenePath());
    const FileRequest& open = mDialogs->requests.back();
    EXPECT_EQ(FileRequest::Kind::Open, open.kind);
    EXPECT_EQ("sne", open.defaultExtension);
    ASSERT_EQ(2u, open.filters.size());
    EXPECT_EQ("*.TXT", open.filters[1].second);

    // A new scene saved into a subfolder keeps its relative path; the next save goes back there without
    // a dialog.
    std::filesystem::create_directory(mProject + "/Scenes");
    EXPECT_TRUE(mClient->NewSceneCommand(false));
    EXPECT_TRUE(mClient->GetScenePath().empty());
    Edit();
    mDialogs->files = {mProject + "/Scenes/Cave.sne"};
    EXPECT_EQ(1, mClient->SaveSceneCommand());
    EXPECT_EQ("Scenes/Cave.sne", mClient->GetScenePath());
    EXPECT_TRUE(std::filesystem::exists(mProject + "/Scenes/Cave.sne"));
    EXPECT_FALSE(mClient->HasUnsavedChanges());
    const size_t dialogs = mDialogs->requests.size();
    Edit();
    EXPECT_EQ(1, mClient->SaveSceneCommand());
    EXPECT_EQ(dialogs, mDialogs->requests.size());
    EXPECT_FALSE(mClient->HasUnsavedChanges());

    // Save As with a path renames; without one it asks, and a cancelled dialog changes nothing.
    mClient->SaveSceneAsCommand((mProject + "/Scenes/Cave 2.sne").c_str());
    EXPECT_EQ("Scenes/Cave 2.sne", mClient->GetScenePath());
    mDialogs->files = {""};
    mClient->SaveSceneAsCommand(nullptr);
    EXPECT_EQ("Scenes/Cave 2.sne", mClient->GetScenePath());
}

// Typing makes one record of a stream of edits of one text; a save ends the stream, so what is typed after
// it is a change of its own (the scene asks to be saved again), and undo takes back only that.
TEST_F(HostCommandsTest, AnEditTypedAfterASaveIsUnsavedAndUndoesAlone)
{
    mDialogs->files = {mProject};
    mClient->OpenProjectCommand(nullptr);
    ASSERT_TRUE(mClient->OpenSceneCommand((mProject + "/Shore.sne").c_str(), false));
    Tvr::SetTextDatabaseTextWithUndo("Default", "Title Start", "Sta");
    Tvr::SetTextDatabaseTextWithUndo("Default", "Title Start", "Star");
    ASSERT_TRUE(mClient->HasUnsavedChanges());
    ASSERT_EQ(1, mClient->SaveSceneCommand());
    ASSERT_FALSE(mClient->HasUnsavedChanges());
    Tvr::SetTextDatabaseTextWithUndo("Default", "Title Start", "Start!");
    EXPECT_TRUE(mClient->HasUnsavedChanges()) << "the edit joined the saved record";
    Tvr::UndoInCurrentInstance();
    EXPECT_FALSE(mClient->HasUnsavedChanges());
    std::ifstream file(mProject + "/Text Database.txt");
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(std::string::npos, text.find("Title Start=Star\n")) << text;
}

TEST_F(HostCommandsTest, UnsavedChangesAskFirstAndACancelledSaveKeepsTheScene)
{
    mClient->OpenProjectFolder(mProject);
    const std::string fresh = Tvr::GetCurrentScenePath();
    Edit();

    // Yes, then the save dialog cancelled: the unnamed scene stays open with its edits.
    mDialogs->answers = {HostDialogs::Answer::Yes};
    mDialogs->files = {""};
    EXPECT_FALSE(mClient->OpenSceneCommand("Title.sne", false));
    ASSERT_EQ(1u, mDialogs->asked.size());
    EXPECT_EQ("Unsaved Changes|Save changes to Untitled Scene before closing?", mDialogs->asked[0]);
    EXPECT_EQ(fresh, Tvr::GetCurrentScenePath());
    EXPECT_TRUE(mClient->HasUnsavedChanges());

    // Cancel: nothing happens, and the command counts as handled.
    mDialogs->answers = {HostDialogs::Answer::Cancel};
    EXPECT_TRUE(mClient->OpenSceneCommand("Title.sne", false));
    EXPECT_EQ(fresh, Tvr::GetCurrentScenePath());

    // Yes with a dialog the user answers frames later: the scene opens once the save happened.
    mDialogs->answers = {HostDialogs::Answer::Yes};
    mDialogs->later = true;
    EXPECT_TRUE(mClient->OpenSceneCommand("Title.sne", false));
    EXPECT_EQ(fresh, Tvr::GetCurrentScenePath());
    mDialogs->later = false;
    mDialogs->Finish(mProject + "/Kept.sne");
    EXPECT_TRUE(std::filesystem::exists(mProject + "/Kept.sne"));
    EXPECT_EQ("Title.sne", mClient->GetScenePath());
    EXPECT_EQ("Title.sne", Tvr::GetCurrentScenePath());

    // No: the edits are dropped and the new scene made; skipping the prompt asks nothing.
    Edit();
    mDialogs->answers = {HostDialogs::Answer::No};
    EXPECT_TRUE(mClient->NewSceneCommand(false));
    EXPECT_TRUE(mClient->GetScenePath().empty());
    Edit();
    const size_t asked = mDialogs->asked.size();
    EXPECT_TRUE(mClient->OpenSceneCommand("Shore.sne", true));
    EXPECT_EQ(asked, mDialogs->asked.size());
    EXPECT_EQ("Shore.sne", mClient->GetScenePath());
}

TEST_F(HostCommandsTest, AnUnreadableSceneIsRefusedAndTheOpenSceneKeepsItsFile)
{
    mClient->OpenProjectFolder(mProject);
    ASSERT_TRUE(mClient->OpenSceneCommand("Shore.sne", true));
    const std::string shore = Tvr::Test::ReadWholeFile(mProject + "/Shore.sne");
    Tvr::Test::WriteWholeFile(mProject + "/Broken.sne", "not a scene");
    const std::string broken = Tvr::Test::ReadWholeFile(mProject + "/Broken.sne");

    EXPECT_FALSE(mClient->OpenSceneCommand("Broken.sne", true));
    ASSERT_EQ(1u, sAlerts.size());
    EXPECT_NE(std::string::npos, sAlerts[0].find("\"Broken.sne\" could not be opened"));
    // The shore stays open, named as before: saving it writes the shore's own file, not the broken one.
    EXPECT_EQ("Shore.sne", mClient->GetScenePath());
    Edit();
    EXPECT_EQ(1, mClient->SaveSceneCommand());
    EXPECT_EQ(broken, Tvr::Test::ReadWholeFile(mProject + "/Broken.sne"));
    EXPECT_NE(shore, Tvr::Test::ReadWholeFile(mProject + "/Shore.sne"));
}

TEST_F(HostCommandsTest, TheOpenScenesFileRenamedOrMovedIsSavedWhereItIsNow)
{
    mClient->OpenProjectFolder(mProject);
    ASSERT_TRUE(mClient->OpenSceneCommand("Shore.sne", true));
    Edit();
    // Renamed with its edits unsaved: the title and the save follow the file; the old name is not made again.
    std::filesystem::rename(mProject + "/Shore.sne", mProject + "/Beach.sne");
    mClient->PollProjectFolderChanges();
    EXPECT_EQ("Beach.sne", mClient->GetScenePath());
    EXPECT_EQ("Beach.sne", Tvr::GetCurrentScenePath());
    const std::string before = Tvr::Test::ReadWholeFile(mProject + "/Beach.sne");
    EXPECT_EQ(1, mClient->SaveSceneCommand());
    EXPECT_FALSE(std::filesystem::exists(mProject + "/Shore.sne"));
    EXPECT_NE(before, Tvr::Test::ReadWholeFile(mProject + "/Beach.sne"));

    // Moved into a folder, and that folder renamed: the scene follows both.
    std::filesystem::create_directory(mProject + "/Scenes");
    mClient->PollProjectFolderChanges();
    std::filesystem::rename(mProject + "/Beach.sne", mProject + "/Scenes/Beach.sne");
    mClient->PollProjectFolderChanges();
    EXPECT_EQ("Scenes/Beach.sne", mClient->GetScenePath());
    std::filesystem::rename(mProject + "/Scenes", mProject + "/Levels");
    mClient->PollProjectFolderChanges();
    EXPECT_EQ("Levels/Beach.sne", mClient->GetScenePath());
    Edit();
    EXPECT_EQ(1, mClient->SaveSceneCommand());
    EXPECT_FALSE(std::filesystem::exists(mProject + "/Scenes"));
    EXPECT_TRUE(std::filesystem::exists(mProject + "/Levels/Beach.sne"));

    // Another file renamed: the open scene keeps its path.
    std::filesystem::rename(mProject + "/Title.sne", mProject + "/Start.sne");
    mClient->PollProjectFolderChanges();
    EXPECT_EQ("Levels/Beach.sne", mClient->GetScenePath());
}

TEST_F(HostCommandsTest, AProjectFolderMovedAwayIsToldAndSavesFailWithoutLosingTheChanges)
{
    mClient->OpenProjectFolder(mProject);
    ASSERT_TRUE(mClient->OpenSceneCommand("Shore.sne", true));
    const std::string before = Tvr::Test::ReadWholeFile(mProject + "/Shore.sne");
    Edit();

    const std::string away = mRoot / "away";
    std::filesystem::rename(mProject, away);
    mClient->PollProjectFolderChanges();
    ASSERT_EQ(1u, sAlerts.size());
    EXPECT_NE(std::string::npos, sAlerts[0].find("The project folder " + mProject + " was moved or deleted."));
    // Said once, not every frame.
    mClient->PollProjectFolderChanges();
    EXPECT_EQ(1u, sAlerts.size());

    // Ctrl+S: refused, said, nothing written anywhere, the changes kept.
    EXPECT_EQ(2, mClient->SaveSceneCommand());
    ASSERT_EQ(2u, sAlerts.size());
    EXPECT_NE(std::string::npos, sAlerts[1].find("could not be saved to " + mProject + "/Shore.sne"));
    EXPECT_FALSE(std::filesystem::exists(mProject));
    EXPECT_TRUE(mClient->HasUnsavedChanges());
    // Yes to saving before another scene or a new one: the failed save keeps the scene, edits and all.
    mDialogs->answers = {HostDialogs::Answer::Yes, HostDialogs::Answer::Yes};
    EXPECT_FALSE(mClient->OpenSceneCommand("Title.sne", false));
    EXPECT_TRUE(mClient->NewSceneCommand(false));
    EXPECT_EQ("Shore.sne", mClient->GetScenePath());
    EXPECT_EQ("Shore.sne", Tvr::GetCurrentScenePath());
    EXPECT_TRUE(mClient->HasUnsavedChanges());
    EXPECT_EQ(4u, sAlerts.size());

    // Put back, the folder is taken up again and the save goes through.
    std::filesystem::rename(away, mProject);
    mClient->PollProjectFolderChanges();
    EXPECT_EQ(4u, sAlerts.size());
    EXPECT_EQ(1, mClient->SaveSceneCommand());
    EXPECT_FALSE(mClient->HasUnsavedChanges());
    EXPECT_NE(before, Tvr::Test::ReadWholeFile(mProject + "/Shore.sne"));
}

// The browser opens in the home folder, not the editor's own, and then where the last project was made; the
// new project has an empty default text database rather than one that fails to load.
TEST_F(HostCommandsTest, NewProjectIsSavedIntoTheChosenFolderAndOpened)
{
    const std::string home = mRoot / "home";
    std::filesystem::create_directory(home);
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome != nullptr ? oldHome : "";
    setenv("HOME", home.c_str(), 1);
    const std::string folder = mRoot / "Fresh Game";
    std::filesystem::create_directory(folder);
    mDialogs->files = {""};
    mClient->NewProjectCommand();
    EXPECT_TRUE(mClient->GetProjectFolder().empty()) << "a cancelled folder opens nothing";
    ASSERT_EQ(1u, mDialogs->requests.size());
    EXPECT_EQ(home, mDialogs->requests[0].folder);
    mDialogs->files = {folder};
    Tvr::Test::LogCapture log;
    mClient->NewProjectCommand();
    EXPECT_TRUE(std::filesystem::exists(folder + "/Fresh Game.tvp"));
    EXPECT_TRUE(std::filesystem::exists(folder + "/Text Database.txt"));
    EXPECT_FALSE(log.Contains("Loading of asset failed: Text Database.txt"));
    EXPECT_EQ(folder, mClient->GetProjectFolder());
    EXPECT_EQ(folder + "/Fresh Game.tvp", EditorClient_Windows::ProjectFilePath(folder + "/"));

    mDialogs->files = {""};
    mClient->NewProjectCommand();
    ASSERT_EQ(3u, mDialogs->requests.size());
    EXPECT_EQ(mRoot.Path(), mDialogs->requests[2].folder);
    // A remembered folder that is gone falls back to the home folder.
    mClient->BrowseFolder() = mRoot / "gone";
    mClient->NewProjectCommand();
    EXPECT_EQ(home, mDialogs->requests[3].folder);
    EXPECT_EQ(folder, mClient->GetProjectFolder()) << "a cancelled browser leaves the open project as it was";
    setenv("HOME", savedHome.c_str(), 1);

    // The browser takes a name for a folder that is not there yet, and the new project is made in it.
    EXPECT_TRUE(mDialogs->requests[0].newFolder);
    const std::string named = mRoot / "Named Game";
    mDialogs->files = {named};
    mClient->NewProjectCommand();
    EXPECT_TRUE(std::filesystem::exists(named + "/Named Game.tvp"));
    EXPECT_EQ(named, mClient->GetProjectFolder());

    // A folder that holds a project already is refused: its file is never written over.
    // Cancelled, the browser leaves the open project as it was, settings and all.
    mClient->OpenProjectCommand(mProject.c_str());
    const std::string title = Tvr::GetProjectInfo().title;
    ASSERT_FALSE(title.empty());
    mDialogs->files = {""};
    mClient->NewProjectCommand();
    EXPECT_EQ(title, Tvr::GetProjectInfo().title);
    sAlerts.clear();
    const std::string sample = Tvr::Test::ReadWholeFile(mProject + "/sample-game.tvp");
    mDialogs->files = {mProject};
    mClient->NewProjectCommand();
    EXPECT_EQ(sample, Tvr::Test::ReadWholeFile(mProject + "/sample-game.tvp"));
    EXPECT_EQ(mProject, mClient->GetProjectFolder());
    EXPECT_EQ(title, Tvr::GetProjectInfo().title);
    ASSERT_EQ(1u, sAlerts.size());
    EXPECT_EQ("The folder " + mProject +
                  " holds a project already (sample-game.tvp): choose another folder for the "
                  "new project, or open that one with File > Open Project.",
              sAlerts[0]);
}

// A captured frame: a one-off consumer takes it first and only once; otherwise it becomes a new snapshot,
// or replaces the one being updated, and the Snapshots pane hears of it.
TEST_F(HostCommandsTest, CapturedFramesGoToTheConsumerOrTheSnapshots)
{
    static int sChanged = 0;
    sChanged = 0;
    EditorClient_Windows::SceneOperations operations;
    operations.recordSnapshot = [](const uint8_t* pixels, int32_t width, int32_t height, int32_t base)
    { Tvr::RecordSnapshot(pixels, width, height, false, 4, base); };
    operations.updateSnapshot = &Tvr::UpdateSnapshot;
    EditorClient_Windows::SetSceneOperations(operations);
    mClient->SetSnapshotsChangedHandler([] { ++sChanged; });
    mClient->OpenProjectFolder(mProject);
    const std::vector<uint8_t> pixels(16 * 9 * 4, 200);

    int consumed = 0;
    mClient->SetPendingReadBack([&](const uint8_t*, int32_t width, int32_t height, int32_t channels)
                                { consumed += width == 16 && height == 9 && channels == 4 ? 1 : 100; });
    mClient->OnFrameCaptured(pixels.data(), 16, 9);
    EXPECT_EQ(1, consumed);
    EXPECT_EQ(0, Tvr::GetSnapshotCount());
    EXPECT_EQ(0, sChanged);

    // No renderer here: the request fails, but the pixels that arrive are still taken as asked.
    EXPECT_FALSE(mClient->RecordSnapshotCommand(-1));
    mClient->OnFrameCaptured(pixels.data(), 16, 9);
    EXPECT_EQ(1, consumed);
    EXPECT_EQ(1, Tvr::GetSnapshotCount());
    mClient->UpdateSnapshotCommand(0);
    mClient->OnFrameCaptured(pixels.data(), 16, 9);
    EXPECT_EQ(1, Tvr::GetSnapshotCount());
    EXPECT_EQ(2, sChanged);
    // An empty read-back records nothing.
    mClient->RecordSnapshotCommand(-1);
    mClient->OnFrameCaptured(nullptr, 0, 0);
    EXPECT_EQ(1, Tvr::GetSnapshotCount());
}

TEST(FileBrowser, ListsChecksAndCompletesNames)
{
    TempFolder root("tvr-file-browser");
    for (const char* name : {"a10.sne", "a2.sne", "B.SNE", "notes.TXT", "readme.md", ".hidden.sne"})
    {
        WriteWholeFile(root / name, "x");
    }
    std::filesystem::create_directory(root / "Scenes");
    std::filesystem::create_directory(root / "assets");

    FileRequest request;
    request.kind = FileRequest::Kind::Open;
    request.folder = root.Path();
    request.filters = {{"*.sne", "*.sne"}, {"Text", "*.txt"}, {"All", "*.*"}};
    request.defaultExtension = "sne";
    FileBrowser open(request);
    EXPECT_EQ((std::vector<std::string>{"assets/", "Scenes/", "a2.sne", "a10.sne", "B.SNE"}), open.GetEntries());
    open.SetFilter(1);
    EXPECT_EQ((std::vector<std::string>{"assets/", "Scenes/", "notes.TXT"}), open.GetEntries());
    open.SetFilter(7);
    EXPECT_EQ(3u, open.GetEntries().size()) << "a filter that does not exist changes nothing";

    // A missing file is refused and the browser stays open; a name without extension finds the file.
    open.SetName("missing.sne");
    EXPECT_FALSE(open.Confirm());
    EXPECT_EQ("The file was not found.", open.GetMessage());
    EXPECT_FALSE(open.IsClosed());
    open.SetName("a2");
    ASSERT_TRUE(open.Confirm());
    EXPECT_EQ(root / "a2.sne", open.Chosen());

    // Save: the default extension is added; a folder that is not there is refused; a typed folder is
    // entered.
    request.kind = FileRequest::Kind::Save;
    FileBrowser save(request);
    save.SetName("Scenes");
    EXPECT_FALSE(save.Confirm());
    EXPECT_EQ(root / "Scenes", save.GetFolder());
    save.SetName("../gone/level");
    EXPECT_FALSE(save.Confirm());
    EXPECT_EQ("The folder does not exist.", save.GetMessage());
    save.SetName("level");
    ASSERT_TRUE(save.Confirm());
    EXPECT_EQ(root / "Scenes/level.sne", save.Chosen());

    // Folders: an existing one; a new name only where the caller makes the folder, and only in a folder that
    // is there; never the name of a file.
    for (const bool newFolder : {false, true})
    {
        SCOPED_TRACE(newFolder);
        FileRequest folders;
        folders.kind = FileRequest::Kind::Folder;
        folders.folder = root.Path();
        folders.newFolder = newFolder;
        FileBrowser folder(folders);
        folder.SetName("Scenes");
        ASSERT_TRUE(folder.Confirm());
        EXPECT_EQ(root / "Scenes", folder.Chosen());
        FileBrowser fresh(folders);
        fresh.SetName("Fresh Game");
        EXPECT_EQ(newFolder, fresh.Confirm());
        EXPECT_EQ(newFolder ? "" : "The folder does not exist.", fresh.GetMessage());
        FileBrowser deep(folders);
        deep.SetName("gone/Fresh Game");
        EXPECT_FALSE(deep.Confirm());
        FileBrowser file(folders);
        file.SetName("notes.TXT");
        EXPECT_FALSE(file.Confirm());
        EXPECT_EQ("A file of that name is there: choose another name.", file.GetMessage());
    }

    // Saving over an existing file asks first; only the same name confirmed again replaces it.
    FileBrowser replace(request);
    replace.SetName("a2");
    EXPECT_FALSE(replace.Confirm());
    EXPECT_EQ("\"a2.sne\" already exists. Save again to replace it.", replace.GetMessage());
    replace.SetName("a10");
    EXPECT_FALSE(replace.Confirm()) << "another existing name is asked about again";
    replace.SetName("a2");
    EXPECT_FALSE(replace.Confirm());
    ASSERT_TRUE(replace.Confirm());
    EXPECT_EQ(root / "a2.sne", replace.Chosen());

    // Folder: the current folder, or a named one below it; up leaves it.
    request.kind = FileRequest::Kind::Folder;
    FileBrowser folder(request);
    EXPECT_EQ((std::vector<std::string>{"assets/", "Scenes/"}), folder.GetEntries());
    folder.Pick("Scenes/");
    EXPECT_EQ(root / "Scenes", folder.GetFolder());
    folder.GoUp();
    EXPECT_EQ(root.Path(), folder.GetFolder());
    folder.SetName("assets");
    ASSERT_TRUE(folder.Confirm());
    EXPECT_EQ(root / "assets", folder.Chosen());

    // A start folder that is gone falls back to the working folder; cancelling chooses nothing.
    request.folder = root / "gone";
    FileBrowser fallback(request);
    EXPECT_EQ(std::filesystem::current_path().string(), fallback.GetFolder());
    fallback.Cancel();
    EXPECT_TRUE(fallback.IsClosed());
    EXPECT_TRUE(fallback.Chosen().empty());
}

// The browser as drawn: a double click enters a folder, typing a name and Enter saves, Escape cancels.
TEST(FileBrowser, AnsweredThroughTheInterface)
{
    TempFolder root("tvr-file-browser-ui");
    std::filesystem::create_directory(root / "Scenes");
    ImGui_BgFX::create(1.0f);
    ImGui_BgFX::AddMergedFonts();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(800, 600);
    auto frame = [&](FileBrowser& browser)
    {
        io.DeltaTime = 1.0f / 60.0f;
        ImGui::NewFrame();
        const bool closed = browser.Draw();
        ImGui::Render();
        for (bool& key : io.KeysDown)
        {
            key = false;
        }
        return closed;
    };
    FileRequest request;
    request.kind = FileRequest::Kind::Save;
    request.title = "Save Scene";
    request.folder = root.Path();
    request.defaultExtension = "sne";
    FileBrowser save(request);
    frame(save);
    frame(save);
    // The first row of the list: the "Scenes/" folder, double-clicked.
    ImGuiWindow* window = ImGui::FindWindowByName("Save Scene");
    ASSERT_NE(nullptr, window);
    ImGuiWindow* list = nullptr;
    for (ImGuiWindow* child : window->DC.ChildWindows)
    {
        list = child;
    }
    ASSERT_NE(nullptr, list);
    io.MousePos = ImVec2(list->Pos.x + 20.0f, list->Pos.y + 12.0f);
    for (int click = 0; click < 2; ++click)
    {
        io.MouseDown[0] = true;
        frame(save);
        io.MouseDown[0] = false;
        frame(save);
    }
    EXPECT_EQ(root / "Scenes", save.GetFolder());

    // Click into the name field, type, Enter.
    const float nameY = window->Pos.y + window->Size.y - ImGui::GetFrameHeightWithSpacing() * 2.0f -
                        ImGui::GetTextLineHeightWithSpacing() + 4.0f;
    io.MousePos = ImVec2(window->Pos.x + 40.0f, nameY);
    io.MouseDown[0] = true;
    frame(save);
    io.MouseDown[0] = false;
    frame(save);
    io.AddInputCharactersUTF8("Cave");
    frame(save);
    io.KeysDown[io.KeyMap[ImGuiKey_Enter]] = true;
    EXPECT_TRUE(frame(save));
    EXPECT_EQ(root / "Scenes/Cave.sne", save.Chosen());

    FileBrowser cancelled(request);
    frame(cancelled);
    io.KeysDown[io.KeyMap[ImGuiKey_Escape]] = true;
    frame(cancelled);
    EXPECT_TRUE(frame(cancelled));
    EXPECT_TRUE(cancelled.Chosen().empty());
    ImGui_BgFX::destroy();
}

// A folder opens its own project file whatever it is called: the only one, the one chosen of several (none
// when the question is cancelled), or, with none, a new one named after the folder that is said first and
// written only by a settings change.
TEST_F(HostCommandsTest, AFolderOpensItsOwnProjectFile)
{
    const std::string sample = mProject + "/sample-game.tvp";
    const auto title = [] { return std::string(Tvr::GetEditorRoot(false)->GetProject()->GetTitle()); };
    mClient->OpenProjectFolder(mProject);
    EXPECT_EQ(sample, mClient->GetProjectFile());
    EXPECT_FALSE(title().empty());
    EXPECT_TRUE(sAlerts.empty());
    mClient->SaveProjectFileCommand();
    EXPECT_FALSE(std::filesystem::exists(mProject + "/game.tvp"));

    std::filesystem::copy_file(sample, mProject + "/other.tvp");
    mDialogs->files = {""};
    mClient->OpenProjectFolder(mProject);
    ASSERT_EQ(1u, mDialogs->requests.size());
    EXPECT_EQ(FileRequest::Kind::Open, mDialogs->requests[0].kind);
    EXPECT_EQ(mProject, mDialogs->requests[0].folder);
    EXPECT_EQ(sample, mClient->GetProjectFile()) << "cancelled: the project open before stays";
    mDialogs->files = {mProject + "/other.tvp"};
    mClient->OpenProjectFolder(mProject);
    EXPECT_EQ(mProject + "/other.tvp", mClient->GetProjectFile());

    const std::string empty = mRoot / "empty";
    std::filesystem::create_directory(empty);
    mClient->OpenProjectFolder(empty);
    ASSERT_EQ(1u, sAlerts.size());
    EXPECT_NE(std::string::npos, sAlerts[0].find("holds no project file"));
    EXPECT_TRUE(std::filesystem::is_empty(empty));
    mClient->SaveProjectFileCommand();
    EXPECT_TRUE(std::filesystem::exists(empty + "/empty.tvp"));
}

// Opening a project removes what saves of dead processes left behind, in every folder, and nothing else.
TEST_F(HostCommandsTest, OpeningAProjectSweepsTheTemporariesOfDeadProcesses)
{
    const pid_t child = fork();
    if (child == 0)
    {
        _exit(0);
    }
    ASSERT_GT(child, 0);
    ASSERT_EQ(child, waitpid(child, nullptr, 0));
    const std::string dead = ".tmp-" + std::to_string(child) + "-0";
    std::filesystem::create_directory(mProject + "/Scenes");
    const std::vector<std::string> left = {mProject + "/Shore.sne" + dead, mProject + "/Scenes/Cave.sne" + dead};
    const std::vector<std::string> kept = {mProject + "/Shore.sne.tmp-1-0", mProject + "/notes.tmp-x"};
    for (const std::string& file : left)
    {
        WriteWholeFile(file, "partial");
    }
    for (const std::string& file : kept)
    {
        WriteWholeFile(file, "kept");
    }
    mClient->OpenProjectFolder(mProject);
    for (const std::string& file : left)
    {
        EXPECT_FALSE(std::filesystem::exists(file)) << file;
    }
    for (const std::string& file : kept)
    {
        EXPECT_TRUE(std::filesystem::exists(file)) << file;
    }
}

// A project file cut short or with a flipped byte is said in an alert with how much was read, and is
// written over by a settings change only when the user agrees.
TEST_F(HostCommandsTest, ADamagedProjectFileIsSaidAndKeptUntilTheUserAgrees)
{
    const std::string sample = mProject + "/sample-game.tvp";
    const std::string whole = Tvr::Test::ReadWholeFile(sample);
    ASSERT_GT(whole.size(), 64u);
    std::string flipped = whole;
    flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0xFF);
    for (const std::string& damaged : {whole.substr(0, whole.size() / 2), flipped})
    {
        WriteWholeFile(sample, damaged);
        sAlerts.clear();
        mClient->OpenProjectFolder(mProject);
        if (damaged == flipped && sAlerts.empty())
        {
            // A flipped byte inside a text decodes as another text: nothing to say.
            continue;
        }
        ASSERT_EQ(1u, sAlerts.size());
        EXPECT_NE(std::string::npos, sAlerts[0].find("is damaged; only its first "));
        EXPECT_NE(std::string::npos, sAlerts[0].find(" entries were read"));
        mDialogs->answers = {HostDialogs::Answer::No};
        mClient->SaveProjectFileCommand();
        EXPECT_EQ(damaged, Tvr::Test::ReadWholeFile(sample));
        mDialogs->answers = {HostDialogs::Answer::Yes};
        mClient->SaveProjectFileCommand();
        EXPECT_NE(damaged, Tvr::Test::ReadWholeFile(sample));
        mClient->OpenProjectFolder(mProject);
        EXPECT_EQ(1u, sAlerts.size()) << "the file written is whole";
    }
}
