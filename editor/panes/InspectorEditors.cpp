// The Inspector's own component editors. Sections:
//   [SECTION] Lookup and helpers
//   [SECTION] Action library
//   [SECTION] Dialog flow
//   [SECTION] Sprite animation
//   [SECTION] Particle emitter and its gradient
//   [SECTION] Path
//   [SECTION] Text box
#include "editor/panes/InspectorEditors.h"

#include "editor/panes/AnimationEditorPane.h"

#include "editor/interface/EditorInterface.h"
#include "editor/panes/DialogFlowPane.h"
#include "editor/shell/Alert.h"
#include "editor/shell/EditorShell.h"
#include "editor/shell/EditorWidgets.h"
#include "editor/shell/FieldNumbers.h"
#include "editor/shell/FieldTable.h"
#include "editor/shell/PaneWidgets.h"
#include "editor/windows/ImGui_BgFX.h"
#include "engine/core/Fields.h"
#include "engine/data/TextDatabase.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Draws the Inspector's custom sections for six component types and writes edits straight into the
// field instances it is handed. Find maps a type identifier to an editor; that editor opens its
// section, draws rows and special controls, and returns the changes merged through StrongerChange.
// Lists are fixed-capacity arrays edited in place, and moves, removals and count changes wait
// until the drawing loop is done, so indices stay valid while rows are drawn. Some edits bypass
// the fields and go to the engine through Tvr calls. The clip chosen for sprite animations is one
// static value, shared by every object inspected.
int32_t InspectorEditors::sChosenClip = -1;

namespace
{
// Limits the inner stops only. With the start and end colours added, the gradient row shows at
// most ten swatches.
constexpr int32_t kMaxGradientColors = 8;
// ImGui delivers a payload only to a target that asks for the same type string, so an action row
// cannot land on a gradient swatch or the reverse.
constexpr const char* kActionLibraryPayload = "ACTION_LIBRARY";
constexpr const char* kGradientStopPayload = "DND_GRADIENT_STOP";

// [SECTION] Lookup and helpers

int32_t FindField(const StructDescription* description, const char (&tag)[5])
{
    const int32_t id = Tvr::MakeTypeID(tag);
    for (int32_t i = 0; i < description->fieldCount; ++i)
    {
        if (description->fields[i].id == id)
        {
            return i;
        }
    }
    return -1;
}

// Sets fieldIndex on the caller's own context, and the value stays there afterwards. Editors that
// build rows by hand work on a copy of the context instead.
FieldChange Row(FieldRowContext& context, const StructDescription* description, FieldInstance* fields, int32_t index)
{
    context.fieldIndex = index;
    return FieldTable::DrawField(context, description, fields);
}

// The usable length of a list: its count, bounded by its capacity.
int32_t ListCount(const FieldInstance& list)
{
    // A count of 12 with a capacity of 8 gives 8, and a negative count gives 0. std::clamp
    // requires the capacity itself not to be negative.
    return list.value.entries == nullptr ? 0 : std::clamp(list.entryCount, 0, list.entryCapacity);
}

// Moves entry from to position to inside a list, the entries between shifting by one.
void MoveEntry(FieldInstance& list, int32_t from, int32_t to)
{
    const int32_t count = ListCount(list);
    // Positions outside the used part are ignored, so a caller may pass an index that has gone
    // stale; the list is then not marked as modified.
    if (from < 0 || from >= count || to < 0 || to >= count || from == to)
    {
        return;
    }
    FieldInstance* entries = list.value.entries;
    // The entry must be copied out first, because the memmove below overwrites its slot. Its own
    // modified flag travels with it.
    const FieldInstance moved = entries[from];
    if (from < to)
    {
        // Moving down closes the gap at from: with A B C D, from 1 to 3, C and D shift up and the
        // result is A C D B. The ranges overlap, which memmove allows and memcpy does not.
        std::memmove(entries + from, entries + from + 1, sizeof(FieldInstance) * static_cast<size_t>(to - from));
    }
    else
    {
        // Moving up opens a gap at to: with A B C D, from 3 to 1, B and C shift down and the
        // result is A D B C.
        std::memmove(entries + to + 1, entries + to, sizeof(FieldInstance) * static_cast<size_t>(from - to));
    }
    entries[to] = moved;
    list.modified = true;
}

// Removes entry index: later entries move up and the removed value waits past the end for a later "+".
void RemoveEntry(FieldInstance& list, int32_t index)
{
    const int32_t count = ListCount(list);
    if (index < 0 || index >= count)
    {
        return;
    }
    // Removing B from A B C first gives A C B, and the lower count then hides B. For the last
    // entry the move does nothing, which is why modified is set again below.
    MoveEntry(list, index, count - 1);
    list.entryCount = count - 1;
    list.modified = true;
}

// Changes only how many entries count as used; contents are left alone. An entry dropped by
// lowering the count therefore comes back with its old value when the count rises again, unless
// the caller resets it.
void SetCount(FieldInstance& list, int32_t count)
{
    list.entryCount = std::clamp(count, 0, list.entryCapacity);
    list.modified = true;
}

bool SmallCloseButton(const char* id, bool enabled)
{
    ImGui::SameLine();
    // Lowers the button by about a third of the text height so that it sits level with the framed
    // control before it. This must follow SameLine, which resets the vertical position.
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 0.3f * ImGui::GetFontSize());
    ImGui::BeginDisabled(!enabled);
    const bool pressed = PaneWidgets::CloseButton(id, false);
    ImGui::EndDisabled();
    return pressed;
}

