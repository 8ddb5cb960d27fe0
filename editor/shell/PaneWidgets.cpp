/*
 * Draws the small shared widgets of the editor's panes on top of ImGui: section bars, gradient,
 * tab and icon buttons, a spinner, a filter field, links and rows in theme colours. The hand-drawn
 * ones reserve their layout space first, ask ImGui about the mouse, then paint into the current
 * window's draw list and report a press in the same frame. The themed ones only gather six theme
 * colours and hand them to EditorWidgets. Nothing is kept here between frames: open flags and
 * stored integers live in the ImGui window's state storage, keyed through the current ID stack.
 * Calls belong between a window's Begin and End, and fonts, ids and styles pushed here are popped
 * before returning.
 */
#include "editor/shell/PaneWidgets.h"

#include "editor/shell/EditorTheme.h"
#include "editor/shell/FieldEditors.h"
#include "editor/windows/FramePacer.h"
#include "editor/windows/ImGui_BgFX.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace PaneWidgets
{
namespace
{
ImVec4 Vec(const ThemeColor& c)
{
    return ImVec4(c.r, c.g, c.b, c.a);
}

// The order is text idle, hovered, selected, then background idle, hovered, selected. The
// arguments are theme colour indices, looked up on each call rather than cached here.
EditorWidgets::RowColors ColorSet(int t, int th, int ts, int bi, int bh, int bs)
{
    return {Vec(EditorTheme::GetColor(t)),  Vec(EditorTheme::GetColor(th)), Vec(EditorTheme::GetColor(ts)),
            Vec(EditorTheme::GetColor(bi)), Vec(EditorTheme::GetColor(bh)), Vec(EditorTheme::GetColor(bs))};
}

// The editor font of the slot, or the current one where the renderer has not loaded it.
void PushFontSlot(int slot)
{
    // Exactly one font is pushed whether or not the slot has one, so callers can pair this with a
    // single PopFont without checking.
    ImFont* font = ImGui_BgFX::GetFont(slot);
    ImGui::PushFont(font != nullptr ? font : ImGui::GetFont());
}

// Takes the same amount off red, green and blue, stopping at zero, and leaves alpha alone: with
// 0.15, a channel of 0.40 becomes 0.25 and one of 0.10 becomes 0.
ImU32 Darker(ImU32 colour, float amount)
{
    ImVec4 c = ImGui::ColorConvertU32ToFloat4(colour);
    c.x = std::max(0.0f, c.x - amount);
    c.y = std::max(0.0f, c.y - amount);
    c.z = std::max(0.0f, c.z - amount);
    return ImGui::ColorConvertFloat4ToU32(c);
}

// The bar of the section headers: the item, its gradient and its label; false when clipped.
bool HeaderBar(const char* label, bool span, bool intersectClip, ImRect& bar)
{
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems)
    {
        return false;
    }
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 labelSize = ImGui::CalcTextSize(label, nullptr, true);
    // The tiny negative width makes ImGui stretch the item to the right edge of the content
    // region; a width of zero would select the default passed here, which is 0.
    const ImVec2 size = ImGui::CalcItemSize(ImVec2(-FLT_MIN, labelSize.y + style.FramePadding.y * 2.0f), 0, 0);
    const ImRect item(window->DC.CursorPos, window->DC.CursorPos + size);
    ImGui::ItemSize(size, style.FramePadding.y);
    // The id is 0 because the bar itself takes no clicks. Space was already reserved by ItemSize,
    // so a clipped bar still keeps the layout and scroll height the same.
    if (!ImGui::ItemAdd(item, 0))
    {
        return false;
    }
    const ImU32 top = ImGui::GetColorU32(ImGuiCol_TableHeaderBg);
    const ImU32 bottom = Darker(top, 0.15f);
    bar = item;
    // Only the painted rectangle widens to the window's inner edges; the layout item keeps the
    // content width. The padding can lie outside the current clip rectangle, hence the pushed one.
    // With intersectClip false it replaces the current clip, with true it is cut to it.
    if (span)
    {
        bar.Min.x = window->InnerRect.Min.x;
        bar.Max.x = window->InnerRect.Max.x;
        ImGui::PushClipRect(bar.Min, bar.Max, intersectClip);
    }
    window->DrawList->AddRectFilledMultiColor(bar.Min, bar.Max, top, top, bottom, bottom);
    if (span)
    {
        ImGui::PopClipRect();
    }
    // The label is placed by the item, not by the widened bar, so it stays in line with the pane's
    // other content.
    ImGui::RenderTextClipped(item.Min + style.FramePadding, item.Max - style.FramePadding, label, nullptr, &labelSize,
                             ImVec2(0.0f, 0.5f), &item);
    return true;
}
} // namespace

