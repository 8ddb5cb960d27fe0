// The editor's widget variants. Sections:
//   [SECTION] State and drawing helpers
//   [SECTION] Rows: selectable, menus, tree nodes
//   [SECTION] Combos: box, popup, type-ahead, searchable combos
//   [SECTION] Button strip, tags, click-to-edit, frames, text, toggle
#include "editor/shell/EditorWidgets.h"

#include "editor/shell/EditorTheme.h"
#include "editor/shell/TextFunctions.h"
#include "editor/windows/FramePacer.h"

#include <imgui/imgui_stdlib.h>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace EditorWidgets
{
// [SECTION] State and drawing helpers

namespace
{
// The type-ahead input of the combo that last ran TypeAheadMatch. One record serves every combo: a
// different label, or more idle time than kTypeAheadReset, empties the typed text, so letters
// typed in one popup don't carry over to the next.
struct TypeAhead
{
    std::string typed;
    std::string label;
    // Seconds since the last accepted character. It grows by DeltaTime on each TypeAheadMatch
    // call, so it stands still while no combo calls it.
    float idle = 0.0f;
};

// The one text shown as an editable field. Clicking another text overwrites the id, which turns
// the earlier one back into its plain drawing on its next call.
struct ClickToEdit
{
    bool editing = false;
    ImGuiID id = 0;
    // The text field takes the keyboard on its first frame.
    bool focusPending = false;
};

std::unordered_map<ImGuiID, int32_t>& ScrollMemory()
{
    // For each popup id, the item index for which comboPopup last set the scroll position; -1
    // means it has to be set again. Being a function-local static, the map is built on first use.
    static std::unordered_map<ImGuiID, int32_t> memory;
    return memory;
}

TypeAhead sTypeAhead;
ClickToEdit sClickToEdit;

// The visible part of a label: the text before "##".
const char* VisibleEnd(const char* label)
{
    // With a null end ImGui scans up to "##" or the terminator, so a label such as "##id" has its
    // visible end at its own start.
    return ImGui::FindRenderedTextEnd(label, nullptr);
}

ImVec4 Half(const ImVec4& c, float add)
{
    // Halves the colour channels and leaves alpha alone. A channel of 0.8 becomes 0.4 with add 0,
    // and 0.9 with add 0.5; inputs in 0 to 1 stay in 0 to 1 for both values used here.
    return ImVec4(c.x * 0.5f + add, c.y * 0.5f + add, c.z * 0.5f + add, c.w);
}

// The pill of a row or preview made from a text colour: in the dark theme light text on a dark pill,
// otherwise dark text on a light pill.
void DrawPillFromText(const ImVec2& position, const char* label, const ImVec4& base)
{
    const ImVec4 dark = Half(base, 0.0f);
    const ImVec4 light = Half(base, 0.5f);
    const bool isDark = EditorTheme::IsDark();
    // DrawPillText takes its text colour from ImGuiCol_Text, so the push has to surround the call.
    ImGui::PushStyleColor(ImGuiCol_Text, isDark ? light : dark);
    DrawPillText(position, label, ImGui::GetColorU32(isDark ? dark : light));
    ImGui::PopStyleColor();
}

// H(m): the popup's height for m rows; unlimited for m below 0.
float PopupHeight(int32_t rows)
{
    const ImGuiContext& g = *GImGui;
    if (rows < 0)
    {
        return FLT_MAX;
    }
    // A row is one line of text plus the spacing below it; the last row has no spacing after it,
    // and the window padding counts twice. With font 13, spacing 4 and padding 8, three rows give
    // 17 * 3 - 4 + 16 = 63, and no rows give 12.
    return (g.FontSize + g.Style.ItemSpacing.y) * float(rows) - g.Style.ItemSpacing.y + g.Style.WindowPadding.y * 2.0f;
}

// Tab or Enter after a choice: close the popups above the calling window and drop the active item.
void CloseAfterChoice()
{
    ImGuiContext& g = *GImGui;
    ImGui::ClosePopupsOverWindow(g.CurrentWindow, true);
    ImGui::ClearActiveID();
    ImGui::SetHoveredID(0);
}

bool KeyPressed(ImGuiKey key, bool repeat = true)
{
    // In this ImGui IsKeyPressed takes the backend's own key index, so the ImGuiKey is translated
    // first. With repeat left on, a held key reports again and again, which suits the arrow keys;
    // choices made with Tab or Enter pass false.
    return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), repeat);
}

// The text of a searchable combo's typing field while it is open.
std::string& TypingText(ImGuiID id)
{
    static std::unordered_map<ImGuiID, std::string> texts;
    // The first lookup creates an empty text. References into an unordered_map survive later
    // insertions, so the caller may hold on to this one while other fields are added.
    return texts[id];
}

// The last item whose first characters equal the typed text, ignoring case; -1 for none.
int32_t LastPrefixMatch(const char* typed, const char* const* items, int32_t count)
{
    // The whole typed text has to match: "cars" doesn't find "Car". For "ca" and the items "Cat",
    // "Car", "Dog" the result is 1, because the loop runs on after a hit. Empty text would match
    // everything, so it is ruled out and gives -1.
    const size_t length = std::strlen(typed);
    int32_t found = -1;
    for (int32_t i = 0; i < count; ++i)
    {
        if (items[i] != nullptr && length > 0 && strncasecmp(items[i], typed, length) == 0)
        {
            found = i;
        }
    }
    return found;
}
} // namespace

ImGuiID ClickToEditField()
{
    // 0 stands for no field being edited, in line with ImGui's use of 0 for no item.
    return sClickToEdit.editing ? sClickToEdit.id : 0;
}

void ResetState()
{
    // Clearing the scroll memory makes the next comboPopup insert -1 for its popup and so set the
    // scroll afresh; clearing the edit state returns an open field to its plain drawing without
    // touching the caller's text.
    sTypeAhead = TypeAhead();
    sClickToEdit = ClickToEdit();
    ScrollMemory().clear();
}

void DrawArrow(ImDrawList* list, const ImVec2& p, ImU32 color, int32_t direction, float scale)
{
    // The point p is the top left of a text cell, not the chevron's centre. The centre lies half a
    // font size to the right, unscaled, and half a scaled font size down. With font size 20 and
    // scale 1 it is p + (10, 10), h is 8, the right arrow's tip is 3.6 to the right and its arms
    // end 6.4 above and below. RowRestyle::Finish inverts this offset, so the two have to change
    // together.
    const float f = list->_Data != nullptr ? list->_Data->FontSize : ImGui::GetFontSize();
    const float h = 0.4f * f * scale;
    const ImVec2 c(p.x + f * 0.5f, p.y + scale * f * 0.5f);
    ImVec2 a1 = c, b1 = c, a2 = c, b2 = c;
    switch (direction)
    {
    case ArrowRight:
        // The strokes start one pixel on either side of the tip and cross there, so that the two
        // thick lines meet in a closed point.
        a1 = {c.x + 0.45f * h, c.y - 1};
        b1 = {c.x - 0.45f * h, c.y + 0.8f * h};
        a2 = {c.x + 0.45f * h, c.y + 1};
        b2 = {c.x - 0.45f * h, c.y - 0.8f * h};
        break;
    case ArrowLeft:
        a1 = {c.x - 0.45f * h, c.y - 1};
        b1 = {c.x + 0.45f * h, c.y - 0.8f * h};
        a2 = {c.x - 0.45f * h, c.y + 1};
        b2 = {c.x + 0.45f * h, c.y + 0.8f * h};
        break;
    case ArrowUp:
        a1 = {c.x, c.y - 0.45f * h};
        b1 = {c.x + 0.8f * h, c.y + 0.45f * h};
        a2 = {c.x, c.y - 0.45f * h};
        b2 = {c.x - 0.8f * h, c.y + 0.45f * h};
        break;
    case ArrowDown:
        a1 = {c.x + 1, c.y + 0.45f * h};
        b1 = {c.x - 0.8f * h, c.y - 0.45f * h};
        a2 = {c.x - 1, c.y + 0.45f * h};
        b2 = {c.x + 0.8f * h, c.y - 0.45f * h};
        break;
    default:
        break;
    }
    // An unknown direction leaves all four points on the centre, so both lines have no length.
    list->AddLine(a1, b1, color, 2.0f);
    list->AddLine(a2, b2, color, 2.0f);
}

void DrawPillText(const ImVec2& p, const char* label, ImU32 pillColor)
{
    const char* end = VisibleEnd(label);
    // A label with nothing before "##" draws nothing, not an empty pill.
    if (end == label)
    {
        return;
    }
    const ImVec2 s = ImGui::CalcTextSize(label, end);
    ImDrawList* list = ImGui::GetWindowDrawList();
    // The pill is 12 wider and 5 taller than the text, and the text is moved in by half of that.
    // Text of 40 by 13 gets a pill of 52 by 18. ImGui caps the rounding at about half the height,
    // so 15 means fully round ends for a line of ordinary size.
    list->AddRectFilled(p, ImVec2(p.x + s.x + 12.0f, p.y + s.y + 5.0f), pillColor, 15.0f);
    list->AddText(ImVec2(p.x + 6.0f, p.y + 2.5f), ImGui::GetColorU32(ImGuiCol_Text), label, end);
}