// Begins an editor's section; false when the editor is done already: nothing to draw (state 0) or the
// section was closed (state 3, the section ended).
bool BeginEditorSection(FieldRowContext& context, const StructDescription* description, FieldInstance* fields,
                        int32_t minimumFields, FieldChange& state)
{
    state = FieldChange::None;
    // The minimum is what lets an editor index its leading fields by fixed position without
    // further checks. The action library asks for 2 and the text box for 6.
    if (description == nullptr || fields == nullptr || description->fieldCount < minimumFields)
    {
        return false;
    }
    state = FieldTable::BeginSection(description, fields);
    if (state == FieldChange::Closed)
    {
        // A closed section is ended here, so a caller that receives false must return at once and
        // not end it again. A caller that receives true has to call EndSection itself on its way
        // out.
        FieldTable::EndSection(context, description, fields);
        return false;
    }
    return true;
}

// The label is also the ImGui id, so a second "+" in the same id scope needs a suffix such as
// "+##choice".
bool SquareButton(const char* label, bool enabled)
{
    ImGui::BeginDisabled(!enabled);
    const bool pressed = PaneWidgets::EditorButton(label, ImVec2(25.0f, 25.0f));
    ImGui::EndDisabled();
    return pressed;
}
} // namespace

// Returns nullptr for a type without an editor in the table. All editors share one signature so
// they fit in it, which is why some take a component index they leave unnamed.
InspectorEditors::Editor InspectorEditors::Find(int32_t typeIdentifier)
{
    struct Entry
    {
        int32_t type;
        Editor editor;
    };
    static const Entry kEditors[] = {
        {Tvr::MakeTypeID("ACTL"), &InspectorEditors::ActionLibrary},
        {Tvr::MakeTypeID("DGFL"), &InspectorEditors::DialogFlow},
        {Tvr::MakeTypeID("FRAN"), &InspectorEditors::FrameAnimation},
        {Tvr::MakeTypeID("PART"), &InspectorEditors::Particles},
        {Tvr::MakeTypeID("PTHC"), &InspectorEditors::Path},
        {Tvr::MakeTypeID("TEXT"), &InspectorEditors::TextBox},
    };
    for (const Entry& entry : kEditors)
    {
        if (entry.type == typeIdentifier)
        {
            return entry.editor;
        }
    }
    return nullptr;
}

// [SECTION] Action library

