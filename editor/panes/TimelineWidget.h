#pragma once
// The sprite animation editor's time line: a header column of track names, a time ruler, and one track per
// clip holding a row of frame items (end to end by their lengths) and a row of event markers, with a
// playhead, eased zoom and scrolling, and the mouse gestures that choose, resize, move, reorder and add
// items. The widget edits only its own model and reports what the user did in its result fields; the owner
// writes the changes into the document and rebuilds the model. Drawn into the current ImGui window, main
// thread only.

#include <imgui/imgui.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct TimelineItem
{
    static constexpr uint8_t kFrame = 1;
    static constexpr uint8_t kEvent = 2;

    float start = 0.0f;
    // Frames: the hold time; events are drawn with a fixed width.
    float length = 0.0f;
    ImVec4 colour = ImVec4(1, 1, 1, 1);
    // The sheet texture for a thumbnail, 0xFFFF for none.
    uint16_t texture = 0xFFFF;
    ImVec2 spriteSize = ImVec2(0, 0);
    ImVec2 uv0 = ImVec2(0, 0);
    ImVec2 uv1 = ImVec2(1, 1);
    std::string label;
    uint8_t kind = kFrame;
    int32_t index = 0;
    bool interactive = true;
    // Skipped by the layout; the owner removes it.
    bool deleted = false;
    bool selected = false;
    float lift = 0.0f;
    float outlineWidth = 2.0f;
};

struct TimelineRow
{
    static constexpr uint8_t kFrameRow = 0;
    static constexpr uint8_t kEventRow = 1;

    std::string label = "Untitled channel";
    ImVec4 colour = ImVec4(0.5f, 1.0f, 0.5f, 1.0f);
    uint8_t kind = kFrameRow;
    std::vector<TimelineItem> items;
};

struct TimelineTrack
{
    std::string name = "Untitled track";
    // No badge when empty.
    std::string badge;
    ImVec4 colour = ImVec4(0.5f, 0.5f, 1.0f, 1.0f);
    bool dimmed[2] = {false, false};
    // Key 0 the frame row, 1 the event row; a missing row is not drawn.
    std::unordered_map<uint8_t, TimelineRow> rows;
};

// Shared by every time line of the process.
struct TimelineStyle
{
    static TimelineStyle& Get();

    float headerWidth = 100.0f;
    float rulerHeight = 40.0f;
    float rowSpacing = 1.0f;
    float minHandleWidth = 10.0f;
    float maxHandleWidth = 100.0f;
    float hoverLift = 5.0f;
    float rounding = 0.0f;
    float lineThickness = 1.0f;
    float easing = 0.2f;
    bool dropShadows = true;
    ImVec4 insertMarker = ImVec4(0.4f, 0.4f, 0.4f, 1.0f);
};

class TimelineWidget
{
public:
    static constexpr uint8_t kNoRow = 3;
    static constexpr float kMaxZoom = 4000.0f;
    enum DragKind : int32_t
    {
        kDragNone = 0,
        kDragResize = 1,
        kDragMoveFrame = 2,
        kDragMoveEvent = 3,
    };

    void Draw();
    // The screen x of a time in the last draw.
    float TimeToScreen(float time) const { return timeZeroX + time * zoomUsed; }
    // The zoom that shows the whole duration in half the visible width (of the last draw), at least 2.
    float MinimumZoom() const;
    // Sums of the non-deleted frames' lengths of a track.
    float TrackLength(int32_t track) const;
    void ResetFocus();

    /* Model */
    std::vector<TimelineTrack> tracks;

    /* Time */
    float playhead = 0.0f;
    float startTime = 0.0f;
    float duration = 10.0f;
    bool handleDragged = false;
    bool scrubbing = false;
    float dragOffset = 0.0f;

    /* View and its targets */
    float zoom = 114.0f;
    float trackHeight = 40.0f;
    float scrollX = 8.0f;
    float scrollY = 8.0f;
    float targetZoom = 114.0f;
    float targetTrackHeight = 40.0f;
    float targetScrollX = 15.0f;
    float targetScrollY = 20.0f;
    float timeZeroX = 0.0f;
    float zoomUsed = 114.0f;

    /* Results of the last draw: the first two are reset at each draw, the others by the owner */
    int32_t clickedLabelTrack = -1;
    int32_t hoveredTrack = -1;
    int32_t dropTargetTrack = -1;
    int32_t insertIndex = -1;
    bool addEventRequest = false;
    int32_t addEventTrack = -1;
    float addEventTime = 0.0f;
    int32_t renamingTrack = -1;
    int32_t renameCommittedTrack = -1;
    char renameText[256] = "";
    int32_t badgeClickedTrack = -1;
    int32_t highlightedTrack = -1;
    int32_t clickedEventTrack = -1;
    int32_t clickedEventIndex = -1;
    bool clickedEmptySpace = false;
    int32_t contextFrameTrack = -1;
    int32_t contextFrameIndex = -1;
    int32_t dragKind = kDragNone;
    bool eventBoxVisible = false;
    ImVec4 eventBox = ImVec4(0, 0, 0, 0);

    /* Focus and moves */
    int32_t focusedTrack = -1;
    uint8_t focusedRow = kNoRow;
    int32_t focusedIndex = -1;
    int32_t draggedTrack = -1;
    int32_t draggedIndex = -1;
    int32_t moveSourceTrack = -1;
    int32_t moveSourceIndex = -1;
    int32_t moveTargetIndex = -1;
    int32_t moveTargetTrack = -1;

private:
    struct Area
    {
        ImVec2 origin;
        float width = 0;
        float height = 0;
        float tracksTop = 0;
        float tracksLeft = 0;
    };
    void Ease();
    void DrawRuler(ImDrawList* list, const Area& area);
    void DrawTracks(ImDrawList* list, const Area& area);
    void DrawTrackLabel(ImDrawList* list, int32_t track, float top, float height, bool frameRow);
    void DrawItems(ImDrawList* list, int32_t track, uint8_t key, TimelineRow& row, float top, float height);
    void DrawPlayhead(ImDrawList* list, const Area& area);
    void HandleViewInput(const Area& area);
    void HandleReorder(const Area& area);
    void DrawScrollBar(ImDrawList* list, const Area& area);
    float TrackTop(int32_t track, const Area& area) const;
    float TrackSpan() const;
    float MouseTime() const;

    float mStoredStart = 0.0f;
    float mStoredLength = 0.0f;
    ImVec2 mGhostSize = ImVec2(0, 0);
    ImVec4 mGhostColour = ImVec4(1, 1, 1, 1);
    uint16_t mGhostTexture = 0xFFFF;
    ImVec2 mGhostUv0 = ImVec2(0, 0);
    ImVec2 mGhostUv1 = ImVec2(1, 1);
    ImVec2 mGhostSprite = ImVec2(0, 0);
    float mContentWidth = 0.0f;
    float mVisibleWidth = 0.0f;
    bool mFocusRename = false;
};
