/*
 * Draws the entries of one section at a time as a folder tree and turns what the user does to a
 * row into a pending request or an accepted drop. DrawSectionRows builds the tree and recurses
 * through DrawLevel, whose row methods draw the cells and then let FinishRow lay the drop zones,
 * the row button and the context menu over them. ApplyRequests afterwards edits that same tree and
 * reads it back as a complete order. Tree, style, source and the pointer to the entries belong to
 * the section drawn last, so its requests have to be applied before another section is drawn.
 */
#include "editor/panes/DataFolderPane.h"

#include "editor/shell/EditorWidgets.h"
#include "editor/shell/PaneWidgets.h"
#include "editor/shell/TextFunctions.h"

#include <imgui/imgui_internal.h>

#include <cstdio>
#include <cstring>

namespace
{
constexpr float kIndentStep = 10.0f;

// An empty parent is the root and adds no slash: "" and "A" give "A", "A" and "B" give "A/B".
std::string Join(const std::string& parent, const std::string& name)
{
    return parent.empty() ? name : parent + "/" + name;
}

// "A/B/C" gives "A/B" and "A" gives "", which is what ends BuildTree's walk up the ancestors.
std::string ParentOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// ParentOf undoes this, and CollectOrder relies on it to get the folder's path back.
std::string Placeholder(const std::string& folder)
{
    return folder + "/" + DataFolderPane::kEmptyFolder;
}

std::string Id(const char* format, int32_t number)
{
    char text[64];
    std::snprintf(text, sizeof(text), format, number);
    return text;
}
} // namespace

DataFolderPane::DataFolderPane(int32_t paneId, const char* paneTitle) : Pane(paneId, paneTitle)
{
    mFirstUseWidth = 250.0f;
    mFirstUseHeight = 512.0f;
}

/* The tree and its orders */

void DataFolderPane::BuildTree(FolderTree& tree, const std::vector<Entry>& entries)
{
    for (size_t r = 0; r < entries.size(); ++r)
    {
        const Entry& entry = entries[r];
        // An empty folder has no entry to hold it in the tree, so its placeholder stands in at the
        // place the folder has in the order.
        if (entry.identifier == 0)
        {
            tree.AddItem(Placeholder(entry.name).c_str(), kPlaceholderItem);
            continue;
        }
        // The item's number is the entry's position in the vector; CollectOrder and the row
        // methods use it to get back to the entry, so the vector must stay unchanged while the
        // tree is in use.
        tree.AddItem(entry.name.c_str(), static_cast<int32_t>(r));
        // Adds a placeholder for each ancestor: "A/B/C" leads to one below "A/B" and one below
        // "A". The loop stops at the root, whose path is empty.
        for (std::string folder = ParentOf(entry.name); !folder.empty(); folder = ParentOf(folder))
        {
            tree.AddItem(Placeholder(folder).c_str(), kPlaceholderItem);
        }
    }
    // Filling the tree is not an edit by the user, so the flag ends up cleared.
    tree.changed = false;
}

DataFolderPane::Order DataFolderPane::CollectOrder(const FolderTree& tree, const std::vector<Entry>& entries)
{
    std::vector<int32_t> items;
    std::vector<std::string> paths;
    tree.CollectItems(items, paths, "");
    Order order;
    for (size_t k = 0; k < items.size(); ++k)
    {
        const int32_t item = items[k];
        // The placeholder's own name is cut off again, so "A/__EMPTY_FOLDER__" is listed as
        // identifier 0 with the name "A".
        if (item == kPlaceholderItem)
        {
            order.identifiers.push_back(0);
            order.names.push_back(ParentOf(paths[k]));
        }
        else if (item >= 0 && static_cast<size_t>(item) < entries.size())
        {
            // The identifier comes from the entry but the name from the tree, so a moved or
            // renamed entry appears as the same identifier under its new full name.
            order.identifiers.push_back(entries[static_cast<size_t>(item)].identifier);
            order.names.push_back(paths[k]);
        }
    }
    return order;
}

