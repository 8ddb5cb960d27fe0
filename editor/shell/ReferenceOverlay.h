#pragma once
// Lines across all windows, drawn while the right Alt key is held, from every place that shows a reference
// to a game object, a variable or a project file to the row where that item is listed. Panes record their
// rows and field editors their references while they draw; Draw, called once after every window of the
// frame, draws the lines and forgets the recordings. Main thread only, inside an ImGui frame.

#ifndef IMGUI_DEFINE_MATH_OPERATORS
#define IMGUI_DEFINE_MATH_OPERATORS
#endif
#include <imgui/imgui.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class ReferenceOverlay
{
public:
    struct Entry
    {
        ImVec2 row = ImVec2(0, 0); // (0, 0) until the row is recorded
        std::vector<ImVec2> references;
    };

    void RecordObjectRow(uint64_t id);
    void RecordVariableRow(uint64_t id);
    void RecordFileRow(const std::string& path);
    void RecordObjectReference(uint64_t id);
    void RecordVariableReference(uint64_t id);
    void RecordFileReference(const std::string& path);
    // Reads the right Alt key, draws the lines on the foreground draw list and clears the recordings.
    void Draw();

    bool IsActive() const { return active; }

    // The overlay the field editors record into; null (recording nothing) until the shell installs one.
    static ReferenceOverlay* Current();
    static void SetCurrent(ReferenceOverlay* overlay);

    std::map<uint64_t, Entry> objectRows;
    std::map<uint64_t, Entry> variableRows;
    std::map<std::string, Entry> fileRows;
    bool active = false;

private:
    // The cursor's screen position when it lies inside the current window; false otherwise or when inactive.
    bool CursorInWindow(ImVec2& position) const;
};
