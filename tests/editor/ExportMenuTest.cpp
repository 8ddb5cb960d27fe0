// The export reached from the editor's File menu: the "Export for" item of a target runs the host's export
// command in whole editor frames, and the shell shows a failed export once in its alert and a finished one
// with its folder to open; the desktop's opener gets that folder as a file address through a fixed argv.
#include "editor/shell/Alert.h"
#include "editor/undo/UndoProject.h"
#include "engine/app/AppRoot.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "tests/editor/ExportWiring.h"
#include "tests/editor/PaneFixture.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitFor.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace
{
// Every file dialog answers with the one path.
class AnswerDialogs : public HostDialogs
{
public:
    explicit AnswerDialogs(std::string path) : mPath(std::move(path)) {}
    void Ask(const char*, const std::string&, Answered answer) override { answer(Answer::No); }
    void ChooseFile(const FileRequest&, FileAnswer answer) override { answer(mPath); }

private:
    std::string mPath;
};

class ExportMenuTest : public ShellTest::PaneFixture
{
protected:
    void InstallExports() { ShellTest::InstallExportWiring(*mClient); }
    void TearDown() override
    {
        ShellTest::RemoveExportWiring();
        PaneFixture::TearDown();
    }
    // Frames until the export's package build has ended.
    void FramesUntilExported()
    {
        Tvr::Test::WaitFor([] { return !Tvr::IsExportRunning(); }, [this] { Frame(); }, std::chrono::seconds(180));
        ASSERT_FALSE(Tvr::IsExportRunning());
        Frame();
    }
    // The item chosen as from the open menu: its export begins once the frame without the menu was shown.
    void Choose(MenuItem* item)
    {
        item->action(item->userData);
        Frame(3);
    }
    MenuItem* ExportItem(const char* name)
    {
        EditorShell::Get().RefreshExportMenu();
        return FindMenuItem(*EditorShell::Get().mainMenu,
                            (std::string("File/Export Package/Export for ") + name).c_str());
    }
};
} // namespace

TEST_F(ExportMenuTest, TheFileMenuExportsAPackageAndShowsAFailureOnce)
{
    Start();
    InstallExports();
    const std::string package = mRoot / "Lighthouse.tvk";
    mClient->SetDialogs(std::make_unique<AnswerDialogs>(package));
    const uint64_t web = Tvr::CreateExportPackage();
    Tvr::SetExportPackageName(web, "Web");
    Tvr::SetExportPackageType(web, 2);
    MenuItem* item = ExportItem("Web");
    ASSERT_NE(nullptr, item);
    ASSERT_TRUE(item->enabled);
    Choose(item);
    FramesUntilExported();
    int status = -1;
    if (FILE* pipe = popen(("tar -tf '" + package + "' | grep -c '^project.tvp$'").c_str(), "r"))
    {
        char line[16] = {};
        EXPECT_NE(nullptr, std::fgets(line, sizeof(line), pipe));
        EXPECT_STREQ("1\n", line);
        status = pclose(pipe);
    }
    EXPECT_EQ(0, status);

    // A standalone target without a player build fails: the alert says so once.
    EditorClient_Windows::SetPlayersFolder(mRoot / "no-players");
    mClient->SetDialogs(std::make_unique<AnswerDialogs>(mRoot.Path()));
    const uint64_t linuxTarget = Tvr::CreateExportPackage();
    Tvr::SetExportPackageName(linuxTarget, "Linux");
    Tvr::SetExportPackageType(linuxTarget, 5);
    item = ExportItem("Linux");
    ASSERT_NE(nullptr, item);
    Choose(item);
    FramesUntilExported();
    EditorClient_Windows::SetPlayersFolder("");
    ModalDialog* alert = EditorShell::Get().GetAlert();
    ASSERT_NE(nullptr, alert);
    EXPECT_TRUE(alert->open);
    EXPECT_EQ("The game could not be assembled, so nothing was exported: the player could not be copied from " +
                  (mRoot / "no-players") + "/Linux.",
              alert->message);
    EXPECT_FALSE(Tvr::HasDeploymentFailed());
}