std::string DataFolderPane::NewFolderName(const FolderTree& tree, const std::string& parent)
{
    std::string name = Join(parent, "New folder");
    // Entries are nodes that FindFolder finds too, so their names are skipped as well. With "New
    // folder" and "New folder 2" taken, the loop ends on "New folder 3".
    for (int32_t n = 2; tree.FindFolder(name.c_str()) != nullptr; ++n)
    {
        name = Join(parent, "New folder " + std::to_string(n));
    }
    return name;
}

/* Drawing */

void DataFolderPane::DrawSectionRows(int32_t source, const std::vector<Entry>& entries, const Style& style)
{
    mSource = source;
    mStyle = style;
    // Only the address is kept: the caller's vector has to live until ApplyRequests is done, and
    // so does the filter text that the style points to.
    mEntries = &entries;
    mView.Clear();
    BuildTree(mView.tree, entries);
    // Row numbers go into the widget ids, so counting from 0 again gives a row the same ids in the
    // next frame as long as the rows above it stay the same.
    mRowCounter = 0;
    DrawLevel("", 0);
}

bool DataFolderPane::Shows(const std::string& path, bool folder) const
{
    if (mStyle.filter == nullptr || mStyle.filter->empty())
    {
        return true;
    }
    if (!folder)
    {
        return MatchesFilter(path, *mStyle.filter);
    }
    std::vector<int32_t> items;
    std::vector<std::string> paths;
    mView.tree.CollectItems(items, paths, path.c_str());
    for (size_t k = 0; k < items.size(); ++k)
    {
        // Placeholders are negative and match nothing, so an empty folder disappears while a
        // filter is set.
        if (items[k] >= 0 && MatchesFilter(paths[k], *mStyle.filter))
        {
            return true;
        }
    }
    return false;
}

bool DataFolderPane::Filtering() const
{
    return mStyle.filter != nullptr && !mStyle.filter->empty();
}

// Drop zones appear only while a row of this source is being dragged. Child indices also count the
// rows a filter hides, so a gap between two visible rows would not name one clear position;
// filtering therefore turns the zones off.
bool DataFolderPane::ZonesOffered() const
{
    if (!mStyle.dragging || Filtering())
    {
        return false;
    }
    const FolderTreeView::DragRecord* dragged = FolderTreeView::DraggedRecord(mStyle.payloadId);
    return dragged != nullptr && dragged->dataSource == mSource;
}

void DataFolderPane::Indent(int32_t depth)
{
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + kIndentStep * static_cast<float>(depth));
}

void DataFolderPane::DrawLevel(const std::string& path, int32_t depth)
{
    FolderTree& tree = mView.tree;
    ++mRowCounter;
    const int32_t count = tree.GetChildCount(path.c_str());
    bool drewRow = false;
    ImVec2 lastMin(0, 0);
    for (int32_t i = 0; i < count; ++i)
    {
        ++mRowCounter;
        std::string child;
        tree.GetChildPath(path.c_str(), i, child);
        if (!tree.IsChildFolder(path.c_str(), i))
        {
            continue;
        }
        // Folders and entries are both folder nodes in the tree. A node whose first child is again
        // a folder node is drawn as a folder; an entry's node holds its item directly.
        const bool folder = tree.GetChildCount(child.c_str()) > 0 && tree.IsChildFolder(child.c_str(), 0);
        if (!Shows(child, folder))
        {
            continue;
        }
        if (folder)
        {
            // Has to come before mOpen is read below, so that a click on the arrow shows or hides
            // the rows in the same frame.
            DrawFolderRow(path, i, depth, child);
            drewRow = true;
            const char* only = tree.GetChildCount(child.c_str()) == 1 ? tree.GetChildLabel(child.c_str(), 0) : nullptr;
            // A folder that holds nothing but its placeholder has no rows to draw. The key for
            // mOpen ends in the source, so folders of the same path in two sections open and close
            // separately.
            const bool content = only == nullptr || std::strcmp(only, kEmptyFolder) != 0;
            // While filtering every folder that holds a match shows its rows.
            if (content && (Filtering() || mOpen[child + "_" + std::to_string(mSource)]))
            {
                DrawLevel(child, depth + 1);
            }
            continue;
        }
        const int32_t row = tree.GetChildItem(child.c_str(), 0);
        if (row == kPlaceholderItem || row < 0)
        {
            continue;
        }
        DrawEntryRow(path, i, depth, child, row);
        drewRow = true;
    }
    // The zones in FinishRow insert before a row; this one covers the end of the level and appends
    // at index count. mLastRowBottom may belong to a nested row, so levels ending on the same row
    // have zones at the same height, told apart by their left edge: x0 + 4 at depth 0, x0 + 14 at
    // depth 1.
    if (drewRow && ZonesOffered())
    {
        ImGuiTable* table = ImGui::GetCurrentTable();
        const float x0 = table != nullptr ? table->Columns[0].MinX : ImGui::GetWindowPos().x;
        const float x1 = table != nullptr ? table->Columns[1].MaxX : x0 + ImGui::GetContentRegionAvail().x;
        const float left = x0 + kIndentStep * static_cast<float>(depth) + 4.0f;
        mView.RowDropTarget(ImVec2(left, mLastRowBottom - 8.0f), ImVec2(x1, mLastRowBottom + 8.0f), 1.0f, 1.0f,
                            path.c_str(), count, mStyle.payloadId);
    }
}

