// The editor's client as the shell's host: its hooks, and the shell drawn in the client's frame.
#include "editor/engine_ext/EditorScene.h"
#include "editor/interface/EditorInterface.h"
#include "editor/interface/StandaloneBuildLoader.h"
#include "editor/shell/Alert.h"
#include "editor/shell/EditorShell.h"
#include "editor/shell/Pane.h"
#include "editor/windows/EditorClient_Windows.h"
#include "editor/windows/FileSystem_Windows.h"
#include "editor/windows/ImGuiPlatform.h"
#include "editor/windows/StageViewHost.h"
#include "editor/windows/WindowPlacement.h"
#include "engine/core/Archive.h"
#include "engine/core/DebugManager.h"
#include "engine/setup/HostInterface.h"

namespace
{
EditorClient_Windows* sClient = nullptr;
std::string sExportedFolder;
// A game export a tool started is running: how it ends is the tool's answer, and no alert is left behind for
// nobody to dismiss.
bool sToolExport = false;

// A game export the menu started ends in a word: a failure in the deployment's alert, success here with
// the game's folder to open.
void ReportMenuExportEnd()
{
    if (sClient == nullptr || sClient->GetMenuExportFolder().empty())
    {
        return;
    }
    switch (Tvr::GetGameExportOutcome())
    {
    case Tvr::StandaloneBuildLoader::kSucceeded:
    {
        sExportedFolder = sClient->GetMenuExportFolder();
        const std::string warning = Tvr::GetGameExportWarning();
        ShowAlert(
            ("The game was exported to " + sExportedFolder + "." + (warning.empty() ? "" : "\n\n" + warning)).c_str(),
            "OK",
            [](const AlertResult& result)
            {
                EditorShell& shell = EditorShell::Get();
                if (result.button == 1 && shell.openFolder != nullptr && !shell.openFolder(sExportedFolder))
                {
                    ShowWarning(("The folder " + sExportedFolder + " could not be opened.").c_str());
                }
            });
        AddAlertButton("Open Folder");
        SetAlertMark(warning.empty() ? AlertMark::Done : AlertMark::Warning);
        sClient->ClearMenuExportFolder();
        break;
    }
    case Tvr::StandaloneBuildLoader::kRunning:
        break;
    default:
        sClient->ClearMenuExportFolder();
        break;
    }
}
} // namespace

void DrawShellFrame()
{
    EditorShell& shell = EditorShell::Get();
    // Problems found since the last frame (a file read by a loading job, a scene load) go into the log the
    // Debug Log shows: the running play's while one plays.
    Tvr::LogQueuedAuthoringProblems(Tvr::DebugManager::kCurrentInstance);
    if (sClient != nullptr && sClient->WasDoubleClickThisFrame())
    {
        shell.NoteDoubleClick();
    }
    // A deployment moves on every frame; a failure is shown once and then cleared.
    Tvr::UpdateExternalDeployment();
    if (Tvr::HasDeploymentFailed())
    {
        // The failure's reason is in the log either way.
        if (!sToolExport)
        {
            ShowAlert(Tvr::GetDeploymentStatusText(), "OK", nullptr);
        }
        Tvr::ClearDeploymentFailure();
    }
    if (sToolExport && Tvr::GetGameExportOutcome() != Tvr::StandaloneBuildLoader::kRunning)
    {
        sToolExport = false;
    }
    ReportMenuExportEnd();
    // The host filled the textures of the frame record; the stage panes write their requests into it.
    const uint16_t* stageTextures = shell.stageView->viewTexture;
    shell.BeginDockSpace(stageTextures);
    shell.DrawMainWindow(stageTextures);
    shell.FinishFrame();
}

void ShellProjectOpened()
{
    EditorShell& shell = EditorShell::Get();
    // The file is written at shut-down only: this session's arrangement (a layout built on the "No
    // Project" screen, panes opened or closed since) goes into it first, or reading it would bring back
    // the panes of the last session.
    shell.WritePreferences();
    shell.ReadPreferences();
    // Read before it is set: the folder just opened becomes the last project, whatever the file said.
    if (sClient != nullptr)
    {
        shell.lastProjectPath = sClient->GetProjectFolder();
    }
    shell.LoadTextDatabaseFiles();
    shell.RefreshTextDatabaseMenu();
    shell.RefreshExportMenu();
    shell.RestartMcpServer();
}

