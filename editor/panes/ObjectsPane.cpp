/*
 * Draws the scene's objects as a filtered tree and handles selecting, renaming, enabling, locking
 * and reparenting. Each visible frame starts afresh: BuildHierarchy links the flat records into
 * mNodes, ListRows flattens the open part of the tree into mRows and mListedRows, and a clipper
 * draws the rows in view. The nodes point into the interface's records, so changes to objects wait
 * in mDrop and mAfterRows until the rows are done. Selection changes from clicks are made at once,
 * except for a range, which is applied last.
 */
#include "editor/panes/ObjectsPane.h"

#include "editor/interface/EditorInterface.h"
#include "editor/panes/InspectorPane.h"
#include "editor/panes/RangeSelection.h"
#include "editor/shell/EditorShell.h"
#include "editor/shell/FieldEditors.h"
#include "editor/shell/PaneWidgets.h"
#include "editor/shell/ReferenceOverlay.h"
#include "editor/shell/RenamableSelectable.h"
#include "editor/shell/TextFunctions.h"
#include "editor/windows/ImGui_BgFX.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace
{
constexpr float kLeafRootIndent = 25.0f;
constexpr float kChildIndent = 10.0f;
constexpr float kLockButtonHeight = 25.0f;
constexpr int kF2 = 0x71;

// The pane's rows all have the height of the lock button or of a frame, whichever is taller.
float RowHeight()
{
    // The spacing is included so that this is the distance from one row's top to the next: a frame
    // of 20 and a spacing of 4 give 25 + 4 = 29. Both the clipper and the scrolling count rows by
    // it.
    return ImMax(ImGui::GetFrameHeight(), kLockButtonHeight) + ImGui::GetStyle().ItemSpacing.y;
}
} // namespace

ObjectsPane::ObjectsPane() : Pane(PaneId("OBJS"), "Objects")
{
    mFirstUseWidth = 250.0f;
    mFirstUseHeight = 256.0f;
}

void ObjectsPane::DrawContents(const uint16_t*)
{
    mDrawnRows.clear();
    if (!visible)
    {
        return;
    }
    mRangeAnchor = 0;
    PaneWidgets::QuickFilter("##filterobjectstext", mFilter, "Quick Filter", false);
    if (PaneWidgets::BeginFillChild("ObjectsList"))
    {
        // Runs inside the child window, because the tree's state storage and IDs belong to the
        // current window. The order matters too: ListRows needs the links and open states made
        // here, and the scrolling needs the listed rows.
        BuildHierarchy();
        ListRows();
        const float rowHeight = RowHeight();
        ScrollToSingleSelection(rowHeight);
        int32_t renamingRow = -1;
        // mRenaming holds an identifier from the last frame. Its row is looked up anew, since a
        // filter or an opened parent may have moved it.
        for (size_t i = 0; mRenaming != 0 && i < mListedRows.size(); ++i)
        {
            if (mListedRows[i] == mRenaming)
            {
                renamingRow = static_cast<int32_t>(i);
            }
        }
        // DrawRow sets it again while the name is still being edited, so it goes back to 0 by
        // itself when the renaming ends.
        mRenaming = 0;
        ImGuiListClipper clipper;
        // With a fixed height the clipper works out positions without drawing, so each row has to
        // be exactly this high.
        clipper.Begin(static_cast<int>(mRows.size()), rowHeight);
        if (renamingRow >= 0)
        {
            // The row being renamed keeps its text field while scrolled away.
            clipper.ForceDisplayRangeByIndices(renamingRow, renamingRow + 1);
        }
        while (clipper.Step())
        {
            for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i)
            {
                DrawRow(mRows[static_cast<size_t>(i)]);
            }
        }
        clipper.End();

        // The empty space below the list takes objects out of their parents.
        const ImVec2 space = ImGui::GetContentRegionAvail();
        // Gives the drop target an item to attach to. At least one pixel each way remains, even
        // when the rows fill the window.
        ImGui::Dummy(ImVec2(ImMax(space.x, 1.0f), ImMax(space.y, 1.0f)));
        if (ImGui::BeginDragDropTarget())
        {
            AcceptDrop(0);
            ImGui::EndDragDropTarget();
        }
        // The records the rows were drawn from stay valid until the first change: changes come after them.
        ApplyDrop();
        // The queued changes hold identifiers and copied values, not nodes, because the records
        // may be gone after the first of them.
        for (const std::function<void()>& change : mAfterRows)
        {
            change();
        }
        mAfterRows.clear();
        // Comes after the changes, which is possible because mListedRows holds identifiers and not
        // pointers to records.
        ExtendSelectionToAnchor(mListedRows, mRangeAnchor);
        mRangeAnchor = 0;
    }
    PaneWidgets::EndFillChild();
}