void DataFolderPane::DrawFolderRow(const std::string& parent, int32_t index, int32_t depth, const std::string& path)
{
    FolderTree& tree = mView.tree;
    const int32_t n = mRowCounter;
    ImGui::TableNextRow();
    ImGui::TableSetColumnIndex(0);
    // Taken before the indentation, so that FinishRow measures from the cell's start.
    const ImVec2 rowMin = ImGui::GetCursorScreenPos();
    Indent(depth);
    if (mOpen.count(path + "_" + std::to_string(mSource)) == 0)
    {
        mOpen[path + "_" + std::to_string(mSource)] = false;
    }
    // References into a std::map survive later insertions, so this one may be held to the end of
    // the method.
    bool& open = mOpen[path + "_" + std::to_string(mSource)];
    ReportFolderRow(path);
    const char* label = tree.GetChildLabel(parent.c_str(), index);
    const std::string name = label != nullptr ? label : "";

    // Arrow and folder glyph, then the name.
    const ImVec2 glyphAt = ImGui::GetCursorScreenPos();
    // The leading spaces leave room for the arrow, which is drawn over them.
    const std::string glyph = "     " + Icons::Icon(open ? Icons::kFolderOpen : Icons::kFolderClosed);
    ImGui::TextUnformatted(glyph.c_str());
    EditorWidgets::DrawArrow(ImGui::GetWindowDrawList(), ImVec2(glyphAt.x, glyphAt.y + ImGui::GetFontSize() * 0.2f),
                             ImGui::GetColorU32(ImGuiCol_Text),
                             open ? EditorWidgets::ArrowDown : EditorWidgets::ArrowRight, 0.6f);
    ImGui::SameLine();
    const ImVec2 labelAt = ImGui::GetCursorScreenPos();
    // The id is built from the row number and not from the name, so the label stays in editing
    // while its folder is being renamed.
    const std::string labelId = Id("##_folder_%d", n);
    const ImGuiID wid = ImGui::GetID(labelId.c_str());
    const bool wasEditing = mEditedLabel == wid;
    if (!wasEditing)
    {
        ImGui::TextUnformatted(name.c_str());
        // wasEditing was read before this, so the input field replaces the text from the next
        // frame on.
        if (!mStyle.readOnly && ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(0))
        {
            mEditedLabel = wid;
            std::snprintf(mEditBuffer, sizeof(mEditBuffer), "%s", name.c_str());
        }
        if (CanDrag())
        {
            std::vector<char> head;
            DragHead(-1, head);
            mView.BeginRowDrag(parent.c_str(), index, mStyle.payloadId, mSource,
                               static_cast<uint64_t>(mStyle.folderIdentifier), path.c_str(), path.c_str(),
                               head.empty() ? nullptr : head.data(), head.size());
        }
    }
    else
    {
        bool editing = true;
        // InputText reports each change of the text, so a rename is requested while typing and not
        // just on Enter. An invalid or unchanged name requests nothing.
        if (EditableLabel(labelId.c_str(), nullptr, nullptr, editing) && IsValidFolderPath(mEditBuffer) &&
            name != mEditBuffer)
        {
            mRequests.rename = true;
            mRequests.renameOld = Join(parent, name);
            mRequests.renameNew = Join(parent, mEditBuffer);
        }
    }
    // The toggle covers the arrow and the glyph; a drag or a double click on the name needs the name free.
    const ImVec2 toggleMax(labelAt.x, ImGui::GetItemRectMax().y);
    ImGui::SetCursorScreenPos(glyphAt);
    // ImGui does not accept an invisible button of zero size, hence the minimum of 1.
    if (ImGui::InvisibleButton(Id("##folderBtn%d", n).c_str(),
                               ImVec2(ImMax(toggleMax.x - glyphAt.x, 1.0f), ImMax(toggleMax.y - glyphAt.y, 1.0f))))
    {
        // The glyph and arrow are already drawn and change in the next frame; DrawLevel follows
        // the new state at once.
        open = !open;
    }
    ImGui::TableSetColumnIndex(1);
    // The close button is offered only when the placeholder is the sole child, so a folder with
    // content cannot be removed here.
    const char* only = tree.GetChildCount(path.c_str()) == 1 ? tree.GetChildLabel(path.c_str(), 0) : nullptr;
    if (!mStyle.readOnly && only != nullptr && std::strcmp(only, kEmptyFolder) == 0)
    {
        const ImVec2 at = ImGui::GetCursorScreenPos();
        ImGui::SetCursorScreenPos(
            ImVec2(at.x + ImGui::GetContentRegionAvail().x - 12.0f, at.y + ImGui::GetFontSize() * 0.5f));
        if (PaneWidgets::CloseButton(Id("removeFolder_%d", n).c_str(), false))
        {
            mRequests.removeEmptyFolder = Placeholder(path);
        }
    }
    else
    {
        ImGui::Dummy(ImVec2(1.0f, 1.0f));
    }
    FinishRow(parent, index, depth, path, true, -1, rowMin);
}

