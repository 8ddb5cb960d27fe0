#pragma once
// The panes' shared kit of small widgets: a child region filling the rest of a pane, gradient section
// header bars (one with a close button), a remembered open/closed arrow, a loading spinner, gradient and
// icon buttons, tab-like buttons, "+"/"-" buttons, the quick-filter row, links, integers remembered per
// window, and wrappers that feed the themed widget variants
// with the editor theme's row colours. Stateless beyond ImGui's per-window state storage. Main thread
// only, inside an ImGui frame.

#include "editor/shell/EditorWidgets.h"

#include <cstdint>
#include <string>

namespace PaneWidgets
{
// The close mark of the icon font.
inline constexpr const char* kCloseGlyph = "\xef\x80\x8d"; // U+F00D

// Row colour sets of the theme: A for lists and trees, B for pickers and menus.
EditorWidgets::RowColors ThemeColorSetA();
EditorWidgets::RowColors ThemeColorSetB();
// A row colour set from theme colour numbers: text, hovered, selected text, then the three backgrounds.
EditorWidgets::RowColors ThemeColorSet(int32_t text, int32_t textHovered, int32_t textSelected, int32_t idle,
                                       int32_t hovered, int32_t selected);

bool BeginFillChild(const char* name);
void EndFillChild();
void SectionHeaderBar(const char* label, bool spanWindow);
bool ClosableSectionHeader(const char* label, bool closable);
bool ArrowToggle(const char* name, bool defaultOpen);
bool LoadingSpinner(const char* name, float radius, int32_t thickness, ImU32 colour);
int32_t GetStoredInt(const char* name, int32_t defaultValue);
void SetStoredInt(const char* name, int32_t value);
ImVec2 GetContentMinLocal();
ImVec2 GetContentMaxLocal();
float GetContentWidth();

bool GradientButton(const char* label, const ImVec2& size, ImU32 textColour, ImU32 top, ImU32 bottom);
bool EditorButton(const char* label, const ImVec2& size = ImVec2(0, 0));
bool IconButton(const char* glyph, const char* id, bool large);
bool CloseButton(const char* id, bool large);
bool EditorTabButton(const char* label, const char* id, const ImVec2& size, bool selected);
// 1 "+" pressed, -1 "-" pressed, 0 none.
int32_t PlusMinusButtons(const char* name, bool plusEnabled, bool minusEnabled);
bool QuickFilter(const char* inputId, std::string& filter, const char* caption, bool separatorAfter);
bool TextLink(const char* text, const ImVec4& colour, bool sameLineBefore, bool sameLineAfter);
void UnderlineLastItem(const ImVec4& colour);

bool ThemedSelectable(const char* label, int32_t labelStyle, bool selected, ImGuiSelectableFlags flags = 0,
                      const ImVec2& size = ImVec2(0, 0), bool drawIdleBackground = false);
bool ThemedPickerSelectable(const char* label, int32_t labelStyle, ImGuiSelectableFlags flags = 0,
                            const ImVec2& size = ImVec2(0, 0), bool drawIdleBackground = false);
bool ThemedTreeNode(const char* label, ImGuiTreeNodeFlags flags = 0);
bool ThemedBeginMenu(const char* label, bool enabled = true);
bool ThemedMenuItem(const char* label, const char* shortcut = nullptr, bool selected = false, bool enabled = true);
bool ThemedSearchableCombo(const char* label, const char* preview, int32_t* current, const char* const* items,
                           int32_t count, bool typing = true);
bool ThemedSearchableComboMulti(const char* label, const char* preview, int32_t* current, bool* checked,
                                const char* const* items, int32_t count, bool typing = true);
} // namespace PaneWidgets
