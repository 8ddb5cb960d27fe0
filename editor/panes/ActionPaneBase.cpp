// ImVec2 arithmetic, before anything includes ImGui.
#define IMGUI_DEFINE_MATH_OPERATORS
#include "editor/panes/ActionPaneBase.h"

#include "editor/interface/EditorInterface.h"
#include "editor/shell/FieldTable.h"
#include "editor/shell/PaneWidgets.h"
#include "editor/windows/ImGui_BgFX.h"
#include "engine/core/Fields.h"
#include "engine/sequence/Action.h"

#include <imgui/imgui.h>
#include <imgui/imgui_internal.h>

#include <algorithm>
#include <cstdio>

namespace
{
// The first two are the kinds whose rows draw a case table in place of the plain field list; the
// third is the id of a field, matched against field descriptions and not against action kinds.
constexpr uint32_t kCaseStatement = Tvr::MakeTypeID("ATSW");
constexpr uint32_t kObjectOverlap = Tvr::MakeTypeID("ATCO");
constexpr uint32_t kWaitField = Tvr::MakeTypeID("WAIT");
// The sequence waits for the action; the sequence goes on at once.
constexpr const char* kWaitGlyph = "\xEF\x80\x97";   // U+F017
constexpr const char* kNoWaitGlyph = "\xEF\x80\xA3"; // U+F063

int32_t RowResult(FieldChange change)
{
    return change == FieldChange::Committed ? ActionPaneBase::kRowCommitted
           : change == FieldChange::Editing ? ActionPaneBase::kRowEditing
                                            : ActionPaneBase::kRowUnchanged;
}

// Relies on the row results rising in weight: unchanged 0, editing 1, committed 2, delete 3. A row
// with one field still being edited and another committed thus reports max(1, 2) = 2. Renumbering
// the constants in the header would break this.
int32_t Stronger(int32_t a, int32_t b)
{
    return std::max(a, b);
}

// Sets an array's element count, keeping it inside the array's capacity.
void SetCount(FieldInstance& field, int32_t count)
{
    // One slot of the capacity stays unused: a capacity of 8 allows at most 7 entries, and a
    // capacity of 0 or 1 allows none.
    field.entryCount = std::clamp(count, 0, std::max(field.entryCapacity - 1, 0));
    field.modified = true;
}
} // namespace

ActionPaneBase::ActionPaneBase(int32_t paneId, const char* paneTitle) : Pane(paneId, paneTitle) {}

void ActionPaneBase::EndWindow(const uint16_t* stageTextures)
{
    // A request lasts until a frame drew rows: a pane hidden behind its tab keeps it.
    if (mRowsDrawn)
    {
        expandAllRequest = false;
    }
    mRowsDrawn = false;
    Pane::EndWindow(stageTextures);
}

// Works on ImGui's last submitted item, so it has to be called right after the widget it names,
// before another item replaces that rectangle. The name is copied into a string, so callers may
// reuse their label buffer.
void ActionPaneBase::NoteItem(const char* name, uint64_t sequence, int32_t index)
{
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    drawnItems.push_back(DrawnItem{name, sequence, index, {min.x, min.y, max.x, max.y}});
}

// Only the low 32 bits of the action's object id go into the key. Code that reads or sets a row's
// open state must build the key here, since this text is what finds the stored value.
void ActionPaneBase::RowStateKey(uint64_t actionObject, char* key, size_t size)
{
    std::snprintf(key, size, " ##actionarrow%ul", static_cast<unsigned>(actionObject & 0xFFFFFFFFu));
}

