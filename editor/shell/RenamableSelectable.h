#pragma once
// A selectable row whose label turns into a text field for renaming in place. ImGui 1.86 can start its
// temporary text input only from a click on the input itself, so the row keeps its own renaming state (the
// one input being renamed, editor-wide) and activates the input in the frame the rename starts. Main thread
// only, inside an ImGui window.

#include "editor/shell/EditorWidgets.h"

#include <cstddef>
#include <cstdint>

namespace EditorWidgets
{
enum RenameMode : int32_t
{
    RenameNever = 0,
    RenameOnClick = 1,
    // A second click on the row that stays a single click (not a double click, not a drag).
    RenameOnSlowSecondClick = 2,
};

// The row under the identifier scope `id`, showing the buffer's text. The caller fills the buffer with the
// current name every frame. True when the row was pressed, and when a rename was confirmed (Enter, or the
// field left after a change): the text is then in the buffer. Escape ends a rename without a change. The
// mode says how clicks start a rename; StartRenaming starts one in any mode.
bool RenamableSelectable(const char* id, bool selected, ImGuiSelectableFlags flags, int32_t renameMode, char* buffer,
                         size_t bufferSize, const ImVec2& size, const RowColors& colors, bool drawIdleBackground);
// The time a released click waits before it becomes a rename (a double click would arrive first).
constexpr double kRenameClickDelay = 0.3;
// Whether the row of that identifier scope is being renamed (in the current window's id stack).
bool IsRenaming(const char* id);
// Starts renaming the row of that identifier scope (in the current window's id stack) in its next draw.
void StartRenaming(const char* id);
// Forgets any rename under way (tests, and a new ImGui context).
void ResetRenameState();
} // namespace EditorWidgets

namespace PaneWidgets
{
// The renamable row in the theme's list colours (set A), without an idle background.
bool ThemedRenamableSelectable(const char* id, bool selected, ImGuiSelectableFlags flags, int32_t renameMode,
                               char* buffer, size_t bufferSize, const ImVec2& size = ImVec2(0, 0));
} // namespace PaneWidgets
