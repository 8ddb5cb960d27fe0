// ImVec2 arithmetic, before anything includes ImGui.
#define IMGUI_DEFINE_MATH_OPERATORS
#include "editor/panes/ActionEditorPane.h"

#include "editor/interface/EditorInterface.h"
#include "editor/shell/DockHost.h"
#include "editor/shell/EditorShell.h"
#include "editor/shell/EditorTheme.h"
#include "editor/shell/EditorWidgets.h"
#include "editor/shell/FieldEditors.h"
#include "editor/shell/FieldTable.h"
#include "editor/shell/FloatingPlacement.h"
#include "editor/shell/PaneWidgets.h"
#include "editor/windows/ImGui_BgFX.h"
#include "engine/app/AppRoot.h"
#include "engine/core/Fields.h"
#include "engine/core/TimeManager.h"
#include "engine/sequence/Action.h"
#include "engine/sequence/ActionSequence.h"

#include <imgui/imgui.h>
#include <imgui/imgui_internal.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

bool ActionEditorPane::sShowSubActions = true;

namespace
{
constexpr float kWindowSide = 512.0f;
// How long a finished action keeps fading from the highlight back to its category colour.
constexpr float kFadeSeconds = 0.5f;

ImVec4 ToImVec4(const ThemeColor& c)
{
    return ImVec4(c.r, c.g, c.b, c.a);
}

// Gives 0 when the application root or its time manager is not there, so callers need no check of
// their own.
float EngineSeconds()
{
    const Tvr::Handle<Tvr::AppRoot> root = Tvr::GetAppRoot();
    return root.Valid() && root->GetTimeManager().Valid() ? root->GetTimeManager()->SecondsSinceStart() : 0.0f;
}

// An action that ran a moment ago shows the highlight colour fading back to its category colour.
ImVec4 RowColour(const Tvr::ActionDescription* info, const Tvr::ActionList::State& state, float now)
{
    const ImVec4 category = ToImVec4(EditorTheme::GetActionCategoryColor(info != nullptr ? info->category : 0));
    const float t = state.lastRunTime;
    if (t <= 0.0f || state.running != 0 || now - t >= kFadeSeconds)
    {
        return category;
    }
    const ImVec4 highlight = ToImVec4(EditorTheme::GetColor(53));
    const float k = std::clamp(1.0f - 2.0f * (now - t), 0.0f, 1.0f);
    return ImVec4(highlight.x + (category.x - highlight.x) * k, highlight.y + (category.y - highlight.y) * k,
                  highlight.z + (category.z - highlight.z) * k, highlight.w + (category.w - highlight.w) * k);
}

// Counts the fields that hold a single nested sequence; arrays are left out. DrawActionList
// filters its fields by the same test, and the two must agree for its countdown of connector lines
// to end at 0.
int32_t SequenceFieldCount(const StructDescription& description)
{
    int32_t n = 0;
    for (int32_t j = 0; j < description.fieldCount; ++j)
    {
        n += description.fields[j].type == FieldType::ActionObject && description.fields[j].arraySize == 0 ? 1 : 0;
    }
    return n;
}

// The drop of an action row on this place of the sequence: a move inside it, else a move (or, from the
// palette, a copy) from another sequence unless the target lies inside the dragged action.
bool AcceptActionRowDrop(uint64_t sequence, uint64_t owner, int32_t index,
                         const std::vector<std::pair<uint64_t, int32_t>>& ancestry, bool accepts)
{
    // The drop target is the last item drawn, so this must be called directly after the row's
    // group or the end zone. EndDragDropTarget may follow only a successful begin, hence the early
    // return.
    if (!accepts || !ImGui::BeginDragDropTarget())
    {
        return false;
    }
    bool delivered = false;
    if (const auto* record = PayloadRecord<ActionRowPayload>(ImGui::AcceptDragDropPayload(kActionRowPayload)))
    {
        ActionRowPayload row;
        std::memcpy(&row, record, sizeof(row));
        // Within one sequence the drop is a plain reorder, so the owner and the ancestry play no
        // part.
        if (row.sequence == sequence)
        {
            Tvr::MoveAction(row.index, index, sequence);
            delivered = true;
        }
        else if (std::find(ancestry.begin(), ancestry.end(), std::make_pair(row.sequence, row.index)) == ancestry.end())
        {
            Tvr::MoveActionToSequence(row.sequence, row.index, row.owner, sequence, index, owner);
            delivered = true;
        }
    }
    ImGui::EndDragDropTarget();
    return delivered;
}

// Must directly follow the row's EndGroup, because the drag source is the last item. A group has
// no id of its own, which is why the null id flag is needed.
void OfferActionRow(uint64_t owner, uint64_t sequence, int32_t index)
{
    const ImGuiDragDropFlags flags = ImGuiDragDropFlags_SourceNoPreviewTooltip |
                                     ImGuiDragDropFlags_SourceNoDisableHover |
                                     ImGuiDragDropFlags_SourceNoHoldToOpenOthers | ImGuiDragDropFlags_SourceAllowNullID;
    if (ImGui::BeginDragDropSource(flags))
    {
        const ActionRowPayload row{owner, sequence, index};
        ImGui::SetDragDropPayload(kActionRowPayload, &row, sizeof(row));
        ImGui::EndDragDropSource();
    }
}

const char* FindForFieldTable(uint64_t sequence)
{
    ActionEditorPane* pane = ActionEditorPane::FindActionEditorWindow(sequence);
    if (pane == nullptr)
    {
        return nullptr;
    }
    // A registered window may have been closed, so it is opened again. The returned title belongs
    // to the pane and must not be kept beyond its life.
    pane->open = true;
    return pane->title;
}

void OpenForFieldTable(uint64_t sequence, uint64_t owner, const char* subtitle)
{
    EditorShell::Get().RegisterPane(new ActionEditorPane(sequence, owner, subtitle));
}
} // namespace