// Draws the contents into the upper of two draw channels and the background into the lower one,
// edits fields in place and returns the strongest change seen. Without a description it draws
// nothing, returns unchanged and leaves cursorAfter unwritten; that return comes before the first
// push, so the ID, clip and channel stacks stay balanced.
int32_t ActionPaneBase::DrawActionRow(const Tvr::ActionDescription* info, FieldInstance* fields, uint64_t owner,
                                      uint64_t sequence, int32_t index, const ImVec4& colour, ImVec2* cursorAfter)
{
    if (info == nullptr || info->description == nullptr)
    {
        return kRowUnchanged;
    }
    const StructDescription& description = *info->description;
    const ImGuiStyle& style = ImGui::GetStyle();
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    // Set only past the description check, so a call that draws nothing does not use up a pending
    // expand or collapse request.
    mRowsDrawn = true;
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    const ImU32 fill = ImGui::ColorConvertFloat4ToU32(colour);
    ImGui::PushID(fields);
    char label[16];
    std::snprintf(label, sizeof(label), "%d", index);

    drawList->PushClipRect(window->InnerRect.Min, window->InnerRect.Max, true);
    drawList->ChannelsSplit(2);
    drawList->ChannelsSetCurrent(1);

    const ImVec2 origin = ImGui::GetCursorScreenPos();
    ImGui::SetCursorScreenPos(origin + style.FramePadding);
    ImGui::BeginGroup();

    char key[48];
    RowStateKey(Tvr::GetActionObjectId(index, sequence), key, sizeof(key));
    // Stored before the state is read below, so the row already obeys the request in the frame
    // that carries it.
    if (expandAllRequest)
    {
        PaneWidgets::SetStoredInt(key, expandAllState ? 1 : 0);
    }
    // A row with no stored state counts as open. The old state is kept because ArrowToggle returns
    // the new one, and a difference between them is what shows a click.
    const bool before = PaneWidgets::GetStoredInt(key, 1) != 0;
    bool open = PaneWidgets::ArrowToggle(key, true);
    NoteItem("arrow", sequence, index);
    if (open != before && ImGui::GetIO().KeyAlt)
    {
        expandAllRequest = true;
        expandAllState = open;
    }
    ImGui::SameLine();
    const ImVec2 barAt = ImGui::GetCursorPos();
    char id[48];
    std::snprintf(id, sizeof(id), "##bar_%d", index);
    // The name bar toggles the row as the arrow does. It stops one font size short of the right
    // edge to leave the delete button free, and stays at least one pixel wide because
    // InvisibleButton does not accept a zero width.
    const float barWidth = std::max(ImGui::GetContentRegionAvail().x - ImGui::GetFontSize(), 1.0f);
    if (ImGui::InvisibleButton(
            id, ImVec2(barWidth, style.FramePadding.y + style.ItemSpacing.y * 0.5f + ImGui::GetFontSize())))
    {
        open = !open;
        PaneWidgets::SetStoredInt(key, open ? 1 : 0);
    }
    ImGui::SetCursorPos(barAt);
    ImGui_BgFX::PushFont(ImGui_BgFX::kFontSmallBold);
    ImGui::TextUnformatted(description.name != nullptr ? description.name : "");
    ImGui::PopFont();
    ImGui::SameLine();
    ImGui::SetCursorPos(ImVec2(PaneWidgets::GetContentMaxLocal().x - ImGui::GetFontSize(),
                               ImGui::GetCursorPosY() + style.FramePadding.y));
    std::snprintf(id, sizeof(id), "X##%d", index);
    int32_t result = kRowUnchanged;
    const bool deletePressed = PaneWidgets::CloseButton(id, false);
    NoteItem("close", sequence, index);
    // A pressed delete skips the fields, so the row reports the deletion alone, with no edit from
    // the same frame mixed in.
    if (deletePressed)
    {
        result = kRowDelete;
    }
    else if (open)
    {
        const ImVec2 at = ImGui::GetCursorScreenPos();
        const float y = at.y + style.ItemSpacing.y * 0.5f;
        drawList->AddLine(ImVec2(origin.x + style.FramePadding.x, y),
                          ImVec2(window->InnerRect.Max.x - style.FramePadding.x, y),
                          ImGui::GetColorU32(ImGuiCol_Separator));
        ImGui::Dummy(ImVec2(0.0f, style.ItemSpacing.y));
        ImGui_BgFX::PushFont(ImGui_BgFX::kFontSmall);
        if (static_cast<uint32_t>(description.typeIdentifier) == kCaseStatement)
        {
            result = DrawCaseStatementTable(info, fields, owner, sequence, index);
        }
        else if (static_cast<uint32_t>(description.typeIdentifier) == kObjectOverlap)
        {
            result = DrawObjectCaseTable(info, fields, owner, sequence, index);
        }
        else
        {
            result = DrawFields(description, fields, owner, index, 0, description.fieldCount - 1);
        }
        ImGui::PopFont();
    }
    else
    {
        ImGui_BgFX::PushFont(ImGui_BgFX::kFontSmall);
        const char* summary = Tvr::GetActionSummary(index, sequence);
        ImGui::TextUnformatted(summary != nullptr ? summary : "");
        ImGui::PopFont();
    }
    ImGui::EndGroup();

    if (open && result != kRowDelete)
    {
        char scope[48];
        std::snprintf(scope, sizeof(scope), "%llu_%d", static_cast<unsigned long long>(sequence), index);
        ImGui::PushID(scope);
        // Below the fields, at the right edge.
        ImGui::SetCursorPosX(PaneWidgets::GetContentMaxLocal().x - ImGui::GetFontSize() - 3.0f);
        // The wait for completion switch: the kind's 'WAIT' field, which is normally its first.
        FieldInstance* wait = nullptr;
        // Only blocking mode 2 has a switch to look for. The search ends at the first boolean that
        // has the id or stands at place 0. The instances and their descriptions run in parallel,
        // so the index found in one addresses the other.
        for (int32_t i = 0; info->blockingMode == 2 && i < description.fieldCount && wait == nullptr; ++i)
        {
            if (description.fields[i].type == FieldType::Boolean &&
                (description.fields[i].id == static_cast<int32_t>(kWaitField) || i == 0))
            {
                wait = &fields[i];
            }
        }
        const bool configurable = wait != nullptr;
        // Mode 0 shows the waiting icon with no way to change it, and mode 2 follows the field. In
        // another mode, or when mode 2 finds no field, the icon shows not waiting and is disabled.
        const bool waits = info->blockingMode == 0 || (configurable && wait->value.boolean);
        std::snprintf(id, sizeof(id), "##_%p", static_cast<const void*>(info));
        ImGui::BeginDisabled(!configurable);
        const bool waitPressed = PaneWidgets::IconButton(waits ? kWaitGlyph : kNoWaitGlyph, id, false);
        NoteItem(waits ? "wait" : "no wait", sequence, index);
        if (waitPressed && configurable)
        {
            wait->value.boolean = !wait->value.boolean;
            wait->modified = true;
            // The switch reports an edit in progress, and Stronger keeps a commit made by a field
            // in the same frame from being lowered to it.
            result = Stronger(result, kRowEditing);
        }
        ImGui::EndDisabled();
        ImGui::PopID();
    }

    // The background goes under the row, which is drawn first so that its height is known.
    const ImVec2 end = ImGui::GetCursorScreenPos();
    if (cursorAfter != nullptr)
    {
        *cursorAfter = end;
    }
    drawList->ChannelsSetCurrent(0);
    const ImVec2 corner(window->InnerRect.Max.x, end.y);
    drawList->AddRectFilled(origin, corner, fill, style.FrameRounding);
    drawList->AddRect(origin, corner, ImGui::GetColorU32(ImGuiCol_Border), style.FrameRounding, 0, 1.0f);
    drawList->ChannelsSetCurrent(1);
    drawList->ChannelsMerge();
    drawnRows.push_back(DrawnItem{"row", sequence, index, {origin.x, origin.y, corner.x, corner.y}});
    drawList->PopClipRect();
    ImGui::PopID();
    return result;
}

