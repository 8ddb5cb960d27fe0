#include "editor/panes/LayersPane.h"

#include "editor/interface/EditorInterface.h"
#include "editor/panes/RangeSelection.h"
#include "editor/shell/EditorTheme.h"
#include "editor/shell/FieldEditors.h"
#include "editor/shell/PaneWidgets.h"
#include "editor/shell/ReferenceOverlay.h"
#include "editor/shell/RenamableSelectable.h"
#include "editor/shell/TextFunctions.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <set>

namespace
{
// Every group holds a marker sub-folder: it keeps empty groups in the tree and gives a group its place in
// the committed order. Never drawn.
constexpr const char* kFolderTag = "__FOLDER_TAG__";
constexpr int32_t kMarkerItem = -1;
constexpr int32_t kNewGroupItem = -2;
constexpr float kIndentStep = 7.0f;
constexpr float kZoneIndentStep = 10.0f;

std::string Join(const std::string& parent, const std::string& name)
{
    return parent.empty() ? name : parent + "/" + name;
}

std::string MarkerPath(const std::string& group)
{
    return group + "/" + kFolderTag;
}

bool IsGroupRecord(const GameObjectRecord& record)
{
    return record.engineIdentifier == Tvr::kNoObjectIdentifier && record.parentIdentifier == Tvr::kNoObjectIdentifier;
}

// What the object mostly is, as its glyph and whether it draws something (then in the item colour).
uint32_t KindGlyph(int32_t kind, bool& drawn)
{
    drawn = kind == 2 || kind == 4 || kind == 5;
    switch (kind)
    {
    case 0:
        drawn = false;
        return Icons::kSquare;
    case 1:
        return Icons::kExpand;
    case 2:
        return Icons::kImage;
    case 3:
        return Icons::kSitemap;
    case 4:
        return Icons::kFilm;
    case 5:
        return Icons::kFont;
    case 6:
        return Icons::kCodeFork;
    case 7:
        return Icons::kVolume;
    case 8:
        return Icons::kPointer;
    default:
        drawn = true;
        return Icons::kSquare;
    }
}

ImVec4 ThemeVec(int32_t index)
{
    const ThemeColor c = EditorTheme::GetColor(index);
    return ImVec4(c.r, c.g, c.b, c.a);
}
} // namespace

LayersPane::LayersPane() : Pane(PaneId("LAYR"), "Layers")
{
    mFirstUseWidth = 250.0f;
    mFirstUseHeight = 256.0f;
}

void LayersPane::OnDoubleClick()
{
    Tvr::SetSelectionTool();
}

void LayersPane::DrawContents(const uint16_t*)
{
    mDrawnRows.clear();
    if (!visible)
    {
        return;
    }
    mVisibleRows.clear();
    mRangeAnchor = 0;
    PaneWidgets::QuickFilter("##filterlayerstext", mFilter, "Quick Filter", false);
    if (PaneWidgets::BeginFillChild("LayersList"))
    {
        BuildTree();
        mView.BeginRows();
        if (ImGui::BeginTable("layers_table", 1, ImGuiTableFlags_RowBg))
        {
            mRowCounter = 0;
            DrawLevel("", 0);
            mView.DrawDropIndicator();
            ImGui::EndTable();
        }
        const ImVec2 space = ImGui::GetContentRegionAvail();
        if (ImGui::InvisibleButton("bottomOfLayers", ImVec2(ImMax(space.x, 1.0f), ImMax(space.y, 1.0f))))
        {
            Tvr::ClearSelection();
        }
        ApplyRequests();
        ExtendSelectionToAnchor(mVisibleRows, mRangeAnchor);
        mRangeAnchor = 0;
    }
    PaneWidgets::EndFillChild();
}

/* The tree */