ActionEditorPane::ActionEditorPane(uint64_t sequence, uint64_t owner, const char* subtitle)
    : ActionPaneBase(PaneId("ACTN"), ""), mSequence(sequence), mOwner(owner)
{
    const char* found = owner != 0 ? Tvr::GetObjectName(owner) : nullptr;
    const std::string name = found != nullptr ? found : "";
    const bool hasSubtitle = subtitle != nullptr && subtitle[0] != '\0';
    const std::string shown = "Action Editor -  " + name + (hasSubtitle ? std::string(" - ") + subtitle : "");
    // For an owner "Door" and a subtitle "Open" the shown text is "Action Editor -  Door - Open"
    // and the last argument is "Door/Open". An unknown owner leaves the name empty.
    mTitle = ItemWindowTitle(shown, "Action Editor", name + "/" + (hasSubtitle ? subtitle : ""));
    // The base class gets an empty title first because mTitle does not exist yet at that point.
    // From here title points into mTitle, so a later change to the string must set the pointer
    // again.
    title = mTitle.c_str();
}

void ActionEditorPane::InstallFieldTableHooks()
{
    FieldTable::ActionEditorHooks hooks;
    hooks.find = &FindForFieldTable;
    hooks.open = &OpenForFieldTable;
    FieldTable::SetActionEditorHooks(hooks);
}

ActionEditorPane* ActionEditorPane::FindActionEditorWindow(uint64_t sequence)
{
    std::vector<Pane*> panes;
    EditorShell::Get().FindPanesById(PaneId("ACTN"), panes);
    // Counts down so that the last match wins; the test before the decrement keeps the unsigned
    // index from wrapping, also when no pane was found.
    for (size_t i = panes.size(); i-- > 0;)
    {
        // The cast is unchecked and relies on the pane id, so no other pane class may register
        // under "ACTN".
        auto* pane = static_cast<ActionEditorPane*>(panes[i]);
        if (pane->mSequence == sequence)
        {
            return pane;
        }
    }
    return nullptr;
}

void ActionEditorPane::RequestRefresh()
{
    refreshRequested = true;
}

void ActionEditorPane::BeginWindow(const uint16_t*)
{
    docked = DockHost::Get().IsDocked(title);
    if (!docked)
    {
        ImVec2 placed;
        // Placement applies to floating windows only, and mFirstPlacement keeps its earlier values
        // when the call places nothing.
        if (FloatingPlacement::PlaceWindow(title, ImVec2(kWindowSide, kWindowSide), &placed))
        {
            mFirstPlacement[0] = placed.x;
            mFirstPlacement[1] = placed.y;
        }
    }
    // A docked window is given no open flag, so drawing it cannot clear the flag.
    visible = BeginPaneWindow(title, docked ? nullptr : &open, mWindowFlags);
}

