#include "editor/shell/EditorShell.h"

void EditorShell::InitPreferences() {}

bool EditorShell::ReadPreferences()
{
    return false;
}

void EditorShell::WritePreferences() {}