void DrawUnderlinedText(const ImVec2& min, const ImVec2& max, const char* label, ImU32 lineColor)
{
    ImGui::RenderTextClipped(min, max, label, nullptr, nullptr, ImVec2(0, 0));
    // The line runs over the whole width from min to max, at the bottom of the box, whatever the
    // length of the text.
    ImGui::GetWindowDrawList()->AddLine(ImVec2(min.x, max.y), max, lineColor, 1.0f);
}

// [SECTION] Rows: selectable, menus, tree nodes

bool Selectable(const char* label, int32_t labelStyle, bool selected, ImGuiSelectableFlags flags,
                const RowColors& colors, const ImVec2& sizeArg, bool drawIdleBackground)
{
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems)
    {
        return false;
    }
    ImGuiContext& g = *GImGui;
    const ImGuiStyle& style = g.Style;
    // The identifier comes from the complete label, including what follows "##", so rows with the
    // same visible text need a different suffix or a pushed id.
    const ImGuiID id = window->GetID(label);
    const ImVec2 labelSize = ImGui::CalcTextSize(label, nullptr, true);
    // A zero in either direction of the requested size means the label's own size.
    ImVec2 size(sizeArg.x != 0.0f ? sizeArg.x : labelSize.x, sizeArg.y != 0.0f ? sizeArg.y : labelSize.y);
    ImVec2 pos = window->DC.CursorPos;
    pos.y += window->DC.CurrLineTextBaseOffset;
    // The layout is told the size before the row is stretched below. Otherwise a row filling the
    // window would report that width as content and keep an auto-sized window from shrinking.
    ImGui::ItemSize(size, 0.0f);

    const bool spanAllColumns = (flags & ImGuiSelectableFlags_SpanAllColumns) != 0;
    const float minX = spanAllColumns ? window->ParentWorkRect.Min.x : pos.x;
    const float maxX = spanAllColumns ? window->ParentWorkRect.Max.x : window->WorkRect.Max.x;
    if (sizeArg.x == 0.0f || (flags & ImGuiSelectableFlags_SpanAvailWidth))
    {
        // The row reaches to the right edge of the work area but is at least as wide as its label.
        // From x = 10 with the edge at 210, a label of 60 gives a row 200 wide.
        size.x = ImMax(labelSize.x, maxX - minX);
    }
    const ImVec2 textMin = pos;
    const ImVec2 textMax(minX + size.x, pos.y + size.y);
    ImRect bb(minX, pos.y, textMax.x, textMax.y);
    // The hit box takes over the item spacing around the row, so neighbouring rows touch and the
    // mouse finds no gap between them. With spacing (8, 4) it grows by 4 left and right and by 2
    // above and below; for an odd spacing of 5 the split is 2 and 3, so nothing is lost. The text
    // rectangle stays unpadded.
    if ((flags & ImGuiSelectableFlags_NoPadWithHalfSpacing) == 0)
    {
        const float spacingX = spanAllColumns ? 0.0f : style.ItemSpacing.x;
        const float spacingY = style.ItemSpacing.y;
        const float spacingL = IM_FLOOR(spacingX * 0.50f);
        const float spacingU = IM_FLOOR(spacingY * 0.50f);
        bb.Min.x -= spacingL;
        bb.Min.y -= spacingU;
        bb.Max.x += spacingX - spacingL;
        bb.Max.y += spacingY - spacingU;
    }

    // ItemAdd tests visibility against the window's clip rectangle, which inside a column covers
    // just that column. For a row across all columns it is widened for this one call and put back
    // before the early return can leave the function.
    const float clipMinX = window->ClipRect.Min.x;
    const float clipMaxX = window->ClipRect.Max.x;
    if (spanAllColumns)
    {
        window->ClipRect.Min.x = window->ParentWorkRect.Min.x;
        window->ClipRect.Max.x = window->ParentWorkRect.Max.x;
    }
    const bool disabledItem = (flags & ImGuiSelectableFlags_Disabled) != 0;
    const bool added = ImGui::ItemAdd(bb, id, nullptr, disabledItem ? ImGuiItemFlags_Disabled : ImGuiItemFlags_None);
    if (spanAllColumns)
    {
        window->ClipRect.Min.x = clipMinX;
        window->ClipRect.Max.x = clipMaxX;
    }
    // A clipped row leaves here with nothing pushed. The disabled block and the background
    // channels are therefore opened after this point.
    if (!added)
    {
        return false;
    }
    const bool disabledGlobal = (g.CurrentItemFlags & ImGuiItemFlags_Disabled) != 0;
    // An area that is already disabled gets no second block. The same two conditions guard
    // EndDisabled at the end, which keeps the calls in pairs.
    if (disabledItem && !disabledGlobal)
    {
        ImGui::BeginDisabled();
    }
    // Columns and tables draw into a channel per column. The background channel lets the fill run
    // across all of them; it is closed again before the label is drawn, so the label goes to its
    // own column's channel.
    if (spanAllColumns && window->DC.CurrentColumns)
    {
        ImGui::PushColumnsBackground();
    }
    else if (spanAllColumns && g.CurrentTable)
    {
        ImGui::TablePushBackgroundChannel();
    }

    ImGuiButtonFlags buttonFlags = 0;
    if (flags & ImGuiSelectableFlags_NoHoldingActiveID)
    {
        buttonFlags |= ImGuiButtonFlags_NoHoldingActiveId;
    }
    if (flags & ImGuiSelectableFlags_SelectOnClick)
    {
        buttonFlags |= ImGuiButtonFlags_PressedOnClick;
    }
    if (flags & ImGuiSelectableFlags_SelectOnRelease)
    {
        buttonFlags |= ImGuiButtonFlags_PressedOnRelease;
    }
    // A double-click row reports a press on the release of a single click and again on the double
    // click; the caller tells the two apart through ImGui's mouse state.
    if (flags & ImGuiSelectableFlags_AllowDoubleClick)
    {
        buttonFlags |= ImGuiButtonFlags_PressedOnClickRelease | ImGuiButtonFlags_PressedOnDoubleClick;
    }
    if (flags & ImGuiSelectableFlags_AllowItemOverlap)
    {
        buttonFlags |= ImGuiButtonFlags_AllowItemOverlap;
    }
    const bool wasSelected = selected;
    bool hovered = false;
    bool held = false;
    bool pressed = ImGui::ButtonBehavior(bb, id, &hovered, &held, buttonFlags);
    // With SelectOnNav, the row that keyboard navigation has just reached counts as pressed at
    // once. The change to selected is local and affects this frame's drawing; the caller learns of
    // it through the return value.
    if ((flags & ImGuiSelectableFlags_SelectOnNav) && g.NavJustMovedToId != 0 &&
        g.NavJustMovedToFocusScopeId == window->DC.NavFocusScopeIdCurrent && g.NavJustMovedToId == id)
    {
        selected = pressed = true;
    }
    // A press, or hovering when asked for, moves the navigation cursor here, so that the arrow
    // keys go on from the row under the mouse. This needs navigation to be in this window and
    // layer already. The rectangle is stored relative to the window, and the focus outline is
    // hidden because the mouse caused the move.
    if (pressed || (hovered && (flags & ImGuiSelectableFlags_SetNavIdOnHover)))
    {
        if (!g.NavDisableMouseHover && g.NavWindow == window && g.NavLayer == window->DC.NavLayerCurrent)
        {
            ImGui::SetNavID(id, window->DC.NavLayerCurrent, window->DC.NavFocusScopeIdCurrent,
                            ImRect(bb.Min - window->Pos, bb.Max - window->Pos));
            g.NavDisableHighlight = true;
        }
    }
    if (pressed)
    {
        ImGui::MarkItemEdited(id);
    }
    if (flags & ImGuiSelectableFlags_AllowItemOverlap)
    {
        ImGui::SetItemAllowOverlap();
    }
    // Just the SelectOnNav branch above can make these differ. After a plain click the caller
    // changes its own selection, and the row shows it when it is next drawn with the new value.
    if (selected != wasSelected)
    {
        g.LastItemData.StatusFlags |= ImGuiItemStatusFlags_ToggledSelection;
    }
    // This comes after the navigation step, so a held row gets the hovered look without moving the
    // navigation cursor.
    if (held && (flags & ImGuiSelectableFlags_DrawHoveredWhenHeld))
    {
        hovered = true;
    }

    // Background: selected, hovered, or (when asked) idle; rounded, no border; holding changes nothing.
    const ImVec4* background = selected             ? &colors.backgroundSelected
                               : hovered            ? &colors.backgroundHovered
                               : drawIdleBackground ? &colors.backgroundIdle
                                                    : nullptr;
    // An idle row without drawIdleBackground has no fill at all. The fill covers the padded hit
    // box, so the backgrounds of neighbouring rows meet.
    if (background != nullptr)
    {
        ImGui::RenderFrame(bb.Min, bb.Max, ImGui::GetColorU32(*background), false, 8.0f);
    }
    ImGui::RenderNavHighlight(bb, id, ImGuiNavHighlightFlags_TypeThin | ImGuiNavHighlightFlags_NoRounding);
    if (spanAllColumns && window->DC.CurrentColumns)
    {
        ImGui::PopColumnsBackground();
    }
    else if (spanAllColumns && g.CurrentTable)
    {
        ImGui::TablePopBackgroundChannel();
    }

    // The order is the same as for the background: selected wins over hovered, hovered over idle.
    // The pushed colour serves the plain label and ends with the pop below.
    const ImVec4& text = selected ? colors.textSelected : hovered ? colors.textHovered : colors.text;
    ImGui::PushStyleColor(ImGuiCol_Text, text);
    if (labelStyle == LabelPill)
    {
        // DrawPillText moves its text 2.5 down, so starting 3 higher keeps the label within half a
        // pixel of a plain row's height. It does sit 6 further to the right.
        DrawPillFromText(ImVec2(textMin.x, textMin.y - 3.0f), label, text);
    }
    else
    {
        ImGui::RenderTextClipped(textMin, textMax, label, nullptr, &labelSize, style.SelectableTextAlign, &bb);
        if (labelStyle == LabelRedUnderline)
        {
            // The line runs to the right edge of the row's box, not to the end of the text.
            window->DrawList->AddLine(ImVec2(textMin.x, textMax.y), ImVec2(bb.Max.x, textMax.y),
                                      ImGui::GetColorU32(ImVec4(1, 0, 0, 1)), 1.0f);
        }
    }
    ImGui::PopStyleColor();

    // A press closes the popup the row is in, unless the call or the surrounding item flags say
    // otherwise. The multi-choice combo passes DontClosePopups so that several rows can be ticked
    // in one go.
    if (pressed && (window->Flags & ImGuiWindowFlags_Popup) && !(flags & ImGuiSelectableFlags_DontClosePopups) &&
        !(g.LastItemData.InFlags & ImGuiItemFlags_SelectableDontClosePopup))
    {
        ImGui::CloseCurrentPopup();
    }
    if (disabledItem && !disabledGlobal)
    {
        ImGui::EndDisabled();
    }
    return pressed;
}

