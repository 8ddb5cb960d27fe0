#pragma once
// A multi-line text input that wraps its lines at word boundaries within its width, built on ImGui's
// bundled stb text editor. The caret, the selection and the mouse all work on the wrapped layout, and
// the same layout answers which character lies under a point (where a dragged text would be dropped).
// Main thread only, inside an ImGui window; one box is edited at a time (ImGui's active item).

#ifndef IMGUI_DEFINE_MATH_OPERATORS
#define IMGUI_DEFINE_MATH_OPERATORS
#endif
#include <imgui/imgui.h>

#include <cstdint>
#include <string>

// Draws the box (size.x wide, size.y high) and edits the text while it is the active item. True in every
// frame in which the text changed; the text then holds the edit.
bool WrappedInputText(const char* label, std::string& text, const ImVec2& size);

// The width at which a box of that width wraps its text.
float WrappedTextWrapWidth(float boxWidth);
// Number of wrapped lines of the text at the wrap width in the current font (at least 1).
int32_t WrappedTextLineCount(const char* text, float wrapWidth);

// For the box with that id drawn in this frame or the previous one: the byte position in text nearest the
// screen point (line by the point's y, clamped to the first and last lines; within the line the nearest
// character boundary, the earlier on ties), and the caret's screen position there. False when the box was
// not drawn lately.
bool WrappedTextCaretFromPoint(ImGuiID id, const std::string& text, const ImVec2& point, int32_t& bytePosition,
                               ImVec2& caret);
// The screen rectangle of the box's text area as last drawn; false when not drawn lately.
bool WrappedTextArea(ImGuiID id, ImVec2& min, ImVec2& max);
// Puts the caret of the box being edited at a byte position (the end when out of range).
void WrappedTextSetCursor(ImGuiID id, const std::string& text, int32_t bytePosition);
// Forgets every box's edit state (tests, and a new ImGui context).
void ResetWrappedTextInputs();
