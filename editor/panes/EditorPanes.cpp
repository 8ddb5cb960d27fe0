// The panes the shell shows, made when it builds its windows: one case per pane this library draws. A pane
// not listed keeps the shell's placeholder. The makers install from a static initialiser, which nothing
// else references: the library's link options keep it.
#include "editor/panes/ChannelsPane.h"
#include "editor/panes/InspectorPane.h"
#include "editor/panes/LayersPane.h"
#include "editor/panes/ListsPane.h"
#include "editor/panes/ObjectsPane.h"
#include "editor/panes/SnapshotsPane.h"
#include "editor/panes/StageViewPane.h"
#include "editor/panes/TextDBEditorPane.h"
#include "editor/panes/ToolsPane.h"
#include "editor/panes/VariablesPane.h"
#include "editor/shell/EditorShell.h"

namespace
{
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

SnapshotsPane* Snapshots()
{
    return dynamic_cast<SnapshotsPane*>(EditorShell::Get().fixedPanes[EditorShell::kSnapshots]);
}

const bool sInstalled = []
{
    PaneMakers makers;
    makers.fixedPane = MakeFixedPane;
    makers.stagePane = MakeStagePane;
    makers.selectedSnapshot = []
    {
        const SnapshotsPane* pane = Snapshots();
        return pane != nullptr ? pane->selected : -1;
    };
    makers.deleteSelectedSnapshot = []
    {
        if (SnapshotsPane* pane = Snapshots(); pane != nullptr)
        {
            pane->DeleteSelectedSnapshot();
        }
    };
    EditorShell::SetPaneMakers(makers);
    return true;
}();
} // namespace

extern "C" const int TvrEditorPanesAnchor = 0;