FieldChange InspectorEditors::ActionLibrary(FieldRowContext& context, const StructDescription* description,
                                            FieldInstance* fields, int32_t)
{
    FieldChange state = FieldChange::None;
    if (!BeginEditorSection(context, description, fields, 2, state))
    {
        return state;
    }
    // The two lists are parallel: entry i of both makes up one row. Each move, removal or count
    // change below has to be applied to both, or names would end up beside the wrong actions.
    FieldInstance& names = fields[0];
    FieldInstance& actions = fields[1];
    // Taking the shorter list keeps every row index valid in both when their counts differ.
    const int32_t count = std::min(ListCount(names), ListCount(actions));
    // The loop only records what was asked for. Changing the lists while drawing would shift
    // entries under rows still to come.
    int32_t removeRow = -1;
    int32_t dragSource = -1;
    int32_t dropTarget = -1;
    const float width = ImGui::GetContentRegionAvail().x;
    if (ImGui::BeginTable("actions_table", 2, ImGuiTableFlags_RowBg | ImGuiTableFlags_Borders))
    {
        ImGui::TableSetupColumn("Name", ImGuiTableColumnFlags_WidthFixed, width * 0.7f);
        ImGui::TableSetupColumn("Action", ImGuiTableColumnFlags_WidthStretch);
        ImGui::TableHeadersRow();
        // One pass more than there are rows, to place the drop zone below the last one. Three rows
        // give zones 0 to 3, where zone i means "insert before row i".
        for (int32_t i = 0; i <= count; ++i)
        {
            if (i < count)
            {
                ImGui::TableNextRow();
                ImGui::TableNextColumn();
            }
            // A drop zone around the top edge of each row, and one below the last.
            const ImVec2 cell = ImGui::GetCursorScreenPos();
            const ImRect zone(ImVec2(cell.x + 4.0f, cell.y - 8.0f), ImVec2(cell.x + width, cell.y + 8.0f));
            char zoneId[32];
            std::snprintf(zoneId, sizeof(zoneId), "##_drop_%d", i);
            // The zones overlap the name fields, so they are submitted only while something is
            // being dragged.
            if (ImGui::GetDragDropPayload() != nullptr && ImGui::BeginDragDropTargetCustom(zone, ImGui::GetID(zoneId)))
            {
                // The payload is handed over only on the frame the mouse button is released, so a
                // hovering drag does not reorder anything. The size is checked before the bytes
                // are read as an index.
                if (const ImGuiPayload* payload = ImGui::AcceptDragDropPayload(kActionLibraryPayload);
                    payload != nullptr && payload->DataSize == sizeof(int32_t))
                {
                    dragSource = *static_cast<const int32_t*>(payload->Data);
                    dropTarget = i;
                }
                ImGui::EndDragDropTarget();
            }
            // The extra pass must stop here, since entries[count] is past the last used row.
            if (i == count)
            {
                break;
            }
            char id[32];
            std::snprintf(id, sizeof(id), "##_name_%d", i);
            char buffer[256];
            FieldInstance& name = names.value.entries[i];
            std::snprintf(buffer, sizeof(buffer), "%s", name.value.text != nullptr ? name.value.text : "");
            ImGui::SetNextItemWidth(-1.0f);
            if (TrackedInputBuffer(id, 0, buffer, sizeof(buffer)))
            {
                // The buffer is gone after this pass, so the field has to point at a copy of the
                // text. Both the entry and its list are marked as modified.
                name.value.text = FieldScratchCopy(buffer);
                name.modified = true;
                names.modified = true;
                state = StrongerChange(state, FieldChange::Editing);
            }
            // The drag source attaches to the item drawn just before it, the name field. ImGui
            // copies the row index into its own storage, so passing the address of the loop
            // variable is fine.
            if (ImGui::BeginDragDropSource(ImGuiDragDropFlags_SourceAllowNullID))
            {
                ImGui::SetDragDropPayload(kActionLibraryPayload, &i, sizeof(i));
                ImGui::TextUnformatted(buffer);
                ImGui::EndDragDropSource();
            }
            ImGui::TableNextColumn();
            // The part after "##" is not shown but keeps the id different for each row; without it
            // all the buttons would share one id.
            std::snprintf(id, sizeof(id), "Edit...##%d", i);
            if (PaneWidgets::EditorButton(id))
            {
                FieldTable::OpenActionEditor(actions.value.entries[i].value.identifier, context.objectId, buffer);
            }
            std::snprintf(id, sizeof(id), "X_%d", i);
            if (SmallCloseButton(id, true))
            {
                removeRow = i;
            }
        }
        ImGui::EndTable();
    }
    if (dragSource >= 0 && count > 1)
    {
        // Name fields are identified by row number. An input still active after the move would
        // carry its text over to whichever name now stands in that row.
        ImGui::ClearActiveID();
        // Turns "insert before zone" into a final index. Taking out a row above the zone shifts
        // the rest up by one: row 0 dropped on zone 3 ends at index 2, so A B C D becomes B C A D.
        // Row 3 dropped on zone 1 ends at 1. Row 2 dropped on zone 2 or 3, its own edges, gives 2
        // again and nothing changes.
        const int32_t target = dragSource < dropTarget ? dropTarget - 1 : dropTarget;
        if (target != dragSource && target >= 0 && target < count)
        {
            MoveEntry(names, dragSource, target);
            MoveEntry(actions, dragSource, target);
            state = StrongerChange(state, FieldChange::Committed);
        }
    }
    if (removeRow >= 0)
    {
        RemoveEntry(names, removeRow);
        RemoveEntry(actions, removeRow);
        state = StrongerChange(state, FieldChange::Committed);
    }
    if (SquareButton("+", count + 1 < names.entryCapacity && count + 1 < actions.entryCapacity))
    {
        // Both lists receive the same count, which also evens out lists that differed in length.
        // The new row shows whatever its slot held before.
        SetCount(names, count + 1);
        SetCount(actions, count + 1);
        state = StrongerChange(state, FieldChange::Committed);
    }
    ImGui::SameLine();
    if (SquareButton("-", count >= 1))
    {
        SetCount(names, count - 1);
        SetCount(actions, count - 1);
        state = StrongerChange(state, FieldChange::Committed);
    }
    FieldTable::EndSection(context, description, fields);
    return state;
}

// [SECTION] Dialog flow

