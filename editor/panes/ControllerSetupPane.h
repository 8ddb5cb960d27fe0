#pragma once
// The project's virtual buttons (a name over controller buttons, keyboard keys and mouse buttons of one
// controller) and virtual axes (a name over controller axes), on the tabs "Buttons" and "Axes". Every change
// goes through the editor interface and the project file is saved after it. The Project Settings pane draws
// the same contents in its "Controller" section. Main thread only.

#include "editor/panes/DrawnItems.h"
#include "editor/shell/Pane.h"

#include <cstddef>
#include <cstdint>

class ControllerSetupPane : public Pane
{
public:
    static constexpr int32_t kKeyCount = 60;
    // The 60 keyboard keys' names, by bit.
    static const char* const* KeyNames();

    ControllerSetupPane();

    void DrawContents(const uint16_t* stageTextures) override;
    // The pane's contents without a window of their own (the Project Settings pane embeds them).
    void DrawRows();

    // What a closed multi-select combo shows for a set: "None", the one entry's name, or "Multiple".
    static const char* SetPreview(uint64_t bits, const char* const* names, int32_t count);

    // The entry made last: its name field takes the keyboard focus in the next frame.
    uint64_t createdLast = 0;
    // 1 "Buttons", 0 "Axes".
    uint8_t currentTab = 1;
    // The named fields and buttons of the last frame.
    DrawnItems drawn;

private:
    // The separator, the close button and the entry's table; true when the table is begun.
    bool BeginEntry(int32_t index, uint64_t id, const char* tableFormat, uint64_t& doomed);
    // The name row; true when a key changed the name in the buffer.
    bool NameField(int32_t index, uint64_t id, const char* name, const char* fallback, char* buffer, size_t size,
                   bool& finished);
    bool DrawButton(int32_t index, uint64_t& doomed);
    bool DrawAxis(int32_t index, uint64_t& doomed);
};
