/*
 * Maps sheet pixels to the screen and back through origin, pan and zoom, and draws the canvas
 * around that mapping. Begin fixes origin and size for the frame and opens a clip rectangle that
 * the drawing methods rely on, until End closes it. DrawBackground sets hovered and active, which
 * the next HandleInput reads to decide on panning, zooming and dragging. The drag's corners stay
 * in screen coordinates, so a tool converts them with ScreenToImage before it touches the sheet.
 */
#include "editor/panes/SpriteCanvas.h"

#include "editor/shell/EditorShell.h"

#include <algorithm>
#include <cmath>

ImVec2 SpriteCanvas::ImageToScreen(const ImVec2& p) const
{
    return ImVec2(origin.x + pan.x + p.x * zoom, origin.y + pan.y + p.y * zoom);
}

ImVec2 SpriteCanvas::ScreenToImage(const ImVec2& s) const
{
    // A zoom of zero counts as 1 here and in ZoomAbout, which keeps the division defined.
    const float z = zoom == 0.0f ? 1.0f : zoom;
    return ImVec2((s.x - origin.x - pan.x) / z, (s.y - origin.y - pan.y) / z);
}

void SpriteCanvas::ZoomAbout(const ImVec2& mouse, float wheel)
{
    const float f = wheel * 0.22f;
    // Equal steps in and out cancel: wheel +1 multiplies by 1.22 and wheel -1 divides by 1.22, so
    // the zoom returns to where it was. The divisor is at least 1, as f is zero or negative in
    // that branch.
    const float factor = f > 0.0f ? 1.0f + f : 1.0f / (1.0f - f);
    const float old = zoom == 0.0f ? 1.0f : zoom;
    const float next = std::max(old * factor, kMinZoom);
    const ImVec2 local(mouse.x - origin.x, mouse.y - origin.y);
    // Keeps the sheet point under the mouse in place. With pan 0, zoom 1 and the mouse 100 right
    // of the origin, a zoom of 1.22 gives pan -22, and sheet pixel 100 lands at -22 + 122 = 100
    // again. Using next rather than factor keeps this true when kMinZoom stops the zoom.
    pan = ImVec2(local.x - (local.x - pan.x) * next / old, local.y - (local.y - pan.y) * next / old);
    zoom = next;
}

void SpriteCanvas::HandleInput()
{
    const ImGuiIO& io = ImGui::GetIO();
    if (hovered)
    {
        if (ImGui::IsMouseDown(2))
        {
            pan.x += io.MouseDelta.x + io.MouseWheelH * 40.0f;
            pan.y += io.MouseDelta.y + io.MouseWheel * 40.0f;
        }
        else if (io.MouseWheel != 0.0f)
        {
            ZoomAbout(io.MousePos, io.MouseWheel);
        }
    }
    if (io.MouseDelta.x != 0.0f || io.MouseDelta.y != 0.0f)
    {
        lastMouse = io.MousePos;
    }
    // Taken before dragging changes, so DragEnded is true from the call that sees the release
    // until the next call. dragEnd then still holds the last dragged position.
    wasDragging = dragging;
    if (active && ImGui::IsMouseDragging(0))
    {
        if (!dragging)
        {
            // ImGui reports a drag only after the mouse has moved past its threshold, so the start
            // is the press position, not the current one.
            dragStart = io.MouseClickedPos[0];
            dragging = true;
        }
        dragEnd = io.MousePos;
    }
    else
    {
        dragging = false;
    }
}

void SpriteCanvas::Begin()
{
    origin = ImGui::GetCursorScreenPos();
    const ImVec2 available = ImGui::GetContentRegionAvail();
    size = ImVec2(std::max(available.x, 50.0f), std::max(available.y, 50.0f));
    ImGui::GetWindowDrawList()->PushClipRect(origin, ImVec2(origin.x + size.x, origin.y + size.y), true);
}

void SpriteCanvas::End()
{
    ImGui::GetWindowDrawList()->PopClipRect();
}