void DataFolderPane::DrawEntryRow(const std::string& parent, int32_t index, int32_t depth, const std::string& path,
                                  int32_t row)
{
    ImGui::TableNextRow();
    ImGui::TableSetColumnIndex(0);
    const ImVec2 rowMin = ImGui::GetCursorScreenPos();
    Indent(depth);
    // Set before the cells are drawn, because a subclass may call EntryDragSource from within
    // DrawEntryCells.
    mRowParent = parent;
    mRowIndex = index;
    DrawEntryCells(row, depth);
    FinishRow(parent, index, depth, path, false, row, rowMin);
}

void DataFolderPane::EntryDragSource(int32_t row)
{
    // Returns without starting a drag when dragging is off or the row lies outside the entries.
    if (!CanDrag() || mEntries == nullptr || row < 0 || static_cast<size_t>(row) >= mEntries->size())
    {
        return;
    }
    const Entry& entry = (*mEntries)[static_cast<size_t>(row)];
    std::vector<char> head;
    DragHead(row, head);
    mView.BeginRowDrag(mRowParent.c_str(), mRowIndex, mStyle.payloadId, mSource, entry.identifier, entry.name.c_str(),
                       entry.name.c_str(), head.empty() ? nullptr : head.data(), head.size());
}

void DataFolderPane::RequestRemoveEntry(int32_t row)
{
    if (mEntries == nullptr || row < 0 || static_cast<size_t>(row) >= mEntries->size())
    {
        return;
    }
    // Only notes the wish. ApplyRequests acts on it if the section's style has removeEntry set,
    // and finds the item by this row number and path, which fit the tree of the current frame.
    mRequests.removeEntry = true;
    mRequests.removePath = (*mEntries)[static_cast<size_t>(row)].name;
    mRequests.removeRow = row;
}

