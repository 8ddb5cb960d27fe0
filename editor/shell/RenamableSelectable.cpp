#include "editor/shell/RenamableSelectable.h"

#include "editor/shell/PaneWidgets.h"
#include "editor/windows/FramePacer.h"

#include <cstring>
#include <string>

namespace EditorWidgets
{
namespace
{
// One rename at a time in the whole editor: the input of the row being renamed and whether it still has to
// take the keyboard; the row pressed last (a second press on it arms a rename) and the armed row whose
// release waits out the double-click time.
struct RenameState
{
    ImGuiID renaming = 0;
    bool activate = false;
    ImGuiID lastPressedRow = 0;
    ImGuiID pendingRow = 0;
    double pendingSince = 0.0;
};
RenameState sRename;

ImGuiID InputIdOf(const char* id)
{
    ImGui::PushID(id);
    const ImGuiID input = ImGui::GetID("##Input");
    ImGui::PopID();
    return input;
}

// What a following SameLine and the caller's item queries see: the row, not the text field drawn over it.
struct LayoutMemo
{
    explicit LayoutMemo(ImGuiWindow* w)
        : window(w), cursor(w->DC.CursorPos), previousLine(w->DC.CursorPosPrevLine), previousSize(w->DC.PrevLineSize),
          previousOffset(w->DC.PrevLineTextBaseOffset), lastItem(GImGui->LastItemData)
    {
    }
    void Restore() const
    {
        window->DC.CursorPos = cursor;
        window->DC.CursorPosPrevLine = previousLine;
        window->DC.PrevLineSize = previousSize;
        window->DC.PrevLineTextBaseOffset = previousOffset;
        GImGui->LastItemData = lastItem;
    }
    ImGuiWindow* window;
    ImVec2 cursor;
    ImVec2 previousLine;
    ImVec2 previousSize;
    float previousOffset;
    ImGuiLastItemData lastItem;
};

void CopyBounded(char* buffer, size_t size, const char* text)
{
    if (size == 0)
    {
        return;
    }
    std::strncpy(buffer, text, size - 1);
    buffer[size - 1] = '\0';
}

// The text field over the row; true when the rename ended with a text to confirm (copied into the buffer).
bool DrawRenameInput(ImGuiID inputId, const ImVec2& textPosition, const ImRect& row, char* buffer, size_t size)
{
    ImGuiContext& g = *GImGui;
    const ImGuiStyle& style = g.Style;
    const std::string before = buffer;
    ImGui::SetCursorScreenPos(ImVec2(textPosition.x - style.FramePadding.x, textPosition.y - style.FramePadding.y));
    ImGui::SetNextItemWidth(ImMax(1.0f, row.Max.x - ImGui::GetCursorScreenPos().x));
    // 1.86 starts a text input only from a click on it or from navigation: the navigation request is the one
    // way to give it the keyboard within this frame.
    const ImGuiID navInput = g.NavActivateInputId;
    if (sRename.activate)
    {
        g.NavActivateInputId = inputId;
    }
    const bool enter = ImGui::InputText("##Input", buffer, size,
                                        ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_AutoSelectAll);
    if (sRename.activate)
    {
        g.NavActivateInputId = navInput;
        sRename.activate = false;
        if (g.ActiveId != inputId)
        {
            sRename.renaming = 0;
        }
        return false;
    }
    if (enter)
    {
        sRename.renaming = 0;
        return true;
    }
    if (ImGui::IsItemDeactivated())
    {
        sRename.renaming = 0;
        if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false))
        {
            CopyBounded(buffer, size, before.c_str());
            return false;
        }
        // The field was left: the text typed lives in ImGui's edit state, the buffer holds the old name.
        if (g.InputTextState.ID == inputId && g.InputTextState.TextA.Data != nullptr)
        {
            CopyBounded(buffer, size, g.InputTextState.TextA.Data);
        }
        return before != buffer;
    }
    if (g.ActiveId != inputId)
    {
        sRename.renaming = 0;
    }
    return false;
}
} // namespace

