/*
 * Draws a combo whose popup holds a text filter above the list of items. The state's buffer holds
 * the text and its index the selected item, and both persist in the caller's FilterComboState.
 * Each frame FilterCombo draws the closed box, opens the popup if needed, matches the filter text
 * to an item with FindBest, and then applies keys and clicks. A click or arrow key copies the
 * item's text back into the buffer so that text and index agree. The function returns true when a
 * click or Enter ends the choice.
 */
#include "editor/shell/FilterCombo.h"

#include "editor/shell/EditorTheme.h"
#include "editor/shell/EditorWidgets.h"

#include <imgui/imgui_internal.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace
{
// Tries each start position that leaves room for the whole part, so "door" is found in "OpenDoor"
// at position 4. An empty part matches any text.
bool ContainsIgnoringCase(const std::string& text, const char* part)
{
    const size_t n = std::strlen(part);
    if (n > text.size())
    {
        return false;
    }
    for (size_t i = 0; i + n <= text.size(); ++i)
    {
        size_t k = 0;
        // The casts to unsigned char are needed because tolower is undefined for negative values,
        // which bytes above 127 have where char is signed.
        while (k < n && std::tolower(static_cast<unsigned char>(text[i + k])) ==
                            std::tolower(static_cast<unsigned char>(part[k])))
        {
            ++k;
        }
        if (k == n)
        {
            return true;
        }
    }
    return false;
}

int32_t Count(const FilterComboState& state)
{
    return static_cast<int32_t>(state.items.size());
}

// The popup's size: as wide as the combo, 200 px high.
void PopupSize(ImGuiSizeCallbackData* data)
{
    // UserData points at FilterCombo's local popupWidth, which is still alive when BeginPopupEx
    // makes ImGui call this.
    const float width = *static_cast<const float*>(data->UserData);
    // ImGui calls this after clamping to the size constraints, so the 200 set here prevails over
    // the 150 maximum passed with them.
    data->DesiredSize = ImVec2(width, 200.0f);
}

void CopyIntoBuffer(FilterComboState& state, const std::string& text)
{
    // Text longer than the buffer is cut, and the result is always terminated.
    std::snprintf(state.buffer, sizeof(state.buffer), "%s", text.c_str());
}
} // namespace

namespace FilterComboSearch
{
// An exact match anywhere beats an earlier partial one: with "Door2" and "Door", the text "Door"
// gives 1, while "oor" gives 0. Empty text matches only an empty item. The answer is -1 when
// nothing fits.
int32_t FindBest(const char* text, const std::vector<std::string>& items)
{
    const int32_t count = static_cast<int32_t>(items.size());
    if (text == nullptr || text[0] == '\0')
    {
        for (int32_t i = 0; i < count; ++i)
        {
            if (items[static_cast<size_t>(i)].empty())
            {
                return i;
            }
        }
        return -1;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        if (items[static_cast<size_t>(i)] == text)
        {
            return i;
        }
    }
    for (int32_t i = 0; i < count; ++i)
    {
        const std::string& item = items[static_cast<size_t>(i)];
        if (item.find(text) != std::string::npos || ContainsIgnoringCase(item, text))
        {
            return i;
        }
    }
    return -1;
}
} // namespace FilterComboSearch