namespace
{
// ImGui's menus draw their rows as headers: the row colours stand in for the header colours.
void PushRowBackgrounds(const RowColors& colors)
{
    // Leaves three colours on the stack. Each caller adds the text colour and pops four. The
    // active colour equals the hovered one, so holding the button down doesn't change the row.
    ImGui::PushStyleColor(ImGuiCol_Header, colors.backgroundSelected);
    ImGui::PushStyleColor(ImGuiCol_HeaderHovered, colors.backgroundHovered);
    ImGui::PushStyleColor(ImGuiCol_HeaderActive, colors.backgroundHovered);
}

// Whether the next item (the one ImGui is about to add with this id) was hovered in the last frame.
bool WasHovered(ImGuiID id)
{
    const ImGuiContext& g = *GImGui;
    // The colours have to be pushed before ImGui adds the item, when this frame's hover test
    // hasn't run yet. The last frame's answer stands in for it, so the text colour follows the
    // mouse one frame late.
    return g.HoveredIdPreviousFrame == id || g.HoveredId == id;
}

// ImGui's menus and tree nodes keep their behaviour here, but their rows look like the editor's: a flat
// row background becomes a rounded one and a filled arrow becomes a chevron. ImGui draws both as solid
// shapes with the atlas's white pixel, in the header colours or the text colour, which glyphs never use:
// RowRestyle marks where one widget's drawing starts, and afterwards hides those shapes and draws the
// editor's own in their place. The rounded background goes to a channel below the label.
class RowRestyle
{
public:
    explicit RowRestyle(bool roundBackground)
        : mList(ImGui::GetWindowDrawList()), mFirst(mList->VtxBuffer.Size), mRound(roundBackground)
    {
        if (mRound)
        {
            // Splitting gives each channel its own commands and indices while the vertices stay in
            // one shared buffer. That is why mFirst remains a valid start for the scan in Finish.
            // A split list has to be merged, so an object made with roundBackground needs its
            // Finish call on every path.
            mSplitter.Split(mList, 2);
            mSplitter.SetCurrentChannel(mList, 1);
        }
    }

    // arrowScale 0: no arrow to replace. Call with the row's colours still pushed.
    void Finish(int32_t arrowDirection, float arrowScale)
    {
        // Colours are compared without alpha, because the style's alpha and the anti-aliased edges
        // change it while red, green and blue stay as pushed.
        const ImU32 rgb = ~IM_COL32_A_MASK;
        const ImU32 text = ImGui::GetColorU32(ImGuiCol_Text) & rgb;
        const ImU32 backgrounds[3] = {ImGui::GetColorU32(ImGuiCol_Header) & rgb,
                                      ImGui::GetColorU32(ImGuiCol_HeaderHovered) & rgb,
                                      ImGui::GetColorU32(ImGuiCol_HeaderActive) & rgb};
        const ImVec2 white = mList->_Data->TexUvWhitePixel;
        Shape arrow;
        Shape background;
        for (int i = mFirst; i < mList->VtxBuffer.Size; ++i)
        {
            ImDrawVert& vertex = mList->VtxBuffer[i];
            // Glyph vertices point at their own place in the atlas. Skipping whatever isn't on the
            // white pixel leaves the label alone even though it has the arrow's colour.
            if (vertex.uv.x != white.x || vertex.uv.y != white.y)
            {
                continue;
            }
            const ImU32 colour = vertex.col & rgb;
            // The text colour is tested first, so if text and background share the same red, green
            // and blue, a shape counts as the arrow whenever an arrow is expected.
            if (arrowScale > 0.0f && colour == text)
            {
                arrow.Take(vertex);
            }
            else if (mRound && (colour == backgrounds[0] || colour == backgrounds[1] || colour == backgrounds[2]))
            {
                background.Take(vertex);
            }
        }
        if (arrow.found)
        {
            const float f = mList->_Data->FontSize;
            // The new chevron takes the centre of the hidden arrow. DrawArrow adds half a font
            // size across and half a scaled one down, so both are subtracted here. With centre
            // (50, 20), font 16 and scale 0.7 the point passed is (42, 14.4), and DrawArrow adds
            // (8, 5.6) to get back to (50, 20).
            const ImVec2 centre((arrow.min.x + arrow.max.x) * 0.5f, (arrow.min.y + arrow.max.y) * 0.5f);
            DrawArrow(mList, ImVec2(centre.x - f * 0.5f, centre.y - arrowScale * f * 0.5f), arrow.colour,
                      arrowDirection, arrowScale);
        }
        if (mRound)
        {
            if (background.found)
            {
                // Channel 0 comes first in the merged list, so the rounded fill lies under the
                // label, which ImGui drew into channel 1.
                mSplitter.SetCurrentChannel(mList, 0);
                mList->AddRectFilled(background.min, background.max, background.colour, kRowRounding);
            }
            // The merge runs even if no background was found, since the list was split in the
            // constructor.
            mSplitter.Merge(mList);
        }
    }

private:
    static constexpr float kRowRounding = 8.0f;

    // One of ImGui's solid shapes: hidden as it is found; its extent and colour from its opaque vertices
    // (the anti-aliased fringe has alpha 0 and lies half a pixel outside).
    struct Shape
    {
        bool found = false;
        // The extent starts inside out, so the first opaque vertex sets both corners.
        ImVec2 min{FLT_MAX, FLT_MAX};
        ImVec2 max{-FLT_MAX, -FLT_MAX};
        ImU32 colour = 0;
        void Take(ImDrawVert& vertex)
        {
            // A shape whose vertices are all transparent leaves found false, so Finish draws no
            // replacement for it.
            if ((vertex.col & IM_COL32_A_MASK) != 0)
            {
                found = true;
                colour = vertex.col;
                min = ImMin(min, vertex.pos);
                max = ImMax(max, vertex.pos);
            }
            // Clearing the alpha hides the shape without removing vertices, which would invalidate
            // the indices that refer to the buffer.
            vertex.col &= ~IM_COL32_A_MASK;
        }
    };

    ImDrawList* mList;
    int mFirst;
    bool mRound;
    ImDrawListSplitter mSplitter;
};
} // namespace

namespace
{
// The row's text: the icon before the label, the identifier from the label alone.
std::string MenuText(const char* label, const char* icon)
{
    std::string text;
    if (icon != nullptr && icon[0] != '\0')
    {
        text = std::string(icon) + " ";
    }
    text += label;
    // ImGui hashes just the part from "###" on, so changing or dropping the icon keeps the
    // identifier, and with it an open menu. The label "Open" with icon X gives "X Open###Open";
    // what shows is "X Open".
    text += "###";
    text += label;
    return text;
}
} // namespace

