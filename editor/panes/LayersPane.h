#pragma once
// The Layers pane: the current scene's objects in draw order, topmost first, grouped into layer groups
// named by each object's layer path. Objects are selected here; groups open and close, are renamed,
// created around the selected objects and deleted while empty; objects and groups are dragged to change
// the draw order and the grouping. Every change is committed as one complete new order of the scene, which
// numbers every object and group afresh and is one undo step. Main thread only.

#include "editor/shell/FolderTreeView.h"
#include "editor/shell/Pane.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

struct GameObjectRecord;

class LayersPane : public Pane
{
public:
    LayersPane();
    void DrawContents(const uint16_t* stageTextures) override;
    void OnDoubleClick() override;

    /* What the last frame drew (for the shell's tests) */
    struct DrawnRow
    {
        uint64_t objectId; // 0 for a group
        std::string path;  // a group's full path
        float rect[4];     // screen rectangle: min x, min y, max x, max y
    };
    const std::vector<DrawnRow>& DrawnRows() const { return mDrawnRows; }
    const std::vector<uint64_t>& VisibleRows() const { return mVisibleRows; }
    // What a dragged row shows beside the pointer.
    const std::string& DragTooltip() const { return mView.dragTooltip; }

private:
    struct NewGroupRequest
    {
        bool pending = false;
        std::vector<uint64_t> objects; // topmost first
        std::string parentPath;
        int32_t childIndex = 0;
        std::string path;
    };

    void BuildTree();
    void DrawLevel(const std::string& path, int32_t depth);
    void DrawGroupRow(const std::string& parent, int32_t index, int32_t depth, const std::string& path);
    void DrawObjectRow(const std::string& parent, int32_t index, int32_t depth, int32_t item);
    void DrawContextMenu(const std::string& parent, int32_t index, const std::string& path, bool group,
                         uint64_t object);
    void DrawZones(const std::string& parent, int32_t index, int32_t depth, const std::string& path, bool group);
    void ApplyRequests();
    void ApplyDrop();
    // Commits the tree's order; an order that is the scene's own already (a refused move) is no change.
    void Commit();
    bool IsSceneOrder(const std::vector<uint64_t>& identifiers, const std::vector<std::string>& paths) const;
    bool Shows(const std::string& groupPath) const;
    bool IsEmptyGroup(const std::string& path) const;
    // The selected objects with their layers, topmost first (ties: the greater identifier first).
    std::vector<uint64_t> SelectedTopmostFirst() const;
    int32_t RowOf(uint64_t object) const;

    FolderTreeView mView;
    std::vector<const GameObjectRecord*> mRowTable;
    std::string mFilter;
    // Groups holding an object that matches the filter (and their ancestors).
    std::set<std::string> mMatchingGroups;
    std::map<std::string, bool> mOpen;
    std::string mRenamingPath;
    bool mRenameStart = false;
    bool mRenameRequested = false;
    std::string mRenameOld;
    std::string mRenameNew;
    std::string mDeleteRequest;
    NewGroupRequest mNewGroup;
    std::vector<uint64_t> mVisibleRows;
    std::vector<DrawnRow> mDrawnRows;
    uint64_t mRangeAnchor = 0;
    uint64_t mLastScrolled = 0;
    int32_t mRowCounter = 0;
    char mNameBuffer[256] = {};
    // The last row drawn in a level: its bottom edge holds the zone after it.
    float mLastRowBottom = 0.0f;
};