EditorWidgets::RowColors ThemeColorSetA()
{
    return ColorSet(7, 8, 9, 10, 11, 12);
}

// Unlike the first set, hovered and selected share their colours (9 for text, 12 for background),
// so a hovered row looks like a selected one.
EditorWidgets::RowColors ThemeColorSetB()
{
    return ColorSet(7, 9, 9, 10, 12, 12);
}

EditorWidgets::RowColors ThemeColorSet(int32_t text, int32_t textHovered, int32_t textSelected, int32_t idle,
                                       int32_t hovered, int32_t selected)
{
    return ColorSet(text, textHovered, textSelected, idle, hovered, selected);
}

// Opens a child from the cursor's height down to the bottom of the window, across its full inner
// width and so over the side padding. Pair it with EndFillChild even when it returns false, since
// ImGui requires EndChild in either case.
bool BeginFillChild(const char* name)
{
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImRect r = window->InnerRect;
    const ImVec2 c = ImGui::GetCursorScreenPos();
    ImGui::SetCursorScreenPos(ImVec2(r.Min.x, c.y));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImGui::GetStyle().WindowPadding);
    // ImGui reads a negative size as a distance from the far edge, so the height is held at zero
    // when the cursor is already below the window. A child without a border gets no padding unless
    // the flag asks for it.
    const bool result = ImGui::BeginChild(name, ImVec2(r.Max.x - r.Min.x, std::max(0.0f, r.Max.y - c.y)), false,
                                          ImGuiWindowFlags_AlwaysUseWindowPadding);
    ImGui::PopStyleVar();
    return result;
}

void EndFillChild()
{
    ImGui::EndChild();
    // After EndChild the current window is the parent again. The child covered the parent's
    // padding, which would count as content that overflows and could bring up scrollbars, so the
    // recorded content extent is pulled back inside the padding.
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImVec2 limit = window->InnerRect.Max - window->WindowPadding;
    window->DC.CursorMaxPos.x = std::min(window->DC.CursorMaxPos.x, limit.x);
    window->DC.CursorMaxPos.y = std::min(window->DC.CursorMaxPos.y, limit.y);
}

void SectionHeaderBar(const char* label, bool spanWindow)
{
    ImRect bar;
    HeaderBar(label, spanWindow, false, bar);
}

// True only in the frame the close glyph is pressed. A clipped header and one that is not closable
// both give false, and the bar rectangle is read only after HeaderBar has filled it.
bool ClosableSectionHeader(const char* label, bool closable)
{
    ImRect bar;
    if (!HeaderBar(label, true, true, bar) || !closable)
    {
        return false;
    }
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImGuiStyle& style = ImGui::GetStyle();
    // The button is a square as large as the font, at the right end of the bar and centred in its
    // height: a side of 16 in a bar 22 high starts 3 below the top.
    const float side = ImGui::GetFontSize();
    const ImVec2 min(window->InnerRect.Max.x - style.FramePadding.x - side,
                     bar.Min.y + (bar.GetHeight() - side) * 0.5f);
    const ImRect button(min, min + ImVec2(side, side));
    const ImGuiID id = window->GetID("##sect_close");
    // The button is never submitted through ItemAdd, which would normally keep its id alive.
    // Without this call ImGui could drop the active id while the mouse is held, and the press
    // would be lost.
    ImGui::KeepAliveID(id);
    bool hovered = false;
    bool held = false;
    const bool pressed = ImGui::ButtonBehavior(button, id, &hovered, &held);
    const ImVec2 glyph = ImGui::CalcTextSize(kCloseGlyph);
    // A font's Descent is normally negative in ImGui, so subtracting half of it moves the glyph
    // slightly down to look centred.
    const ImVec2 at(button.Min.x + (side - glyph.x) * 0.5f,
                    button.Min.y + (side - glyph.y) * 0.5f - ImGui::GetFont()->Descent * 0.5f);
    window->DrawList->AddText(at, ImGui::GetColorU32(hovered ? ImGuiCol_Text : ImGuiCol_TextDisabled), kCloseGlyph);
    return pressed;
}