FieldChange InspectorEditors::DialogFlow(FieldRowContext& context, const StructDescription* description,
                                         FieldInstance* fields, int32_t componentIndex)
{
    FieldChange state = FieldChange::None;
    if (!BeginEditorSection(context, description, fields, 2, state))
    {
        return state;
    }
    // The last two fields are the parallel lists drawn in the table below; everything before them
    // gets an ordinary row. With exactly two fields there are no ordinary rows.
    const int32_t choices = description->fieldCount - 2;
    for (int32_t i = 0; i < choices; ++i)
    {
        state = StrongerChange(state, Row(context, description, fields, i));
    }
    ImGui::Separator();
    ImGui::TextUnformatted("Choice objects");
    FieldInstance& boxes = fields[choices];
    FieldInstance& receivers = fields[choices + 1];
    const int32_t count = std::min(ListCount(boxes), ListCount(receivers));
    const ImVec4 header = ImGui::GetStyleColorVec4(ImGuiCol_Header);
    // Hovered and pressed headers take the resting colour, so the table header does not react to
    // the mouse. The two pushes are undone together after the table, whether or not it was drawn.
    ImGui::PushStyleColor(ImGuiCol_HeaderHovered, header);
    ImGui::PushStyleColor(ImGuiCol_HeaderActive, header);
    const float width = ImGui::GetContentRegionAvail().x;
    if (ImGui::BeginTable("choices_table", 2, ImGuiTableFlags_RowBg | ImGuiTableFlags_Borders))
    {
        const ImGuiTableColumnFlags fixed = ImGuiTableColumnFlags_NoSort | ImGuiTableColumnFlags_NoResize;
        ImGui::TableSetupColumn("Text Box", fixed | ImGuiTableColumnFlags_WidthFixed, width * 0.5f);
        ImGui::TableSetupColumn("Trigger Reciver", fixed);
        ImGui::TableHeadersRow();
        for (int32_t i = 0; i < count; ++i)
        {
            ImGui::TableNextRow();
            FieldInstance* lists[2] = {&boxes, &receivers};
            for (int32_t column = 0; column < 2; ++column)
            {
                ImGui::TableNextColumn();
                FieldInstance& entry = lists[column]->value.entries[i];
                FieldRowContext row = context;
                // Gives each cell an index of its own, distinct as long as a list has no more than
                // 256 entries. With choices at 3, row 2 gets 3 * 256 + 2 = 770 in the first column
                // and 1026 in the second. The context is a copy, so the caller's index is
                // untouched.
                row.fieldIndex = (choices + column) * 256 + i;
                int32_t byName = 0;
                int64_t value = entry.value.objectID;
                const char* valueText = nullptr;
                // A negative id means no object is referenced. That case, and an object without a
                // name, are shown as an empty string.
                const char* shown = value >= 0 ? Tvr::GetObjectName(static_cast<uint64_t>(value)) : nullptr;
                const FieldChange changed =
                    ObjectReferenceFieldEditor("##choice", shown != nullptr ? shown : "", row, 0, &byName, &value,
                                               &valueText, false, false, -1.0f);
                if (changed != FieldChange::None)
                {
                    // The reference editor works on a local copy of the id, which reaches the
                    // field only when a change is reported.
                    entry.value.objectID = value;
                    entry.modified = true;
                    lists[column]->modified = true;
                    state = StrongerChange(state, FieldChange::Editing);
                }
            }
        }
        ImGui::EndTable();
    }
    ImGui::PopStyleColor(2);
    if (SquareButton("+##choice", count + 1 < boxes.entryCapacity))
    {
        SetCount(boxes, count + 1);
        SetCount(receivers, count + 1);
        state = StrongerChange(state, FieldChange::Committed);
    }
    ImGui::SameLine();
    if (SquareButton("-##choice", count > 0))
    {
        SetCount(boxes, count - 1);
        SetCount(receivers, count - 1);
        state = StrongerChange(state, FieldChange::Committed);
    }
    ImGui::Separator();
    // Two equal buttons share the line: 208 pixels with a spacing of 8 gives 100 each. The lower
    // bound keeps the width positive in a very narrow pane.
    const float half = std::max((ImGui::GetContentRegionAvail().x - ImGui::GetStyle().ItemSpacing.x) * 0.5f, 1.0f);
    char label[48];
    // The component index keeps the ids apart when several such components are shown at once.
    std::snprintf(label, sizeof(label), "Edit...##%d", componentIndex);
    if (PaneWidgets::EditorButton(label, ImVec2(half, 25.0f)))
    {
        DialogFlowPane::Open(EditorShell::Get().fixedPanes[EditorShell::kInspector], context.objectId, componentIndex);
    }
    ImGui::SameLine();
    std::snprintf(label, sizeof(label), "Add Missing Actions##%d", componentIndex);
    // The actions are added only on a click, since && stops at an unpressed button. The alert
    // therefore appears only when a requested addition failed.
    if (PaneWidgets::EditorButton(label, ImVec2(half, 25.0f)) &&
        !Tvr::AddMissingDialogActions(context.objectId, componentIndex))
    {
        ShowAlert("Could not add missing actions!", "OK", nullptr);
        SetAlertDetail("Make sure the dialog script and action library fields are not empty.");
    }
    FieldTable::EndSection(context, description, fields);
    return state;
}

// [SECTION] Sprite animation