void LayersPane::BuildTree()
{
    GameObjectRecord* records = nullptr;
    int count = 0;
    Tvr::GetSceneObjectAndFolderRecords(records, count);
    mRowTable.clear();
    for (int i = 0; records != nullptr && i < count; ++i)
    {
        mRowTable.push_back(&records[i]);
    }
    std::stable_sort(mRowTable.begin(), mRowTable.end(),
                     [](const GameObjectRecord* a, const GameObjectRecord* b) { return a->layer > b->layer; });
    // The tree always holds every object, so that a commit is a complete order; the filter only hides rows.
    mView.Clear();
    mMatchingGroups.clear();
    FolderTree& tree = mView.tree;
    for (size_t r = 0; r < mRowTable.size(); ++r)
    {
        const GameObjectRecord& record = *mRowTable[r];
        const std::string path = record.layerFolderPath != nullptr ? record.layerFolderPath : "";
        const bool matches = mFilter.empty() || MatchesFilter(record.name != nullptr ? record.name : "", mFilter);
        if (IsGroupRecord(record))
        {
            tree.AddItem(MarkerPath(path).c_str(), kMarkerItem);
            if (matches)
            {
                mMatchingGroups.insert(path);
            }
            continue;
        }
        tree.AddItem(path.c_str(), static_cast<int32_t>(r));
        for (std::string prefix = path; !prefix.empty(); prefix = Tvr::GetParentFolder(prefix))
        {
            tree.AddItem(MarkerPath(prefix).c_str(), kMarkerItem);
            if (matches && !mFilter.empty())
            {
                mMatchingGroups.insert(prefix);
            }
        }
    }
    tree.changed = false;
}

bool LayersPane::IsEmptyGroup(const std::string& path) const
{
    // A group whose only child is its marker holds neither objects nor groups.
    const FolderTree& tree = mView.tree;
    const char* only = tree.GetChildCount(path.c_str()) == 1 ? tree.GetChildLabel(path.c_str(), 0) : nullptr;
    return only != nullptr && std::strcmp(only, kFolderTag) == 0;
}

bool LayersPane::Shows(const std::string& groupPath) const
{
    return mFilter.empty() || mMatchingGroups.count(groupPath) != 0;
}

void LayersPane::DrawLevel(const std::string& path, int32_t depth)
{
    FolderTree& tree = mView.tree;
    const int32_t count = tree.GetChildCount(path.c_str());
    bool drewRow = false;
    for (int32_t c = 0; c < count; ++c)
    {
        ++mRowCounter;
        const char* label = tree.GetChildLabel(path.c_str(), c);
        if (tree.IsChildFolder(path.c_str(), c))
        {
            if (label != nullptr && std::strcmp(label, kFolderTag) == 0)
            {
                continue;
            }
            std::string full;
            tree.GetChildPath(path.c_str(), c, full);
            if (!Shows(full))
            {
                continue;
            }
            DrawGroupRow(path, c, depth, full);
            drewRow = true;
            continue;
        }
        const int32_t item = tree.GetChildItem(path.c_str(), c);
        if (item >= 0 && !mFilter.empty())
        {
            const GameObjectRecord& record = *mRowTable[static_cast<size_t>(item)];
            if (!MatchesFilter(record.name != nullptr ? record.name : "", mFilter))
            {
                continue;
            }
        }
        DrawObjectRow(path, c, depth, item);
        drewRow = true;
    }
    if (drewRow && mFilter.empty() && ImGui::GetDragDropPayload() != nullptr)
    {
        const ImGuiWindow* window = ImGui::GetCurrentWindow();
        const float left = window->WorkRect.Min.x + kZoneIndentStep * static_cast<float>(depth);
        mView.RowDropTarget(ImVec2(left, mLastRowBottom - 8.0f), ImVec2(window->WorkRect.Max.x, mLastRowBottom + 8.0f),
                            1.0f, 1.0f, path.c_str(), count, kLayerPayload);
    }
}

