#pragma once
// Controls for game texts that carry inline markup (reference and variable tokens, page-break, clear and
// wait tags, colour, size, bold and italic): the rich text field that shows the text formatted until it is
// clicked, the growing multi-line input whose edit text survives frames, the drop target that inserts
// dropped texts, text-database keys and variables at the place under the mouse, and the preview renderer.
// State is process-wide, keyed by each control's id text. Main thread only, inside ImGui windows.

#ifndef IMGUI_DEFINE_MATH_OPERATORS
#define IMGUI_DEFINE_MATH_OPERATORS
#endif
#include <imgui/imgui.h>

#include <cstdint>
#include <string>

namespace Tvr
{
struct MarkupSpanRecord;
}

// Reference modes: 1 rich (drops become tokens, variables may be dropped, changes reported when the edit
// ends); any other value plain (drops inserted as they are, changes reported every frame).
inline constexpr int32_t kRichReferenceMode = 1;

// Shown (not being edited) the text takes previewLines lines; with growToLines above that, as many lines as
// the text needs up to growToLines. A text cut short ends in "...".
bool CollapsibleRichTextField(const char* id, const char* text, int32_t referenceMode, float width,
                              int32_t previewLines, int32_t editLines, std::string& out, int32_t growToLines = 0);
bool RichTextInput(const char* id, int32_t referenceMode, float width, int32_t editLines, float previewHeight,
                   std::string& out);
bool MultilineTextWithReferences(const char* id, const char* text, bool commitOnDeactivation, float width,
                                 int32_t minimumLines, std::string& out);
// Must follow the input it serves: the last item becomes the drop target. True when something was inserted.
bool AcceptTextReferenceDrop(const char* id, int32_t referenceMode, std::string& text);
void BeginRichTextEdit(const char* id, const char* text);
bool IsRichTextEditActive(const char* id);
// Position -1, or one beyond the text, means the end.
void InsertIntoRichTextEdit(const char* id, int32_t position, const char* insert, std::string& out);
// Byte position under the mouse, or -1 when the field is not being edited (it then starts editing).
int32_t RichTextDropCaret(const char* id, const char* text);
// Height of an input showing the text at that width, at least the given number of lines.
float RichTextHeight(const char* text, float width, int32_t lines);
// Draws at most maximumLines lines and returns how many the text took of them (all of them when it was cut);
// with no draw list it only counts.
int32_t DrawRichTextPreview(ImDrawList* list, const char* text, const Tvr::MarkupSpanRecord* spans, int32_t spanCount,
                            const ImVec2& topLeft, float width, float lineHeight, int32_t maximumLines);
// The edit buffer of an id (empty when it has none).
std::string GetRichTextBuffer(const char* id);
// Forgets every buffer, edit, request and cached layout (tests, and a new ImGui context).
void ResetRichTextState();
