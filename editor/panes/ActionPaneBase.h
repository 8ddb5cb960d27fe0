#pragma once
// The shared base of the panes that show actions as coloured rows (the action palette and the action
// editor windows): one row per action with its open arrow, type name, delete button and wait icon, its
// fields (or, closed, its one-line summary), the case tables of the case statement and object overlap
// actions, and the expand or collapse all request an Alt-click on an arrow raises for the next frame. A row
// edits the field list it is handed and tells its caller what changed; the caller writes the list back
// through the editor interface. Main thread only, inside the pane's window.

#include "editor/shell/Pane.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct FieldInstance;
struct StructDescription;
struct ImVec2;
struct ImVec4;

namespace Tvr
{
struct ActionDescription;
}

// The drag-and-drop payload "DND_ACTION_ROW": where the dragged row comes from.
struct ActionRowPayload
{
    uint64_t owner = 0; // the sequence's game object; 0 for palette rows
    uint64_t sequence = 0;
    int32_t index = 0;
};
inline constexpr const char* kActionRowPayload = "DND_ACTION_ROW";

class ActionPaneBase : public Pane
{
public:
    ActionPaneBase(int32_t id, const char* title);
    void EndWindow(const uint16_t* stageTextures) override;

    // Row results.
    static constexpr int32_t kRowUnchanged = 0;
    static constexpr int32_t kRowEditing = 1;
    static constexpr int32_t kRowCommitted = 2;
    static constexpr int32_t kRowDelete = 3;
    // Draws one row at the cursor; cursorAfter receives the screen position after it.
    int32_t DrawActionRow(const Tvr::ActionDescription* info, FieldInstance* fields, uint64_t owner, uint64_t sequence,
                          int32_t index, const ImVec4& colour, ImVec2* cursorAfter);
    // The storage key of a row's open state in the current window.
    static void RowStateKey(uint64_t actionObject, char* key, size_t size);

    bool expandAllRequest = false;
    bool expandAllState = true;

    // What the last draw showed, with screen rectangles (min x, min y, max x, max y): each row, and the
    // controls of the rows by name ("arrow", "close", "wait", "edit 0", "remove 0", "+", "-"), and of the
    // pane ("add").
    struct DrawnItem
    {
        std::string name;
        uint64_t sequence = 0;
        int32_t index = -1;
        float rect[4] = {0, 0, 0, 0};
    };
    std::vector<DrawnItem> drawnRows;
    std::vector<DrawnItem> drawnItems;
    // Records the last item under the name.
    void NoteItem(const char* name, uint64_t sequence, int32_t index);

private:
    bool mRowsDrawn = false;
    // Fields first to last through the field table, hidden ones skipped.
    int32_t DrawFields(const StructDescription& description, FieldInstance* fields, uint64_t owner, int32_t index,
                       int32_t first, int32_t last);
    int32_t DrawCaseStatementTable(const Tvr::ActionDescription* info, FieldInstance* fields, uint64_t owner,
                                   uint64_t sequence, int32_t index);
    int32_t DrawObjectCaseTable(const Tvr::ActionDescription* info, FieldInstance* fields, uint64_t owner,
                                uint64_t sequence, int32_t index);
    // The value column and the sequence column of a case table over fields valueField and actionsField.
    int32_t DrawCaseRows(const Tvr::ActionDescription* info, FieldInstance* fields, uint64_t owner, uint64_t sequence,
                         int32_t index, int32_t valueField, int32_t actionsField, const char* valueHeader);
};