// With no first scene, every kind of export is refused at once, before any browser or folder: said in the alert,
// nothing written (a game folder used to be made and left empty).
TEST_F(ExportMenuTest, AProjectWithoutAFirstSceneIsNotExported)
{
    Start();
    InstallExports();
    EditorClient_Windows::ExportOperations exports;
    exports.startDeployment = &Tvr::StartExternalDeployment;
    exports.alert = [](const char* message) { ShowAlert(message, "OK", nullptr); };
    exports.describeUnstartable = &Tvr::DescribeUnstartableExport;
    EditorClient_Windows::SetExportOperations(exports);
    Tvr::ProjectInfo info = Tvr::GetProjectInfo();
    info.firstScenePath = "";
    Tvr::SetProjectInfo(&info);
    const std::string place = mRoot / "exports";
    std::filesystem::create_directories(place);
    mClient->SetDialogs(std::make_unique<AnswerDialogs>(place));
    // A plain package, a Linux game and the publishing service.
    for (const int32_t type : {2, 5, 4})
    {
        const uint64_t target = Tvr::CreateExportPackage();
        const std::string name = "Target " + std::to_string(type);
        Tvr::SetExportPackageName(target, name.c_str());
        Tvr::SetExportPackageType(target, type);
        MenuItem* item = ExportItem(name.c_str());
        ASSERT_NE(nullptr, item);
        Choose(item);
        EXPECT_FALSE(Tvr::IsExportRunning()) << type;
        ModalDialog* alert = EditorShell::Get().GetAlert();
        ASSERT_NE(nullptr, alert);
        EXPECT_TRUE(alert->open) << type;
        EXPECT_EQ("The game cannot be exported: the project has no first scene. Choose one in Project Settings > "
                  "General.",
                  alert->message);
        alert->open = false;
        Frame();
        EXPECT_TRUE(std::filesystem::is_empty(place)) << type;
    }
}

namespace
{
// The unsaved-changes question answered as set; file dialogs answer with the one path.
class SaveFirstDialogs : public HostDialogs
{
public:
    SaveFirstDialogs(Answer answer, std::string path) : mAnswer(answer), mPath(std::move(path)) {}
    void Ask(const char*, const std::string&, Answered answered) override
    {
        ++asked;
        askedInFrame = ImGui::GetFrameCount();
        answered(mAnswer);
    }
    void ChooseFile(const FileRequest&, FileAnswer answer) override { answer(mPath); }
    int asked = 0;
    int askedInFrame = -1;

private:
    Answer mAnswer;
    std::string mPath;
};
} // namespace

// Unsaved edits of the open scene are never left out of an export silently: Cancel exports nothing, Yes
// saves the scene's file and then exports, the scene counted as saved afterwards.
TEST_F(ExportMenuTest, UnsavedChangesAreSavedBeforeAnExport)
{
    Start();
    InstallExports();
    ClientCommon_Windows::SetCheckpointSource(&Tvr::GetCurrentCheckpointNumber);
    EditorClient_Windows::SceneOperations operations;
    operations.saveCurrentScene = &Tvr::SaveCurrentScene;
    EditorClient_Windows::SetSceneOperations(operations);
    ASSERT_TRUE(mClient->OpenSceneCommand("Shore.sne", true));
    const std::string before = Tvr::Test::ReadWholeFile(mProject + "/Shore.sne");
    ASSERT_NE(0u, Tvr::CreateEmptyObject());
    ASSERT_TRUE(mClient->HasUnsavedChanges());
    const uint64_t web = Tvr::CreateExportPackage();
    Tvr::SetExportPackageName(web, "Web");
    Tvr::SetExportPackageType(web, 2);
    const std::string package = mRoot / "Shore.tvk";

    for (const HostDialogs::Answer answer : {HostDialogs::Answer::Cancel, HostDialogs::Answer::Yes})
    {
        auto owned = std::make_unique<SaveFirstDialogs>(answer, package);
        SaveFirstDialogs* dialogs = owned.get();
        mClient->SetDialogs(std::move(owned));
        MenuItem* item = ExportItem("Web");
        ASSERT_NE(nullptr, item);
        const int chosenInFrame = ImGui::GetFrameCount();
        Choose(item);
        const bool yes = answer == HostDialogs::Answer::Yes;
        FramesUntilExported();
        EXPECT_EQ(1, dialogs->asked);
        // Asked over the panes: the frame the item was chosen in still showed the menu, the next one did not.
        EXPECT_GE(dialogs->askedInFrame, chosenInFrame + 2) << "asked over the open menu";
        EXPECT_EQ(yes, std::filesystem::exists(package));
        EXPECT_EQ(!yes, before == Tvr::Test::ReadWholeFile(mProject + "/Shore.sne"));
        // The scene saved for the export is saved in the title too, once the package is built.
        Frame();
        EXPECT_EQ(!yes, mClient->HasUnsavedChanges());
        EXPECT_EQ(!yes, mClient->GetWindowTitle().find('*') != std::string::npos) << mClient->GetWindowTitle();
    }
    ClientCommon_Windows::SetCheckpointSource(nullptr);
    EditorClient_Windows::SetSceneOperations({});
}