void SpriteCanvas::DrawBackground(float gridStep)
{
    ImDrawList* list = ImGui::GetWindowDrawList();
    const ImVec2 max(origin.x + size.x, origin.y + size.y);
    list->AddRectFilled(origin, max, ImGui::GetColorU32(ImGuiCol_FrameBg));
    list->AddRect(origin, max, IM_COL32(255, 255, 255, 255));
    ImGui::SetCursorScreenPos(origin);
    ImGui::InvisibleButton("canvas", size, ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
    // The tool palette drawn over the canvas takes the mouse first.
    ImGui::SetItemAllowOverlap();
    hovered = ImGui::IsItemHovered();
    active = ImGui::IsItemActive();
    if (hovered || active)
    {
        EditorShell::Get().keyboardClaimed = true;
    }
    const float step = gridStep * zoom;
    // The return also protects the loops below: with a step of zero x and y would never reach the
    // edge.
    if (step < 2.0f)
    {
        return; // a grid finer than two pixels only greys the canvas
    }
    const ImU32 colour = ImGui::GetColorU32(ImGuiCol_Border);
    // The remainder keeps the lines fixed to sheet pixel 0 while panning. It takes the sign of
    // pan: pan -5 with step 16 starts at -5, which the clip rectangle hides, and the next line
    // falls at 11.
    for (float x = std::fmod(pan.x, step); x < size.x; x += step)
    {
        list->AddLine(ImVec2(origin.x + x, origin.y), ImVec2(origin.x + x, max.y), colour);
    }
    for (float y = std::fmod(pan.y, step); y < size.y; y += step)
    {
        list->AddLine(ImVec2(origin.x, origin.y + y), ImVec2(max.x, origin.y + y), colour);
    }
}

void SpriteCanvas::DrawOutside(int32_t sheetWidth, int32_t sheetHeight)
{
    ImDrawList* list = ImGui::GetWindowDrawList();
    const ImVec2 max(origin.x + size.x, origin.y + size.y);
    const ImVec2 a = ImageToScreen(ImVec2(0, 0));
    const ImVec2 b = ImageToScreen(ImVec2(static_cast<float>(sheetWidth), static_cast<float>(sheetHeight)));
    const ImU32 shade = IM_COL32(0, 0, 0, 90);
    // The bands above and below span the full width, and the side bands fill only the height
    // between them, so no area is shaded twice. Clamping to the canvas empties a band whose side
    // of the sheet is scrolled out of view.
    list->AddRectFilled(origin, ImVec2(max.x, std::max(a.y, origin.y)), shade);
    list->AddRectFilled(ImVec2(origin.x, std::min(b.y, max.y)), max, shade);
    list->AddRectFilled(ImVec2(origin.x, a.y), ImVec2(std::max(a.x, origin.x), b.y), shade);
    list->AddRectFilled(ImVec2(std::min(b.x, max.x), a.y), ImVec2(max.x, b.y), shade);
}

void SpriteCanvas::DrawDragRect(int32_t tool)
{
    if (!dragging)
    {
        return;
    }
    ImDrawList* list = ImGui::GetWindowDrawList();
    // A drag may run up or to the left, so the corners are sorted first.
    const ImVec2 min(std::min(dragStart.x, dragEnd.x), std::min(dragStart.y, dragEnd.y));
    const ImVec2 max(std::max(dragStart.x, dragEnd.x), std::max(dragStart.y, dragEnd.y));
    if (tool == 3)
    {
        list->AddRectFilled(min, max, IM_COL32(40, 200, 90, 60));
        list->AddRect(min, max, IM_COL32(40, 220, 100, 255));
    }
    else if (tool == 0)
    {
        list->AddRectFilled(min, max, IM_COL32(0, 0, 128, 64));
        list->AddRect(min, max, IM_COL32(0, 0, 128, 255));
        list->AddCircleFilled(dragStart, 5.0f, IM_COL32(0, 0, 128, 255));
        list->AddCircleFilled(dragEnd, 5.0f, IM_COL32(0, 0, 128, 255));
    }
}
