// The panes the shell shows, made when it builds its windows: one case per pane this library draws. A pane
// not listed keeps the shell's placeholder. The makers install from a static initialiser, which nothing
// else references: the library's link options keep it.
#include "editor/panes/InspectorPane.h"
#include "editor/panes/StageViewPane.h"
#include "editor/shell/EditorShell.h"

namespace
{
Pane* MakeFixedPane(int32_t fixedIndex)
{
    switch (fixedIndex)
    {
    case EditorShell::kInspector:
        return new InspectorPane();
    default:
        return nullptr;
    }
}

StagePane* MakeStagePane(int32_t playerIndex)
{
    return new StageViewPane(playerIndex);
}

const bool sInstalled = []
{
    PaneMakers makers;
    makers.fixedPane = MakeFixedPane;
    makers.stagePane = MakeStagePane;
    EditorShell::SetPaneMakers(makers);
    return true;
}();
} // namespace

extern "C" const int TvrEditorPanesAnchor = 0;