/* Hierarchy */

void ObjectsPane::BuildHierarchy()
{
    GameObjectRecord* records = nullptr;
    int count = 0;
    Tvr::GetSceneObjectRecords(records, count);
    if (records == nullptr)
    {
        count = 0;
    }
    // Sized once and not grown below, so references to nodes stay valid while the links are made.
    mNodes.assign(static_cast<size_t>(count), Node());
    mRoots.clear();
    mNodeOf.clear();
    mNodeOf.reserve(static_cast<size_t>(count));
    // All identifiers are entered before any link is made, because a child may come before its
    // parent in the records.
    for (int i = 0; i < count; ++i)
    {
        mNodes[static_cast<size_t>(i)].record = &records[i];
        mNodeOf[records[i].engineIdentifier] = i;
    }
    for (int i = 0; i < count; ++i)
    {
        Node& node = mNodes[static_cast<size_t>(i)];
        const auto parent =
            records[i].parentIdentifier != 0 ? mNodeOf.find(records[i].parentIdentifier) : mNodeOf.end();
        // An object without a parent, with a parent that is not among the records, or with itself
        // as the parent becomes a root, so it is still listed.
        if (parent == mNodeOf.end() || parent->second == i)
        {
            mRoots.push_back(i);
            continue;
        }
        Node& holder = mNodes[static_cast<size_t>(parent->second)];
        node.parent = parent->second;
        // Appending through lastChild keeps siblings in record order without walking the chain. If
        // records 1 and 2 both have record 0 as their parent, node 0 gets firstChild 1 and
        // lastChild 2, and node 1 gets nextSibling 2.
        if (holder.lastChild < 0)
        {
            holder.firstChild = i;
        }
        else
        {
            mNodes[static_cast<size_t>(holder.lastChild)].nextSibling = i;
        }
        holder.lastChild = i;
    }
    // A node passes the filter by its own name or by any descendant's, so each match marks its ancestors.
    for (int i = 0; i < count; ++i)
    {
        // An empty filter lets each node pass.
        if (!mFilter.empty() && !MatchesFilter(records[i].name != nullptr ? records[i].name : "", mFilter))
        {
            continue;
        }
        // Stops at the first node already marked, since the climb that marked it went on to its
        // ancestors. This keeps the work small when many objects match.
        for (int32_t n = i; n >= 0 && !mNodes[static_cast<size_t>(n)].passes; n = mNodes[static_cast<size_t>(n)].parent)
        {
            mNodes[static_cast<size_t>(n)].passes = true;
        }
    }
    // Every ancestor of a selected object opens, so that the selection always shows.
    ImGuiStorage* storage = ImGui::GetStateStorage();
    const int32_t selected = Tvr::GetSelectionCount();
    for (int32_t k = 0; k < selected; ++k)
    {
        // The selection may name an object that is not among the records; it has no ancestors to
        // open here.
        const auto found = mNodeOf.find(Tvr::GetSelectedObject(k));
        if (found == mNodeOf.end())
        {
            continue;
        }
        // Starts at the parent, because the selected object itself need not be open. The flag ends
        // the climb where another selected object has already opened the way, and DrawRow reads it
        // when a node is closed.
        for (int32_t n = mNodes[static_cast<size_t>(found->second)].parent;
             n >= 0 && !mNodes[static_cast<size_t>(n)].selectedBelow; n = mNodes[static_cast<size_t>(n)].parent)
        {
            mNodes[static_cast<size_t>(n)].selectedBelow = true;
            // ImGui keeps a tree node's open state in the window's storage under its ID, so
            // writing 1 opens the node before it is drawn, in time for ListRows.
            storage->SetInt(TreeNodeId(mNodes[static_cast<size_t>(n)].record->engineIdentifier), 1);
        }
    }
}

// The label has to match the one in DrawRow, and the call has to be made at the same level of the
// ID stack. Otherwise the state read here would not be that of the drawn node.
uint32_t ObjectsPane::TreeNodeId(uint64_t objectId) const
{
    char label[48];
    std::snprintf(label, sizeof(label), "##_tNode_%" PRIu64, objectId);
    return ImGui::GetID(label);
}