void LayersPane::DrawGroupRow(const std::string& parent, int32_t index, int32_t depth, const std::string& path)
{
    FolderTree& tree = mView.tree;
    const std::string name = tree.GetChildLabel(parent.c_str(), index);
    bool open = mOpen.count(path) != 0;
    if (Tvr::IsAnySelectedObjectInLayerFolder(path.c_str()))
    {
        open = true;
    }
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::Indent(kIndentStep * static_cast<float>(depth + 1));
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(Icons::Icon(open ? Icons::kFolderOpen : Icons::kFolderClosed).c_str());
    ImGui::SameLine();

    char id[512];
    std::snprintf(id, sizeof(id), "  %s##%s", name.c_str(), parent.c_str());
    if (path == mRenamingPath && mRenameStart)
    {
        EditorWidgets::StartRenaming(id);
        mRenameStart = false;
    }
    const bool wasRenaming = EditorWidgets::IsRenaming(id);
    std::snprintf(mNameBuffer, sizeof(mNameBuffer), "%s", name.c_str());
    const bool pressed = PaneWidgets::ThemedRenamableSelectable(
        id, false, ImGuiSelectableFlags_SpanAvailWidth, EditorWidgets::RenameNever, mNameBuffer, sizeof(mNameBuffer));
    const ImVec2 rowMin = ImGui::GetItemRectMin();
    const ImVec2 rowMax = ImGui::GetItemRectMax();
    if (wasRenaming)
    {
        if (pressed && name != mNameBuffer)
        {
            mRenameRequested = true;
            mRenameOld = path;
            mRenameNew = Join(parent, mNameBuffer);
        }
        if (!EditorWidgets::IsRenaming(id))
        {
            mRenamingPath.clear();
        }
    }
    else if (pressed)
    {
        if (open)
        {
            mOpen.erase(path);
            open = false;
            Tvr::DeselectObjectsInLayerFolder(path.c_str());
        }
        else
        {
            mOpen[path] = true;
            open = true;
        }
    }
    DrawContextMenu(parent, index, path, true, 0);
    if (mFilter.empty() && !wasRenaming)
    {
        const ImGuiPayload* before = ImGui::GetDragDropPayload();
        const bool starting = before == nullptr || before->DataFrameCount == -1;
        std::string tooltip = "  " + name;
        if (mView.BeginRowDrag(parent.c_str(), index, kLayerPayload, 1, 0, path.c_str(), tooltip.c_str()) && starting)
        {
            Tvr::ClearSelection();
        }
        DrawZones(parent, index, depth, path, true);
    }
    ImGui::Unindent(kIndentStep * static_cast<float>(depth + 1));
    mDrawnRows.push_back({0, path, {rowMin.x, rowMin.y, rowMax.x, rowMax.y}});
    mLastRowBottom = rowMax.y;
    if (open)
    {
        DrawLevel(path, depth + 1);
    }
}

void LayersPane::DrawObjectRow(const std::string& parent, int32_t index, int32_t depth, int32_t item)
{
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    if (item < 0)
    {
        ImGui::TextUnformatted("Empty folder marker");
        return;
    }
    const GameObjectRecord& record = *mRowTable[static_cast<size_t>(item)];
    const uint64_t id = record.engineIdentifier;
    if (ReferenceOverlay* overlay = ReferenceOverlay::Current())
    {
        overlay->RecordObjectRow(id);
    }
    mVisibleRows.push_back(id);
    ImGui::Indent(kIndentStep * static_cast<float>(depth + 1));
    bool drawn = false;
    const std::string glyph = Icons::Icon(KindGlyph(record.kind, drawn));
    EditorWidgets::RowColors colours = PaneWidgets::ThemeColorSet(7, 8, 9, 10, 11, 12);
    colours.text = drawn ? ThemeVec(7) : ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled);
    const bool selected = Tvr::IsObjectSelected(id);
    char shown[512];
    std::snprintf(shown, sizeof(shown), "%s   %s", glyph.c_str(), record.name != nullptr ? record.name : "");
    char label[540];
    std::snprintf(label, sizeof(label), "%s##_i_%" PRIu64, shown, id);
    ImGui::AlignTextToFramePadding();
    if (EditorWidgets::Selectable(label, EditorWidgets::LabelPlain, selected, ImGuiSelectableFlags_SpanAvailWidth,
                                  colours))
    {
        const ImGuiIO& io = ImGui::GetIO();
        if (io.KeyShift)
        {
            mRangeAnchor = id;
        }
        else if (io.KeyCtrl && selected)
        {
            Tvr::RemoveFromSelection(id);
        }
        else if (io.KeyCtrl)
        {
            Tvr::AddToSelection(id);
        }
        else if (selected && Tvr::GetSelectionCount() == 1)
        {
            Tvr::ClearSelection();
        }
        else
        {
            Tvr::SetSelection(id);
        }
    }
    const ImVec2 rowMin = ImGui::GetItemRectMin();
    const ImVec2 rowMax = ImGui::GetItemRectMax();
    if (Tvr::GetSelectionCount() == 0)
    {
        mLastScrolled = 0;
    }
    else if (Tvr::GetSelectionCount() == 1 && selected && id != mLastScrolled)
    {
        if (!ImGui::IsItemVisible())
        {
            ImGui::SetScrollHereY(0.5f);
        }
        mLastScrolled = id;
    }
    DrawContextMenu(parent, index, "", false, id);
    if (mFilter.empty())
    {
        const ImGuiPayload* before = ImGui::GetDragDropPayload();
        const bool starting = before == nullptr || before->DataFrameCount == -1;
        std::string full;
        mView.tree.GetChildPath(parent.c_str(), index, full);
        // The row grabbed is the row moved: an unselected one becomes the selection (joins it with Ctrl).
        // The tooltip shows the row as it reads, without the label's identifying suffix.
        if (mView.BeginRowDrag(parent.c_str(), index, kLayerPayload, 0, id, full.c_str(), shown) && starting &&
            !selected)
        {
            if (ImGui::GetIO().KeyCtrl)
            {
                Tvr::AddToSelection(id);
            }
            else
            {
                Tvr::SetSelection(id);
            }
        }
        DrawZones(parent, index, depth, "", false);
    }
    ImGui::Unindent(kIndentStep * static_cast<float>(depth + 1));
    mDrawnRows.push_back({id, "", {rowMin.x, rowMin.y, rowMax.x, rowMax.y}});
    mLastRowBottom = rowMax.y;
}

