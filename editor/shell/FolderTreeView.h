#pragma once
// A pane's folder-table view: the folder tree it rebuilds every frame, and the drag and drop that reorders
// its rows. Per frame the owner clears the per-frame flags (BeginRows), calls BeginRowDrag on each row and
// RowDropTarget on each zone between or on rows, then DrawDropIndicator; when dropAccepted is set it
// applies the move (received and the drop folder and index say what and where) and clears the flag. Main
// thread only, inside an ImGui window.

#ifndef IMGUI_DEFINE_MATH_OPERATORS
#define IMGUI_DEFINE_MATH_OPERATORS
#endif
#include "editor/shell/FolderTree.h"

#include <imgui/imgui.h>

#include <cstddef>
#include <cstdint>
#include <string>

class FolderTreeView
{
public:
    // What a dragged row carries, copied into the payload. The first three fields are laid out as the
    // layer payload that object-reference fields read (identifier, folder flag, full path).
    struct DragRecord
    {
        uint64_t identifier = 0;
        bool isFolder = false; // the data source slot is not 0
        char fullPath[256] = {};
        char sourcePath[256] = {};
        int32_t childIndex = 0;
        int32_t dataSource = 0;
    };

    // Clears the flags and empties the tree.
    void Clear();
    // Clears the zone found and drop accepted flags before the rows are drawn.
    void BeginRows();
    // True while the row just submitted is being dragged. The payload is the drag record, after the head's
    // bytes when there is a head: other panes' fields read their own record (a variable's, a list's) from the
    // payload's start, while the rows of this view read the drag record from its end.
    bool BeginRowDrag(const char* sourcePath, int32_t childIndex, const char* payloadId, int32_t dataSource,
                      uint64_t identifier, const char* fullPath, const char* tooltip, const void* head = nullptr,
                      size_t headSize = 0);
    // The drag record of the payload being dragged when it has that id; null when none is.
    static const DragRecord* DraggedRecord(const char* payloadId);
    // A zone a dragged row can be dropped on; the first zone hovered in a frame wins.
    void RowDropTarget(const ImVec2& min, const ImVec2& max, float halfHeight, float alpha, const char* targetPath,
                       int32_t targetIndex, const char* payloadId);
    void DrawDropIndicator();

    FolderTree tree;
    float scale = 1.0f;
    bool zoneFound = false;
    bool dropAccepted = false;
    ImVec4 zoneRect = ImVec4(0, 0, 0, 0);
    ImVec4 indicatorRect = ImVec4(0, 0, 0, 0);
    float indicatorAlpha = 1.0f;
    // The record of the row this view is dragging, and the one a drop delivered.
    DragRecord drag;
    DragRecord received;
    std::string dropFolderPath;
    int32_t dropIndex = 0;
    std::string dragTooltip;
};