// An export builds from the saved files and leaves the editor's scene as it was: answered No, the unsaved
// edit is still there, still unsaved and still undoable; answered Yes, the saved scene keeps its history. A
// scene never saved keeps what it holds too.
TEST_F(ExportMenuTest, AnExportKeepsTheOpenSceneItsEditsAndItsHistory)
{
    Start();
    InstallExports();
    ClientCommon_Windows::SetCheckpointSource(&Tvr::GetCurrentCheckpointNumber);
    EditorClient_Windows::SceneOperations operations;
    operations.saveCurrentScene = &Tvr::SaveCurrentScene;
    EditorClient_Windows::SetSceneOperations(operations);
    const uint64_t web = Tvr::CreateExportPackage();
    Tvr::SetExportPackageName(web, "Web");
    Tvr::SetExportPackageType(web, 2);
    const std::string package = mRoot / "Shore.tvk";
    const auto objects = []
    { return Tvr::GetEditorRoot(false)->GetSceneManager()->GetCurrentScene()->GetObjectCount(); };
    // Right after opening, only settings edits made (the target, written to the project file at once): the
    // export asks nothing and goes ahead.
    ClientCommon_Windows::SetSceneStateSource(&Tvr::GetSceneStateNumber);
    {
        auto owned = std::make_unique<SaveFirstDialogs>(HostDialogs::Answer::Cancel, package);
        SaveFirstDialogs* dialogs = owned.get();
        mClient->SetDialogs(std::move(owned));
        MenuItem* item = ExportItem("Web");
        ASSERT_NE(nullptr, item);
        Choose(item);
        FramesUntilExported();
        EXPECT_EQ(0, dialogs->asked);
        EXPECT_TRUE(std::filesystem::exists(package));
    }
    const struct
    {
        const char* scene; // null: a new scene, never saved
        HostDialogs::Answer answer;
    } kCases[] = {{"Shore.sne", HostDialogs::Answer::No},
                  {"Shore.sne", HostDialogs::Answer::Yes},
                  {nullptr, HostDialogs::Answer::No}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(std::string(c.scene != nullptr ? c.scene : "new scene") +
                     (c.answer == HostDialogs::Answer::Yes ? ", Yes" : ", No"));
        if (c.scene != nullptr)
        {
            ASSERT_TRUE(mClient->OpenSceneCommand(c.scene, true));
        }
        else
        {
            mClient->NewSceneCommand(true);
        }
        Frame();
        const int start = objects();
        ASSERT_NE(0u, Tvr::CreateEmptyObject());
        const std::string title = Tvr::GetUndoTitle() != nullptr ? Tvr::GetUndoTitle() : "";
        ASSERT_FALSE(title.empty());
        std::filesystem::remove(package);
        mClient->SetDialogs(std::make_unique<SaveFirstDialogs>(c.answer, package));
        MenuItem* item = ExportItem("Web");
        ASSERT_NE(nullptr, item);
        Choose(item);
        FramesUntilExported();
        Frame();
        EXPECT_TRUE(std::filesystem::exists(package));
        EXPECT_EQ(start + 1, objects());
        EXPECT_EQ(c.answer == HostDialogs::Answer::No, mClient->HasUnsavedChanges());
        ASSERT_NE(nullptr, Tvr::GetUndoTitle());
        EXPECT_EQ(title, Tvr::GetUndoTitle());
        Tvr::PerformUndo();
        EXPECT_EQ(start, objects());
        Tvr::PerformRedo();
        EXPECT_EQ(start + 1, objects());
    }
    ClientCommon_Windows::SetSceneStateSource(nullptr);
    ClientCommon_Windows::SetCheckpointSource(nullptr);
    EditorClient_Windows::SetSceneOperations({});
}