void LayersPane::DrawZones(const std::string& parent, int32_t index, int32_t depth, const std::string& path, bool group)
{
    if (ImGui::GetDragDropPayload() == nullptr)
    {
        return;
    }
    const ImVec2 rowMin = ImGui::GetItemRectMin();
    const ImVec2 rowMax = ImGui::GetItemRectMax();
    const ImGuiWindow* window = ImGui::GetCurrentWindow();
    const float left = window->WorkRect.Min.x + kZoneIndentStep * static_cast<float>(depth);
    const float right = window->WorkRect.Max.x;
    if (group)
    {
        const float height = rowMax.y - rowMin.y;
        mView.RowDropTarget(ImVec2(left, rowMin.y + height * 0.2f), ImVec2(right, rowMin.y + height * 0.8f), 4.0f, 0.5f,
                            path.c_str(), 0, kLayerPayload);
    }
    mView.RowDropTarget(ImVec2(left, rowMin.y - 8.0f), ImVec2(right, rowMin.y + 8.0f), 1.0f, 1.0f, parent.c_str(),
                        index, kLayerPayload);
}

void LayersPane::DrawContextMenu(const std::string& parent, int32_t index, const std::string& path, bool group,
                                 uint64_t object)
{
    char id[32];
    std::snprintf(id, sizeof(id), "##layerpopup%d", mRowCounter);
    if (!ImGui::BeginPopupContextItem(id))
    {
        return;
    }
    if (PaneWidgets::ThemedMenuItem("Add to New Layer Group"))
    {
        std::string newPath = Join(parent, "New Folder");
        int32_t n = 2;
        while (n < 99 && mView.tree.FindFolder(newPath.c_str()) != nullptr)
        {
            newPath = Join(parent, "New Folder " + std::to_string(n++));
        }
        if (mView.tree.FindFolder(newPath.c_str()) != nullptr)
        {
            newPath = Join(parent, "New Folder 99");
        }
        std::vector<uint64_t> objects = SelectedTopmostFirst();
        if (objects.empty() && !group)
        {
            objects.push_back(object);
        }
        if (!objects.empty())
        {
            mNewGroup.pending = true;
            mNewGroup.objects = std::move(objects);
            mNewGroup.parentPath = parent;
            mNewGroup.childIndex = index;
            mNewGroup.path = newPath;
            mOpen[newPath] = true;
            mRenamingPath = newPath;
            mRenameStart = true;
        }
    }
    if (group)
    {
        if (PaneWidgets::ThemedMenuItem("Rename Layer Group"))
        {
            mRenamingPath = path;
            mRenameStart = true;
        }
        if (IsEmptyGroup(path) && PaneWidgets::ThemedMenuItem("Delete Empty Group"))
        {
            mDeleteRequest = path;
        }
    }
    else
    {
        PaneWidgets::ThemedMenuItem("Rename Layer Group", nullptr, false, false);
    }
    ImGui::EndPopup();
}