FieldChange InspectorEditors::FrameAnimation(FieldRowContext& context, const StructDescription* description,
                                             FieldInstance* fields, int32_t componentIndex)
{
    // The standard section draws all the fields, and the clip controls follow beneath it. Those
    // controls act through Tvr calls, so the returned state covers the field rows alone.
    const FieldChange state = FieldTable::DrawSection(context, description, fields);
    if (state == FieldChange::Closed)
    {
        return state;
    }
    ImGui::Spacing();
    const uint64_t object = context.objectId;
    // Read anew on each draw, so the toggles show what the engine currently holds.
    Tvr::FrameAnimationInfo info;
    Tvr::GetFrameAnimationInfo(info, object);
    if (info.sequenceCount > 0)
    {
        ImGui_BgFX::PushFont(ImGui_BgFX::kFontSmall);
        // The choice may come from another object with more clips. With clip 5 chosen and three
        // clips here, it falls back to 2, the last one; the initial -1 does the same. This has to
        // come before the label lookup below, which indexes with it.
        if (sChosenClip < 0 || sChosenClip >= info.sequenceCount)
        {
            sChosenClip = info.sequenceCount - 1;
        }
        // The engine stores one clip index, with -1 for none. The toggle reads as on only for that
        // clip, so turning it on for another clip replaces the earlier one.
        bool playOnStart = info.playOnStart == sChosenClip;
        if (EditorWidgets::Toggle("Play On Start", &playOnStart))
        {
            Tvr::SetFrameAnimationPlayOnStart(object, playOnStart ? sChosenClip : -1);
        }
        bool rewind = info.rewindWhenDisabled;
        if (EditorWidgets::Toggle("Rewind When Disabled", &rewind))
        {
            Tvr::SetFrameAnimationRewindWhenDisabled(object, rewind);
        }
        // Sized up front and filled completely before any pointer is taken. The labels point into
        // these strings, so adding or reassigning a name afterwards could leave them dangling.
        std::vector<std::string> names(static_cast<size_t>(info.sequenceCount));
        std::vector<const char*> labels;
        for (int32_t i = 0; i < info.sequenceCount; ++i)
        {
            Tvr::FrameAnimationSequenceInfo sequence;
            Tvr::GetFrameAnimationSequenceInfo(sequence, object, i);
            names[static_cast<size_t>(i)] = sequence.name != nullptr ? sequence.name : "";
        }
        for (const std::string& name : names)
        {
            labels.push_back(name.c_str());
        }
        int32_t chosen = sChosenClip;
        if (PaneWidgets::ThemedSearchableCombo("##_Clips", labels[static_cast<size_t>(chosen)], &chosen, labels.data(),
                                               info.sequenceCount))
        {
            sChosenClip = chosen;
        }
        ImGui::SameLine();
        char label[32];
        std::snprintf(label, sizeof(label), "Preview##%d", componentIndex);
        if (PaneWidgets::EditorButton(label))
        {
            Tvr::PlayFrameAnimationSequence(object, sChosenClip);
        }
        ImGui::PopFont();
    }
    char label[40];
    std::snprintf(label, sizeof(label), "Edit Clips...##%d", componentIndex);
    if (PaneWidgets::EditorButton(label, ImVec2(150.0f, 25.0f)))
    {
        AnimationEditorPane::Open(object);
    }
    return state;
}

// [SECTION] Particle emitter and its gradient

FieldChange InspectorEditors::Particles(FieldRowContext& context, const StructDescription* description,
                                        FieldInstance* fields, int32_t)
{
    FieldChange state = FieldChange::None;
    // No minimum is needed, because the special fields are found by tag rather than by position.
    if (!BeginEditorSection(context, description, fields, 0, state))
    {
        return state;
    }
    const int32_t start = FindField(description, "PCL0");
    const int32_t gradient = FindField(description, "PGCL");
    const int32_t end = FindField(description, "PCL1");
    const int32_t link = FindField(description, "PDRV");
    const int32_t rangeX = FindField(description, "PPSX");
    const int32_t rangeY = FindField(description, "PPSY");
    // The first test guards the lookup: a description without PDRV gives -1, which must not be
    // used as an index.
    const bool linked = link >= 0 && fields[link].value.objectID >= 0;
    for (int32_t i = 0; i < description->fieldCount; ++i)
    {
        // These two colours appear as the ends of the gradient row, so they get no rows of their
        // own.
        if (i == start || i == end)
        {
            continue;
        }
        // The combined row needs both end colours. If either is absent, the list falls through to
        // an ordinary row.
        if (i == gradient && start >= 0 && end >= 0)
        {
            state =
                StrongerChange(state, GradientRow(description->fields[i].label, fields[start], fields[i], fields[end]));
            continue;
        }
        // While PDRV refers to an object, the PPSX and PPSY rows stay visible but cannot be
        // edited.
        const bool disabled = linked && (i == rangeX || i == rangeY);
        ImGui::BeginDisabled(disabled);
        state = StrongerChange(state, Row(context, description, fields, i));
        ImGui::EndDisabled();
    }
    FieldTable::EndSection(context, description, fields);
    return state;
}

