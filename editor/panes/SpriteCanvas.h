#pragma once
// The zoomable, pannable canvas of the sprite animation editor's sheet: where sheet pixel (0, 0) lies on
// screen, the zoom, and the left-button drag that the tools read. Main thread only, inside the ImGui frame.

#include <imgui/imgui.h>

#include <cstdint>

class SpriteSheetSlicer;

class SpriteCanvas
{
public:
    static constexpr float kMinZoom = 0.1f;

    ImVec2 ImageToScreen(const ImVec2& p) const;
    ImVec2 ScreenToImage(const ImVec2& s) const;
    // Wheel zoom about the mouse and middle-button panning (from the last frame's hover), and the drag.
    void HandleInput();
    // Takes the free content region (at least 50 x 50) from the cursor and clips drawing to it.
    void Begin();
    void End();
    // Fills the canvas, places its button (which sets hovered and active) and draws the grid.
    void DrawBackground(float gridStep);
    // The darkening around the sheet's rectangle.
    void DrawOutside(int32_t sheetWidth, int32_t sheetHeight);
    // The current drag's rectangle in the look of the tool (3 Draw, 0 Select).
    void DrawDragRect(int32_t tool);
    bool DragEnded() const { return wasDragging && !dragging; }
    // Zooms by the wheel's amount about a screen point.
    void ZoomAbout(const ImVec2& mouse, float wheel);

    ImVec2 pan = ImVec2(0, 0);
    float zoom = 1.0f;
    ImVec2 lastMouse = ImVec2(0, 0);
    ImVec2 dragStart = ImVec2(0, 0);
    ImVec2 dragEnd = ImVec2(0, 0);
    bool wasDragging = false;
    bool dragging = false;
    ImVec2 origin = ImVec2(0, 0);
    ImVec2 size = ImVec2(50, 50);
    bool hovered = false;
    bool active = false;
};