// Both ends of the range are inclusive: five fields are passed as 0 to 4, a single field as 3 to
// 3.
int32_t ActionPaneBase::DrawFields(const StructDescription& description, FieldInstance* fields, uint64_t owner,
                                   int32_t index, int32_t first, int32_t last)
{
    char scope[16];
    std::snprintf(scope, sizeof(scope), "%d", index);
    FieldRowContext context;
    context.objectId = owner;
    context.scopeText = scope;
    context.kind = 2;
    context.actionParameters = actionParameters;
    return RowResult(FieldTable::DrawFieldRange(context, &description, fields, first, last));
}

// Draws two arrays as one table: entry j of the values belongs to entry j of the sequences, so a
// change of order or count is made to both. The shorter count is used, which keeps the loop inside
// both arrays when their lengths differ.
int32_t ActionPaneBase::DrawCaseRows(const Tvr::ActionDescription* info, FieldInstance* fields, uint64_t owner,
                                     uint64_t sequence, int32_t index, int32_t valueField, int32_t actionsField,
                                     const char* valueHeader)
{
    const StructDescription& description = *info->description;
    FieldInstance& values = fields[valueField];
    FieldInstance& actions = fields[actionsField];
    int32_t result = kRowUnchanged;
    const int32_t count = std::min(actions.entryCount, values.entryCount);
    // A removal is only noted while the table is drawn and carried out after EndTable, so the
    // entries do not shift under the loop.
    int32_t removed = -1;
    const float outer = ImGui::GetContentRegionAvail().x * 0.75f;
    if (ImGui::BeginTable("actions_table", 2, ImGuiTableFlags_RowBg | ImGuiTableFlags_Borders, ImVec2(outer, 0)))
    {
        const ImGuiTableColumnFlags fixed = ImGuiTableColumnFlags_NoSort | ImGuiTableColumnFlags_NoResize;
        ImGui::TableSetupColumn(valueHeader, fixed);
        ImGui::TableSetupColumn("Action", fixed);
        ImGui::TableHeadersRow();
        for (int32_t j = 0; j < count && values.value.entries != nullptr && actions.value.entries != nullptr; ++j)
        {
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            ImGui::PushID(j);
            ImGui::PushItemWidth(-1.0f);
            FieldRowContext context;
            context.objectId = owner;
            // Gives each case its own field index, distinct while j stays below 256: case 3 of
            // field 1 becomes 259, case 0 of field 5 becomes 1280.
            context.fieldIndex = valueField * 256 + j;
            char scope[16];
            std::snprintf(scope, sizeof(scope), "%d", index);
            context.scopeText = scope;
            const FieldChange change =
                FieldTable::DrawFieldRow(context, values.value.entries[j], description.fields[valueField], false);
            if (change != FieldChange::None)
            {
                values.value.entries[j].modified = true;
                values.modified = true;
                result = Stronger(result, RowResult(change));
            }
            ImGui::PopItemWidth();
            ImGui::TableNextColumn();
            char label[32];
            std::snprintf(label, sizeof(label), "Edit...##%d", j);
            const bool edit =
                PaneWidgets::EditorButton(label, ImVec2(std::max(ImGui::GetContentRegionAvail().x - 20.0f, 1.0f), 0));
            std::snprintf(label, sizeof(label), "edit %d", j);
            NoteItem(label, sequence, index);
            if (edit)
            {
                const uint64_t caseSequence = actions.value.entries[j].value.identifier;
                if (caseSequence != 0)
                {
                    // The title follows from the value field: DrawCaseStatementTable passes 1,
                    // DrawObjectCaseTable passes 5.
                    FieldTable::OpenActionEditor(caseSequence, owner,
                                                 valueField == 1 ? "Case Statement" : "Check If Objects Overlap");
                }
            }
            ImGui::SameLine();
            std::snprintf(label, sizeof(label), "X_%d", j);
            ImGui::SetCursorPos(
                ImVec2(ImGui::GetCursorPosX() + std::max(ImGui::GetContentRegionAvail().x - 12.0f, 0.0f),
                       ImGui::GetCursorPosY() + 0.3f * ImGui::GetFontSize()));
            const bool remove = PaneWidgets::CloseButton(label, false);
            std::snprintf(label, sizeof(label), "remove %d", j);
            NoteItem(label, sequence, index);
            if (remove)
            {
                removed = j;
            }
            ImGui::PopID();
        }
        ImGui::EndTable();
    }
    if (removed >= 0)
    {
        // The later cases move up one place; the sequences move with their values.
        for (int32_t j = removed; j + 1 < count; ++j)
        {
            // With the cases A B C D and removed = 1, the swaps give A C B D and then A C D B; the
            // count of 3 set below leaves B outside.
            std::swap(values.value.entries[j], values.value.entries[j + 1]);
            std::swap(actions.value.entries[j], actions.value.entries[j + 1]);
        }
        SetCount(values, count - 1);
        SetCount(actions, count - 1);
        result = kRowCommitted;
    }
    const int32_t now = std::min(actions.entryCount, values.entryCount);
    int32_t step = 0;
    // The same limit as in SetCount: with a capacity of 8 the button goes grey at 7 cases.
    ImGui::BeginDisabled(now + 1 >= actions.entryCapacity);
    if (ImGui::Button("+", ImVec2(25, 25)))
    {
        step = 1;
    }
    NoteItem("+", sequence, index);
    ImGui::EndDisabled();
    ImGui::SameLine();
    ImGui::BeginDisabled(now <= 0);
    if (ImGui::Button("-", ImVec2(25, 25)))
    {
        step = -1;
    }
    NoteItem("-", sequence, index);
    ImGui::EndDisabled();
    if (step != 0)
    {
        // Both counts start from the shorter one, so arrays of 3 and 5 entries both go to 4 on a
        // press of "+", capacity permitting.
        SetCount(values, now + step);
        SetCount(actions, now + step);
        result = kRowCommitted;
    }
    return result;
}