bool RenamableSelectable(const char* id, bool selected, ImGuiSelectableFlags flags, int32_t renameMode, char* buffer,
                         size_t bufferSize, const ImVec2& size, const RowColors& colors, bool drawIdleBackground)
{
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems)
    {
        return false;
    }
    ImGuiContext& g = *GImGui;
    ImGui::PushID(id);
    ImGui::AlignTextToFramePadding();
    const ImVec2 textPosition(window->DC.CursorPos.x, window->DC.CursorPos.y + window->DC.CurrLineTextBaseOffset);
    const ImGuiID rowId = window->GetID("##Selectable");
    const ImGuiID inputId = window->GetID("##Input");
    const ImVec2 rowSize(size.x, size.y != 0.0f ? size.y : ImGui::GetFontSize());
    const bool pressed = Selectable("##Selectable", LabelPlain, selected, flags | ImGuiSelectableFlags_AllowItemOverlap,
                                    colors, rowSize, drawIdleBackground);
    const LayoutMemo memo(window);
    const ImRect row = g.LastItemData.Rect;
    const bool hovered = ImGui::IsItemHovered();

    ImGuiStorage* storage = ImGui::GetStateStorage();
    const ImGuiID armedKey = window->GetID("##RenameArmed");
    if (ImGui::IsItemActivated())
    {
        // A second press on the row that was pressed last, while it shows selected, arms a rename; a double
        // click never does.
        storage->SetBool(armedKey, sRename.lastPressedRow == rowId && selected && !g.IO.MouseDoubleClicked[0]);
        sRename.lastPressedRow = rowId;
        sRename.pendingRow = 0;
    }
    const bool armed = storage->GetBool(armedKey, false);
    const float dragThreshold = g.IO.MouseDragThreshold;
    const bool dragged = g.IO.MouseDragMaxDistanceSqr[0] > dragThreshold * dragThreshold;
    if (renameMode == RenameOnClick && pressed)
    {
        sRename.renaming = inputId;
        sRename.activate = true;
    }
    else if (renameMode == RenameOnSlowSecondClick)
    {
        if (ImGui::IsItemDeactivated() && armed && !dragged)
        {
            sRename.pendingRow = rowId;
            sRename.pendingSince = g.Time;
        }
        if (sRename.pendingRow == rowId)
        {
            if (sRename.lastPressedRow != rowId || g.IO.MouseDoubleClicked[0])
            {
                sRename.pendingRow = 0;
            }
            else if (g.Time - sRename.pendingSince >= kRenameClickDelay)
            {
                sRename.pendingRow = 0;
                sRename.renaming = inputId;
                sRename.activate = true;
            }
            else
            {
                // The rename starts when the delay is over, input or not.
                FramePacer::RequestFrameIn(kRenameClickDelay - (g.Time - sRename.pendingSince));
            }
        }
    }
    ImGui::KeepAliveID(inputId);

    bool result = pressed;
    if (sRename.renaming == inputId)
    {
        result = DrawRenameInput(inputId, textPosition, row, buffer, bufferSize);
    }
    else
    {
        const ImVec4& colour = selected                                          ? colors.textSelected
                               : hovered && g.HoveredIdTimer > kRenameClickDelay ? colors.textHovered
                                                                                 : colors.text;
        ImGui::PushStyleColor(ImGuiCol_Text, colour);
        ImGui::RenderTextClipped(textPosition, row.Max, buffer, nullptr, nullptr, ImVec2(0.0f, 0.0f), &row);
        ImGui::PopStyleColor();
    }
    memo.Restore();
    ImGui::PopID();
    return result;
}

bool IsRenaming(const char* id)
{
    return sRename.renaming != 0 && sRename.renaming == InputIdOf(id);
}

void StartRenaming(const char* id)
{
    sRename.renaming = InputIdOf(id);
    sRename.activate = true;
    sRename.pendingRow = 0;
}

void ResetRenameState()
{
    sRename = RenameState();
}
} // namespace EditorWidgets

namespace PaneWidgets
{
bool ThemedRenamableSelectable(const char* id, bool selected, ImGuiSelectableFlags flags, int32_t renameMode,
                               char* buffer, size_t bufferSize, const ImVec2& size)
{
    return EditorWidgets::RenamableSelectable(id, selected, flags, renameMode, buffer, bufferSize, size,
                                              ThemeColorSetA(), false);
}
} // namespace PaneWidgets
