// The editor's client as the shell's host: its hooks, and the shell drawn in the client's frame.
#include "editor/engine_ext/EditorScene.h"
#include "editor/interface/EditorInterface.h"
#include "editor/shell/EditorShell.h"
#include "editor/windows/EditorClient_Windows.h"
#include "editor/windows/FileSystem_Windows.h"

namespace
{
EditorClient_Windows* sClient = nullptr;
} // namespace

void DrawShellFrame()
{
    EditorShell& shell = EditorShell::Get();
    if (sClient != nullptr && sClient->WasDoubleClickThisFrame())
    {
        shell.NoteDoubleClick();
    }
    // No stage render targets are handed to the panes yet.
    const uint16_t stageTextures[4] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    shell.BeginDockSpace(stageTextures);
    shell.DrawMainWindow(stageTextures);
    shell.FinishFrame();
}

void ShellProjectOpened()
{
    EditorShell& shell = EditorShell::Get();
    shell.ReadPreferences();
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
    shell.localDataTree = &client.GetLocalDataTree();
    shell.localDataFolder = client.GetLocalDataTree().fullPath;
    if (!shell.localDataFolder.empty() && shell.localDataFolder.back() != '/')
    {
        shell.localDataFolder += '/';
    }
    shell.RefreshTextDatabaseMenu();
    shell.RefreshExportMenu();
    shell.openProject = [](const char* path, bool)
    {
        // There is no folder picker on this desktop: only a named folder opens.
        if (sClient == nullptr || path == nullptr || path[0] == '\0')
        {
            return;
        }
        sClient->OpenProjectFolder(path);
        if (!sClient->GetProjectFolder().empty())
        {
            ShellProjectOpened();
        }
    };
    shell.checkForUpdates = [] { sClient->CheckForUpdates(); };
    shell.exit = [] { sClient->RequestClose(); };
    shell.rescanProject = [] { sClient->RescanProjectFiles(); };
    shell.newScene = [](bool skipPrompt)
    {
        if (!skipPrompt && sClient->HasUnsavedChanges())
        {
            const HostDialogs::Answer answer = sClient->ConfirmUnsavedChanges(false);
            if (answer == HostDialogs::Answer::Cancel ||
                (answer == HostDialogs::Answer::Yes && !ClientCommon_Windows::SaveSceneNow()))
            {
                return false;
            }
        }
        Tvr::CreateNewScene();
        sClient->MarkSceneSaved();
        return true;
    };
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
    }
    EditorShell& shell = EditorShell::Get();
    shell.Shutdown();
    shell.projectTree = nullptr;
    shell.localDataTree = nullptr;
    sClient = nullptr;
}