bool BeginMenuEx(const char* label, const RowColors& colors, const char* icon, bool enabled)
{
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems)
    {
        return false;
    }
    const std::string text = MenuText(label, icon);
    // This is the identifier BeginMenu derives from the same text in the same window, so the open
    // and hovered tests ask about the right item before it exists. Changing the text for one of
    // them would break the match.
    const ImGuiID id = window->GetID(text.c_str());
    const bool open = ImGui::IsPopupOpen(id, ImGuiPopupFlags_None);
    const bool hovered = enabled && WasHovered(id);
    PushRowBackgrounds(colors);
    // An open menu keeps the selected text colour while the mouse is inside its popup; a disabled
    // one can't take the hovered colour.
    ImGui::PushStyleColor(ImGuiCol_Text, open ? colors.textSelected : hovered ? colors.textHovered : colors.text);
    // The row stays in this window's draw list even when opening the menu makes its popup current.
    const bool vertical = window->DC.LayoutType == ImGuiLayoutType_Vertical;
    RowRestyle restyle(true);
    const bool result = ImGui::BeginMenu(text.c_str(), enabled);
    // A horizontal menu bar has no arrow to replace, hence scale 0. This runs before the pop
    // because Finish recognises shapes by the colours still on the stack.
    restyle.Finish(ArrowRight, vertical ? 1.0f : 0.0f);
    ImGui::PopStyleColor(4);
    return result;
}

bool MenuItemEx(const char* label, const RowColors& colors, const char* icon, const char* shortcut, bool selected,
                bool enabled)
{
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems)
    {
        return false;
    }
    const std::string text = MenuText(label, icon);
    const ImGuiID id = window->GetID(text.c_str());
    const bool horizontal = window->DC.LayoutType == ImGuiLayoutType_Horizontal;
    const bool hovered = enabled && WasHovered(id);
    PushRowBackgrounds(colors);
    // Items placed straight into a horizontal bar keep the surrounding text colour; the row
    // colours are for items in a vertical menu.
    const ImVec4 textColor = horizontal ? ImGui::GetStyleColorVec4(ImGuiCol_Text)
                             : hovered  ? colors.textHovered
                                        : colors.text;
    ImGui::PushStyleColor(ImGuiCol_Text, textColor);
    RowRestyle restyle(true);
    const bool pressed = ImGui::MenuItem(text.c_str(), shortcut, selected, enabled);
    restyle.Finish(ArrowRight, 0.0f); // the check mark of a selected item stays as ImGui draws it
    ImGui::PopStyleColor(4);
    return pressed;
}

bool TreeNodeBehavior(ImGuiID id, const RowColors& colors, ImGuiTreeNodeFlags flags, const char* label,
                      const char* labelEnd)
{
    const bool selected = (flags & ImGuiTreeNodeFlags_Selected) != 0;
    const bool hovered = WasHovered(id);
    PushRowBackgrounds(colors);
    ImGui::PushStyleColor(ImGuiCol_Text, selected ? colors.textSelected : hovered ? colors.textHovered : colors.text);
    // Bullets and leaves stay as ImGui draws them; tree-node backgrounds keep ImGui's frame.
    const bool arrow = (flags & (ImGuiTreeNodeFlags_Leaf | ImGuiTreeNodeFlags_Bullet)) == 0;
    // ImGui draws its arrow at full size in framed nodes and at 0.7 in plain ones; the chevron
    // keeps the same proportions.
    const float scale = (flags & ImGuiTreeNodeFlags_Framed) != 0 ? 1.0f : 0.7f;
    RowRestyle restyle(false);
    const bool open = ImGui::TreeNodeBehavior(id, flags, label, labelEnd);
    // The direction comes from the result, which already includes a click made in this frame, so
    // the chevron turns without delay.
    restyle.Finish(open ? ArrowDown : ArrowRight, arrow ? scale : 0.0f);
    ImGui::PopStyleColor(4);
    return open;
}

bool TreeNodeEx(const char* label, const RowColors& colors, ImGuiTreeNodeFlags flags)
{
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems)
    {
        return false;
    }
    // When this returns true the caller owes a TreePop, as with ImGui's own tree nodes, unless the
    // flags include NoTreePushOnOpen.
    return TreeNodeBehavior(window->GetID(label), colors, flags, label, nullptr);
}

// [SECTION] Combos: box, popup, type-ahead, searchable combos

bool AddComboItem(const char* label, ImGuiID id, ImGuiComboFlags flags, ImRect& frame)
{
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImGuiStyle& style = ImGui::GetStyle();
    const float arrowSize = (flags & ImGuiComboFlags_NoArrowButton) ? 0.0f : ImGui::GetFrameHeight();
    const ImVec2 labelSize = ImGui::CalcTextSize(label, nullptr, true);
    const float width = (flags & ImGuiComboFlags_NoPreview) ? arrowSize : ImGui::CalcItemWidth();
    // Gives back the box alone in frame, while the layout and the item cover the box and its
    // label. With an item width of 200, font 13, padding 3, inner spacing 4 and a label 50 wide,
    // the box is 200 by 19 and the item 254 wide. An empty label still measures one line high, so
    // the box keeps its height.
    frame =
        ImRect(window->DC.CursorPos, window->DC.CursorPos + ImVec2(width, labelSize.y + style.FramePadding.y * 2.0f));
    const ImRect total(frame.Min,
                       frame.Max + ImVec2(labelSize.x > 0.0f ? style.ItemInnerSpacing.x + labelSize.x : 0.0f, 0.0f));
    ImGui::ItemSize(total, style.FramePadding.y);
    return ImGui::ItemAdd(total, id, &frame);
}

bool BeginCombo(const char* label, const char* preview, int32_t previewStyle, int32_t itemCount, int32_t selected,
                bool clickDisabled, ImGuiComboFlags flags)
{
    ImGuiContext& g = *GImGui;
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    // SetNextWindow calls made by the caller are meant for the popup. They are taken aside here so
    // that an early return can't hand them to some other window, and put back just before the
    // popup begins.
    const ImGuiNextWindowDataFlags nextWindowFlags = g.NextWindowData.Flags;
    g.NextWindowData.ClearFlags();
    if (window->SkipItems)
    {
        return false;
    }
    const ImGuiStyle& style = g.Style;
    const ImGuiID id = window->GetID(label);
    const float arrowSize = (flags & ImGuiComboFlags_NoArrowButton) ? 0.0f : ImGui::GetFrameHeight();
    ImRect bb;
    if (!AddComboItem(label, id, flags, bb))
    {
        return false;
    }
    bool hovered = false;
    bool held = false;
    bool pressed = false;
    // With clicks disabled the box just reports hovering and takes no press. SearchableComboImpl
    // uses this while its typing field lies over the box.
    if (!clickDisabled)
    {
        pressed = ImGui::ButtonBehavior(bb, id, &hovered, &held);
    }
    else
    {
        hovered = ImGui::ItemHoverable(bb, id);
    }
    // IsSearchableComboOpen rebuilds this hash from the same string and seed; a change here has to
    // be made there too.
    const ImGuiID popupId = ImHashStr("##ComboPopup", 0, id);
    bool popupOpen = ImGui::IsPopupOpen(popupId, ImGuiPopupFlags_None);
    // Opens on a click or on keyboard activation. Setting popupOpen lets the popup begin in this
    // same frame.
    if ((pressed || g.NavActivateId == id) && !popupOpen && !clickDisabled)
    {
        ImGui::OpenPopupEx(popupId, ImGuiPopupFlags_None);
        popupOpen = true;
    }

    const bool showPreview = (flags & ImGuiComboFlags_NoPreview) == 0;
    // The left edge of the arrow part, held inside the box when the box is narrower than the
    // arrow.
    const float valueX2 = ImMax(bb.Min.x, bb.Max.x - arrowSize);
    ImGui::RenderNavHighlight(bb, id);
    if (showPreview)
    {
        // A slightly larger frame behind the box, with the border around it.
        const ImVec2 min = bb.Min + ImVec2(1, -2);
        const ImVec2 max = bb.Max + ImVec2(1, 2);
        window->DrawList->AddRectFilled(min, max, ImGui::GetColorU32(ImGuiCol_FrameBg), style.FrameRounding);
        window->DrawList->AddRectFilled(
            bb.Min, ImVec2(valueX2, bb.Max.y), ImGui::GetColorU32(hovered ? ImGuiCol_FrameBgHovered : ImGuiCol_FrameBg),
            style.FrameRounding,
            (flags & ImGuiComboFlags_NoArrowButton) ? ImDrawFlags_RoundCornersAll : ImDrawFlags_RoundCornersLeft);
        ImGui::RenderFrameBorder(min, max, style.FrameRounding);
    }
    // The arrow is left out when the box is too narrow to hold it. The arrow part is one font size
    // plus twice the vertical padding, so using that padding for both offsets centres the
    // chevron's cell in it.
    if (!(flags & ImGuiComboFlags_NoArrowButton) && valueX2 + arrowSize - style.FramePadding.x <= bb.Max.x)
    {
        DrawArrow(window->DrawList, ImVec2(valueX2 + style.FramePadding.y, bb.Min.y + style.FramePadding.y),
                  ImGui::GetColorU32(ImGuiCol_Text), ArrowDown, 1.0f);
    }
    if (preview != nullptr && showPreview)
    {
        if (previewStyle == LabelRedUnderline)
        {
            DrawUnderlinedText(bb.Min + style.FramePadding, ImVec2(valueX2, bb.Max.y), preview,
                               ImGui::GetColorU32(ImVec4(1, 0, 0, 1)));
        }
        else if (previewStyle == LabelPill)
        {
            // The pill adds 6 to the left of its text and 2.5 above, so moving it back keeps the
            // preview's text where a plain preview has it, to within half a pixel.
            DrawPillFromText(bb.Min + style.FramePadding - ImVec2(6, 3), preview,
                             ImGui::GetStyleColorVec4(ImGuiCol_Text));
        }
        else
        {
            ImGui::RenderTextClipped(bb.Min + style.FramePadding, ImVec2(valueX2, bb.Max.y), preview, nullptr, nullptr,
                                     ImVec2(0, 0));
        }
    }
    if (ImGui::CalcTextSize(label, nullptr, true).x > 0)
    {
        ImGui::RenderText(ImVec2(bb.Max.x + style.ItemInnerSpacing.x, bb.Min.y + style.FramePadding.y), label);
    }
    // The box is drawn whether or not the popup is open; what follows concerns the popup alone.
    if (!popupOpen)
    {
        return false;
    }
    g.NextWindowData.Flags = nextWindowFlags;
    // While the typing field is active, an open popup goes through ImGui's own placement and not
    // through comboPopup, which would lay the selected row over the box and so over the field.
    if (clickDisabled)
    {
        return ImGui::BeginComboPopup(popupId, bb, flags);
    }
    return comboPopup(popupId, bb, itemCount, selected, flags);
}

