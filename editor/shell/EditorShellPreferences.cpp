// The shell's values in the preferences file: the panes' open flags, the colour scheme, the last project,
// the play options, the statistics identifier and the account (its token in the credential store).
#include "editor/shell/Alert.h"
#include "editor/shell/EditorShell.h"
#include "editor/shell/MainMenu.h"
#include "editor/shell/Pane.h"
#include "editor/shell/PreferencesFile.h"
#include "editor/windows/CredentialStore.h"
#include "editor/windows/EditorClient_Windows.h"

namespace
{
// Binds the shell's live members by address, so the same table serves for reading values in and
// writing them out. The pointers and the lambdas' captured reference point into the shell and its
// panes, so the result must not outlive them; each caller builds a fresh one.
Tvr::PreferenceValues ValuesOf(EditorShell& shell)
{
    Tvr::PreferenceValues values;
    for (size_t i = 0; i < Tvr::kPreferencePaneIds.size(); ++i)
    {
        for (Pane* pane : shell.fixedPanes)
        {
            // Slots can be null and modal panes are left out. An id that matches no pane keeps the
            // entry PreferenceValues started with.
            if (pane != nullptr && !pane->IsModal() && pane->id == Tvr::kPreferencePaneIds[i])
            {
                values.paneOpen[i] = &pane->open;
            }
        }
    }
    values.colorScheme = &shell.colorScheme;
    values.lastProjectPath = &shell.lastProjectPath;
    // Already a pointer, set by AttachShellToHost and null after a detach, so it is passed on as
    // it is.
    values.browseFolder = shell.browseFolder;
    values.playInFullScreen = &shell.playInFullScreen;
    values.showFps = &shell.showFps;
    values.writeWindowPlacement = [&shell](Tvr::Archive& archive)
    {
        if (shell.writeWindowPlacement != nullptr)
        {
            shell.writeWindowPlacement(&archive);
        }
    };
    // The answer is false when no hook is set as well as when the hook itself returns false. The
    // cast is needed because the hook takes a plain void pointer.
    values.readWindowPlacement = [&shell](const Tvr::Archive& archive)
    { return shell.readWindowPlacement != nullptr && shell.readWindowPlacement(const_cast<Tvr::Archive*>(&archive)); };
    values.setMenuToggle = [&shell](const char* name, bool state)
    {
        if (shell.mainMenu != nullptr)
        {
            SetMenuToggleState(*shell.mainMenu, name, state);
        }
    };
    values.tellDamaged = [](const std::string& kept)
    {
        const std::string message = "The editor's preferences file is damaged and was not used (its bytes are kept "
                                    "in " +
                                    kept +
                                    "): the panes, their layout, the window's place and the other preferences are "
                                    "back to their defaults.";
        // The log needs a client, but the alert below is raised with or without one.
        if (gClient != nullptr)
        {
            gClient->Log_Error("%s", message.c_str());
        }
        TellInAlert(message.c_str());
    };
    return values;
}

std::string PathOf(const EditorShell& shell)
{
    // Without a local data folder there is no file: nothing is read or written in the working folder.
    return shell.localDataFolder.empty() ? std::string() : Tvr::PreferencesFilePath(shell.localDataFolder);
}
} // namespace

void EditorShell::InitPreferences()
{
    const std::string path = PathOf(*this);
    if (path.empty())
    {
        // Without a path resetLayoutOnStart keeps its earlier value.
        return;
    }
    // The panes and browseFolder must be in place by now, since ValuesOf takes their pointers at
    // the time of the call.
    resetLayoutOnStart = Tvr::InitPreferencesFile(path, ValuesOf(*this), &Tvr::GetEditorCredentialStore());
}

bool EditorShell::ReadPreferences()
{
    const std::string path = PathOf(*this);
    return !path.empty() && Tvr::ReadPreferencesFile(path, ValuesOf(*this), &Tvr::GetEditorCredentialStore());
}

void EditorShell::WritePreferences()
{
    const std::string path = PathOf(*this);
    if (!path.empty())
    {
        Tvr::WritePreferencesFile(path, ValuesOf(*this), &Tvr::GetEditorCredentialStore());
    }
}