// A game export from the menu that finishes says so after its progress, and its "Open Folder" hands the game's
// folder to the desktop. A game exported without a picture it names says which, as a warning.
TEST_F(ExportMenuTest, AFinishedGameExportSaysSoAndOffersItsFolder)
{
    static std::string sOpened;
    sOpened.clear();
    Start();
    InstallExports();
    // The editor's own files where the program has them (the built-in font the sample's texts use).
    const std::string internal = Tvr::AssetDatabase::GetInternalAssetDirectory();
    Tvr::AssetDatabase::SetInternalAssetDirectory(TVR_SOURCE_DIR "/assets/internal/");
    Tvr::Test::WriteWholeFile(mRoot / "Players/Linux/tavrel-player", "#!/bin/sh\n");
    ::chmod((mRoot / "Players/Linux/tavrel-player").c_str(), 0755);
    Tvr::Test::WriteWholeFile(mRoot / "Players/Linux/Assets/shaders/sprite.vert", "void main() {}\n");
    EditorClient_Windows::SetPlayersFolder(mRoot / "Players");
    const std::string parent = mRoot / "exports";
    std::filesystem::create_directories(parent);
    mClient->SetDialogs(std::make_unique<AnswerDialogs>(parent));
    EditorShell::Get().openFolder = [](const std::string& folder)
    {
        sOpened = folder;
        return true;
    };
    const uint64_t linuxTarget = Tvr::CreateExportPackage();
    Tvr::SetExportPackageName(linuxTarget, "Linux");
    Tvr::SetExportPackageType(linuxTarget, 5);
    MenuItem* item = ExportItem("Linux");
    ASSERT_NE(nullptr, item);
    Choose(item);
    FramesUntilExported();
    Tvr::Test::WaitFor([] { return EditorShell::Get().GetAlert()->open; }, [this] { Frame(); },
                       std::chrono::seconds(30));
    EditorClient_Windows::SetPlayersFolder("");
    ModalDialog* alert = EditorShell::Get().GetAlert();
    ASSERT_TRUE(alert->open);
    const std::string game = parent + "/" + EditorClient_Windows::GetGameName();
    EXPECT_EQ("The game was exported to " + game + ".", alert->message);
    ASSERT_EQ((std::vector<std::string>{"OK", "Open Folder"}), alert->buttons);
    // Work done is not a warning; the next alert warns again.
    EXPECT_EQ(AlertMark::Done, alert->mark);
    Frame(2);
    ClickAt(AlertButton(1));
    Frame();
    EXPECT_FALSE(alert->open);
    EXPECT_EQ(game, sOpened);
    // Said once: later frames show nothing more.
    Frame(3);
    EXPECT_FALSE(alert->open);
    ShowWarning("Something else");
    EXPECT_EQ(AlertMark::Warning, alert->mark);
    alert->open = false;

    std::filesystem::remove(mProject + "/sand.png");
    EditorClient_Windows::SetPlayersFolder(mRoot / "Players");
    Choose(item);
    FramesUntilExported();
    Tvr::Test::WaitFor([] { return EditorShell::Get().GetAlert()->open; }, [this] { Frame(); },
                       std::chrono::seconds(30));
    EditorClient_Windows::SetPlayersFolder("");
    ASSERT_TRUE(alert->open);
    EXPECT_EQ(0u, alert->message.find("The game was exported to " + game +
                                      ".\n\nThe game was exported without files it names (a picture shows as "
                                      "the placeholder there, a sound plays nothing): sand.png (it is missing)."))
        << alert->message;
    EXPECT_EQ(AlertMark::Warning, alert->mark);
    alert->open = false;
    Tvr::AssetDatabase::SetInternalAssetDirectory(internal.c_str());
}

// The opener runs without a shell: a folder whose name holds quotes, spaces and a command substitution
// reaches it whole, percent-encoded as a file address; a relative or missing folder is refused.
TEST(OpenFolderOnDesktopTest, TheFolderReachesTheOpenerAsOneFileAddress)
{
    Tvr::Test::TempFolder root{"tvr-open-folder"};
    const std::string bin = root / "bin";
    std::filesystem::create_directories(bin);
    const std::string record = root / "argv.txt";
    Tvr::Test::WriteWholeFile(bin + "/xdg-open", "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > \"" + record +
                                                     ".part\"\nmv \"" + record + ".part\" \"" + record + "\"\n");
    ::chmod((bin + "/xdg-open").c_str(), 0755);
    const std::string folder = root / "My Game $(touch pwned) 'x'%";
    std::filesystem::create_directories(folder);
    const char* oldPath = std::getenv("PATH");
    const std::string savedPath = oldPath != nullptr ? oldPath : "";
    setenv("PATH", (bin + ":" + savedPath).c_str(), 1);
    EXPECT_FALSE(EditorClient_Windows::OpenFolderOnDesktop("relative/folder"));
    EXPECT_FALSE(EditorClient_Windows::OpenFolderOnDesktop(root / "missing"));
    EXPECT_TRUE(EditorClient_Windows::OpenFolderOnDesktop(folder));
    setenv("PATH", savedPath.c_str(), 1);
    ASSERT_TRUE(Tvr::Test::WaitFor([&] { return std::filesystem::exists(record); }, [] { std::this_thread::yield(); },
                                   std::chrono::seconds(30)));
    const std::string expected = "1|file://" + root.Path() + "/My%20Game%20%24%28touch%20pwned%29%20%27x%27%25|";
    EXPECT_EQ(expected, Tvr::Test::ReadWholeFile(record));
    EXPECT_FALSE(std::filesystem::exists(root / "pwned"));
}