bool ObjectsPane::IsOpen(const Node& node) const
{
    // A node without children counts as closed even if the storage still says open from a time
    // when it had some.
    return node.firstChild >= 0 && ImGui::GetStateStorage()->GetInt(TreeNodeId(node.record->engineIdentifier), 0) != 0;
}

void ObjectsPane::ListRows()
{
    mRows.clear();
    mListedRows.clear();
    for (const int32_t root : mRoots)
    {
        const Node& node = mNodes[static_cast<size_t>(root)];
        // The whole branch can be skipped, since a match anywhere below would have marked this
        // node. The filter opens nothing: a match inside a closed parent shows only through that
        // parent.
        if (!node.passes)
        {
            continue;
        }
        // Both lists grow together, so one index names the same row in each. DrawContents and the
        // scrolling rely on this.
        mRows.push_back({root, 0});
        mListedRows.push_back(node.record->engineIdentifier);
        if (IsOpen(node))
        {
            ListLevel(node.firstChild, 1);
        }
    }
}

// Lists a node before its children and those before its next sibling, which is the order on
// screen. The recursion goes as deep as the tree is open.
void ObjectsPane::ListLevel(int32_t firstChild, int32_t depth)
{
    for (int32_t c = firstChild; c >= 0; c = mNodes[static_cast<size_t>(c)].nextSibling)
    {
        const Node& node = mNodes[static_cast<size_t>(c)];
        if (!node.passes)
        {
            continue;
        }
        mRows.push_back({c, depth});
        mListedRows.push_back(node.record->engineIdentifier);
        if (IsOpen(node))
        {
            ListLevel(node.firstChild, depth + 1);
        }
    }
}

/* Rows */

