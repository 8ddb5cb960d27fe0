#pragma once
// One list as a spreadsheet window: a numbered index column, one column per list column with an editable
// name, and a column of row actions. Rows and columns are added, cells edited (numbers, texts or references
// to variables), columns renamed, rows deleted and moved by drag and drop, and the whole list deleted. The
// Lists pane opens one window per list and the shell draws and later deletes it. Every change goes through
// the editor interface, which records the undo steps (column names excepted). Main thread only.

#include "editor/shell/FolderTreeView.h"
#include "editor/shell/Pane.h"

#include <cstdint>
#include <string>
#include <vector>

class ListEditorPane;

// The open editor window of that list, searched among the shell's open windows; the last found when several.
ListEditorPane* FindListEditor(uint64_t list, int32_t source, uint64_t owner);

class ListEditorPane : public Pane
{
public:
    static constexpr const char* kRowPayload = "DND_ROW_REFERENCE";

    ListEditorPane(uint64_t list, int32_t source, uint64_t owner);
    void RequestRefresh() override;
    void BeginWindow(const uint16_t* stageTextures) override;
    void DrawContents(const uint16_t* stageTextures) override;

    uint64_t list;
    int32_t source;
    uint64_t owner;
    // The window's position as placed when it opened (the next window opens beside it).
    float placedX = 0.0f;
    float placedY = 0.0f;
    // The column whose name is being edited, -1 for none.
    int32_t editedColumn = -1;

    // What the last frame drew, for tests: each row's index cell (screen min x, min y, max x, max y).
    struct DrawnRow
    {
        float rect[4];
        // The top-left corner of each list cell's editor, column 1 first.
        std::vector<ImVec2> cells;
    };
    const std::vector<DrawnRow>& DrawnRows() const { return mDrawnRows; }
    // The header cells of the last frame, column 0 the index.
    const std::vector<DrawnRow>& DrawnHeaders() const { return mDrawnHeaders; }
    // "Add Row", "Add Column" and "Delete List" as drawn last.
    const std::vector<DrawnRow>& DrawnButtons() const { return mDrawnButtons; }

private:
    void DrawHeader(int32_t columns);
    void DrawRow(int32_t row, int32_t columns, int32_t rows, const char* name);

    std::string mTitle;
    FolderTreeView mView;
    char mColumnBuffer[256] = {};
    std::vector<DrawnRow> mDrawnRows;
    std::vector<DrawnRow> mDrawnHeaders;
    std::vector<DrawnRow> mDrawnButtons;
};
