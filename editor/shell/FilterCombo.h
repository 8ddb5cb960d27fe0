#pragma once
// A combo whose popup starts with a text field: typing selects the best matching entry and scrolls it into
// view, Up and Down move the selection, Enter or a click picks. What it yields is the edit buffer, which may
// hold a text that matches no entry. Drawn in the look of ImGui's combo. Main thread only.

#ifndef IMGUI_DEFINE_MATH_OPERATORS
#define IMGUI_DEFINE_MATH_OPERATORS
#endif
#include <imgui/imgui.h>

#include <cstdint>
#include <string>
#include <vector>

struct FilterComboState
{
    std::vector<std::string> items;
    int32_t index = -1; // -1: found from the buffer before drawing
    char buffer[128] = {};
};

// Preview style: 0 plain, 1 a malformed "list:"/"text:" address (underlined), 2 a well-formed one (pill).
// True when an entry was picked or Enter was pressed in the filter; the state holds the outcome.
bool FilterCombo(const char* label, FilterComboState& state, int32_t previewStyle, ImGuiComboFlags flags);

namespace FilterComboSearch
{
// The first entry equal to the text, else the first that contains it (ASCII case ignored as a second
// try); an empty text matches only an empty entry; -1 for none.
int32_t FindBest(const char* text, const std::vector<std::string>& items);
} // namespace FilterComboSearch
