#pragma once
// The Objects pane: the current scene's objects as their parent-child hierarchy, one row each with an
// enable check box, the name (selectable, renamable in place) and a lock button. Rows are selected (plain,
// Ctrl toggles, Shift extends), dragged onto another row to become its children or below the list to
// become top-level, and narrowed by a quick filter to matching names and their ancestors. The hierarchy
// is rebuilt from the interface's records every frame and only the rows inside the view are drawn, so big
// scenes stay cheap. Main thread only.

#include "editor/shell/Pane.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

struct GameObjectRecord;

class ObjectsPane : public Pane
{
public:
    // One dragged object. The list of them lives in the pane until the next drag starts.
    struct DragEntry
    {
        void* unused = nullptr;
        const char* name = nullptr;
        uint64_t objectId = 0;
        int32_t layer = 0;
    };
    // The "DND_OBJ_PARENT" payload: the first entry's identifier first, as every object drop target reads
    // it, then the whole list.
    struct DragPayload
    {
        uint64_t objectId = 0;
        const DragEntry* entries = nullptr;
        int32_t count = 0;
    };

    ObjectsPane();
    void DrawContents(const uint16_t* stageTextures) override;

    /* What the last frame drew (for the shell's tests and the reference overlay) */
    // Every row the list shows (scrolled into view or not), top to bottom.
    const std::vector<uint64_t>& ListedRows() const { return mListedRows; }
    // The rows drawn in the last frame with their screen rectangles (min x, min y, max x, max y).
    struct DrawnRow
    {
        uint64_t objectId;
        float rect[4];
    };
    const std::vector<DrawnRow>& DrawnRows() const { return mDrawnRows; }
    const std::vector<DragEntry>& DragList() const { return mDragList; }

private:
    struct Node
    {
        const GameObjectRecord* record = nullptr;
        int32_t parent = -1;
        int32_t firstChild = -1;
        int32_t lastChild = -1;
        int32_t nextSibling = -1;
        bool passes = false;
        bool selectedBelow = false;
    };
    struct Row
    {
        int32_t node;
        int32_t depth;
    };
    struct DropRequest
    {
        bool pending = false;
        uint64_t parent = 0; // 0: top level
        std::vector<uint64_t> objects;
        std::vector<int32_t> layers;
    };

    void BuildHierarchy();
    void ListRows();
    void ListLevel(int32_t firstChild, int32_t depth);
    void DrawRow(const Row& row);
    void ScrollToSingleSelection(float rowHeight);
    void BeginDrag(const Node& node, bool selected);
    void AcceptDrop(uint64_t parent);
    void ApplyDrop();
    void DeselectDescendants(int32_t node);
    bool IsOpen(const Node& node) const;
    uint32_t TreeNodeId(uint64_t objectId) const;

    std::string mFilter;
    std::vector<Node> mNodes;
    std::vector<int32_t> mRoots;
    std::unordered_map<uint64_t, int32_t> mNodeOf;
    std::vector<Row> mRows;
    std::vector<uint64_t> mListedRows;
    std::vector<DrawnRow> mDrawnRows;
    uint64_t mRangeAnchor = 0;
    uint64_t mLastScrolled = 0;
    uint64_t mRenaming = 0;
    std::vector<DragEntry> mDragList;
    std::vector<std::string> mDragNames;
    DragPayload mPayload;
    DropRequest mDrop;
    std::vector<std::function<void()>> mAfterRows;
    char mNameBuffer[128] = {};
};