bool FilterCombo(const char* label, FilterComboState& state, int32_t previewStyle, ImGuiComboFlags flags)
{
    using FilterComboSearch::FindBest;
    // An index of -1 means no item is resolved yet. It is looked up from the buffer on each call
    // until something matches, so a caller can set the text alone and leave the index at -1.
    if (state.index == -1)
    {
        state.index = FindBest(state.buffer, state.items);
    }
    ImGuiContext& g = *GImGui;
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems)
    {
        return false;
    }
    const ImGuiStyle& style = g.Style;
    const ImGuiID id = window->GetID(label);
    bool popupOpen = ImGui::IsPopupOpen(id, ImGuiPopupFlags_None);
    const int32_t count = Count(state);
    // The popup opens by itself when the text differs from the selected item, for example "oor"
    // resolved to "Door". Empty text or an index outside the list does not trigger it.
    const bool autoOpen = state.buffer[0] != '\0' && state.index >= 0 && state.index < count &&
                          state.items[static_cast<size_t>(state.index)] != state.buffer;

    const float arrowSize = (flags & ImGuiComboFlags_NoArrowButton) ? 0.0f : ImGui::GetFrameHeight();
    const ImVec2 labelSize = ImGui::CalcTextSize(label, nullptr, true);
    ImRect frame;
    if (!EditorWidgets::AddComboItem(label, id, flags, frame))
    {
        return false;
    }
    bool hovered = false;
    bool held = false;
    const bool pressed = ImGui::ButtonBehavior(frame, id, &hovered, &held);
    const bool navActivated = g.NavActivateId == id;

    // popupOpen still has its value from before this frame's press, so the closed box is drawn
    // once more in the frame that opens the popup. While the popup is open the box is not drawn.
    if (!popupOpen)
    {
        const ImU32 frameColour = ImGui::GetColorU32(hovered ? ImGuiCol_FrameBgHovered : ImGuiCol_FrameBg);
        // Keeps the preview's right edge from passing the left one when the box is narrower than
        // the arrow button.
        const float previewRight = std::max(frame.Min.x, frame.Max.x - arrowSize);
        if (!(flags & ImGuiComboFlags_NoPreview))
        {
            window->DrawList->AddRectFilled(
                frame.Min, ImVec2(previewRight, frame.Max.y), frameColour, style.FrameRounding,
                arrowSize == 0.0f ? ImDrawFlags_RoundCornersAll : ImDrawFlags_RoundCornersLeft);
        }
        if (arrowSize > 0.0f)
        {
            const ImU32 buttonColour = ImGui::GetColorU32(hovered ? ImGuiCol_ButtonHovered : ImGuiCol_Button);
            window->DrawList->AddRectFilled(
                ImVec2(previewRight, frame.Min.y), frame.Max, buttonColour, style.FrameRounding,
                frame.GetWidth() <= arrowSize ? ImDrawFlags_RoundCornersAll : ImDrawFlags_RoundCornersRight);
            if (previewRight + arrowSize - style.FramePadding.y <= frame.Max.x)
            {
                ImGui::RenderArrow(window->DrawList,
                                   ImVec2(previewRight + style.FramePadding.y, frame.Min.y + style.FramePadding.y),
                                   ImGui::GetColorU32(ImGuiCol_Text), ImGuiDir_Down, 1.0f);
            }
        }
        ImGui::RenderFrameBorder(frame.Min, frame.Max, style.FrameRounding);
        if (!(flags & ImGuiComboFlags_NoPreview))
        {
            const ImVec2 textMin = frame.Min + style.FramePadding;
            const ImVec2 textMax(previewRight - style.FramePadding.x, frame.Max.y);
            if (previewStyle == 1)
            {
                const ThemeColor c = EditorTheme::GetColor(17);
                EditorWidgets::DrawUnderlinedText(textMin, textMax, state.buffer,
                                                  ImGui::GetColorU32(ImVec4(c.r, c.g, c.b, c.a)));
            }
            else if (previewStyle == 2)
            {
                const ImVec4 text = ImGui::GetStyleColorVec4(ImGuiCol_Text);
                ThemeColor first;
                ThemeColor second;
                EditorTheme::SplitShades(ThemeColor{text.x, text.y, text.z, text.w}, first, second);
                ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(first.r, first.g, first.b, first.a));
                // The pill is clipped to the preview area so that long text does not run over the
                // arrow button.
                ImGui::PushClipRect(frame.Min, textMax, true);
                EditorWidgets::DrawPillText(textMin, state.buffer,
                                            ImGui::GetColorU32(ImVec4(second.r, second.g, second.b, second.a)));
                ImGui::PopClipRect();
                ImGui::PopStyleColor();
            }
            else
            {
                ImGui::RenderTextClipped(textMin, textMax, state.buffer, nullptr, nullptr, ImVec2(0.0f, 0.0f));
            }
        }
    }
    if (labelSize.x > 0.0f)
    {
        ImGui::RenderText(ImVec2(frame.Max.x + style.ItemInnerSpacing.x, frame.Min.y + style.FramePadding.y), label);
    }

    bool focusFilter = false;
    // Opening also requests keyboard focus for the filter field, so typing works at once.
    if ((pressed || navActivated || autoOpen) && !popupOpen)
    {
        ImGui::OpenPopupEx(id, ImGuiPopupFlags_None);
        popupOpen = true;
        focusFilter = true;
    }
    if (!popupOpen)
    {
        return false;
    }

    float popupWidth = frame.GetWidth();
    ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0), ImVec2(popupWidth, 150.0f), PopupSize, &popupWidth);
    // A position already set by the caller for the next window is respected.
    if (!(g.NextWindowData.Flags & ImGuiNextWindowDataFlags_HasPos))
    {
        // Below the combo, as ImGui places its combo popups.
        ImGui::SetNextWindowPos(ImVec2(frame.Min.x, frame.Max.y));
    }
    const ImGuiWindowFlags popupFlags = ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_Popup |
                                        ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                        ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove;
    if (!ImGui::BeginPopupEx(id, popupFlags))
    {
        return false;
    }
    const bool appearing = ImGui::IsWindowAppearing();
    ImGui::PushItemWidth(ImGui::GetWindowWidth());
    ImGui::SetCursorPosX(0.0f);
    if (focusFilter || appearing)
    {
        ImGui::SetKeyboardFocusHere();
    }
    const int32_t before = state.index;
    // With EnterReturnsTrue the result is true only on Enter, not on every edit. The size of 127
    // includes the terminator, which leaves 126 bytes of text.
    const bool enter = ImGui::InputText("##inputText", state.buffer, 127,
                                        ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_AutoSelectAll);
    const ImGuiID inputId = ImGui::GetItemID();
    ImGui::PopItemWidth();
    ImGui::BeginChild("ChildL", ImVec2(0, 0), false, ImGuiWindowFlags_NoNavInputs);
    bool scroll = false;
    if (state.buffer[0] != '\0')
    {
        // Runs every frame with text in the buffer, so the index follows the text. When nothing
        // matches, the previous selection stays.
        const int32_t best = FindBest(state.buffer, state.items);
        if (best != -1)
        {
            state.index = best;
        }
    }
    scroll = state.index != before;
    bool keyHandled = false;
    bool enterHandled = false;
    // At most one of these keys is handled per frame, in this order. Up and Down stop at the ends
    // of the list instead of wrapping, and both move focus from the filter to the list's child
    // window.
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_UpArrow), true))
    {
        if (state.index > 0)
        {
            --state.index;
        }
        keyHandled = true;
        ImGui::SetWindowFocus();
    }
    else if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_DownArrow), true))
    {
        if (state.index < count - 1)
        {
            ++state.index;
        }
        keyHandled = true;
        ImGui::SetWindowFocus();
    }
    else if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), true))
    {
        // Unlike the lookup above, this one stores a miss as well, so Enter on unmatched text
        // leaves the index at -1. The typed text stays in the buffer.
        state.index = FindBest(state.buffer, state.items);
        ImGui::CloseCurrentPopup();
        enterHandled = true;
    }
    else if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Backspace), true))
    {
        // Resolves the index even when the last character has just been deleted, a case the lookup
        // above skips. Empty text then selects an empty item, or gives -1.
        state.index = FindBest(state.buffer, state.items);
        scroll = true;
    }
    if (enter && !enterHandled)
    {
        // The keypad's Enter: the text stays as typed.
        ImGui::CloseCurrentPopup();
        // This path returns before the list is drawn, so it must close the child window and the
        // popup itself.
        ImGui::EndChild();
        ImGui::EndPopup();
        return true;
    }
    bool picked = false;
    for (int32_t i = 0; i < count; ++i)
    {
        char itemLabel[160];
        // The hidden suffix with the item's position keeps the ImGui ids of equal texts apart.
        std::snprintf(itemLabel, sizeof(itemLabel), "%s##item_%02d", state.items[static_cast<size_t>(i)].c_str(), i);
        const bool selected = i == state.index;
        if (ImGui::Selectable(itemLabel, selected))
        {
            state.index = i;
            // Index and text change together, so the auto-open test finds them equal on the next
            // call and the popup stays closed.
            CopyIntoBuffer(state, state.items[static_cast<size_t>(i)]);
            ImGui::CloseCurrentPopup();
            picked = true;
        }
        // Scrolls only when the popup appears or the selection moves; doing it every frame would
        // undo the user's own scrolling.
        if (selected && (appearing || scroll || keyHandled))
        {
            ImGui::SetScrollHereY(0.5f);
        }
    }
    // The moved selection has to go into the buffer, because the next frame's lookup derives the
    // index from the text and would otherwise jump back to the old item.
    if (keyHandled && state.index >= 0 && state.index < count)
    {
        CopyIntoBuffer(state, state.items[static_cast<size_t>(state.index)]);
        // The filter field shows the entry: its edit state is reloaded from the buffer.
        if (ImGuiInputTextState* input = ImGui::GetInputTextState(inputId))
        {
            (void)input;
            g.InputTextState.ID = 0;
        }
    }
    ImGui::EndChild();
    ImGui::EndPopup();
    // Arrow keys alone do not count as a choice: they have already changed the index and buffer,
    // but the answer stays false until a click or Enter.
    return picked || enter || enterHandled;
}