void ObjectsPane::DrawRow(const Row& row)
{
    const Node& node = mNodes[static_cast<size_t>(row.node)];
    const GameObjectRecord& record = *node.record;
    const uint64_t id = record.engineIdentifier;
    const ImGuiStyle& style = ImGui::GetStyle();
    const bool hasChildren = node.firstChild >= 0;
    // Taken before the indentation, so that the recorded rectangle spans the full row.
    const ImVec2 rowStart = ImGui::GetCursorScreenPos();
    char label[192];

    // A root without children gets no tree node, just a fixed indent. A childless object further
    // down gets a leaf node instead.
    if (row.depth == 0 && !hasChildren)
    {
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() + kLeafRootIndent);
    }
    else
    {
        // The indent is worked out from the depth, since clipped parents are not there to push it.
        // At depth 2 with an indent spacing of 21 it is 2 * (21 + 10) = 62 pixels.
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() +
                             static_cast<float>(row.depth) * (style.IndentSpacing + kChildIndent));
        ImGui::AlignTextToFramePadding();
        // With the indent done by hand, an open node must not push the tree level; no TreePop
        // follows.
        ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_NoTreePushOnOpen;
        if (row.depth > 0)
        {
            flags |= ImGuiTreeNodeFlags_OpenOnArrow | (hasChildren ? 0 : ImGuiTreeNodeFlags_Leaf);
        }
        std::snprintf(label, sizeof(label), "##_tNode_%" PRIu64, id);
        const bool open = PaneWidgets::ThemedTreeNode(label, flags);
        // BuildHierarchy opens the ancestors of selected objects on each frame, so the node would
        // spring open again unless the selection below it is given up.
        if (ImGui::IsItemToggledOpen() && !open && node.selectedBelow)
        {
            DeselectDescendants(row.node);
        }
        ImGui::SameLine();
    }

    bool enabled = record.enabled != 0;
    std::snprintf(label, sizeof(label), "##chx_%" PRIu64, id);
    if (ImGui::Checkbox(label, &enabled))
    {
        // Captures the identifier and the new value by copy, because the record may no longer be
        // valid when this runs.
        mAfterRows.push_back([id, enabled] { Tvr::SetObjectEnabled(id, enabled); });
    }
    ImGui::SameLine();

    // Snippet objects and objects the selected snapshot records are told apart by their colours.
    const char* snippet = Tvr::GetObjectSnippetPath(id);
    const bool fromSnippet = snippet != nullptr && snippet[0] != '\0';
    const bool inSnapshot = EditorShell::Get().IsInSelectedSnapshot(record.persistentIdentifier);
    const EditorWidgets::RowColors colours = PaneWidgets::ThemeColorSet(
        fromSnippet ? 6 : 7, 8, fromSnippet ? 6 : 9, inSnapshot ? 13 : 10, inSnapshot ? 14 : 11, inSnapshot ? 15 : 12);
    if (ReferenceOverlay* overlay = ReferenceOverlay::Current())
    {
        overlay->RecordObjectRow(id);
    }

    const std::string lockGlyph = Icons::Icon(record.locked != 0 ? Icons::kLock : Icons::kUnlock);
    // The glyph is measured in the small font it is drawn with below; the current font would give
    // another width.
    ImGui_BgFX::PushFont(ImGui_BgFX::kFontSmall);
    const float lockWidth = ImGui::CalcTextSize(lockGlyph.c_str()).x;
    ImGui::PopFont();
    const float rowRight = ImGui::GetWindowContentRegionMax().x + ImGui::GetWindowPos().x;
    // The name gets what is left between the check box and the lock. With the right edge at 240,
    // the cursor at 60, a lock of 12 and a padding of 4, that is 164 pixels.
    const float nameWidth = ImMax(1.0f, rowRight - ImGui::GetCursorScreenPos().x - lockWidth - style.FramePadding.x);
    const char* name = record.name != nullptr ? record.name : "";
    std::snprintf(mNameBuffer, sizeof(mNameBuffer), "%s", name);
    // The part after "##" is not shown but counts towards the ID, so objects of the same name stay
    // apart.
    std::snprintf(label, sizeof(label), "%s##_i_%" PRIu64, name, id);
    const bool selected = Tvr::IsObjectSelected(id);
    // With two or more objects selected, renaming is off altogether, including by double click and
    // F2.
    const int32_t renameMode =
        Tvr::GetSelectionCount() < 2 ? EditorWidgets::RenameOnSlowSecondClick : EditorWidgets::RenameNever;
    const bool activated = EditorWidgets::RenamableSelectable(
        label, selected, 0, renameMode, mNameBuffer, sizeof(mNameBuffer), ImVec2(nameWidth, 0), colours, false);
    // A double click on the row or F2 on the one selected row renames it at once, as the desktops do.
    if (renameMode != EditorWidgets::RenameNever && !EditorWidgets::IsRenaming(label) &&
        ((ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(0)) ||
         (selected && ImGui::IsKeyPressed(kF2, false) && !ImGui::GetIO().WantTextInput &&
          ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows))))
    {
        EditorWidgets::StartRenaming(label);
    }
    if (EditorWidgets::IsRenaming(label))
    {
        // Tells the next frame's DrawContents which row the clipper must not leave out.
        mRenaming = id;
    }
    if (activated)
    {
        InspectorPane::sObjectChosenFrame = ImGui::GetFrameCount();
        const ImGuiIO& io = ImGui::GetIO();
        // A finished rename and a plain click both arrive as activated; a buffer that differs from
        // the name tells them apart. A rename leaves the selection as it is.
        if (std::strcmp(mNameBuffer, name) != 0)
        {
            mAfterRows.push_back(
                [id, newName = std::string(mNameBuffer)]
                {
                    // The rest of the info is read fresh and written back, so that just the name
                    // changes. The closure owns its copy of the text, because mNameBuffer is
                    // reused by the next row.
                    Tvr::ObjectInfo info = Tvr::GetObjectInfo(id);
                    info.name = newName.c_str();
                    Tvr::SetObjectInfo(id, info);
                });
        }
        else if (io.KeyShift)
        {
            // Only noted here: the range is applied after the rows, once the list is complete and
            // the changes are made.
            mRangeAnchor = id;
        }
        else if (!io.KeyCtrl)
        {
            Tvr::SetSelection(id);
        }
        else if (selected)
        {
            Tvr::RemoveFromSelection(id);
        }
        else
        {
            Tvr::AddToSelection(id);
        }
    }

    if (ImGui::BeginDragDropSource(ImGuiDragDropFlags_SourceNoDisableHover))
    {
        const ImGuiPayload* payload = ImGui::GetDragDropPayload();
        // ImGui leaves this count at -1 until a payload is set, so the drag list is built once,
        // when the drag starts.
        if (payload != nullptr && payload->DataFrameCount == -1)
        {
            BeginDrag(node, selected);
        }
        // ImGui copies the structure but not what it points to, so the entries stay in mDragList
        // for the whole drag.
        ImGui::SetDragDropPayload(kObjectPayload, &mPayload, sizeof(mPayload), ImGuiCond_Once);
        // Counts the selection without this row: three selected objects show "and 2 others".
        const int32_t others = Tvr::GetSelectionCount() - 1;
        if (others > 0 && Tvr::IsObjectSelected(id))
        {
            ImGui::Text("Moving \"%s\" and %d others", name, others);
        }
        else
        {
            ImGui::Text("Moving \"%s\"", name);
        }
        ImGui::EndDragDropSource();
    }
    if (ImGui::BeginDragDropTarget())
    {
        AcceptDrop(id);
        ImGui::EndDragDropTarget();
    }

    // The lock at the row's right end.
    ImGui::SameLine(0.0f, 0.0f);
    const ImVec2 lockAt(rowRight - lockWidth, ImGui::GetCursorScreenPos().y);
    ImGui::SetCursorScreenPos(lockAt);
    ImGui_BgFX::PushFont(ImGui_BgFX::kFontSmall);
    if (record.locked != 0)
    {
        ImGui::TextUnformatted(lockGlyph.c_str());
    }
    else
    {
        ImGui::TextDisabled("%s", lockGlyph.c_str());
    }
    ImGui::PopFont();
    ImGui::SameLine(0.0f, 0.0f);
    // Text takes no clicks, so an invisible button is laid over the glyph at the same place.
    ImGui::SetCursorScreenPos(lockAt);
    std::snprintf(label, sizeof(label), "###_lockButton_%" PRIu64, id);
    if (ImGui::InvisibleButton(label, ImVec2(ImMax(lockWidth, 1.0f), kLockButtonHeight)))
    {
        // The opposite state is worked out now, while the record can still be read.
        mAfterRows.push_back([id, lock = record.locked == 0] { Tvr::SetObjectLocked(id, lock); });
    }
    mDrawnRows.push_back({id, {rowStart.x, rowStart.y, rowRight, rowStart.y + RowHeight()}});
}