bool comboPopup(ImGuiID popupId, const ImRect& box, int32_t itemCount, int32_t selected, ImGuiComboFlags flags)
{
    ImGuiContext& g = *GImGui;
    if (!ImGui::IsPopupOpen(popupId, ImGuiPopupFlags_None))
    {
        // The restored settings are dropped, or the next window to begin would pick them up.
        g.NextWindowData.ClearFlags();
        return false;
    }
    const ImGuiStyle& style = g.Style;
    // An index outside the list counts as the first item.
    const int32_t k = selected >= 0 && selected < itemCount ? selected : 0;
    const float rowHeight = g.FontSize + style.ItemSpacing.y;
    const bool explicitWidth =
        (g.NextWindowData.Flags & ImGuiNextWindowDataFlags_HasSize) != 0 && g.NextWindowData.SizeVal.x > 0.0f;
    const bool explicitHeight =
        (g.NextWindowData.Flags & ImGuiNextWindowDataFlags_HasSize) != 0 && g.NextWindowData.SizeVal.y > 0.0f;
    const bool callerConstraints = (g.NextWindowData.Flags & ImGuiNextWindowDataFlags_HasSizeConstraint) != 0;
    // By default the popup is at least as wide as its box and tall enough for all rows. A negative
    // itemCount gives unlimited height through PopupHeight.
    ImVec2 minSize(box.GetWidth(), 0.0f);
    ImVec2 maxSize(FLT_MAX, PopupHeight(itemCount));
    // Limits set by the caller replace the defaults, but the popup doesn't get narrower than the
    // box unless an explicit width was given too.
    if (callerConstraints)
    {
        minSize = g.NextWindowData.SizeConstraintRect.Min;
        maxSize = g.NextWindowData.SizeConstraintRect.Max;
        minSize.x = ImMax(minSize.x, box.GetWidth());
    }
    if (explicitWidth)
    {
        minSize.x = 0.0f;
    }
    if (explicitHeight)
    {
        maxSize.y = FLT_MAX;
    }
    ImGui::SetNextWindowSizeConstraints(minSize, maxSize);

    char name[32];
    // The name depends on the nesting depth: combos at the same depth share one window, while a
    // combo inside another popup gets its own. The lookup below and Begin have to use the same
    // name.
    std::snprintf(name, sizeof(name), "##TvrCombo_%02d", g.BeginPopupStack.Size);
    auto [entry, inserted] = ScrollMemory().try_emplace(popupId, -1);
    int32_t& memory = entry->second;
    if (ImGuiWindow* popup = ImGui::FindWindowByName(name))
    {
        // The size is worked out from the contents of the last frame, so placement has to wait
        // until the popup has been shown once. A popup that wasn't active resets its memory, so
        // reopening it sets the scroll again.
        if (popup->WasActive)
        {
            const ImVec2 expected = ImGui::CalcWindowNextAutoFitSize(popup);
            popup->AutoPosLastDirection = (flags & ImGuiComboFlags_PopupAlignLeft) ? ImGuiDir_Left : ImGuiDir_Down;
            const ImRect allowed = ImGui::GetPopupAllowedExtentRect(popup);
            // Places the popup so that the selected row lies over the box. With font 13, spacing 4
            // and padding 8, k = 2 gives 46 - 10 = 36 above the box's top; row 2 starts 8 + 34 =
            // 42 below the popup's top, which is 6 below the top of the box.
            ImVec2 p(box.Min.x,
                     box.Min.y - (PopupHeight(k) - (2.0f * style.WindowPadding.y + style.ItemSpacing.y) * 0.5f));
            // If the whole popup fits, no scrolling is needed, and the memory is cleared for the
            // time it no longer fits.
            if (allowed.Contains(ImRect(p, p + expected)))
            {
                memory = -1;
            }
            else
            {
                if (p.y < allowed.Min.y)
                {
                    const float above = box.Min.y - allowed.Min.y;
                    // Cut off at the top: the popup starts at the edge of the allowed area and is
                    // tall enough for the space above the box plus the rows from the selected one
                    // on.
                    float d = explicitHeight ? maxSize.y : PopupHeight(itemCount - k) + above;
                    const float least = ImMin(allowed.GetHeight(), 200.0f);
                    // Keeps a minimum height of 200, or of the allowed area if that is less, plus
                    // one padding. With d = 100, padding 8 and least 200, d becomes 208.
                    if (least > d - style.WindowPadding.y)
                    {
                        d += least - (d - style.WindowPadding.y);
                    }
                    ImGui::SetNextWindowSizeConstraints(ImVec2(minSize.x, minSize.y), ImVec2(maxSize.x, d));
                    p.y = allowed.Min.y;
                    // The scroll is set just once per selected index. Setting it in every frame
                    // would undo the user's own scrolling.
                    if (memory == -1 || memory != k)
                    {
                        // Scrolls so that the selected row stays near the box. With k = 10, 75
                        // pixels above the box and rows of 17, four rows fit above, so the scroll
                        // is (10 - 4) * 17 = 102.
                        const float rowsAbove = std::trunc(above / rowHeight);
                        ImGui::SetNextWindowScroll(ImVec2(0.0f, (float(k) - rowsAbove) * rowHeight));
                        memory = k;
                    }
                }
                else
                {
                    // Otherwise the popup keeps its top and ends at the lower edge of the allowed
                    // area.
                    float d = explicitHeight ? maxSize.y : allowed.Max.y - p.y;
                    const float least = ImMin(ImMin(allowed.GetHeight(), PopupHeight(itemCount)), 200.0f);
                    if (least > d - style.WindowPadding.y)
                    {
                        // Too little room below makes the popup grow upwards. With 60 left,
                        // padding 8 and least 200, grow is 148: the height becomes 208 and the top
                        // moves up by 148, so the lower edge stays put.
                        const float grow = least - (d - style.WindowPadding.y);
                        d += grow;
                        p.y -= grow;
                    }
                    ImGui::SetNextWindowSizeConstraints(ImVec2(minSize.x, minSize.y), ImVec2(maxSize.x, d));
                }
                if (p.x + expected.x > allowed.Max.x)
                {
                    // Moves the popup left by exactly the part that stands out on the right.
                    p.x -= p.x + expected.x - allowed.Max.x;
                }
            }
            ImGui::SetNextWindowPos(p);
        }
        else
        {
            memory = -1;
        }
    }
    // The horizontal padding equals the box's frame padding, so the rows' text lines up with the
    // preview. The vertical padding is unchanged, as the heights above were computed with it.
    // Begin reads the value, so it can be popped straight after.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(style.FramePadding.x, style.WindowPadding.y));
    // There is no scroll bar; EndCombo draws chevrons where more rows can be reached.
    const ImGuiWindowFlags windowFlags = ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_Popup |
                                         ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove |
                                         ImGuiWindowFlags_NoScrollbar;
    const bool begun = ImGui::Begin(name, nullptr, windowFlags);
    ImGui::PopStyleVar();
    if (!begun)
    {
        // Begin has to be closed even when it returns false. The caller calls EndCombo only after
        // true, so the closing is done here.
        ImGui::EndPopup();
        return false;
    }
    return true;
}