// Shows the start colour, the inner list and the end colour as one line of swatches. The picker
// writes directly into the colour it was opened for, while reordering, adding and deleting affect
// the inner list only.
FieldChange InspectorEditors::GradientRow(const char* label, FieldInstance& start, FieldInstance& list,
                                          FieldInstance& end)
{
    FieldChange state = FieldChange::None;
    ImGui::PushID("gradient_row");
    ImGui::AlignTextToFramePadding();
    ImGui::Text("%s ", label != nullptr ? label : "");
    ImGui::SameLine(ImGui::GetContentRegionAvail().x * 0.3f);
    // Remembered as the top left corner of the row, from which the area for dragging a stop away
    // is built later.
    const ImVec2 rowStart = ImGui::GetCursorScreenPos();
    const int32_t count = std::min(ListCount(list), kMaxGradientColors);
    // The two ends are counted in, so swatch numbers run one ahead of list indices. Three inner
    // colours give five swatches, where swatches 1 to 3 are entries 0 to 2.
    const int32_t stops = count + 2;
    int32_t dragFrom = -1;
    int32_t dropTo = -1;
    int32_t removeIndex = -1;
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(2.0f, ImGui::GetStyle().ItemSpacing.y));
    for (int32_t stop = 0; stop < stops; ++stop)
    {
        if (stop > 0)
        {
            ImGui::SameLine();
        }
        ImGui::PushID(stop);
        const bool isEnd = stop == 0 || stop == stops - 1;
        FieldInstance& instance = stop == 0 ? start : isEnd ? end : list.value.entries[stop - 1];
        // The colour is handled as four floats in a row starting at r, so red, green, blue and
        // alpha must stay adjacent and in that order.
        float* colour = &instance.value.color.r;
        if (isEnd)
        {
            // A thicker border in the text colour marks the two fixed ends. The same condition
            // guards the pops after the button, and the two must stay matched.
            ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 2.0f);
            ImGui::PushStyleColor(ImGuiCol_Border, ImGui::GetStyleColorVec4(ImGuiCol_Text));
        }
        const bool clicked = ImGui::ColorButton("##stop", ImVec4(colour[0], colour[1], colour[2], colour[3]),
                                                ImGuiColorEditFlags_AlphaPreview, ImVec2(22.0f, 22.0f));
        if (isEnd)
        {
            ImGui::PopStyleColor();
            ImGui::PopStyleVar();
        }
        // The ends cannot be dragged. The payload carries the list index, not the swatch number.
        if (!isEnd && ImGui::BeginDragDropSource())
        {
            const int32_t index = stop - 1;
            ImGui::SetDragDropPayload(kGradientStopPayload, &index, sizeof(index));
            ImGui::ColorButton("##dragged", ImVec4(colour[0], colour[1], colour[2], colour[3]));
            ImGui::EndDragDropSource();
        }
        if (ImGui::BeginDragDropTarget())
        {
            if (const ImGuiPayload* payload = ImGui::AcceptDragDropPayload(kGradientStopPayload);
                payload != nullptr && payload->DataSize == sizeof(int32_t))
            {
                dragFrom = *static_cast<const int32_t*>(payload->Data);
                // The ends accept drops too and stand for the nearest inner position. With three
                // inner colours, the first swatch gives 0, the last gives 2, and swatch 2 gives 1.
                dropTo = stop == 0 ? 0 : stop == stops - 1 ? count - 1 : stop - 1;
            }
            ImGui::EndDragDropTarget();
        }
        if (clicked)
        {
            // The popup name is the same for all swatches; the id pushed for each stop makes every
            // one a separate popup.
            ImGui::OpenPopup("##stop_picker");
        }
        if (ImGui::BeginPopup("##stop_picker"))
        {
            if (ImGui::ColorPicker4("##picker", colour, ImGuiColorEditFlags_PickerHueWheel))
            {
                instance.modified = true;
                // The list is marked even when the edited colour is one of the ends.
                list.modified = true;
                state = StrongerChange(state, FieldChange::Editing);
            }
            // Dragging inside the picker reports Editing each time the colour changes, and
            // Committed follows once the control is let go.
            if (ImGui::IsItemDeactivatedAfterEdit())
            {
                state = StrongerChange(state, FieldChange::Committed);
            }
            ImGui::EndPopup();
        }
        ImGui::PopID();
    }
    ImGui::SameLine();
    if (SquareButton("+", count < kMaxGradientColors && count < list.entryCapacity))
    {
        SetCount(list, count + 1);
        // After the count is raised, the old count is the index of the new entry. Its slot may
        // still hold a removed colour, so it is set to opaque black.
        FieldInstance& added = list.value.entries[count];
        added.value.color = Tvr::Color{0.0f, 0.0f, 0.0f, 1.0f};
        added.modified = true;
        state = StrongerChange(state, FieldChange::Committed);
    }
    ImGui::PopStyleVar();
    // An inner stop let go well away from the row is deleted.
    const ImRect area(rowStart, ImGui::GetItemRectMax());
    // Only looks at the current drag without accepting it, because a release outside the row has
    // no drop target to report it. The area above ends at the last item drawn, so the "+" button
    // must remain the final item before it.
    const ImGuiPayload* dragged = ImGui::GetDragDropPayload();
    if (dragged != nullptr && dragged->IsDataType(kGradientStopPayload) &&
        ImGui::IsMouseReleased(ImGuiMouseButton_Left) && dragged->DataSize == sizeof(int32_t))
    {
        ImRect outside = area;
        // Grows the area by 33 pixels on every side, so a drop that narrowly misses a swatch does
        // not delete the stop.
        outside.Expand(33.0f);
        if (!outside.Contains(ImGui::GetIO().MousePos))
        {
            removeIndex = *static_cast<const int32_t*>(dragged->Data);
        }
    }
    // Dropping a stop on its own place changes nothing. A drop on a swatch lies inside the area,
    // so one release cannot both move and delete.
    if (dragFrom >= 0 && dropTo >= 0 && dragFrom != dropTo)
    {
        MoveEntry(list, dragFrom, dropTo);
        state = StrongerChange(state, FieldChange::Committed);
    }
    else if (removeIndex >= 0 && removeIndex < count)
    {
        RemoveEntry(list, removeIndex);
        state = StrongerChange(state, FieldChange::Committed);
    }
    ImGui::PopID();
    return state;
}