void ActionEditorPane::DrawContents(const uint16_t*)
{
    if (!visible)
    {
        return;
    }
    drawnRows.clear();
    drawnItems.clear();
    // Leaves 110 pixels below the list for the type chooser, the button and the toggle. ImGui
    // reads a child size of zero or less as relative to the remaining space, so a window 100
    // pixels high gives 1 instead of -10.
    const float height = std::max(ImGui::GetWindowHeight() - 110.0f, 1.0f);
    if (ImGui::BeginChild("ActionList_Child", ImVec2(ImGui::GetContentRegionAvail().x, height)))
    {
        mAncestry.clear();
        DrawActionList(mSequence, 0);
    }
    ImGui::EndChild();

    Tvr::ActionTypeList types;
    Tvr::GetActionTypeList(types);
    if (types.count > 0)
    {
        // Makes the selection valid before its name is looked up: on first use, or when the type
        // list has shrunk. With five types, an index of 7 becomes 4.
        if (mSelectedTypeId == -1 || mSelectedTypeIndex < 0 || mSelectedTypeIndex >= types.count)
        {
            mSelectedTypeIndex = std::clamp(mSelectedTypeIndex, 0, types.count - 1);
            mSelectedTypeId = static_cast<int32_t>(types.typeIdentifiers[mSelectedTypeIndex]);
        }
        char comboId[32];
        std::snprintf(comboId, sizeof(comboId), "##_%s_combo", "actions");
        ImGui::SetNextItemWidth(std::max(ImGui::GetContentRegionAvail().x - 120.0f, 80.0f));
        if (PaneWidgets::ThemedSearchableCombo(comboId, types.names[mSelectedTypeIndex], &mSelectedTypeIndex,
                                               types.names, types.count) &&
            mSelectedTypeIndex >= 0 && mSelectedTypeIndex < types.count)
        {
            mSelectedTypeId = static_cast<int32_t>(types.typeIdentifiers[mSelectedTypeIndex]);
        }
        ImGui::SameLine();
        const bool add = PaneWidgets::EditorButton("Add Action", ImVec2(100, 0));
        NoteItem("add", mSequence, -1);
        if (add)
        {
            // The list above is already drawn for this frame, so the new action shows up in the
            // next one.
            Tvr::AddActionToSequence(static_cast<uint32_t>(mSelectedTypeId), mSequence);
            RequestRefresh();
        }
    }
    ImGui::Spacing();
    EditorWidgets::Toggle("Show sub-actions", &sShowSubActions);
}