// Draws field 0, then the case table over fields 1 and 2, then field 3. A description with fewer
// than four fields draws nothing, since the fixed indices would run past the list.
int32_t ActionPaneBase::DrawCaseStatementTable(const Tvr::ActionDescription* info, FieldInstance* fields,
                                               uint64_t owner, uint64_t sequence, int32_t index)
{
    const StructDescription& description = *info->description;
    if (description.fieldCount < 4)
    {
        return kRowUnchanged;
    }
    int32_t result = DrawFields(description, fields, owner, index, 0, 0);
    result = Stronger(result, DrawCaseRows(info, fields, owner, sequence, index, 1, 2, "Value"));
    return Stronger(result, DrawFields(description, fields, owner, index, 3, 3));
}

// Draws fields 0 to 4, the case table over 5 and 6 when field 2 holds 2, then fields 7 to 10.
// Fields 5 and 6 are left out otherwise, and a description with fewer than eleven fields draws
// nothing.
int32_t ActionPaneBase::DrawObjectCaseTable(const Tvr::ActionDescription* info, FieldInstance* fields, uint64_t owner,
                                            uint64_t sequence, int32_t index)
{
    const StructDescription& description = *info->description;
    if (description.fieldCount < 11)
    {
        return kRowUnchanged;
    }
    // The choice is read before the fields are drawn.
    const int32_t compareTo = fields[2].value.integer;
    int32_t result = DrawFields(description, fields, owner, index, 0, 4);
    if (compareTo == 2)
    {
        result = Stronger(result, DrawCaseRows(info, fields, owner, sequence, index, 5, 6, "Object"));
    }
    return Stronger(result, DrawFields(description, fields, owner, index, 7, 10));
}
