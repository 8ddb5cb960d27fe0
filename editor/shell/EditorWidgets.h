#pragma once
// The editor's own variants of ImGui widgets: rows with an explicit set of six colours and a rounded
// selection, labels in a pill or with a red underline, thin chevron arrows, combos whose popup opens with
// the chosen row over the box and that can be searched by typing, a joined strip of buttons, coloured
// tags, click-to-edit text, a half-rounded frame and underlined text, and the on/off toggle. They keep
// ImGui's layout, identifiers, hit-testing, navigation and popups (ImGui 1.86). Main thread only, inside
// an ImGui frame.
//
// Kept between frames: the combo scroll memory (popup id -> the selected index its scroll was lined up
// for), the type-ahead text with its label and idle timer, and which click-to-edit field is editing.

// Vector arithmetic on ImVec2, as the widgets' code and their callers use it.
#ifndef IMGUI_DEFINE_MATH_OPERATORS
#define IMGUI_DEFINE_MATH_OPERATORS
#endif
#include <imgui/imgui.h>
#include <imgui/imgui_internal.h>

#include <cstdint>
#include <string>

namespace EditorWidgets
{
// Text, text hovered, text selected (for menus: while open), background idle, hovered, selected.
struct RowColors
{
    ImVec4 text;
    ImVec4 textHovered;
    ImVec4 textSelected;
    ImVec4 backgroundIdle;
    ImVec4 backgroundHovered;
    ImVec4 backgroundSelected;
};

enum LabelStyle : int32_t
{
    LabelPlain = 0,
    LabelRedUnderline = 1,
    LabelPill = 2,
};

enum ArrowDirection : int32_t
{
    ArrowLeft = 0,
    ArrowRight = 1,
    ArrowUp = 2,
    ArrowDown = 3,
};

// The idle time after which typed text is forgotten.
constexpr float kTypeAheadReset = 0.5f;

bool Selectable(const char* label, int32_t labelStyle, bool selected, ImGuiSelectableFlags flags,
                const RowColors& colors, const ImVec2& size = ImVec2(0, 0), bool drawIdleBackground = false);
// Open: the caller ends it with ImGui::EndMenu.
bool BeginMenuEx(const char* label, const RowColors& colors, const char* icon, bool enabled = true);
bool MenuItemEx(const char* label, const RowColors& colors, const char* icon, const char* shortcut,
                bool selected = false, bool enabled = true);
bool TreeNodeEx(const char* label, const RowColors& colors, ImGuiTreeNodeFlags flags = 0);
bool TreeNodeBehavior(ImGuiID id, const RowColors& colors, ImGuiTreeNodeFlags flags, const char* label,
                      const char* labelEnd = nullptr);

// Open: the caller calls EndCombo. Selected indexes below 0 count as 0.
bool BeginCombo(const char* label, const char* preview, int32_t previewStyle, int32_t itemCount, int32_t selected,
                bool clickDisabled = false, ImGuiComboFlags flags = 0);
bool comboPopup(ImGuiID popupId, const ImRect& box, int32_t itemCount, int32_t selected, ImGuiComboFlags flags);
void EndCombo();
// Lays out a combo's frame (the box, and the label to its right) in the current window as an item of that
// id: false when the item is clipped away.
bool AddComboItem(const char* label, ImGuiID id, ImGuiComboFlags flags, ImRect& frame);
// Arrows move the current index (wrapping); typing picks the item with the longest matching prefix;
// with typing enabled a double click turns the box into a text field. True when the index changed.
bool searchableCombo(const char* label, const char* preview, int32_t* current, const char* const* items, int32_t count,
                     bool typing, const RowColors& colors);
// As searchableCombo, with a check mark per item that a click toggles; Enter neither picks nor closes.
bool searchableComboMulti(const char* label, const char* preview, int32_t* current, bool* checked,
                          const char* const* items, int32_t count, bool typing, const RowColors& colors);
// Called every frame while a searchable combo's popup is open: the item whose beginning matches the
// text typed (within half a second of each other) the furthest, first on ties; -1 for none.
int32_t TypeAheadMatch(const char* label, const char* const* items, int32_t count);
bool IsSearchableComboOpen(const char* label);
// The identifier of the click-to-edit field being edited; 0 for none.
ImGuiID ClickToEditField();
// Forgets the type-ahead text and the click-to-edit field (tests, and a new ImGui context).
void ResetState();

void DrawArrow(ImDrawList* list, const ImVec2& position, ImU32 color, int32_t direction, float scale);
void DrawPillText(const ImVec2& position, const char* label, ImU32 pillColor);
void DrawUnderlinedText(const ImVec2& min, const ImVec2& max, const char* label, ImU32 lineColor);
// True when a button was pressed (its index written to selected).
bool ButtonStrip(const char* name, int32_t* selected, const char* const* labels, int32_t count, float middleExtra,
                 float endExtra, float textOffsetY, bool drawBorder, const ImVec2& size = ImVec2(0, 0),
                 ImGuiButtonFlags flags = 0, const bool* enabled = nullptr);
void ColorTag(const char* text, const ImVec4& background, const ImVec4& textColor);
// True when the text changed this frame.
bool ClickToEditText(const char* id, std::string& text, int32_t labelStyle, const ImVec4& textColor,
                     const ImVec4& pillColor, float rightInset = 0.0f);
void HalfRoundedFrame(const ImVec2& min, const ImVec2& max, ImU32 color, bool leftSide, bool border, float rounding);
void TextWithUnderline(const char* text, ImU32 lineColor);
void Text(const std::string& text);
void TextColored(const ImVec4& color, const std::string& text);
// The on/off switch of boolean fields, drawn with the theme's toggle configuration; true when flipped.
bool Toggle(const char* label, bool* value);
} // namespace EditorWidgets