void DataFolderPane::FinishRow(const std::string& parent, int32_t index, int32_t depth, const std::string& path,
                               bool folder, int32_t row, const ImVec2& rowMin)
{
    ImGuiTable* table = ImGui::GetCurrentTable();
    const float x0 = table != nullptr ? table->Columns[0].MinX : rowMin.x;
    const float x1 = table != nullptr ? table->Columns[1].MaxX : rowMin.x + ImGui::GetContentRegionAvail().x;
    const float top = table != nullptr ? table->RowPosY1 : rowMin.y;
    // The row reaches down to the last item drawn, but is at least one text line high. With the
    // last item ending at 118, rowMin.y 100, font size 13 and padding 2, the bottom is max(118,
    // 113) + 2 = 120.
    const float bottom = ImMax(ImGui::GetItemRectMax().y, rowMin.y + ImGui::GetFontSize()) +
                         (table != nullptr ? table->CellPaddingY : 0.0f);
    const int32_t n = mRowCounter;
    if (ZonesOffered())
    {
        const float left = x0 + kIndentStep * static_cast<float>(depth) + 4.0f;
        // The middle 60 percent of a folder row drops into the folder, at its first place: for a
        // row from 100 to 120 that is 104 to 116.
        if (folder)
        {
            const float height = bottom - top;
            mView.RowDropTarget(ImVec2(left, top + 0.2f * height), ImVec2(x1, top + 0.8f * height), 4.0f, 0.5f,
                                path.c_str(), 0, mStyle.payloadId);
        }
        // The strip 8 pixels above and below the row's top edge inserts before this row, in the
        // same parent.
        mView.RowDropTarget(ImVec2(left, top - 8.0f), ImVec2(x1, top + 8.0f), 1.0f, 1.0f, parent.c_str(), index,
                            mStyle.payloadId);
    }
    if (!mStyle.readOnly)
    {
        // The whole row behind the cells: a drag source and the context menu's anchor.
        ImGui::PushClipRect(ImVec2(x0, top), ImVec2(x1, bottom), false);
        // Submitted after the cells, because ImGui gives the hover to the widget submitted first:
        // buttons inside the cells keep their clicks and this one takes what is left. The clip
        // rectangle is set without intersecting, or the second column would cut the button off.
        ImGui::SetCursorScreenPos(ImVec2(x0, top));
        ImGui::InvisibleButton(Id("##selection%d", n).c_str(), ImVec2(ImMax(x1 - x0, 1.0f), ImMax(bottom - top, 1.0f)));
        ImGui::PopClipRect();
        if (CanDrag())
        {
            mRowParent = parent;
            mRowIndex = index;
            if (folder)
            {
                std::vector<char> head;
                DragHead(-1, head);
                mView.BeginRowDrag(parent.c_str(), index, mStyle.payloadId, mSource, mStyle.folderIdentifier,
                                   path.c_str(), path.c_str(), head.empty() ? nullptr : head.data(), head.size());
            }
            else
            {
                EntryDragSource(row);
            }
        }
        if (ImGui::BeginPopupContextItem(Id("##NewFolder%d", n).c_str()))
        {
            if (PaneWidgets::ThemedMenuItem("New folder"))
            {
                // The new folder becomes a sibling at this row's index, even when the row is
                // itself a folder.
                mRequests.newFolder = true;
                mRequests.newFolderParent = parent;
                mRequests.newFolderIndex = index;
            }
            DrawContextItems(folder ? -1 : row);
            ImGui::EndPopup();
        }
    }
    DrawnRow drawn;
    // row came from the tree built out of these entries, so it is a valid index whenever the row
    // is not a folder.
    drawn.identifier = folder ? 0 : (*mEntries)[static_cast<size_t>(row)].identifier;
    drawn.path = path;
    drawn.source = mSource;
    const float rect[4] = {x0, top, x1, bottom};
    std::memcpy(drawn.rect, rect, sizeof(rect));
    std::memcpy(drawn.close, mCloseRect, sizeof(mCloseRect));
    // Cleared after the copy, so that a following row without a close button does not inherit this
    // rectangle.
    std::memset(mCloseRect, 0, sizeof(mCloseRect));
    mDrawnRows.push_back(drawn);
    mLastRowBottom = bottom;
}

// Reads ImGui's last item, so it has to be called directly after the button and before FinishRow
// takes the rectangle over.
void DataFolderPane::NoteCloseButton()
{
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    const float rect[4] = {min.x, min.y, max.x, max.y};
    std::memcpy(mCloseRect, rect, sizeof(rect));
}