/* Requests */

std::vector<uint64_t> LayersPane::SelectedTopmostFirst() const
{
    std::vector<std::pair<int32_t, uint64_t>> selected;
    const int32_t count = Tvr::GetSelectionCount();
    for (int32_t k = 0; k < count; ++k)
    {
        const uint64_t object = Tvr::GetSelectedObject(k);
        // A selection may still name objects an undo took away: they have no row.
        if (RowOf(object) >= 0)
        {
            selected.emplace_back(Tvr::GetObjectLayer(object), object);
        }
    }
    std::sort(selected.begin(), selected.end(), [](const auto& a, const auto& b) { return a > b; });
    std::vector<uint64_t> objects;
    for (const auto& entry : selected)
    {
        objects.push_back(entry.second);
    }
    return objects;
}

int32_t LayersPane::RowOf(uint64_t object) const
{
    for (size_t r = mRowTable.size(); r-- > 0;)
    {
        if (mRowTable[r]->engineIdentifier == object)
        {
            return static_cast<int32_t>(r);
        }
    }
    return -1;
}

void LayersPane::ApplyRequests()
{
    FolderTree& tree = mView.tree;
    if (mRenameRequested)
    {
        mRenameRequested = false;
        tree.RenameFolder(mRenameOld.c_str(), mRenameNew.c_str());
        const auto old = mOpen.find(mRenameOld);
        if (old != mOpen.end())
        {
            mOpen.erase(old);
            mOpen[mRenameNew] = true;
        }
        else
        {
            mOpen.erase(mRenameNew);
        }
        tree.changed = true;
    }
    if (!mDeleteRequest.empty())
    {
        tree.RemoveItem(kMarkerItem, MarkerPath(mDeleteRequest).c_str());
        mDeleteRequest.clear();
        tree.changed = true;
    }
    if (mView.dropAccepted)
    {
        ApplyDrop();
        mView.dropAccepted = false;
        tree.changed = true;
    }
    if (tree.changed || mNewGroup.pending)
    {
        Commit();
    }
}

void LayersPane::ApplyDrop()
{
    FolderTree& tree = mView.tree;
    const std::string source = mView.received.sourcePath;
    const int32_t sourceIndex = mView.received.childIndex;
    const std::string target = mView.dropFolderPath;
    int32_t targetIndex = mView.dropIndex;
    const std::vector<uint64_t> selected = SelectedTopmostFirst();
    if (selected.empty())
    {
        if (tree.IsChildFolder(source.c_str(), sourceIndex))
        {
            std::string full;
            tree.GetChildPath(source.c_str(), sourceIndex, full);
            tree.MoveFolder(full.c_str(), target.c_str(),
                            source == target && sourceIndex < targetIndex ? targetIndex - 1 : targetIndex);
        }
        else
        {
            const int32_t item = tree.GetChildItem(source.c_str(), sourceIndex);
            if (item >= 0)
            {
                tree.MoveItem(item, source.c_str(), target.c_str(), targetIndex);
            }
        }
        return;
    }
    for (size_t k = 0; k < selected.size(); ++k)
    {
        const int32_t row = RowOf(selected[k]);
        const GameObjectRecord& record = *mRowTable[static_cast<size_t>(row)];
        const char* from = record.layerFolderPath != nullptr ? record.layerFolderPath : "";
        if (tree.MoveItem(row, from, target.c_str(), targetIndex + static_cast<int32_t>(k)))
        {
            --targetIndex;
        }
    }
}

