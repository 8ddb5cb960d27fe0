#pragma once
// A sheet of the editor's themed widgets in one window: what the editor shows until its panes exist,
// and the fixed frame the widget tests and the benchmark draw.

#include "editor/shell/EditorWidgets.h"

#include <string>

// The widgets' values, kept between frames.
struct WidgetSheetState
{
    int32_t selectedRow = 1;
    int32_t comboIndex = 2;
    int32_t searchIndex = 0;
    bool checked[4] = {true, false, true, false};
    int32_t multiIndex = 0;
    int32_t strip = 0;
    bool toggles[2] = {true, false};
    std::string editable = "Click to edit";
    bool quitRequested = false;
};

// The row colours of the theme's widgets (text, hovered, selected; idle, hovered, selected background).
EditorWidgets::RowColors ThemeRowColors();

// Draws the sheet into a window filling the display below the menu bar; repeat > 1 repeats its rows
// (the benchmark's sheet of about 500 widgets).
void DrawWidgetSheet(WidgetSheetState& state, int repeat = 1);
// The main menu bar of the editor until its menu model exists: File > Quit.
void DrawMainMenuBar(WidgetSheetState& state);