bool DataFolderPane::NameTaken(const std::string& name) const
{
    const FolderTree& tree = mView.tree;
    // Finds entries as well as folders, since both are folder nodes.
    if (tree.FindFolder(name.c_str()) != nullptr)
    {
        return true;
    }
    // Checks the ancestors from the top: "A" and then "A/B" for "A/B/C". A missing ancestor means
    // that nothing deeper exists either, so the name is free.
    for (size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1))
    {
        const FolderTree::Node* node = tree.FindFolder(name.substr(0, slash).c_str());
        if (node == nullptr)
        {
            return false;
        }
        for (const FolderTree::Node* child : node->children)
        {
            // An item directly below the node marks it as an entry, and a new name cannot be
            // placed beneath an entry.
            if (child->isFolder == 0 && child->item >= 0)
            {
                return true;
            }
        }
    }
    return false;
}

// NameTaken looks at the tree of the section drawn last, so the field belongs after
// DrawSectionRows for the same source.
void DataFolderPane::DrawAddField(int32_t source, const char* hint, bool (*create)(const char* name, void* user),
                                  void* user)
{
    // Sources 0 to 7 have a buffer of their own; a number outside that range uses buffer 7.
    char* buffer = mAddBuffers[source >= 0 && source < 8 ? source : 7];
    char id[32];
    std::snprintf(id, sizeof(id), "##_name_blank_%d", source);
    ImGui::SetNextItemWidth(-1.0f);
    const bool enter = ImGui::InputTextWithHint(
        id, hint, buffer, 256, ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_AutoSelectAll);
    // Refers to the input field as ImGui's last item, so no other widget may come between.
    const bool left = ImGui::IsItemDeactivatedAfterEdit();
    DrawnRow drawn;
    drawn.source = source;
    const float rect[4] = {ImGui::GetItemRectMin().x, ImGui::GetItemRectMin().y, ImGui::GetItemRectMax().x,
                           ImGui::GetItemRectMax().y};
    std::memcpy(drawn.rect, rect, sizeof(rect));
    mDrawnAddFields.push_back(drawn);
    // A name in use would be taken over (a variable's value reset, a second list of one name): refused.
    if ((enter || left) && buffer[0] != 0 && IsValidFolderPath(buffer) && !NameTaken(buffer))
    {
        create(buffer, user);
    }
    // Empties the field after a refused name too. Should Enter and leaving the field be reported
    // in different frames, the empty buffer keeps the second from creating again.
    if (enter || left || !ImGui::IsItemActive())
    {
        buffer[0] = 0;
    }
}

/* Requests */

void DataFolderPane::ClearRequests()
{
    // An accepted drop is kept in mView and is not touched by this.
    mRequests = Requests();
}

