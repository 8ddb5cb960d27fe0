// The panes the shell shows, made when it builds its windows: one case per pane this library draws. A pane
// not listed keeps the shell's placeholder. The makers install from a static initialiser, which nothing
// else references: the library's link options keep it.
#include "editor/panes/AboutPane.h"
#include "editor/panes/ActionEditorPane.h"
#include "editor/panes/ActionPalettePane.h"
#include "editor/panes/ChannelsPane.h"
#include "editor/panes/DebugLogPane.h"
#include "editor/panes/InspectorPane.h"
#include "editor/panes/LayersPane.h"
#include "editor/panes/LoginPane.h"
#include "editor/panes/NetworkPane.h"
#include "editor/panes/ListsPane.h"
#include "editor/panes/ObjectsPane.h"
#include "editor/panes/ProjectPane.h"
#include "editor/panes/ProjectSettingsPane.h"
#include "editor/panes/SnapshotsPane.h"
#include "editor/panes/StageViewPane.h"
#include "editor/panes/TextDBEditorPane.h"
#include "editor/panes/ToolsPane.h"
#include "editor/panes/VariablesPane.h"
#include "editor/shell/EditorShell.h"

namespace
{
// Makes a new pane on each call and returns the bare pointer, keeping no reference to it, so the
// caller takes it over.
Pane* MakeFixedPane(int32_t fixedIndex)
{
    switch (fixedIndex)
    {
    case EditorShell::kObjects:
        return new ObjectsPane();
    case EditorShell::kLayers:
        return new LayersPane();
    case EditorShell::kSnapshots:
        return new SnapshotsPane();
    case EditorShell::kTools:
        return new ToolsPane();
    case EditorShell::kChannels:
        return new ChannelsPane();
    case EditorShell::kInspector:
        return new InspectorPane();
    case EditorShell::kLogin:
        return new LoginPane();
    case EditorShell::kProjectSettings:
        return new ProjectSettingsPane();
    case EditorShell::kProject:
        return new ProjectPane();
    case EditorShell::kNetwork:
        return new NetworkPane();
    case EditorShell::kAbout:
        return new AboutPane();
    case EditorShell::kActionPalette:
        // Each time the shell makes its panes, the field table's "Edit..." buttons get their windows again.
        ActionEditorPane::InstallFieldTableHooks();
        return new ActionPalettePane();
    case EditorShell::kDebugLog:
        return new DebugLogPane();
    case EditorShell::kVariables:
        return new VariablesPane();
    case EditorShell::kLists:
        return new ListsPane();
    case EditorShell::kTextDatabaseEditor:
        return new TextDBEditorPane();
    default:
        return nullptr;
    }
}

StagePane* MakeStagePane(int32_t playerIndex)
{
    return new StageViewPane(playerIndex);
}

// Looked up on each call instead of being kept, since the shell can make its panes again. The
// dynamic_cast gives null when the slot is empty or holds another kind of pane, such as the
// placeholder.
SnapshotsPane* Snapshots()
{
    return dynamic_cast<SnapshotsPane*>(EditorShell::Get().fixedPanes[EditorShell::kSnapshots]);
}

// The outer lambda runs once while static objects are set up, and sInstalled exists only to make
// it run. It just fills in the makers and registers them; the panes are looked up inside the inner
// lambdas, when one is called, because none need exist at this point.
const bool sInstalled = []
{
    PaneMakers makers;
    makers.fixedPane = MakeFixedPane;
    makers.stagePane = MakeStagePane;
    makers.selectedSnapshot = []
    {
        const SnapshotsPane* pane = Snapshots();
        // Without a snapshots pane the answer is -1.
        return pane != nullptr ? pane->selected : -1;
    };
    makers.deleteSelectedSnapshot = []
    {
        if (SnapshotsPane* pane = Snapshots(); pane != nullptr)
        {
            pane->DeleteSelectedSnapshot();
        }
    };
    makers.selectProjectFile = [](const char* path)
    {
        // A path is ignored while the project slot holds no ProjectPane.
        if (auto* pane = dynamic_cast<ProjectPane*>(EditorShell::Get().fixedPanes[EditorShell::kProject]))
        {
            pane->SelectFile(path);
        }
    };
    EditorShell::SetPaneMakers(makers);
    return true;
}();
} // namespace

// The extern "C" gives the constant external linkage, which a const at namespace scope lacks by
// default, and an unmangled name, so that the linker can be asked for it by name. Linking it in
// brings this object file along, and with it sInstalled.
extern "C" const int TvrEditorPanesAnchor = 0;
