#pragma once
// The form that shows and edits the reflected fields of one describable object (a component, an action,
// an asset's import settings): one row per field, a label column on the left and beside it the editor
// chosen by the field's type. It edits the caller's field array in place and answers a FieldChange; the
// caller writes the array back through the editor interface, which records the undo step. Texts stored
// into the array live until the next ImGui frame, so callers write back within the frame. Stateless
// between frames. Main thread only, inside a pane's window.

#include "editor/shell/FieldEditors.h"
#include "engine/core/Fields.h"

#include <cstdint>

namespace FieldTable
{
// Pushes the identity and the section fonts and draws the closable header; 3 when its close button was
// pressed. With a description, EndSection must follow exactly once, whatever this answered.
FieldChange BeginSection(const StructDescription* description, const void* identity);
void EndSection(const FieldRowContext& context, const StructDescription* description, FieldInstance* instances);
// BeginSection, every row unless closed, EndSection. 3 when closed, else the strongest row state.
FieldChange DrawSection(FieldRowContext& context, const StructDescription* description, FieldInstance* instances);
// Rows first to min(last, count - 1), hidden rows skipped; each row's index goes into context.fieldIndex.
FieldChange DrawFieldRange(FieldRowContext& context, const StructDescription* description, FieldInstance* instances,
                           int32_t first, int32_t last);
// The single row context.fieldIndex, unless hidden.
FieldChange DrawField(const FieldRowContext& context, const StructDescription* description, FieldInstance* instances);
FieldChange DrawFieldRow(const FieldRowContext& context, FieldInstance& instance, const FieldInfo& info,
                         bool showLabel);
// Whether a row is drawn at all: it has a name and no hidden parent chain or unlisted parent value.
bool IsRowShown(const StructDescription& description, const FieldInstance* instances, int32_t index);

// "Edit..." of a nested action sequence: find answers the title of an open action editor window showing the
// sequence (null for none) and marks it open; open creates a window for it and hands it to the shell. Until
// the shell installs them the button reports its press and opens nothing.
struct ActionEditorHooks
{
    const char* (*find)(uint64_t sequence) = nullptr;
    void (*open)(uint64_t sequence, uint64_t objectId, const char* title) = nullptr;
};
void SetActionEditorHooks(const ActionEditorHooks& hooks);
// Focuses the open action editor window of the sequence, else opens one through the hooks.
void OpenActionEditor(uint64_t sequence, uint64_t objectId, const char* title);
} // namespace FieldTable