void EndCombo()
{
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const float maxScroll = ImGui::GetScrollMaxY();
    // A scroll range of 0 means all rows are visible, so no chevrons are drawn. Otherwise each one
    // shows just while there is something left to scroll to on its side.
    if (maxScroll != 0.0f)
    {
        const ImU32 color = ImGui::GetColorU32(ImGuiCol_Text);
        // The foreground list is drawn over the windows, so the rows can't cover the chevrons.
        ImDrawList* list = ImGui::GetForegroundDrawList(window);
        const float x = window->Pos.x + window->Size.x * 0.5f;
        if (ImGui::GetScrollY() > 0.0f)
        {
            DrawArrow(list, ImVec2(x, window->Pos.y + 5.0f), color, ArrowUp, 1.0f);
        }
        if (ImGui::GetScrollY() < maxScroll)
        {
            DrawArrow(list, ImVec2(x, window->Pos.y + window->Size.y - 20.0f), color, ArrowDown, 1.0f);
        }
    }
    ImGui::EndPopup();
}

int32_t TypeAheadMatch(const char* label, const char* const* items, int32_t count)
{
    ImGuiIO& io = ImGui::GetIO();
    // Adds one frame's time per call, so the function is meant to run once per frame for the open
    // combo.
    sTypeAhead.idle += io.DeltaTime;
    const std::string name = label != nullptr ? label : "";
    if (name != sTypeAhead.label || sTypeAhead.idle > kTypeAheadReset)
    {
        sTypeAhead.typed.clear();
        sTypeAhead.idle = 0.0f;
    }
    sTypeAhead.label = name;
    // Asks the application to leave the keyboard to ImGui, so letters typed here don't trigger its
    // shortcuts.
    ImGui::CaptureKeyboardFromApp(true);
    for (ImWchar c : io.InputQueueCharacters)
    {
        if (c == 0)
        {
            break;
        }
        // Just ASCII letters, digits and the space are taken, so the narrowing to char loses
        // nothing. Other characters are skipped and don't restart the idle time.
        if (c == ' ' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
        {
            sTypeAhead.typed += char(c);
            sTypeAhead.idle = 0.0f;
        }
    }
    if (sTypeAhead.typed.empty())
    {
        return -1;
    }
    int32_t best = -1;
    size_t bestLength = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const char* item = items[i];
        if (item == nullptr)
        {
            continue;
        }
        size_t length = 0;
        // Counts how many leading characters agree. The casts matter because tolower is undefined
        // for negative values, which UTF-8 bytes in a signed char would give.
        while (length < sTypeAhead.typed.size() && item[length] != '\0' &&
               std::tolower(uint8_t(item[length])) == std::tolower(uint8_t(sTypeAhead.typed[length])))
        {
            ++length;
        }
        // The longest agreement wins and the first item wins a tie. For "Apple", "Apricot",
        // "Banana", typing "apr" gives 1, while "apx" agrees in two letters with both of the first
        // two and gives 0. An item that differs in its first letter isn't chosen, so -1 is
        // possible with text typed.
        if (length > bestLength)
        {
            best = i;
            bestLength = length;
        }
    }
    return best;
}

namespace
{
bool SearchableComboImpl(const char* label, const char* preview, int32_t* current, bool* checked,
                         const char* const* items, int32_t count, bool typing, const RowColors& colors)
{
    ImGuiContext& g = *GImGui;
    // The checked array selects the mode: with it rows are ticked independently, without it index
    // is the single choice. Both modes work on a local index that is written back at the end.
    const bool multi = checked != nullptr;
    bool changed = false;
    ImGui::PushID(label);
    char inputLabel[300];
    std::snprintf(inputLabel, sizeof(inputLabel), "%s_##Input", label);
    const ImGuiID inputId = ImGui::GetID(inputLabel);
    // The typing field is a text field of its own over the box: this ImGui's temporary text input cannot
    // be started from a double click on another item. Its on/off state lives in the window's storage.
    ImGuiStorage* storage = ImGui::GetStateStorage();
    // The storage is fetched before BeginCombo, because an open popup becomes the current window
    // and has storage of its own. This value describes the start of the frame; a field opened
    // further down is covered by activated.
    const bool typingActive = typing && storage->GetBool(inputId, false);
    int32_t index = current != nullptr ? *current : 0;
    const ImVec2 boxPos = ImGui::GetCursorScreenPos();
    const float boxWidth = ImGui::CalcItemWidth();
    const bool open = BeginCombo(label, preview, LabelPlain, count, index, typingActive, 0);
    const bool boxHovered = ImGui::IsItemHovered();
    if (open)
    {
        const int32_t match = TypeAheadMatch(label, items, count);
        // On the frame in which the popup appears the match isn't applied. After that the typed
        // text sets the index in each frame until it expires, but changed is raised only when the
        // index really moves.
        if (match != -1 && !ImGui::IsWindowAppearing())
        {
            changed = changed || index != match;
            index = match;
        }
        for (int32_t i = 0; i < count; ++i)
        {
            // The pushed index keeps rows with the same text apart.
            ImGui::PushID(i);
            const bool mark = multi ? checked[i] : i == index;
            const char* item = items[i] != nullptr ? items[i] : "";
            char row[512];
            if (mark)
            {
                std::snprintf(row, sizeof(row), "%s  %s", Icons::Icon(Icons::kCheck).c_str(), item);
            }
            else
            {
                std::snprintf(row, sizeof(row), "       %s", item);
            }
            // The row is passed as not selected: the check icon marks the choice, not the
            // background.
            if (Selectable(row, LabelPlain, false, multi ? ImGuiSelectableFlags_DontClosePopups : 0, colors))
            {
                if (multi)
                {
                    checked[i] = !checked[i];
                }
                index = i;
                changed = true;
            }
            ImGui::PopID();
        }
        if (KeyPressed(ImGuiKey_UpArrow))
        {
            --index;
            changed = true;
        }
        if (KeyPressed(ImGuiKey_DownArrow))
        {
            ++index;
            changed = true;
        }
        if (!multi && KeyPressed(ImGuiKey_Enter, false) && match != -1)
        {
            index = match;
            changed = true;
        }
        // The arrow keys wrap around. With five items, Up from 0 gives -1 and then 4, and Down
        // from 4 gives 5 and then 0. In the multi-choice mode they move the index without ticking
        // anything.
        if (count > 0 && index < 0)
        {
            index = count - 1;
        }
        if (count > 0 && index >= count)
        {
            index = 0;
        }
        // Tab finishes either mode, Enter just the single choice. EndCombo still has to follow,
        // since the popup's window is open until then.
        if (KeyPressed(ImGuiKey_Tab, false) || (!multi && KeyPressed(ImGuiKey_Enter, false)))
        {
            CloseAfterChoice();
        }
        EndCombo();
    }
    bool activated = false;
    // The box counts as hovered under the mouse even while its own popup lies over it.
    const bool overBox =
        boxHovered || ImGui::IsMouseHoveringRect(boxPos, boxPos + ImVec2(boxWidth, ImGui::GetFrameHeight()));
    // The first click of the double click has already opened the popup, so starting to type also
    // closes the popups above the host window.
    if (typing && !typingActive && overBox && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left))
    {
        activated = true;
        storage->SetBool(inputId, true);
        ImGui::ClosePopupsOverWindow(g.CurrentWindow, true);
    }
    if (typingActive || activated)
    {
        // The field is laid exactly over the box. The cursor is saved and put back, so whatever
        // follows the combo keeps its place.
        const ImVec2 backup = ImGui::GetCursorScreenPos();
        ImGui::SetCursorScreenPos(ImVec2(boxPos.x, boxPos.y));
        ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
        // The focus request applies to the next widget and is made just once; repeating it would
        // keep pulling the keyboard back.
        if (activated)
        {
            ImGui::SetKeyboardFocusHere();
        }
        ImGui::SetNextItemWidth(boxWidth);
        char buffer[256] = {};
        std::string& text = TypingText(inputId);
        // The text is kept between frames in TypingText and copied into a buffer that holds at
        // most 255 bytes plus the terminator.
        std::snprintf(buffer, sizeof(buffer), "%s", text.c_str());
        if (ImGui::InputText(inputLabel, buffer, sizeof(buffer)))
        {
            text = buffer;
            // Each edit looks for a match again; if there is none, the previous choice stays.
            const int32_t found = LastPrefixMatch(buffer, items, count);
            if (found != -1)
            {
                changed = changed || found != index;
                index = found;
            }
        }
        const bool finished = KeyPressed(ImGuiKey_Tab, false) || KeyPressed(ImGuiKey_Enter, false) ||
                              ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false);
        // In the frame that opens the field it doesn't have the keyboard yet, so the deactivation
        // test is skipped. Clicking elsewhere ends the typing as well, but without
        // CloseAfterChoice. The text is cleared, so the next double click starts empty.
        if (finished || (!activated && ImGui::IsItemDeactivated()))
        {
            storage->SetBool(inputId, false);
            text.clear();
            if (finished)
            {
                CloseAfterChoice();
            }
        }
        ImGui::PopStyleVar();
        ImGui::SetCursorScreenPos(backup);
    }
    ImGui::PopID();
    if (current != nullptr)
    {
        *current = index;
    }
    return changed;
}
} // namespace