bool DataFolderPane::ApplyRequests(Order& before, Order& after)
{
    FolderTree& tree = mView.tree;
    const bool move = mView.dropAccepted;
    // Handles one change per call, in the order rename, entry removal, new folder, drop, empty
    // folder removal. The branch taken clears its own request and leaves the others. With nothing
    // to do, both orders stay as the caller passed them.
    if (!mRequests.rename && !(mStyle.removeEntry && mRequests.removeEntry) && !mRequests.newFolder && !move &&
        mRequests.removeEmptyFolder.empty())
    {
        return false;
    }
    static const std::vector<Entry> kNoEntries;
    const std::vector<Entry>& entries = mEntries != nullptr ? *mEntries : kNoEntries;
    // The order as the database holds it: undoing the commit then gives back exactly that, without the
    // folder entries the tree lists for every folder.
    before = Order();
    for (const Entry& entry : entries)
    {
        before.identifiers.push_back(entry.identifier);
        before.names.push_back(entry.name);
    }
    if (mRequests.rename)
    {
        mRequests.rename = false;
        // A name already in use leaves the tree as it is, so two folders are not merged. The call
        // still returns true, with the order read from the unchanged tree.
        if (tree.FindFolder(mRequests.renameNew.c_str()) == nullptr)
        {
            tree.RenameFolder(mRequests.renameOld.c_str(), mRequests.renameNew.c_str());
        }
    }
    else if (mStyle.removeEntry && mRequests.removeEntry)
    {
        mRequests.removeEntry = false;
        tree.RemoveItem(mRequests.removeRow, mRequests.removePath.c_str());
    }
    else if (mRequests.newFolder)
    {
        mRequests.newFolder = false;
        const std::string name = NewFolderName(tree, mRequests.newFolderParent);
        // A folder exists only through the items below it, so it is created by adding its
        // placeholder and then moved to the place of the row whose menu was used.
        tree.AddItem(Placeholder(name).c_str(), kPlaceholderItem);
        tree.MoveFolder(name.c_str(), mRequests.newFolderParent.c_str(), mRequests.newFolderIndex);
    }
    else if (move)
    {
        mView.dropAccepted = false;
        const std::string source = mView.received.sourcePath;
        const int32_t sourceIndex = mView.received.childIndex;
        const std::string target = mView.dropFolderPath;
        int32_t targetIndex = mView.dropIndex;
        // The drop index was counted with the dragged row still in its place. Within one folder,
        // taking the row out shifts the later siblings up by one: child 1 dropped before child 4
        // goes to index 3.
        if (source == target && sourceIndex < targetIndex)
        {
            --targetIndex;
        }
        std::string moved;
        tree.GetChildPath(source.c_str(), sourceIndex, moved);
        // Nothing moves when the child index no longer leads to a node or the row was dragged from
        // another source; the drop counts as handled all the same.
        if (!moved.empty() && mView.received.dataSource == mSource)
        {
            tree.MoveFolder(moved.c_str(), target.c_str(), targetIndex);
            // Moving the last child out can end the source folder, and the placeholder brings it
            // back. The root has an empty path and needs none.
            if (!source.empty() && tree.FindFolder(source.c_str()) == nullptr)
            {
                tree.AddItem(Placeholder(source).c_str(), kPlaceholderItem);
            }
        }
    }
    else
    {
        // Copied first, because the request's string is cleared before the path is used.
        const std::string placeholder = mRequests.removeEmptyFolder;
        mRequests.removeEmptyFolder.clear();
        tree.RemoveItem(kPlaceholderItem, placeholder.c_str());
    }
    after = CollectOrder(tree, entries);
    return true;
}

/* The editable label */

bool DataFolderPane::EditableLabel(const char* id, const char* text, double* number, bool& editing)
{
    const ImGuiID wid = ImGui::GetID(id);
    // A single id holds the label being edited, so starting on one label ends the editing of
    // another.
    editing = mEditedLabel == wid;
    if (!editing)
    {
        ImGui::Dummy(ImVec2(0.0f, 0.8f));
        if (number != nullptr)
        {
            ImGui::Text("%.2f", *number);
        }
        else
        {
            ImGui::TextUnformatted(text != nullptr ? text : "");
        }
        // Loads the shared edit buffer and number from the label. The method still returns false
        // with editing false in this frame; the input field comes with the next call.
        if (ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(0))
        {
            mEditedLabel = wid;
            std::snprintf(mEditBuffer, sizeof(mEditBuffer), "%s", text != nullptr ? text : "");
            mEditNumber = number != nullptr ? *number : 0.0;
        }
        // The second spacer would push the cursor down, so the position is put back and the next
        // item starts right below the text.
        const ImVec2 after = ImGui::GetCursorPos();
        ImGui::Dummy(ImVec2(0.0f, 0.8f));
        ImGui::SetCursorPos(after);
        return false;
    }
    // Asks for the keyboard until the field is the active widget; the request applies to the
    // widget submitted next, so it has to precede the input.
    if (ImGui::GetActiveID() != wid)
    {
        ImGui::SetKeyboardFocusHere();
    }
    bool changed = false;
    ImGui::SetNextItemWidth(-1.0f);
    if (number != nullptr)
    {
        changed = ImGui::InputDouble(id, &mEditNumber, 0.0, 0.0, "%.2f");
        if (changed)
        {
            *number = mEditNumber;
        }
    }
    else
    {
        changed = ImGui::InputText(id, mEditBuffer, sizeof(mEditBuffer));
    }
    // Must be read directly after the field, while that is still ImGui's last item.
    const bool hovered = ImGui::IsItemHovered();
    // Enter or a click outside the field ends the editing. Changes were reported as they were
    // typed, so nothing is taken back, and a change made in this very frame is still returned.
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), true) ||
        ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), true) ||
        ((ImGui::IsMouseClicked(0) || ImGui::IsMouseClicked(1)) && !hovered))
    {
        mEditedLabel = 0;
        ImGui::ClearActiveID();
    }
    return changed;
}