bool ArrowToggle(const char* name, bool defaultOpen)
{
    // The default counts only until the entry exists; later calls get the stored flag. The pointer
    // leads into the storage itself and stays valid only until another entry is added, so nothing
    // before the return may add one.
    bool* open = ImGui::GetStateStorage()->GetBoolRef(ImGui::GetID(name), defaultOpen);
    const ImVec2 size = ImGui::CalcTextSize("XX");
    if (ImGui::InvisibleButton(name, size))
    {
        *open = !*open;
    }
    const ImRect item(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    // Drawn after the click is handled, so the arrow and the returned state already agree in the
    // frame of the click.
    ImGui::RenderArrow(ImGui::GetWindowDrawList(),
                       ImVec2(item.Min.x + ImGui::GetStyle().FramePadding.x - size.x * 0.5f, item.Min.y),
                       ImGui::GetColorU32(ImGuiCol_Text), *open ? ImGuiDir_Down : ImGuiDir_Right, 1.0f);
    return *open;
}

bool LoadingSpinner(const char* name, float radius, int32_t thickness, ImU32 colour)
{
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems)
    {
        return false;
    }
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 pos = window->DC.CursorPos;
    const ImVec2 size(radius * 2.0f, (radius + style.FramePadding.y) * 2.0f);
    const ImRect bb(pos, pos + size);
    ImGui::ItemSize(bb, style.FramePadding.y);
    // A clipped spinner leaves before the animation request below, so one scrolled out of view
    // does not keep the editor drawing.
    if (!ImGui::ItemAdd(bb, window->GetID(name)))
    {
        return false;
    }
    // It turns while it is shown: the editor keeps drawing frames for it.
    FramePacer::RequestAnimationFrame();
    const float t = static_cast<float>(ImGui::GetTime());
    const int segments = 30;
    // The arc's start moves in whole steps of a thirtieth of a turn, from 0 to 25 and back as the
    // sine swings. The end is fixed at 27 steps (5.654867 radians), so the span breathes between
    // 27 steps and 2.
    const float start = std::fabs(std::trunc(std::sin(t * 1.8f) * 25.0f)) * 2.0f * IM_PI / segments;
    const float end = 5.654867f;
    const ImVec2 centre(pos.x + radius, pos.y + radius + style.FramePadding.y);
    window->DrawList->PathClear();
    for (int i = 0; i < segments; ++i)
    {
        // The last term turns the whole arc by 8 radians a second. The fraction stops at 29/30, so
        // the last point falls just short of the end angle.
        const float a = start + (static_cast<float>(i) / segments) * (end - start) + t * 8.0f;
        window->DrawList->PathLineTo(ImVec2(centre.x + std::cos(a) * radius, centre.y + std::sin(a) * radius));
    }
    window->DrawList->PathStroke(colour, 0, static_cast<float>(thickness));
    return true;
}

// Reading also creates the entry with the default when it is missing, so a different default
// passed later has no effect. SetStoredInt reaches the same entry only from the same window and ID
// stack.
int32_t GetStoredInt(const char* name, int32_t defaultValue)
{
    return *ImGui::GetStateStorage()->GetIntRef(ImGui::GetID(name), defaultValue);
}

void SetStoredInt(const char* name, int32_t value)
{
    ImGui::GetStateStorage()->SetInt(ImGui::GetID(name), value);
}

// Relative to the window's position, not the screen, as is the maximum below.
ImVec2 GetContentMinLocal()
{
    return ImGui::GetWindowContentRegionMin();
}

ImVec2 GetContentMaxLocal()
{
    return ImGui::GetWindowContentRegionMax();
}

// The whole content width, wherever the cursor stands on the line.
float GetContentWidth()
{
    return ImGui::GetWindowContentRegionMax().x - ImGui::GetWindowContentRegionMin().x;
}