// [SECTION] Path

FieldChange InspectorEditors::Path(FieldRowContext& context, const StructDescription* description,
                                   FieldInstance* fields, int32_t componentIndex)
{
    FieldChange state = FieldChange::None;
    if (!BeginEditorSection(context, description, fields, 1, state))
    {
        return state;
    }
    // Read only: the table lists the points, and changes to them go through the engine calls at
    // the end.
    const FieldInstance& points = fields[0];
    const int32_t count = ListCount(points);
    int32_t removePoint = -1;
    if (ImGui::BeginTable("spline_table", 3, ImGuiTableFlags_RowBg | ImGuiTableFlags_Borders))
    {
        ImGui::TableSetupColumn("Index", ImGuiTableColumnFlags_WidthFixed, 40.0f);
        ImGui::TableSetupColumn("Name");
        ImGui::TableSetupColumn("", ImGuiTableColumnFlags_WidthFixed, 30.0f);
        ImGui::TableHeadersRow();
        for (int32_t i = 0; i < count; ++i)
        {
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            ImGui::Text("%d:", i);
            ImGui::TableNextColumn();
            const char* name = points.value.entries[i].value.text;
            ImGui::TextUnformatted(name != nullptr ? name : "");
            ImGui::TableNextColumn();
            char id[32];
            std::snprintf(id, sizeof(id), "X_%d", i);
            ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 0.3f * ImGui::GetFontSize());
            // A point can be removed only while there are at least three, so a path edited here
            // keeps two. The "-" button below has the same limit.
            ImGui::BeginDisabled(count < 3);
            if (PaneWidgets::CloseButton(id, false))
            {
                removePoint = i;
            }
            ImGui::EndDisabled();
        }
        ImGui::EndTable();
    }
    const bool add = SquareButton("+", count + 1 < points.entryCapacity);
    ImGui::SameLine();
    const bool removeLast = SquareButton("-", count >= 3);
    // Field 0 is the list already shown as the table, so the ordinary rows start at 1.
    for (int32_t i = 1; i < description->fieldCount; ++i)
    {
        state = StrongerChange(state, Row(context, description, fields, i));
    }
    FieldTable::EndSection(context, description, fields);
    // The points change through the interface, which records the step itself: after the rows.
    if (add)
    {
        Tvr::AddPathPoint(context.objectId, componentIndex);
    }
    else if (removeLast)
    {
        // At most one of the three requests runs per draw, so the count taken at the top still
        // gives the last point. None of them alters the returned state.
        Tvr::RemovePathPoint(context.objectId, componentIndex, count - 1);
    }
    else if (removePoint >= 0)
    {
        Tvr::RemovePathPoint(context.objectId, componentIndex, removePoint);
    }
    return state;
}

// [SECTION] Text box

