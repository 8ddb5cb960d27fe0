#include "editor/panes/ToolsPane.h"

#include "editor/interface/EditorInterface.h"
#include "editor/shell/EditorWidgets.h"
#include "editor/shell/TextFunctions.h"

#include <string>

namespace
{
// The strip's width with the editor's icon font and 20 pixels more a button.
constexpr float kStripWidth = 202.5f;
} // namespace

ToolsPane::ToolsPane() : Pane(PaneId("TOOL"), "Tools")
{
    mFirstUseWidth = 250.0f;
    mFirstUseHeight = 256.0f;
}

void ToolsPane::DrawContents(const uint16_t*)
{
    if (!visible)
    {
        return;
    }
    static const std::string kGlyphs[] = {Icons::Icon(Icons::kPointer), Icons::Icon(Icons::kPenSquare),
                                          Icons::Icon(Icons::kTextCursor), Icons::Icon(Icons::kSearch)};
    const char* const labels[] = {kGlyphs[0].c_str(), kGlyphs[1].c_str(), kGlyphs[2].c_str(), kGlyphs[3].c_str()};
    const ImGuiStyle& style = ImGui::GetStyle();
    ImGui::SetCursorPosX((ImGui::GetWindowWidth() - kStripWidth - style.ItemSpacing.x) * 0.5f);
    // The mask tool (4) has no button: while it is active none is pressed.
    int32_t tool = Tvr::GetEditorTool();
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 6.0f);
    // 20 pixels more of width for the inner and the end buttons alike.
    const bool pressed = EditorWidgets::ButtonStrip("ToolBox", &tool, labels, 4, 20.0f, 20.0f, 0.0f, false);
    ImGui::PopStyleVar();
    if (!pressed)
    {
        return;
    }
    switch (tool)
    {
    case 0:
        Tvr::SetSelectionTool();
        break;
    case 1:
        Tvr::SetRegionTool();
        break;
    case 2:
        Tvr::SetTextBoxTool();
        break;
    case 3:
        Tvr::SetZoomTool();
        break;
    default:
        break;
    }
}