// A rounded button with a vertical gradient; equal top and bottom colours give a flat one. Returns
// true in the frame it is pressed, and false when the window skips items or the button is clipped.
bool GradientButton(const char* label, const ImVec2& sizeArg, ImU32 textColour, ImU32 top, ImU32 bottom)
{
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems)
    {
        return false;
    }
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImGuiID id = window->GetID(label);
    const ImVec2 labelSize = ImGui::CalcTextSize(label, nullptr, true);
    const ImVec2 pos = window->DC.CursorPos;
    const ImVec2 size = ImGui::CalcItemSize(sizeArg, labelSize.x + style.FramePadding.x * 2.0f,
                                            labelSize.y + style.FramePadding.y * 2.0f);
    const ImRect bb(pos, pos + size);
    ImGui::ItemSize(size, style.FramePadding.y);
    if (!ImGui::ItemAdd(bb, id))
    {
        return false;
    }
    bool hovered = false;
    bool held = false;
    const bool pressed = ImGui::ButtonBehavior(bb, id, &hovered, &held);
    ImVec4 t = ImGui::ColorConvertU32ToFloat4(top);
    ImVec4 b = ImGui::ColorConvertU32ToFloat4(bottom);
    if (hovered || held)
    {
        // The stronger shift needs the mouse held and still over the button; dragging off while
        // holding falls back to the hover amounts.
        const float l = hovered && held ? 0.2f : 0.02f;
        const float m = hovered && held ? 0.4f : 0.07f;
        float h = 0.0f, s = 0.0f, v = 0.0f;
        ImGui::ColorConvertRGBtoHSV(t.x, t.y, t.z, h, s, v);
        h = std::min(h + l, 1.0f);
        v = std::min(v + m, 1.0f);
        const float topValue = v;
        ImGui::ColorConvertHSVtoRGB(h, s, v, t.x, t.y, t.z);
        if (bottom != top)
        {
            ImGui::ColorConvertRGBtoHSV(b.x, b.y, b.z, h, s, v);
            // The bottom keeps its own hue and saturation but takes its brightness from the
            // lightened top. On hover a top brightness of 0.50 becomes 0.57 and the bottom 0.57 +
            // 0.02 + 0.07 = 0.66, even if the bottom was black.
            v = std::min(std::min(topValue + l, 1.0f) + m, 1.0f);
            ImGui::ColorConvertHSVtoRGB(h, s, v, b.x, b.y, b.z);
        }
        else
        {
            b = t;
        }
    }
    const ImU32 topColour = ImGui::GetColorU32(t);
    const ImU32 bottomColour = ImGui::GetColorU32(b);
    ImGui::RenderNavHighlight(bb, id);
    // Noted before the rectangle is added, so the shading below recolours only the vertices of
    // this button and not what the window drew earlier.
    const int first = window->DrawList->VtxBuffer.Size;
    window->DrawList->AddRectFilled(bb.Min, bb.Max, topColour, style.FrameRounding);
    if (bottom != top)
    {
        // The rounded rectangle is first filled with the top colour, then its vertices are blended
        // towards the bottom one. Each vertex keeps its alpha, which preserves the smoothed edges
        // and means the bottom colour's alpha is not used.
        ImGui::ShadeVertsLinearColorGradientKeepAlpha(window->DrawList, first, window->DrawList->VtxBuffer.Size,
                                                      ImVec2(bb.Min.x, bb.Min.y), ImVec2(bb.Min.x, bb.Max.y), topColour,
                                                      bottomColour);
    }
    if (style.FrameBorderSize > 0.0f)
    {
        window->DrawList->AddRect(bb.Min, bb.Max, ImGui::GetColorU32(ImGuiCol_Border), style.FrameRounding, 0,
                                  style.FrameBorderSize);
    }
    ImGui::PushStyleColor(ImGuiCol_Text, textColour);
    ImGui::RenderTextClipped(bb.Min + style.FramePadding, bb.Max - style.FramePadding, label, nullptr, &labelSize,
                             style.ButtonTextAlign, &bb);
    ImGui::PopStyleColor();
    return pressed;
}

// Derives the gradient from the current Button style colour, so a colour pushed by the caller is
// respected. The bottom is 0.15 darker per channel; the dark theme instead fades to black and
// makes the top more opaque.
bool EditorButton(const char* label, const ImVec2& size)
{
    ImVec4 top = ImGui::GetStyleColorVec4(ImGuiCol_Button);
    ImVec4 bottom(std::max(0.0f, top.x - 0.15f), std::max(0.0f, top.y - 0.15f), std::max(0.0f, top.z - 0.15f), top.w);
    if (EditorTheme::IsDark())
    {
        top.w = std::min(1.0f, top.w + 0.15f);
        bottom = ImVec4(0, 0, 0, 1);
    }
    return GradientButton(label, size, ImGui::GetColorU32(ImGuiCol_Text), ImGui::ColorConvertFloat4ToU32(top),
                          ImGui::ColorConvertFloat4ToU32(bottom));
}