FieldChange InspectorEditors::TextBox(FieldRowContext& context, const StructDescription* description,
                                      FieldInstance* fields, int32_t componentIndex)
{
    FieldChange state = FieldChange::None;
    if (!BeginEditorSection(context, description, fields, 6, state))
    {
        return state;
    }
    // The fixed layout uses fields 0 and 1 as plain rows, 2 and 3 as the size, and 4 and 5 as the
    // two alignments. The loop further down takes everything from 6 on.
    state = StrongerChange(state, Row(context, description, fields, 0));
    state = StrongerChange(state, Row(context, description, fields, 1));

    // The justification and the vertical alignment as two groups of three icon buttons.
    const ImGuiStyle& style = ImGui::GetStyle();
    // Three buttons of 25 and the two gaps between them: 91 pixels with a spacing of 8.
    const float groupWidth = 3.0f * 25.0f + 2.0f * style.ItemSpacing.x;
    PushLabelColumn(groupWidth);
    FieldInstance& justification = fields[4];
    FieldInstance& alignment = fields[5];
    struct Choice
    {
        const char* id;
        const char* glyph;
    };
    // The order matters: a button's position in its array is the integer stored in the field, so
    // left is 0, centre 1 and right 2. The vertical choices follow the same rule.
    static const Choice kHorizontal[] = {
        {"##align_left", "\xef\x80\xb6"}, {"##align_center", "\xef\x80\xb7"}, {"##align_right", "\xef\x80\xb8"}};
    static const Choice kVertical[] = {
        {"##valign_top", "\xef\x81\xa2"}, {"##valign_middle", "\xef\x81\xbd"}, {"##valign_bottom", "\xef\x81\xa3"}};
    auto group = [&](const Choice(&choices)[3], FieldInstance& field)
    {
        for (int32_t i = 0; i < 3; ++i)
        {
            if (i > 0)
            {
                ImGui::SameLine();
            }
            if (PaneWidgets::EditorTabButton(choices[i].glyph, choices[i].id, ImVec2(25.0f, 25.0f),
                                             field.value.integer == i))
            {
                field.value.integer = i;
                field.modified = true;
                state = StrongerChange(state, FieldChange::Committed);
            }
        }
    };
    group(kHorizontal, justification);
    // After the first group the cursor is already on a new line, so this measures the full width
    // and must allow for both groups plus the gap. With groups of 91 that takes 202 pixels;
    // anything narrower puts the second group underneath.
    if (ImGui::GetContentRegionAvail().x >= 2.0f * groupWidth + 20.0f)
    {
        ImGui::SameLine(0.0f, 20.0f);
    }
    group(kVertical, alignment);
    PopLabelColumn();

    // "Box": the width and height side by side.
    ImGui::PushID("size_");
    FieldLabel("Box", true, true);
    // Measured before the fields are drawn. Where two fields of 90 fit side by side the captions
    // go beneath them; otherwise each caption follows its own field.
    const bool captionsBelow = ImGui::GetContentRegionAvail().x >= 180.0f + style.ItemSpacing.x;
    const float column = ImGui::GetCursorPosX();
    FieldInstance* sizes[2] = {&fields[2], &fields[3]};
    const char* captions[2] = {"Width", "Height"};
    for (int32_t i = 0; i < 2; ++i)
    {
        if (i > 0)
        {
            ImGui::SameLine();
        }
        FieldInstance& size = *sizes[i];
        std::string out;
        NumberFieldOptions options;
        options.showLabel = false;
        FieldRowContext row = context;
        // Matches the index of the field being edited, 2 for the width and 3 for the height, as a
        // normal row would have it.
        row.fieldIndex = 2 + i;
        ImGui::SetNextItemWidth(90.0f);
        const FieldChange changed =
            SliderValueField(captions[i], size.value.number, row, &size.variableId, &size.variableScope, out, options);
        if (changed != FieldChange::None)
        {
            // With a variable bound to the size, the stored number is left as it was. Otherwise
            // the edited text is parsed, and text that does not start with a number gives 0.
            if (size.variableId == 0)
            {
                size.value.number = std::strtof(out.c_str(), nullptr);
            }
            size.modified = true;
            state = StrongerChange(state, changed);
        }
        if (!captionsBelow)
        {
            ImGui::SameLine();
            ImGui::TextDisabled("%s", captions[i]);
        }
    }
    if (captionsBelow)
    {
        // Both offsets count from the left edge of the window, as column does, and place each
        // caption under its own field.
        ImGui::SetCursorPosX(column + 25.0f);
        ImGui::TextDisabled("Width");
        ImGui::SameLine(column + 135.0f);
        ImGui::TextDisabled("Height");
    }
    PopLabelColumn();
    ImGui::PopID();

    const int32_t key = FindField(description, "TKEY");
    const int32_t text = FindField(description, "TCTX");
    // A key the current database does not hold yet (a new box's "Lorem Ipsum") shows its text from the
    // built-in database: the key is named all the same, and the text said to be shared and not yet the author's.
    std::string database;
    // An empty result means there is no such key, and the loop then draws the key and text fields
    // as ordinary rows.
    const std::string missingKey = Tvr::GetTextBoxKeyMissingFromDatabase(context.objectId, componentIndex, database);
    for (int32_t i = 6; i < description->fieldCount; ++i)
    {
        if (i == key && !missingKey.empty())
        {
            FieldRowContext row = context;
            row.fieldIndex = i;
            const FieldInfo& info = description->fields[i];
            const FieldChange changed = ChoiceFieldEditor(info.label, &fields[i].value.integer, row, info.choices,
                                                          info.choiceCount, true, missingKey.c_str());
            // Keeps a flag that was set earlier; assigning only the new result would clear it on
            // the next draw without a change.
            fields[i].modified = fields[i].modified || changed != FieldChange::None;
            state = StrongerChange(state, changed);
            continue;
        }
        state = StrongerChange(state, Row(context, description, fields, i));
        if (i == text && !missingKey.empty())
        {
            // The wrap position is given in window coordinates, so the cursor position is added to
            // the remaining width to reach the right edge.
            ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + ImGui::GetContentRegionAvail().x);
            if (missingKey == Tvr::TextDatabase::kNewBoxKey)
            {
                // Every new box shares this key: what is typed goes under a key of this box's own.
                ImGui::TextDisabled("The placeholder text of the key \"%s\", which every new text box shows. "
                                    "Typing here gives this box a key of its own, \"%s\", in the text database "
                                    "\"%s\".",
                                    missingKey.c_str(), Tvr::ProposeOwnTextKey(context.objectId).c_str(),
                                    database.c_str());
            }
            else
            {
                ImGui::TextDisabled("The text of the key \"%s\", shared by every text box that shows it. The key is "
                                    "not in the text database \"%s\" yet: typing here adds it.",
                                    missingKey.c_str(), database.c_str());
            }
            ImGui::PopTextWrapPos();
        }
        // The button is drawn only directly after the text field, whether or not the key is
        // missing, because && skips it for every other row.
        if (i == text &&
            PaneWidgets::EditorButton("Open in Text Database Editor", ImVec2(ImGui::GetContentRegionAvail().x, 25.0f)))
        {
            EditorShell::Get().OpenTextDatabaseEditor();
        }
    }
    FieldTable::EndSection(context, description, fields);
    return state;
}
