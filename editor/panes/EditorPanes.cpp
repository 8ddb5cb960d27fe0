// The panes the shell shows, made when it builds its windows: one case per pane this library draws. A pane
// not listed keeps the shell's placeholder. The makers install from a static initialiser, which nothing
// else references: the library's link options keep it.
#include "editor/panes/LayersPane.h"
#include "editor/panes/ObjectsPane.h"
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
    default:
        return nullptr;
    }
}

StagePane* MakeStagePane(int32_t)
{
    return nullptr;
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