bool IconButton(const char* glyph, const char* id, bool large)
{
    // The inner button has a fixed name, so the pushed id is what tells several icons in one
    // window apart.
    ImGui::PushID(id);
    // Measured before the font switch: the clickable square follows the caller's font size, while
    // the glyph is drawn in the slot's font and takes no layout space of its own.
    const float side = ImGui::GetFontSize();
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const bool pressed = ImGui::InvisibleButton("##icon", ImVec2(side, side));
    const bool hovered = ImGui::IsItemHovered();
    PushFontSlot(large ? ImGui_BgFX::kFontSmall : ImGui_BgFX::kFontRegular);
    ImGui::GetWindowDrawList()->AddText(at, ImGui::GetColorU32(hovered ? ImGuiCol_Text : ImGuiCol_TextDisabled), glyph);
    ImGui::PopFont();
    ImGui::PopID();
    return pressed;
}

bool CloseButton(const char* id, bool large)
{
    return IconButton(kCloseGlyph, id, large);
}

bool EditorTabButton(const char* label, const char* id, const ImVec2& size, bool selected)
{
    PushFontSlot(ImGui_BgFX::kFontRegular);
    ImGui::PushID(id);
    const ImVec4 active = ImGui::GetStyleColorVec4(ImGuiCol_ButtonActive);
    // A selected tab uses the active colour in all three states, so it gives no hover feedback.
    const ImVec4 idle = selected ? active : ImGui::GetStyleColorVec4(ImGuiCol_Button);
    const ImVec4 hover = selected ? active : ImGui::GetStyleColorVec4(ImGuiCol_ButtonHovered);
    const bool pressed = ImGui::InvisibleButton("##tab", size);
    const ImRect r(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    const ImVec4 fill = ImGui::IsItemActive() ? active : ImGui::IsItemHovered() ? hover : idle;
    const float rounding = ImGui::GetStyle().FrameRounding;
    ImDrawList* list = ImGui::GetWindowDrawList();
    list->AddRectFilled(r.Min, r.Max, ImGui::GetColorU32(fill), rounding);
    list->AddRect(r.Min, r.Max, ImGui::GetColorU32(ImGuiCol_Border), rounding, 0, 1.0f);
    const ImVec2 text = ImGui::CalcTextSize(label, nullptr, true);
    // The text is cut at "##", matching the size measured with the same rule above; otherwise a
    // hidden id suffix would be drawn and the label would sit off centre.
    list->AddText(ImVec2(r.Min.x + (r.GetWidth() - text.x) * 0.5f,
                         r.Min.y + (r.GetHeight() - text.y) * 0.5f - ImGui::GetFont()->Descent * 0.5f),
                  ImGui::GetColorU32(ImGuiCol_Text), label, ImGui::FindRenderedTextEnd(label));
    ImGui::PopID();
    ImGui::PopFont();
    return pressed;
}

// Returns 1 for plus, -1 for minus and 0 when neither was pressed.
int32_t PlusMinusButtons(const char* name, bool plusEnabled, bool minusEnabled)
{
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 6.0f);
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImGui::GetStyleColorVec4(ImGuiCol_ButtonHovered));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImGui::GetStyleColorVec4(ImGuiCol_ButtonActive));
    PushFontSlot(ImGui_BgFX::kFontRegular);
    const char* const labels[] = {"+", "-"};
    const bool enabled[] = {plusEnabled, minusEnabled};
    // Starting from -1 on each call means the strip never shows an earlier press as a lasting
    // choice.
    int32_t selected = -1;
    int32_t result = 0;
    if (EditorWidgets::ButtonStrip(name, &selected, labels, 2, 10.0f, 10.0f, 0.0f, true, ImVec2(0, 0), 0, enabled))
    {
        // The enabled flags are checked again here, so a disabled button yields 0 whatever index
        // the strip reports.
        result = selected == 0 && plusEnabled ? 1 : selected == 1 && minusEnabled ? -1 : 0;
    }
    ImGui::PopFont();
    ImGui::PopStyleColor(2);
    ImGui::PopStyleVar();
    return result;
}

