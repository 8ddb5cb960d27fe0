#pragma once
// The Inspector's editors for the six component kinds the plain field table does not draw: the action
// library, the dialog flow, the sprite animation, the particle emitter, the path and the text box. Each
// draws the component's closable section for one frame, edits the component's field array in place or
// calls the editor interface, and answers a FieldChange as the field table does (3: the section's close
// button was pressed); the Inspector writes the fields back. Main thread only, inside the Inspector's window.

#include "editor/shell/FieldEditors.h"

#include <cstdint>

struct StructDescription;
struct FieldInstance;

class InspectorEditors
{
public:
    // The editor for the type identifier, null for a kind the field table draws.
    using Editor = FieldChange (*)(FieldRowContext& context, const StructDescription* description,
                                   FieldInstance* fields, int32_t componentIndex);
    static Editor Find(int32_t typeIdentifier);

    static FieldChange ActionLibrary(FieldRowContext& context, const StructDescription* description,
                                     FieldInstance* fields, int32_t componentIndex);
    static FieldChange DialogFlow(FieldRowContext& context, const StructDescription* description, FieldInstance* fields,
                                  int32_t componentIndex);
    static FieldChange FrameAnimation(FieldRowContext& context, const StructDescription* description,
                                      FieldInstance* fields, int32_t componentIndex);
    static FieldChange Particles(FieldRowContext& context, const StructDescription* description, FieldInstance* fields,
                                 int32_t componentIndex);
    static FieldChange Path(FieldRowContext& context, const StructDescription* description, FieldInstance* fields,
                            int32_t componentIndex);
    static FieldChange TextBox(FieldRowContext& context, const StructDescription* description, FieldInstance* fields,
                               int32_t componentIndex);

    // The gradient row of the particle colours: start colour, the list's colours, end colour.
    static FieldChange GradientRow(const char* label, FieldInstance& start, FieldInstance& list, FieldInstance& end);

    // The sprite animation clip chosen in any Inspector: one value for the editor's life.
    static int32_t sChosenClip;
};