bool LayersPane::IsSceneOrder(const std::vector<uint64_t>& identifiers, const std::vector<std::string>& paths) const
{
    // The order as meant, bottom first: objects and empty folders, without the entries of folders that hold
    // objects (which mean nothing more than their objects). The numbers do not count: the same order numbered
    // with a gap is the same order, and committing it would only renumber the scene.
    std::set<std::string> occupied;
    for (size_t i = 0; i < identifiers.size(); ++i)
    {
        for (std::string folder = identifiers[i] != Tvr::kNoObjectIdentifier ? paths[i] : std::string();
             !folder.empty(); folder = Tvr::GetParentFolder(folder))
        {
            occupied.insert(folder);
        }
    }
    const auto meant = [&occupied](uint64_t identifier, const std::string& path)
    { return identifier != Tvr::kNoObjectIdentifier || (!path.empty() && occupied.count(path) == 0); };
    std::vector<std::pair<uint64_t, std::string>> wanted;
    for (size_t i = 0; i < identifiers.size(); ++i)
    {
        if (meant(identifiers[i], paths[i]))
        {
            wanted.emplace_back(identifiers[i], paths[i]);
        }
    }
    // The row table is topmost first.
    std::vector<std::pair<uint64_t, std::string>> scene;
    for (size_t r = mRowTable.size(); r-- > 0;)
    {
        const GameObjectRecord& record = *mRowTable[r];
        const std::string path = record.layerFolderPath != nullptr ? record.layerFolderPath : "";
        if (meant(IsGroupRecord(record) ? Tvr::kNoObjectIdentifier : record.engineIdentifier, path))
        {
            scene.emplace_back(record.engineIdentifier, path);
        }
    }
    return wanted == scene;
}

void LayersPane::Commit()
{
    FolderTree& tree = mView.tree;
    if (mNewGroup.pending)
    {
        tree.InsertItem(mNewGroup.parentPath.c_str(), kNewGroupItem, mNewGroup.childIndex);
    }
    std::vector<int32_t> items;
    std::vector<std::string> holders;
    tree.CollectItems(items, holders, "");
    std::vector<uint64_t> identifiers;
    std::vector<std::string> paths;
    const std::string tagSuffix = std::string("/") + kFolderTag;
    for (size_t i = 0; i < items.size(); ++i)
    {
        const int32_t item = items[i];
        if (item == kNewGroupItem)
        {
            identifiers.push_back(Tvr::kNoObjectIdentifier);
            paths.push_back(mNewGroup.path);
            for (const uint64_t object : mNewGroup.objects)
            {
                identifiers.push_back(object);
                paths.push_back(mNewGroup.path);
            }
            continue;
        }
        if (item == kMarkerItem)
        {
            std::string group = holders[i];
            if (group.size() >= tagSuffix.size() &&
                group.compare(group.size() - tagSuffix.size(), tagSuffix.size(), tagSuffix) == 0)
            {
                group.resize(group.size() - tagSuffix.size());
            }
            identifiers.push_back(Tvr::kNoObjectIdentifier);
            paths.push_back(group);
            continue;
        }
        if (item < 0 || static_cast<size_t>(item) >= mRowTable.size())
        {
            continue;
        }
        const uint64_t object = mRowTable[static_cast<size_t>(item)]->engineIdentifier;
        if (mNewGroup.pending &&
            std::find(mNewGroup.objects.begin(), mNewGroup.objects.end(), object) != mNewGroup.objects.end())
        {
            continue;
        }
        identifiers.push_back(object);
        paths.push_back(holders[i]);
    }
    if (mNewGroup.pending)
    {
        mNewGroup = NewGroupRequest();
        Tvr::ClearSelection();
    }
    // The last collected entry is the bottom-most: it takes layer 0.
    std::reverse(identifiers.begin(), identifiers.end());
    std::reverse(paths.begin(), paths.end());
    std::vector<const char*> pathTexts;
    for (const std::string& path : paths)
    {
        pathTexts.push_back(path.c_str());
    }
    if (!identifiers.empty() && !IsSceneOrder(identifiers, paths))
    {
        Tvr::MoveObjectsToLayers(identifiers.data(), pathTexts.data(), static_cast<int32_t>(identifiers.size()), 0);
    }
}