// Draws the caption, the text field and a clearing glyph on one line. True means the filter
// changed by typing or clearing; pressing the glyph on an empty filter does not count.
bool QuickFilter(const char* inputId, std::string& filter, const char* caption, bool separatorAfter)
{
    PushFontSlot(ImGui_BgFX::kFontSmall);
    ImGui::AlignTextToFramePadding();
    ImGui::Text("%s:", caption);
    ImGui::SameLine();
    const ImGuiStyle& style = ImGui::GetStyle();
    // Leaves room for the glyph, whose side is the size of the font pushed above: with 300
    // available, a font of 16 and spacing of 8, the field is 272 wide.
    ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x - (ImGui::GetFontSize() + style.ItemSpacing.x + 4.0f));
    bool changed = TrackedInputText(inputId, 1, &filter);
    ImGui::SameLine();
    // The glyph has no frame of its own, so it is lowered by the frame padding to line up with the
    // text in the field.
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + style.FramePadding.y);
    if (IconButton(kCloseGlyph, "X##quickfilter", true) && !filter.empty())
    {
        filter.clear();
        changed = true;
    }
    if (separatorAfter)
    {
        ImGui::Spacing();
        ImGui::Separator();
    }
    ImGui::PopFont();
    return changed;
}

// Reacts when the mouse button goes down, not on release as ImGui buttons do, because plain text
// has no id to hold a press.
bool TextLink(const char* text, const ImVec4& colour, bool sameLineBefore, bool sameLineAfter)
{
    const float spacing = ImGui::GetStyle().ItemInnerSpacing.x;
    if (sameLineBefore)
    {
        ImGui::SameLine(0.0f, spacing);
    }
    ImGui::TextColored(colour, "%s", text);
    bool clicked = false;
    if (ImGui::IsItemHovered())
    {
        UnderlineLastItem(colour);
        clicked = ImGui::IsMouseClicked(ImGuiMouseButton_Left);
    }
    if (sameLineAfter)
    {
        ImGui::SameLine(0.0f, spacing);
    }
    return clicked;
}

// Call it straight after the item: it uses the rectangle of the last submitted item, and another
// widget in between would get the line instead.
void UnderlineLastItem(const ImVec4& colour)
{
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    ImGui::GetWindowDrawList()->AddLine(ImVec2(min.x, max.y), max, ImGui::GetColorU32(colour), 1.0f);
}

bool ThemedSelectable(const char* label, int32_t labelStyle, bool selected, ImGuiSelectableFlags flags,
                      const ImVec2& size, bool drawIdleBackground)
{
    return EditorWidgets::Selectable(label, labelStyle, selected, flags, ThemeColorSetA(), size, drawIdleBackground);
}

// Always passes false for selected, so the current choice is not marked; a hovered row still gets
// the selected colours from the second set.
bool ThemedPickerSelectable(const char* label, int32_t labelStyle, ImGuiSelectableFlags flags, const ImVec2& size,
                            bool drawIdleBackground)
{
    return EditorWidgets::Selectable(label, labelStyle, false, flags, ThemeColorSetB(), size, drawIdleBackground);
}

bool ThemedTreeNode(const char* label, ImGuiTreeNodeFlags flags)
{
    return EditorWidgets::TreeNodeEx(label, ThemeColorSetA(), flags);
}

// Menus and the combos below use the second colour set too, keeping their hovered entries in line
// with the pickers.
bool ThemedBeginMenu(const char* label, bool enabled)
{
    return EditorWidgets::BeginMenuEx(label, ThemeColorSetB(), nullptr, enabled);
}

bool ThemedMenuItem(const char* label, const char* shortcut, bool selected, bool enabled)
{
    return EditorWidgets::MenuItemEx(label, ThemeColorSetB(), nullptr, shortcut, selected, enabled);
}

bool ThemedSearchableCombo(const char* label, const char* preview, int32_t* current, const char* const* items,
                           int32_t count, bool typing)
{
    return EditorWidgets::searchableCombo(label, preview, current, items, count, typing, ThemeColorSetB());
}

bool ThemedSearchableComboMulti(const char* label, const char* preview, int32_t* current, bool* checked,
                                const char* const* items, int32_t count, bool typing)
{
    return EditorWidgets::searchableComboMulti(label, preview, current, checked, items, count, typing,
                                               ThemeColorSetB());
}
} // namespace PaneWidgets