void AttachShellToHost(EditorClient_Windows& client)
{
    sClient = &client;
    EditorShell& shell = EditorShell::Get();
    shell.CreatePanesAndMenu();
    shell.projectTree = &client.GetProjectTree();
    shell.stageView = &client.GetStageViews().GetFrame();
    shell.localDataTree = &client.GetLocalDataTree();
    shell.browseFolder = &client.BrowseFolder();
    shell.localDataFolder = client.GetLocalDataTree().fullPath;
    if (!shell.localDataFolder.empty() && shell.localDataFolder.back() != '/')
    {
        shell.localDataFolder += '/';
    }
    shell.RefreshTextDatabaseMenu();
    shell.RefreshExportMenu();
    // Every way of opening a project ends in the client's OpenProjectFolder, which then tells the shell.
    client.SetProjectOpenedHandler(&ShellProjectOpened);
    client.SetProjectChangedHandler([] { EditorShell::Get().RequestProjectRefresh(); });
    shell.openProject = [](const char* path, bool) { sClient->OpenProjectCommand(path); };
    shell.newProject = [] { sClient->NewProjectCommand(); };
    shell.openScene = [](const char* path, bool skipPrompt) { return sClient->OpenSceneCommand(path, skipPrompt); };
    shell.newScene = [](bool skipPrompt) { return sClient->NewSceneCommand(skipPrompt); };
    shell.save = [] { sClient->SaveSceneCommand(); };
    shell.saveSceneAs = [](const char* path) { return sClient->SaveSceneAsCommand(path); };
    shell.saveProjectFile = [](EditorShell&) { sClient->SaveProjectFileCommand(); };
    shell.newAssetFile = [](const char* extension, const char* defaultName, void (*done)(const char*))
    { sClient->NewAssetFileCommand(extension, defaultName, done); };
    shell.recordSnapshot = [](int32_t index)
    {
        // A frame asked for by CaptureNextFrame goes to its receiver instead of the snapshots.
        EditorShell& self = EditorShell::Get();
        if (self.pendingReadBack != nullptr)
        {
            sClient->ReadBackStageFrame(self.pendingReadBack);
            self.pendingReadBack = nullptr;
            return;
        }
        sClient->RecordSnapshotCommand(index);
    };
    shell.getRenderTimings = [](RenderTimings& out) {
        return EditorClient_Windows::GetRenderTimings(out.cpuFrameMs, out.gpuFrameMs, out.waitRenderMs,
                                                      out.waitSubmitMs);
    };
    client.SetSnapshotsChangedHandler(
        []
        {
            if (Pane* snapshots = EditorShell::Get().fixedPanes[EditorShell::kSnapshots]; snapshots != nullptr)
            {
                snapshots->RequestRefresh();
            }
        });
    shell.updateSnapshot = [](int32_t index) { sClient->UpdateSnapshotCommand(index); };
    shell.checkForUpdates = [] { sClient->CheckForUpdates(); };
    shell.exit = [] { sClient->QuitCommand(); };
    shell.openFolder = &EditorClient_Windows::OpenFolderOnDesktop;
    shell.exportStandalone = [](uint64_t id) { sClient->ExportGameToFolder(id); };
    shell.exportPlainData = [](uint64_t id) { sClient->ExportPackageFileCommand(id); };
    shell.exportPublish = [](uint64_t id) { sClient->ExportForPublishingCommand(id); };
    shell.saveBeforeExport = [] { return sClient->SaveBeforeExport(); };
    shell.hasUnsavedSceneEdits = [] { return sClient->HasUnsavedSceneEdits(); };
    shell.exportStandaloneInto = [](uint64_t id, const char* parent, std::string& gameFolder)
    {
        // A tool's export never writes into a game folder that is there already.
        switch (sClient->StartGameExport(id, parent, false, gameFolder))
        {
        case EditorClient_Windows::GameExportStart::Started:
            sToolExport = true;
            return GameFolderExport::Started;
        case EditorClient_Windows::GameExportStart::InsideProject:
            return GameFolderExport::InsideProject;
        case EditorClient_Windows::GameExportStart::FolderExists:
            return GameFolderExport::FolderExists;
        case EditorClient_Windows::GameExportStart::CannotCreate:
            break;
        }
        return GameFolderExport::CannotCreate;
    };
    shell.exportPackages.count = &Tvr::GetExportPackageCount;
    shell.exportPackages.nameAt = &Tvr::GetExportPackageNameAt;
    shell.exportPackages.idAt = &Tvr::GetExportPackageId;
    shell.exportPackages.deployKind = &Tvr::GetExportPackageDeployKind;
    shell.exportPackages.signingUsable = &Tvr::IsExportPackageSigningUsable;
    if (auto* progress = static_cast<ProgressBar*>(shell.fixedPanes[EditorShell::kProgress]))
    {
        progress->cancellable = &Tvr::IsExportRunning;
        progress->cancel = &Tvr::CancelExternalDeployment;
    }
    shell.rescanProject = [] { sClient->RescanProjectFiles(); };
    // A rename or move of the open scene's file (or its undo) takes the host's save path with it at once.
    Tvr::FileMoveHost moves;
    moves.openSceneMoved = [](const char* from, const char* to) { sClient->FollowRenamedSceneFile(from, to); };
    moves.projectFile = [] { return sClient->GetProjectFile(); };
    Tvr::SetFileMoveHost(moves);
    // Files dropped on the window wait for the Project pane, which copies them into the folder under the mouse.
    client.SetDroppedFilesHandler(
        [](const std::vector<std::string>& paths)
        {
            EditorShell& target = EditorShell::Get();
            target.droppedFiles = paths;
            target.droppedFilesPending = !paths.empty();
        });
    shell.hostDialogOpen = [] { return sClient->GetDialogs() != nullptr && sClient->GetDialogs()->IsChoosing(); };
    shell.writeWindowPlacement = [](void* archive)
    { Tvr::WriteWindowPlacement(*static_cast<Tvr::Archive*>(archive), sClient->GetWindowPlacement()); };
    shell.readWindowPlacement = [](void* archive)
    { return sClient->RestoreWindowPlacementFrom(*static_cast<Tvr::Archive*>(archive)); };
    shell.loadTexture = [](const char* fileName)
    {
        UIImage image;
        sClient->LoadInterfaceImage(fileName, image.handle, image.width, image.height);
        return image;
    };
    // A running game that hides its pointer hides the desktop's over the stage.
    ImGuiPlatform::SetStageQueries({&Tvr::IsMouseInStage, &GetMouseVisibilityInStage});
    StageViewHost::SetPointerBlockedQuery(&EditorShell::ModalHasInput);
    shell.InitPreferences();
    client.SetInterfaceDrawer(&DrawShellFrame);
    client.SetBeforeInterfaceFrame([] { EditorShell::Get().PumpMcpServer(); });
    if (!client.GetProjectFolder().empty())
    {
        ShellProjectOpened();
    }
}

void DetachShellFromHost()
{
    if (sClient != nullptr)
    {
        sClient->SetInterfaceDrawer(nullptr);
        sClient->SetBeforeInterfaceFrame(nullptr);
        sClient->SetProjectOpenedHandler(nullptr);
        sClient->SetProjectChangedHandler(nullptr);
        sClient->SetSnapshotsChangedHandler(nullptr);
    }
    ImGuiPlatform::SetStageQueries({nullptr, nullptr});
    StageViewHost::SetPointerBlockedQuery(nullptr);
    Tvr::SetFileMoveHost({});
    EditorShell& shell = EditorShell::Get();
    shell.Shutdown();
    shell.projectTree = nullptr;
    shell.localDataTree = nullptr;
    shell.browseFolder = nullptr;
    shell.UseOwnStageView();
    sClient = nullptr;
}