bool searchableCombo(const char* label, const char* preview, int32_t* current, const char* const* items, int32_t count,
                     bool typing, const RowColors& colors)
{
    return SearchableComboImpl(label, preview, current, nullptr, items, count, typing, colors);
}

bool searchableComboMulti(const char* label, const char* preview, int32_t* current, bool* checked,
                          const char* const* items, int32_t count, bool typing, const RowColors& colors)
{
    // Without the array the shared function would switch to the single choice, so a null array is
    // turned away here.
    if (checked == nullptr)
    {
        return false;
    }
    return SearchableComboImpl(label, preview, current, checked, items, count, typing, colors);
}

bool IsSearchableComboOpen(const char* label)
{
    // Allows the question before ImGui has a context or a current window; the answer is then no.
    if (GImGui == nullptr || GImGui->CurrentWindow == nullptr || label == nullptr)
    {
        return false;
    }
    // The label goes into the hash twice, because SearchableComboImpl pushes it and BeginCombo
    // hashes it again. The call also has to come from the same window and id stack as the combo.
    ImGui::PushID(label);
    const ImGuiID id = ImGui::GetID(label);
    ImGui::PopID();
    return ImGui::IsPopupOpen(ImHashStr("##ComboPopup", 0, id), ImGuiPopupFlags_None);
}

// [SECTION] Button strip, tags, click-to-edit, frames, text, toggle

bool ButtonStrip(const char* name, int32_t* selected, const char* const* labels, int32_t count, float middleExtra,
                 float endExtra, float textOffsetY, bool drawBorder, const ImVec2& sizeArg, ImGuiButtonFlags flags,
                 const bool* enabled)
{
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    // An empty strip leaves here, so entries has a front and a back when the border is drawn.
    if (window->SkipItems || count <= 0)
    {
        return false;
    }
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImGuiID seed = window->GetID(name);
    struct Entry
    {
        ImRect bb;
        ImGuiID id;
        bool hovered;
        bool active;
    };
    // The strip works in two passes: the first lays out the buttons and handles input, the second
    // paints them from these entries, with the separators and the border on top.
    std::vector<Entry> entries;
    entries.reserve(size_t(count));
    bool anyPressed = false;
    int32_t chosen = selected != nullptr ? *selected : -1;
    for (int32_t i = 0; i < count; ++i)
    {
        const char* label = labels[i] != nullptr ? labels[i] : "";
        // Buttons are identified by label within the strip's name, so labels in one strip have to
        // differ, if need be after "##".
        const ImGuiID id = ImHashStr(label, 0, seed);
        const ImVec2 labelSize = ImGui::CalcTextSize(label, nullptr, true);
        ImVec2 pos = window->DC.CursorPos;
        if ((flags & ImGuiButtonFlags_AlignTextBaseLine) && style.FramePadding.y < window->DC.CurrLineTextBaseOffset)
        {
            pos.y += window->DC.CurrLineTextBaseOffset - style.FramePadding.y;
        }
        ImVec2 size = ImGui::CalcItemSize(sizeArg, labelSize.x + style.FramePadding.x * 2.0f,
                                          labelSize.y + style.FramePadding.y * 2.0f);
        // The first and the last button get endExtra, those between get middleExtra. A strip of
        // one button gets endExtra once.
        size.x += (i == 0 || i == count - 1) ? endExtra : middleExtra;
        const ImRect bb(pos, pos + size);
        ImGui::ItemSize(size, style.FramePadding.y);
        // The disabled block takes in the item's registration: that is where this ImGui reads it.
        const bool off = enabled != nullptr && !enabled[i];
        if (off)
        {
            ImGui::BeginDisabled();
        }
        if (!ImGui::ItemAdd(bb, id))
        {
            // This way out has to close the disabled block too, or everything drawn afterwards
            // would be disabled.
            if (off)
            {
                ImGui::EndDisabled();
            }
            return false;
        }
        bool hovered = false;
        bool held = false;
        // Read before a press is applied, so a newly clicked button takes the active colour from
        // the next frame on.
        const bool wasSelected = chosen == i;
        if (ImGui::ButtonBehavior(bb, id, &hovered, &held, flags))
        {
            chosen = i;
            anyPressed = true;
        }
        if (off)
        {
            ImGui::EndDisabled();
        }
        entries.push_back({bb, id, hovered, wasSelected});
        if (i + 1 < count)
        {
            // No spacing, so the buttons touch and read as one strip.
            ImGui::SameLine(0.0f, 0.0f);
        }
    }
    ImDrawList* list = window->DrawList;
    for (int32_t i = 0; i < count; ++i)
    {
        const Entry& e = entries[size_t(i)];
        const ImU32 color = ImGui::GetColorU32(e.active    ? ImGuiCol_ButtonActive
                                               : e.hovered ? ImGuiCol_ButtonHovered
                                                           : ImGuiCol_Button);
        // Inner buttons square, the first rounded on the left, the last on the right.
        ImDrawFlags corners = 0;
        if (i == 0)
        {
            corners |= ImDrawFlags_RoundCornersLeft;
        }
        if (i == count - 1 && count > 1)
        {
            corners |= ImDrawFlags_RoundCornersRight;
        }
        list->AddRectFilled(e.bb.Min, e.bb.Max, color, corners != 0 ? style.FrameRounding : 0.0f,
                            corners != 0 ? corners : ImDrawFlags_RoundCornersNone);
        const bool off = enabled != nullptr && !enabled[i];
        if (off)
        {
            ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
        }
        const ImVec2 offset(0.0f, textOffsetY);
        ImGui::RenderTextClipped(e.bb.Min + style.FramePadding + offset, e.bb.Max - style.FramePadding + offset,
                                 labels[i] != nullptr ? labels[i] : "", nullptr, nullptr, style.ButtonTextAlign, &e.bb);
        if (off)
        {
            ImGui::PopStyleColor();
        }
        // A separator stands at the left edge of each button but the first, 4 pixels short at both
        // ends, and only if the style has frame borders.
        if (i > 0 && style.FrameBorderSize > 0.0f)
        {
            list->AddRectFilled(ImVec2(e.bb.Min.x, e.bb.Min.y + 4.0f),
                                ImVec2(e.bb.Min.x + style.FrameBorderSize, e.bb.Max.y - 4.0f),
                                ImGui::GetColorU32(ImGuiCol_Border));
        }
    }
    if (drawBorder)
    {
        ImGui::RenderFrameBorder(entries.front().bb.Min, entries.back().bb.Max, style.FrameRounding);
    }
    // A click on the button already selected also returns true; the caller has to compare values
    // if it wants changes only.
    if (anyPressed && selected != nullptr)
    {
        *selected = chosen;
    }
    return anyPressed;
}

void ColorTag(const char* text, const ImVec4& background, const ImVec4& textColor)
{
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 s = ImGui::CalcTextSize(text);
    const ImVec2 p = ImGui::GetCursorScreenPos() + ImVec2(0.0f, -(style.FramePadding.y - 3.0f));
    ImDrawList* list = ImGui::GetWindowDrawList();
    // Padding is 6 at the sides and 3 above and below, so text of 40 by 13 gives a tag of 52 by
    // 19. The text is shown in full, including anything after "##".
    list->AddRectFilled(p, p + s + ImVec2(12, 6), ImGui::GetColorU32(background), 15.0f);
    list->AddText(p + ImVec2(6, 3), ImGui::GetColorU32(textColor), text);
    // Drawing alone takes no room in the layout; the dummy reserves the tag's size.
    ImGui::Dummy(s + ImVec2(12, 6));
}

