#pragma once
// Where the editor's floating windows open: inside the dock space, never over the main menu bar. A window
// the interface has not drawn before (and has no saved place for) opens cascaded from the top-left corner
// of the dock space's central leaf, each new one a step down and to the right of the one placed before it,
// back at the corner when the next would leave the work area below the menu bar (and no larger than that
// area). A window drawn before opens where it was last,
// lifted below the menu bar when it was left over it. Every floating window's begin asks here first; the
// dock space's own placing of docked windows comes after and wins. Main thread only, inside the ImGui frame.
#ifndef IMGUI_DEFINE_MATH_OPERATORS
#define IMGUI_DEFINE_MATH_OPERATORS
#endif
#include <imgui/imgui.h>
#include <imgui/imgui_internal.h>

namespace FloatingPlacement
{
// The step from one new window to the next.
constexpr float kStepX = 50.0f;
constexpr float kStepY = 75.0f;

// The rectangle new windows cascade from: the central leaf of the dock space this frame, else the main
// viewport's work area (below the menu bar).
ImRect Area();
// The place of the next new window of that size, taken: the following call answers the step after it.
ImVec2 TakeNextPlace(const ImVec2& size);
// Before the window's begin: a new window is placed at TakeNextPlace (its place in `placed` when given);
// one seen before keeps its place, kept below the menu bar. True when the window was new.
bool PlaceWindow(const char* title, const ImVec2& size, ImVec2* placed = nullptr);
// The cascade starts again at the corner (a new ImGui context, tests).
void Reset();
} // namespace FloatingPlacement