void ObjectsPane::ScrollToSingleSelection(float rowHeight)
{
    if (Tvr::GetSelectionCount() != 1)
    {
        if (Tvr::GetSelectionCount() == 0)
        {
            // Forgotten when nothing is selected, so selecting the same object again scrolls to it
            // once more.
            mLastScrolled = 0;
        }
        return;
    }
    const uint64_t selected = Tvr::GetSelectedObject(0);
    if (selected == mLastScrolled)
    {
        return;
    }
    // Remembered once seen, so that the list scrolls to a newly selected row once and then lets the user
    // scroll away from it.
    mLastScrolled = selected;
    for (size_t i = 0; i < mListedRows.size(); ++i)
    {
        if (mListedRows[i] != selected)
        {
            continue;
        }
        // Worked out from the index, because a row out of view is not drawn and has no position of
        // its own. The cursor still has to be at the top of the list here.
        const float top = ImGui::GetCursorPosY() + static_cast<float>(i) * rowHeight;
        const float scroll = ImGui::GetScrollY();
        const float height = ImGui::GetWindowHeight();
        // A row fully in view causes no scrolling; any other is brought to the middle. In a list
        // starting at 0, row 40 at height 29 begins at 1160, so a window 300 high scrolls to 1160
        // + 14.5 - 150 = 1024.5.
        if (top < scroll || top + rowHeight > scroll + height)
        {
            ImGui::SetScrollY(ImMax(0.0f, top + rowHeight * 0.5f - height * 0.5f));
        }
        return;
    }
}

/* Selection */

void ObjectsPane::DeselectDescendants(int32_t node)
{
    // A stack of first children stands in for recursion. A childless node pushes -1, which ends
    // the inner loop at once. The given node itself keeps its selection.
    std::vector<int32_t> pending(1, mNodes[static_cast<size_t>(node)].firstChild);
    while (!pending.empty())
    {
        const int32_t first = pending.back();
        pending.pop_back();
        for (int32_t c = first; c >= 0; c = mNodes[static_cast<size_t>(c)].nextSibling)
        {
            const uint64_t id = mNodes[static_cast<size_t>(c)].record->engineIdentifier;
            if (Tvr::IsObjectSelected(id))
            {
                Tvr::RemoveFromSelection(id);
            }
            pending.push_back(mNodes[static_cast<size_t>(c)].firstChild);
        }
    }
}

/* Drag and drop */