bool ClickToEditText(const char* idText, std::string& text, int32_t labelStyle, const ImVec4& textColor,
                     const ImVec4& pillColor, float rightInset)
{
    // InputText and InvisibleButton derive the same identifier from idText, which lets one id
    // track both forms of the text.
    const ImGuiID id = ImGui::GetID(idText);
    if (sClickToEdit.editing && sClickToEdit.id == id)
    {
        if (sClickToEdit.focusPending)
        {
            ImGui::SetKeyboardFocusHere();
            sClickToEdit.focusPending = false;
        }
        const bool edited = ImGui::InputText(idText, &text);
        // Losing the keyboard in any way ends the editing, and the next call draws the plain form
        // again. An edit made in this same frame is still returned.
        if (ImGui::IsItemDeactivated())
        {
            sClickToEdit.editing = false;
        }
        return edited;
    }
    const ImGuiStyle& style = ImGui::GetStyle();
    // The height is one line plus the frame padding, as for ImGui's text field, so switching
    // between the two forms doesn't shift the layout.
    const ImVec2 size(ImGui::CalcItemWidth(), style.FramePadding.y * 2.0f + ImGui::CalcTextSize("MMMM").y);
    const ImVec2 min = ImGui::GetCursorScreenPos();
    const ImVec2 max = min + size;
    ImGui::RenderFrame(min, max, ImGui::GetColorU32(ImGuiCol_FrameBg), true, style.FrameRounding);
    ImGui::Dummy(ImVec2(0, 0));
    ImGui::SameLine(0.0f, 0.0f);
    // rightInset keeps the text out of a strip at the right end of the box; the frame and the
    // click area still cover it.
    ImGui::PushClipRect(min, ImVec2(max.x - rightInset, max.y), true);
    const ImVec2 textPos = min + style.FramePadding;
    ImDrawList* list = ImGui::GetWindowDrawList();
    if (labelStyle == LabelRedUnderline)
    {
        list->AddText(textPos, ImGui::GetColorU32(textColor), text.c_str());
        const ImVec2 s = ImGui::CalcTextSize(text.c_str());
        list->AddLine(ImVec2(textPos.x, textPos.y + s.y), ImVec2(textPos.x + s.x, textPos.y + s.y),
                      ImGui::GetColorU32(ImVec4(1, 0, 0, 1)), 1.0f);
    }
    else if (labelStyle == LabelPill)
    {
        // ColorTag advances the layout through its dummy, so the cursor is put back afterwards.
        const ImVec2 backup = ImGui::GetCursorScreenPos();
        ImGui::SetCursorScreenPos(ImVec2(textPos.x - 6.0f, textPos.y));
        ColorTag(text.c_str(), pillColor, textColor);
        ImGui::SetCursorScreenPos(backup);
    }
    else
    {
        list->AddText(textPos, ImGui::GetColorU32(textColor), text.c_str());
    }
    ImGui::PopClipRect();
    ImGui::SetCursorScreenPos(min);
    // The frame and text above are mere drawing. This button is the item that takes the click and
    // gives the box its room in the layout.
    ImGui::InvisibleButton(idText, size);
    // Editing starts on the press, not on the release. The field itself appears at the next call,
    // where focusPending gives it the keyboard.
    if (ImGui::IsItemClicked(ImGuiMouseButton_Left))
    {
        sClickToEdit.editing = true;
        sClickToEdit.id = id;
        sClickToEdit.focusPending = true;
        // The button and the text field share the identifier: the field starts afresh, not as the
        // button's held press (which it would end at once).
        ImGui::ClearActiveID();
    }
    return false;
}

void HalfRoundedFrame(const ImVec2& min, const ImVec2& max, ImU32 color, bool leftSide, bool border, float rounding)
{
    ImDrawList* list = ImGui::GetWindowDrawList();
    const ImDrawFlags corners = leftSide ? ImDrawFlags_RoundCornersLeft : ImDrawFlags_RoundCornersRight;
    list->AddRectFilled(min, max, color, rounding, corners);
    const float borderSize = ImGui::GetStyle().FrameBorderSize;
    if (border && borderSize > 0.0f)
    {
        // The shadow is drawn first and one pixel down and right, so the border covers it where
        // the two overlap.
        list->AddRect(min + ImVec2(1, 1), max + ImVec2(1, 1), ImGui::GetColorU32(ImGuiCol_BorderShadow), rounding,
                      corners, borderSize);
        list->AddRect(min, max, ImGui::GetColorU32(ImGuiCol_Border), rounding, corners, borderSize);
    }
}

void TextWithUnderline(const char* text, ImU32 lineColor)
{
    ImGui::TextUnformatted(text);
    // The rectangle of the text just added gives the line its ends, so the line is exactly as long
    // as the text.
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    ImGui::GetWindowDrawList()->AddLine(ImVec2(min.x, max.y), max, lineColor, 1.0f);
}

void Text(const std::string& text)
{
    // The text is passed as an argument and not as the format, so a percent sign in it prints as
    // it is.
    ImGui::Text("%s", text.c_str());
}

void TextColored(const ImVec4& color, const std::string& text)
{
    ImGui::TextColored(color, "%s", text.c_str());
}

bool Toggle(const char* label, bool* value)
{
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems || value == nullptr)
    {
        return false;
    }
    const ToggleConfig config = EditorTheme::GetToggleConfig();
    const ImGuiID id = window->GetID(label);
    const ImVec2 labelSize = ImGui::CalcTextSize(label, nullptr, true);
    const ImVec2 pos = window->DC.CursorPos;
    const ImVec2 frame(config.width, config.height);
    const ImGuiStyle& style = ImGui::GetStyle();
    // The hit box includes the label, so a click on the label switches the toggle too.
    const ImRect bb(pos, pos + ImVec2(frame.x + (labelSize.x > 0 ? style.ItemInnerSpacing.x + labelSize.x : 0.0f),
                                      ImMax(frame.y, labelSize.y)));
    ImGui::ItemSize(bb);
    if (!ImGui::ItemAdd(bb, id))
    {
        return false;
    }
    bool hovered = false;
    bool held = false;
    const bool pressed = ImGui::ButtonBehavior(bb, id, &hovered, &held);
    if (pressed)
    {
        *value = !*value;
        ImGui::MarkItemEdited(id);
    }
    // The knob slides over the animation's duration.
    ImGuiStorage* storage = ImGui::GetStateStorage();
    // The knob's position, 0 for off and 1 for on, is stored under an id next to the toggle's own.
    const ImGuiID animationId = id + 1;
    // A toggle without a stored position starts at the end that fits its value, so it doesn't
    // slide when it first appears. A value changed by the caller slides just as a click does.
    float t = storage->GetFloat(animationId, *value ? 1.0f : 0.0f);
    // At 60 frames a second and a duration of 0.1 the step is about 0.167, so the slide takes six
    // frames or so. A duration of 0 gives a full step and jumps.
    const float step = config.animationDuration > 0.0f ? ImGui::GetIO().DeltaTime / config.animationDuration : 1.0f;
    t = *value ? ImMin(1.0f, t + step) : ImMax(0.0f, t - step);
    if ((config.flags & ToggleConfig::kAnimated) == 0)
    {
        t = *value ? 1.0f : 0.0f;
    }
    storage->SetFloat(animationId, t);
    // The exact comparison works because the clamping above ends on exactly 0 or 1.
    if (t != (*value ? 1.0f : 0.0f))
    {
        // Still sliding: an editor that sleeps while idle draws the frames that finish it.
        FramePacer::RequestAnimationFrame();
    }
    const ToggleStateStyle& state = *value ? config.on : config.off;
    auto color = [](const ThemeColor& c) { return ImGui::GetColorU32(ImVec4(c.r, c.g, c.b, c.a)); };
    ImDrawList* list = window->DrawList;
    const ImVec2 frameMax = pos + frame;
    const float radius = frame.y * 0.5f * config.frameRounding;
    list->AddRectFilled(pos, frameMax, color(state.palette[hovered ? 3 : 2]), radius);
    if (config.flags & ToggleConfig::kBorderedFrame)
    {
        list->AddRect(pos, frameMax, color(state.palette[4]), radius, 0, 1.0f);
    }
    const float inset = state.knobInset[0];
    const float knobRadius = frame.y * 0.5f - inset;
    // The knob's centre moves between two points set in by inset plus radius. With a frame of
    // 27.54 by 16.74 and an inset of 1.08 the radius is 7.29, and the centre runs from 8.37 to
    // 19.17; at t = 0.5 it is at 13.77, the middle. The top inset is applied on all sides.
    const float x = pos.x + inset + knobRadius + t * (frame.x - 2.0f * (inset + knobRadius));
    const ImVec2 centre(x, pos.y + frame.y * 0.5f);
    list->AddCircleFilled(centre, knobRadius, color(state.palette[hovered ? 1 : 0]));
    if (config.flags & ToggleConfig::kBorderedKnob)
    {
        list->AddCircle(centre, knobRadius, color(state.palette[6]), 0, 1.0f);
    }
    if (labelSize.x > 0)
    {
        ImGui::RenderText(ImVec2(frameMax.x + style.ItemInnerSpacing.x, pos.y + (bb.GetHeight() - labelSize.y) * 0.5f),
                          label);
    }
    // True just in the frame of the click, when the value has already been switched.
    return pressed;
}
} // namespace EditorWidgets