// Draws one level of the sequence and calls itself for nested ones. A delete, paste or duplicate
// is only noted by index while rows are drawn and carried out after the loop. A drop takes effect
// at once, so drawing stops there, and the result of 1 makes the enclosing levels stop too, as
// what they read from their lists may no longer hold.
int32_t ActionEditorPane::DrawActionList(uint64_t sequence, int32_t depth)
{
    Tvr::ActionList* list = Tvr::GetActionSequenceInfo(sequence);
    const ImGuiStyle& style = ImGui::GetStyle();
    const uint64_t owner = mOwner;
    // Three separate signals: changed means rows were added, removed or moved, ended stops the
    // drawing of further rows, and fieldsChanged means that values inside the list need writing
    // back.
    bool changed = false;
    bool ended = false;
    bool fieldsChanged = false;
    int32_t deleteIndex = -1;
    int32_t pasteIndex = -1;
    int32_t duplicateIndex = -1;
    // A sequence without a list is treated as empty: no rows are drawn, and the end zone below
    // refuses drops and pastes.
    const int32_t count = list != nullptr ? list->count : 0;
    const float now = EngineSeconds();
    // The row menus' items, noted by their labels with the row's index (the count for the end zone's).
    const auto MenuItem = [this, sequence](const char* label, bool enabled, int32_t index)
    {
        const bool chosen = PaneWidgets::ThemedMenuItem(label, nullptr, false, enabled);
        NoteItem(label, sequence, index);
        return chosen;
    };

    for (int32_t i = 0; list != nullptr && i < count && !ended; ++i)
    {
        // A row that has not been measured yet is assumed to be one framed line high until it has
        // been drawn once.
        const auto cached = mRowCache.find({sequence, i});
        const float rowHeight = cached != mRowCache.end() ? cached->second.height : ImGui::GetFrameHeightWithSpacing();
        // A request to expand or collapse all rows turns this shortcut off, because a skipped row
        // would never see the request.
        if (!expandAllRequest && !ImGui::IsRectVisible(ImVec2(ImGui::GetContentRegionAvail().x, rowHeight)))
        {
            // Off screen: its cached size stands in for it, and its labels still widen the column.
            if (cached != mRowCache.end())
            {
                GrowNextLabelWidth(cached->second.labelWidth);
            }
            // A row's measured height includes the item spacing that follows it.
            ImGui::Dummy(ImVec2(1.0f, std::max(rowHeight - style.ItemSpacing.y, 0.0f)));
            continue;
        }
        // The widest label found so far is set aside while this row starts again from zero. Each
        // way out of the row below must join the two again, or the labels of earlier rows would be
        // forgotten.
        const float widest = GetNextLabelWidth();
        SetNextLabelWidth(0.0f);
        const float top = ImGui::GetCursorPosY();
        ImGui::BeginGroup();
        const Tvr::ActionDescription* info = list->descriptions[i];
        Tvr::ActionList::State& state = list->states[i];
        const bool enabled = state.enabled != 0;
        ImGui::BeginDisabled(!enabled);
        ImVec2 after;
        const int32_t row =
            DrawActionRow(info, list->fields[i], owner, sequence, i, RowColour(info, state, now), &after);
        // Closed before the drag source and the menu, so a disabled action can still be dragged
        // and its menu items, "Enable Action" among them, are not greyed with it.
        ImGui::EndDisabled();
        if (row == kRowEditing || row == kRowCommitted)
        {
            fieldsChanged = true;
        }
        // Sits inside the group so that the gap below the row belongs to its drag and drop area.
        ImGui::Dummy(ImVec2(0.0f, style.FramePadding.y));
        ImGui::EndGroup();

        // The drag source, the drop target and the context menu all attach to the group just
        // ended. Any item drawn between them would take its place.
        OfferActionRow(owner, sequence, i);
        if (AcceptActionRowDrop(sequence, owner, i, mAncestry, true))
        {
            changed = true;
            ended = true;
        }

        char menu[48];
        std::snprintf(menu, sizeof(menu), "##_CopyActionMenu_%d", i);
        if (ImGui::BeginPopupContextItem(menu))
        {
            if (MenuItem("Copy Action", true, i))
            {
                // Copying leaves the sequence as it is, so unlike the entries below it does not
                // end the loop.
                Tvr::CopyAction(i, sequence, owner);
            }
            if (MenuItem("Paste Action", Tvr::HasCopiedAction(), i))
            {
                pasteIndex = i;
                ended = true;
            }
            if (MenuItem("Duplicate Action", true, i))
            {
                duplicateIndex = i;
                ended = true;
            }
            ImGui::Separator();
            if (MenuItem(enabled ? "Disable Action" : "Enable Action", true, i))
            {
                // The state is a reference into the list, so the switch reaches the sequence only
                // through the write-back after the loop.
                state.enabled = enabled ? 0 : 1;
                fieldsChanged = true;
            }
            ImGui::EndPopup();
        }

        if (row == kRowDelete)
        {
            deleteIndex = i;
            // The break skips the join of label widths at the end of the loop, so it is done here
            // as well.
            SetNextLabelWidth(std::max(widest, GetNextLabelWidth()));
            ended = true;
            break;
        }
        // After a drop or a menu choice that ends the loop the nested sequences are not visited,
        // since the row may already have moved.
        if (!ended && sShowSubActions && info != nullptr && info->description != nullptr)
        {
            const StructDescription& description = *info->description;
            // From here this row encloses whatever is drawn, so drops further down can be tested
            // against it. The loop below leaves through its condition and never returns, which
            // keeps this paired with the pop.
            mAncestry.emplace_back(sequence, i);
            const int32_t n = SequenceFieldCount(description);
            // Keeps the connector lines left of the headers, which are indented by 40. Five nested
            // sequences give a spacing of 7.4, so the rightmost line lies at 3 + 4 * 7.4 = 32.6;
            // with three or fewer the spacing stays 10.
            const float spacing = n > 0 ? std::min(10.0f, 37.0f / static_cast<float>(n)) : 10.0f;
            const ImVec4 category = ToImVec4(EditorTheme::GetActionCategoryColor(info->category));
            const float toward = EditorTheme::IsDark() ? 1.0f : 0.0f;
            // Mixes the category colour half and half with white in a dark theme or black in a
            // light one: a channel of 0.4 becomes 0.7 or 0.2.
            const ImU32 lineColour =
                ImGui::ColorConvertFloat4ToU32(ImVec4((category.x + toward) * 0.5f, (category.y + toward) * 0.5f,
                                                      (category.z + toward) * 0.5f, (category.w + 1.0f) * 0.5f));
            const float rowLeft = ImGui::GetCursorScreenPos().x;
            int32_t later = n;
            for (int32_t j = 0; j < description.fieldCount && !ended; ++j)
            {
                const FieldInfo& field = description.fields[j];
                if (field.type != FieldType::ActionObject || field.arraySize != 0)
                {
                    continue;
                }
                // Now the number of nested sequences still to come. With three of them the lines
                // lie at 23, 13 and 3 pixels from the row's left edge, so a line running down to a
                // lower header passes left of the upper ones without crossing their branches.
                --later;
                ImGui::Indent(40.0f);
                ImGui_BgFX::PushFont(ImGui_BgFX::kFontSmall);
                char arrow[96];
                // Sequence, row and field together make the id, so two nested sequences in one
                // window do not share their open state.
                std::snprintf(arrow, sizeof(arrow), " ##subaction%llu_%d_%d", static_cast<unsigned long long>(sequence),
                              i, j);
                const ImVec2 headerMin = ImGui::GetCursorScreenPos();
                const bool subOpen = PaneWidgets::ArrowToggle(arrow, false);
                char name[32];
                std::snprintf(name, sizeof(name), "sub %d", j);
                NoteItem(name, sequence, i);
                ImGui::SameLine();
                ImGui::TextUnformatted(field.label != nullptr ? field.label : "");
                // Refers to the label just drawn, so the frame spans from the arrow to the end of
                // the text.
                const ImVec2 headerMax = ImGui::GetItemRectMax();
                ImGui::PopFont();
                ImDrawList* drawList = ImGui::GetWindowDrawList();
                drawList->AddRect(headerMin, headerMax, ImGui::GetColorU32(ImGuiCol_Border), style.FrameRounding, 0,
                                  1.0f);
                const float x = rowLeft + 3.0f + static_cast<float>(later) * spacing;
                const float middle = (headerMin.y + headerMax.y) * 0.5f;
                drawList->AddLine(ImVec2(x, after.y), ImVec2(x, middle), lineColour);
                drawList->AddLine(ImVec2(x, middle), ImVec2(headerMin.x, middle), lineColour);
                const uint64_t sub = list->fields[i][j].value.identifier;
                // An identifier of 0 means there is no nested sequence: the header is drawn but
                // nothing opens below it. A change further down ends this level as well.
                if (subOpen && sub != 0 && DrawActionList(sub, depth + 1) != 0)
                {
                    changed = true;
                    ended = true;
                }
                ImGui::Unindent(40.0f);
            }
            mAncestry.pop_back();
        }
        SetNextLabelWidth(std::max(widest, GetNextLabelWidth()));
        if (!ended)
        {
            // Measured after the nested lists, so a row with open ones is skipped as a whole when
            // off screen. A row cut short is not stored, as its height would be too small.
            mRowCache[{sequence, i}] = RowSize{ImGui::GetCursorPosY() - top, GetNextLabelWidth()};
        }
    }

    // Written before the delete, paste or duplicate below, while the indices still match. After a
    // drop or a nested change the list may describe the old rows, so it is not written back.
    if (list != nullptr && fieldsChanged && !changed)
    {
        Tvr::SetActionSequenceInfo(list, sequence);
    }
    // At most one of the three runs in a frame, since each would shift the index noted for the
    // others.
    if (deleteIndex >= 0)
    {
        Tvr::DeleteAction(deleteIndex, sequence);
        RequestRefresh();
        changed = true;
    }
    else if (pasteIndex >= 0)
    {
        Tvr::PasteAction(pasteIndex, sequence, owner);
        RequestRefresh();
        changed = true;
    }
    else if (duplicateIndex >= 0)
    {
        Tvr::DuplicateAction(duplicateIndex, sequence);
        RequestRefresh();
        changed = true;
    }
    // The count still describes the old rows, so the end zone, which uses it as its index, is left
    // out for this frame.
    if (changed)
    {
        return 1;
    }

    // The end zone appends: drops, and the paste of its menu.
    const ImVec2 available = ImGui::GetContentRegionAvail();
    // At the top level the zone fills the rest of the child window, so a drop anywhere below the
    // last row appends. Nested zones stay a narrow strip to keep the rows beneath them close.
    ImGui::Dummy(depth == 0 ? ImVec2(std::max(available.x, 1.0f), std::max(available.y, 1.0f))
                            : ImVec2(std::max(available.x, 1.0f), 2.0f * style.FramePadding.y));
    if (AcceptActionRowDrop(sequence, owner, count, mAncestry, list != nullptr))
    {
        changed = true;
    }
    if (ImGui::BeginPopupContextItem("##_CopyActionMenu_End"))
    {
        // Copy and duplicate need a row to act on, so here they appear greyed.
        MenuItem("Copy Action", false, count);
        if (MenuItem("Paste Action", list != nullptr && Tvr::HasCopiedAction(), count))
        {
            Tvr::PasteAction(count, sequence, owner);
            RequestRefresh();
            changed = true;
        }
        MenuItem("Duplicate Action", false, count);
        ImGui::EndPopup();
    }
    return changed ? 1 : 0;
}
