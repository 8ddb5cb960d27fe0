/*
 * Draws a described object's fields as rows and writes edits straight into the caller's
 * FieldInstance array. DrawSection brackets DrawFieldRange with BeginSection and EndSection; the
 * range skips rows that IsRowShown rejects and hands the others to DrawFieldRow, which picks an
 * editor by field type. An instance with a positive entryCapacity goes to DrawArray, which calls
 * DrawFieldRow again for its elements. Changes travel back up the same path, merged with
 * StrongerChange, and DrawFieldRow sets the modified flag on the way. The action editor hooks are
 * the only state kept here between frames.
 */
#include "editor/shell/FieldTable.h"

#include "editor/interface/EditorInterface.h"
#include "editor/shell/FieldNumbers.h"
#include "editor/shell/PaneWidgets.h"
#include "editor/windows/ImGui_BgFX.h"

#include <imgui/imgui_internal.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace FieldTable
{
namespace
{
// Both pointers are null until SetActionEditorHooks runs, so OpenActionEditor tests each before
// calling it.
ActionEditorHooks sHooks;

// Pushes exactly one font in either case: an empty slot pushes the current font again, so the
// caller's PopFont stays balanced.
void PushFontSlot(int slot)
{
    ImFont* font = ImGui_BgFX::GetFont(slot);
    ImGui::PushFont(font != nullptr ? font : ImGui::GetFont());
}

// Draws the elements as unlabelled rows of a one-column table, then the "+" and "-" buttons. The
// buttons change only entryCount, and DrawFieldRow sets the array's modified flag from the state
// returned here.
FieldChange DrawArray(const FieldRowContext& context, FieldInstance& instance, const FieldInfo& info, bool showLabel)
{
    if (!FieldLabel(info.label, showLabel, true))
    {
        ImGui::Dummy(ImVec2(ImGui::GetContentRegionAvail().x * 0.3f, 1.0f));
    }
    const ImGuiStyle& style = ImGui::GetStyle();
    ImGui::PushItemWidth(ImGui::GetContentRegionAvail().x - style.WindowPadding.x - style.FramePadding.x);
    char tableId[160];
    std::snprintf(tableId, sizeof(tableId), "##_%s_%u_table", info.label != nullptr ? info.label : "",
                  static_cast<unsigned>(info.id));
    FieldChange state = FieldChange::None;
    // The count is read once, before the buttons, so a press shows its added or removed row from
    // the next frame on.
    const int32_t count = instance.entryCount;
    FieldInstance* entries = instance.value.entries;
    if (ImGui::BeginTable(tableId, 1))
    {
        ImGui::TableSetupColumn("Field");
        for (int32_t i = 0; entries != nullptr && i < count && i < instance.entryCapacity; ++i)
        {
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            FieldRowContext element = context;
            // Elements get an index derived from their array's row: element 2 of row 3 becomes 3 *
            // 256 + 2 = 770. The copy leaves the caller's context untouched.
            element.fieldIndex = context.fieldIndex * 256 + i;
            state = StrongerChange(state, DrawFieldRow(element, entries[i], info, false));
        }
        ImGui::EndTable();
    }
    // The array holds at most capacity - 1 elements; removing keeps the element's value for a later "+".
    ImGui::BeginDisabled(count + 1 >= instance.entryCapacity);
    // With a capacity of 8 the button works up to a count of 6 and is disabled at 7, because 7 + 1
    // reaches the capacity.
    if (ImGui::Button("+", ImVec2(25, 25)))
    {
        instance.entryCount = count + 1;
        state = FieldChange::Committed;
    }
    ImGui::EndDisabled();
    ImGui::SameLine();
    ImGui::BeginDisabled(count <= 0);
    // Disabled at zero, so the count cannot go negative here.
    if (ImGui::Button("-", ImVec2(25, 25)))
    {
        instance.entryCount = count - 1;
        state = FieldChange::Committed;
    }
    ImGui::EndDisabled();
    ImGui::PopItemWidth();
    PopLabelColumn();
    return state;
}

// Answers None even when pressed, so DrawFieldRow does not mark the field as modified.
FieldChange EditButton(const FieldRowContext& context, FieldInstance& instance, const FieldInfo& info, bool showLabel)
{
    const bool labelled = FieldLabel(info.label, showLabel, true);
    char id[48];
    std::snprintf(id, sizeof(id), "Edit...##%d", context.fieldIndex);
    // Opening the sequence's window changes nothing: the scene stays as saved.
    if (PaneWidgets::EditorButton(id, ImVec2(100, 25)))
    {
        // The field's label becomes the window title only when FieldLabel reported it; otherwise
        // the title is null.
        OpenActionEditor(instance.value.identifier, context.objectId, labelled ? info.label : nullptr);
    }
    PopLabelColumn();
    return FieldChange::None;
}
} // namespace

// A title from the find hook wins and that window is focused, so the open hook runs only when no
// window shows the sequence. With neither hook installed nothing happens.
void OpenActionEditor(uint64_t sequence, uint64_t objectId, const char* title)
{
    const char* open = sHooks.find != nullptr ? sHooks.find(sequence) : nullptr;
    if (open != nullptr)
    {
        ImGui::SetWindowFocus(open);
    }
    else if (sHooks.open != nullptr)
    {
        sHooks.open(sequence, objectId, title);
    }
}

void SetActionEditorHooks(const ActionEditorHooks& hooks)
{
    sHooks = hooks;
}

// The index is checked before the description's field array is read. Rows without a label are
// refused whatever their type, so a HorizontalRule or SameLine field also needs a non-empty label
// to take effect in DrawFieldRange. Array elements do not pass through here, since DrawArray calls
// DrawFieldRow directly.
bool IsRowShown(const StructDescription& description, const FieldInstance* instances, int32_t index)
{
    if (index < 0 || index >= description.fieldCount || description.fields == nullptr)
    {
        return false;
    }
    const char* label = description.fields[index].label;
    if (label == nullptr || label[0] == '\0')
    {
        return false;
    }
    return Tvr::IsFieldShown(description, instances, index);
}

// Leaves three things open for EndSection to undo: the ID scope, the small font and the indent. A
// null description pushes nothing, and EndSection likewise pops nothing for it.
FieldChange BeginSection(const StructDescription* description, const void* identity)
{
    if (description == nullptr)
    {
        return FieldChange::None;
    }
    ImGui::PushID(identity);
    PushFontSlot(ImGui_BgFX::kFontSmall);
    // The bold font covers just the header and is popped after it, which leaves the small font in
    // force for the rows.
    PushFontSlot(ImGui_BgFX::kFontSmallBold);
    const bool closed = PaneWidgets::ClosableSectionHeader(description->name != nullptr ? description->name : "", true);
    ImGui::PopFont();
    ImGui::Indent(ImGui::GetStyle().FramePadding.x);
    return closed ? FieldChange::Closed : FieldChange::None;
}

void EndSection(const FieldRowContext& context, const StructDescription* description, FieldInstance* instances)
{
    (void)context;
    (void)instances;
    if (description == nullptr)
    {
        return;
    }
    // Undoes BeginSection in reverse order. The indent is read from the style again, so
    // FramePadding.x must have the same value here as when the section began.
    ImGui::Unindent(ImGui::GetStyle().FramePadding.x);
    ImGui::PopFont();
    ImGui::PopID();
}

FieldChange DrawSection(FieldRowContext& context, const StructDescription* description, FieldInstance* instances)
{
    if (description == nullptr)
    {
        return FieldChange::None;
    }
    FieldChange state = BeginSection(description, instances);
    // A closed section skips its rows but still reaches EndSection, because BeginSection has
    // already pushed its ID, font and indent.
    if (state != FieldChange::Closed)
    {
        state = DrawFieldRange(context, description, instances, 0, description->fieldCount - 1);
    }
    EndSection(context, description, instances);
    return state;
}

FieldChange DrawFieldRange(FieldRowContext& context, const StructDescription* description, FieldInstance* instances,
                           int32_t first, int32_t last)
{
    if (description == nullptr || instances == nullptr)
    {
        return FieldChange::None;
    }
    FieldChange state = FieldChange::None;
    // Both ends are clamped: with 5 fields, a range of -1 to 99 draws rows 0 to 4. With no fields
    // the end is -1 and the loop does not run.
    const int32_t end = std::min(last, description->fieldCount - 1);
    for (int32_t i = std::max(first, 0); i <= end; ++i)
    {
        if (!IsRowShown(*description, instances, i))
        {
            continue;
        }
        // Written into the caller's context, which therefore holds the index of the last drawn row
        // after the call. Skipped rows leave it unchanged.
        context.fieldIndex = i;
        const FieldRowContext row = context;
        state = StrongerChange(state, DrawFieldRow(row, instances[i], description->fields[i], true));
    }
    return state;
}

FieldChange DrawField(const FieldRowContext& context, const StructDescription* description, FieldInstance* instances)
{
    // IsRowShown also refuses an index outside the description, so it has to pass before the two
    // subscripts below are evaluated.
    if (description == nullptr || instances == nullptr || !IsRowShown(*description, instances, context.fieldIndex))
    {
        return FieldChange::None;
    }
    return DrawFieldRow(context, instances[context.fieldIndex], description->fields[context.fieldIndex], true);
}

// Draws one value and stores an edit back into the instance. Cases that break reach the modified
// flag at the end; Label, HorizontalRule, SameLine and unknown types return None directly and
// never set it.
FieldChange DrawFieldRow(const FieldRowContext& context, FieldInstance& instance, const FieldInfo& info, bool showLabel)
{
    // A positive capacity marks an array, whatever the field's type. An edited element is flagged
    // by its own nested call and the array is flagged here as well.
    if (instance.entryCapacity > 0)
    {
        const FieldChange state = DrawArray(context, instance, info, showLabel);
        if (state != FieldChange::None)
        {
            instance.modified = true;
        }
        return state;
    }
    const char* label = info.label;
    FieldChange state = FieldChange::None;
    std::string out;
    switch (info.type)
    {
    case FieldType::Integer:
    case FieldType::Float:
    {
        const bool isFloat = info.type == FieldType::Float;
        NumberFieldOptions options;
        options.valueMode = instance.valueMode;
        options.showLabel = showLabel;
        options.minimum = info.minimum;
        options.maximum = info.maximum;
        options.step = info.step;
        options.allowActionParameters = context.actionParameters;
        const float value = isFloat ? instance.value.number : static_cast<float>(instance.value.integer);
        state = NumberValueField(isFloat, label, value, context, &instance.variableId, &instance.variableScope, out,
                                 options);
        // While a variable is bound the literal keeps its old value, and only the modified flag
        // records the change. The text in out is parsed just when variableId is 0 after the editor
        // has run.
        if (state != FieldChange::None && instance.variableId == 0)
        {
            if (isFloat)
            {
                instance.value.number = std::strtof(out.c_str(), nullptr);
            }
            else
            {
                // Out-of-range input saturates instead of wrapping: "3000000000" is stored as
                // 2147483647. Text without a leading number parses as 0.
                const long parsed = std::strtol(out.c_str(), nullptr, 10);
                instance.value.integer = static_cast<int32_t>(parsed > INT32_MAX   ? INT32_MAX
                                                              : parsed < INT32_MIN ? INT32_MIN
                                                                                   : parsed);
            }
        }
        break;
    }
    case FieldType::Label:
        LabelFieldView(label, instance.value.text, context, showLabel);
        return FieldChange::None;
    case FieldType::String:
        state = StringFieldEditor(label, instance.value.text, context, out, showLabel);
        if (state != FieldChange::None)
        {
            // The string out dies when this call returns, so the instance must point at a scratch
            // copy rather than into out.
            instance.value.text = FieldScratchCopy(out);
        }
        break;
    case FieldType::Color:
    case FieldType::ColorHSV:
    {
        // The editor works on a local array, and the instance's colour is overwritten only when a
        // change is reported.
        float rgba[4] = {instance.value.color.r, instance.value.color.g, instance.value.color.b,
                         instance.value.color.a};
        state = ColorFieldEditor(label, rgba, context, info.type == FieldType::ColorHSV, showLabel);
        if (state != FieldChange::None)
        {
            instance.value.color.r = rgba[0];
            instance.value.color.g = rgba[1];
            instance.value.color.b = rgba[2];
            instance.value.color.a = rgba[3];
        }
        break;
    }
    case FieldType::StringList:
        state = ChoiceFieldEditor(label, &instance.value.integer, context, info.choices, info.choiceCount, showLabel);
        break;
    case FieldType::DynamicStringList:
        // The size is divided by 8 to get the number of choices, so a dynamicChoicesSize of 24
        // offers 3 entries.
        state = ChoiceFieldEditor(label, &instance.value.integer, context, instance.dynamicChoices,
                                  instance.dynamicChoicesSize / 8, showLabel);
        break;
    case FieldType::Boolean:
        state = BoolFieldEditor(label, &instance.value.boolean, context, showLabel);
        break;
    case FieldType::ObjectReference:
    {
        const char* shown = nullptr;
        // A textual reference shows its stored text, any other the name looked up from its object
        // id. A missing or empty name is replaced by question marks so the field is not blank.
        if (instance.referenceIsText != 0)
        {
            shown = instance.value.text;
        }
        else
        {
            shown = Tvr::GetObjectName(static_cast<uint64_t>(instance.value.objectID));
        }
        if (shown == nullptr || shown[0] == '\0')
        {
            shown = "????";
        }
        state = ObjectReferenceFieldEditor(label, shown, context, instance.referenceMode, &instance.referenceIsText,
                                           &instance.value.objectID, &instance.value.text, instance.referenceMode != 2,
                                           showLabel, -1.0f);
        break;
    }
    case FieldType::ActionObject:
        state = EditButton(context, instance, info, showLabel);
        break;
    case FieldType::AssetReference:
        state = TextFieldEditor(label, instance.value.text, context, out, showLabel);
        if (state != FieldChange::None)
        {
            // A cleared path is no path at all.
            instance.value.text = out.empty() ? nullptr : FieldScratchCopy(out);
        }
        break;
    case FieldType::AutocompleteString:
    {
        const bool none = info.choices == nullptr || info.choiceCount <= 0;
        // With no choices the field is still drawn, but greyed out and not editable. EndDisabled
        // must follow on every path.
        ImGui::BeginDisabled(none);
        state = AutocompleteFieldEditor(label, &instance.value.text, context, info.choices, info.choiceCount, out,
                                        showLabel);
        ImGui::EndDisabled();
        if (state != FieldChange::None)
        {
            instance.value.text = FieldScratchCopy(out);
        }
        break;
    }
    case FieldType::MultilineString:
        state = MultilineFieldEditor(label, instance.value.text, context, out, showLabel, 0.0f, 0);
        if (state != FieldChange::None)
        {
            instance.value.text = FieldScratchCopy(out);
        }
        break;
    case FieldType::HorizontalRule:
        ImGui::Separator();
        return FieldChange::None;
    case FieldType::ListReference:
    {
        const char* name =
            Tvr::GetListName(instance.value.identifier, instance.listSource, static_cast<uint64_t>(instance.listOwner));
        state = ListReferenceFieldEditor(label, name, context, &instance.value.identifier, &instance.listSource,
                                         &instance.listOwner, true);
        break;
    }
    case FieldType::ChannelList:
        state = ChannelFieldEditor(label, &instance.value.objectID, context, showLabel);
        break;
    case FieldType::SameLine:
        ImGui::SameLine();
        return FieldChange::None;
    default:
        return FieldChange::None;
    }
    if (state != FieldChange::None)
    {
        // Reached only by the types that break out of the switch, so the flag is set for bound
        // variables and references as well as for literals.
        instance.modified = true;
    }
    return state;
}
} // namespace FieldTable