void ObjectsPane::BeginDrag(const Node& node, bool selected)
{
    const uint64_t id = node.record->engineIdentifier;
    // Dragging with Shift takes an unselected row along with the selection. Without Shift it is
    // dragged alone and the selection stays as it is.
    if (!selected && ImGui::GetIO().KeyShift)
    {
        Tvr::AddToSelection(id);
        selected = true;
    }
    mDragList.clear();
    mDragNames.clear();
    if (selected)
    {
        const int32_t count = Tvr::GetSelectionCount();
        for (int32_t k = 0; k < count; ++k)
        {
            const uint64_t object = Tvr::GetSelectedObject(k);
            // A selection may still name objects an undo took away: they are not dragged.
            const auto found = mNodeOf.find(object);
            if (found == mNodeOf.end())
            {
                continue;
            }
            const GameObjectRecord& record = *mNodes[static_cast<size_t>(found->second)].record;
            mDragNames.emplace_back(record.name != nullptr ? record.name : "");
            mDragList.push_back({nullptr, nullptr, object, record.layer});
        }
    }
    else
    {
        mDragNames.emplace_back(node.record->name != nullptr ? node.record->name : "");
        mDragList.push_back({nullptr, nullptr, id, node.record->layer});
    }
    // The pointers are set after both lists are full, because mDragNames may move its strings as
    // it grows, which would leave earlier pointers dangling.
    for (size_t i = 0; i < mDragList.size(); ++i)
    {
        mDragList[i].name = mDragNames[i].c_str();
    }
    mPayload.objectId = mDragList.empty() ? 0 : mDragList.front().objectId;
    mPayload.entries = mDragList.data();
    mPayload.count = static_cast<int32_t>(mDragList.size());
}

// Only notes what was dropped and where. ApplyDrop does the work after the rows, when changing the
// hierarchy no longer disturbs the drawing.
void ObjectsPane::AcceptDrop(uint64_t parent)
{
    const ImGuiPayload* payload = ImGui::AcceptDragDropPayload(kObjectPayload);
    if (payload == nullptr || payload->Data == nullptr)
    {
        return;
    }
    mDrop = DropRequest();
    // Two layouts share this payload name and are told apart by their size: this pane's list, or a
    // single object at the head of the data.
    if (payload->DataSize == static_cast<int>(sizeof(DragPayload)))
    {
        // Only this pane's own list is read through the pointer.
        const auto* list = static_cast<const DragPayload*>(payload->Data);
        if (list->entries != mDragList.data() || list->count != static_cast<int32_t>(mDragList.size()))
        {
            return;
        }
        // Identifiers and layers are copied, so the request no longer depends on the drag list.
        for (const DragEntry& entry : mDragList)
        {
            mDrop.objects.push_back(entry.objectId);
            mDrop.layers.push_back(entry.layer);
        }
    }
    else if (payload->DataSize >= static_cast<int>(sizeof(ObjectPayload)))
    {
        const uint64_t object = static_cast<const ObjectPayload*>(payload->Data)->objectId;
        mDrop.objects.push_back(object);
        // This payload is read for its identifier alone, so the layer is asked for separately.
        mDrop.layers.push_back(Tvr::GetObjectLayer(object));
    }
    mDrop.parent = parent;
    mDrop.pending = !mDrop.objects.empty();
}

void ObjectsPane::ApplyDrop()
{
    if (!mDrop.pending)
    {
        return;
    }
    // Taken out first, so that a refused drop is not tried again on the next frame.
    DropRequest drop = std::move(mDrop);
    mDrop = DropRequest();
    // A drop onto a dragged object or below one would make a loop: the whole drop is refused.
    if (drop.parent != 0)
    {
        const auto target = mNodeOf.find(drop.parent);
        if (target == mNodeOf.end())
        {
            return;
        }
        // Starts at the target itself, which covers a drop onto a dragged object. With A above B
        // above C, dropping A on C climbs C, B, A and finds A, so nothing moves.
        for (int32_t n = target->second; n >= 0; n = mNodes[static_cast<size_t>(n)].parent)
        {
            const uint64_t ancestor = mNodes[static_cast<size_t>(n)].record->engineIdentifier;
            for (const uint64_t object : drop.objects)
            {
                if (object == ancestor)
                {
                    return;
                }
            }
        }
    }
    // Works from the copied identifiers and layers alone, because the first SetObjectParent may
    // already invalidate the records behind the nodes.
    for (size_t i = 0; i < drop.objects.size(); ++i)
    {
        // Dropped on a row they become its last children, in the order they were listed; below the list
        // they go back to the top level at their layers.
        Tvr::SetObjectParent(drop.objects[i], drop.parent, drop.parent != 0 ? 0 : drop.layers[i]);
    }
}
