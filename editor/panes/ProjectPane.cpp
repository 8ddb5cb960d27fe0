#include "editor/panes/ProjectPane.h"

// [SECTION] Window and region
// [SECTION] Rows
// [SECTION] Drag and drop
// [SECTION] Requests

#include "editor/interface/EditorInterface.h"
#include "editor/panes/InspectorPane.h"
#include "editor/panes/ObjectsPane.h"
#include "editor/services/FlipbookLoaderJob.h"
#include "editor/shell/Alert.h"
#include "editor/shell/EditorShell.h"
#include "editor/shell/EditorTheme.h"
#include "editor/shell/FieldEditors.h"
#include "editor/shell/PaneWidgets.h"
#include "editor/shell/TextFunctions.h"
#include "editor/windows/EditorClient_Windows.h"
#include "editor/windows/ImGui_BgFX.h"
#include "editor/windows/ProjectTree.h"
#include "engine/assets/AssetDatabase.h"

#include <imgui/imgui.h>
#include <imgui/imgui_internal.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace
{
constexpr float kGlyphWidth = 15.0f;
constexpr float kFlipbookTolerance = 0.7f;
constexpr uint32_t kFolderGlyph = 0xF07B;
constexpr int kF2 = 0x71;
constexpr int kDeleteKey = 0x2E;

// The glyph padded with spaces until it is wider than the glyph column.
std::string PaddedGlyph(const std::string& glyph)
{
    std::string text = glyph;
    while (ImGui::CalcTextSize(text.c_str()).x <= kGlyphWidth)
    {
        text += ' ';
    }
    return text;
}

// The tree's path of an item without a folder's trailing "/", as FindDirectoryItem walks it.
std::string LookupPath(const std::string& relativePath)
{
    std::string path = relativePath;
    while (!path.empty() && path.back() == '/')
    {
        path.pop_back();
    }
    return path;
}

bool MatchesTree(const DirectoryItem& item, const std::string& filter)
{
    if (item.kind == 0)
    {
        return MatchesFilter(item.name, filter);
    }
    for (const auto& child : static_cast<const FolderDescription&>(item).children)
    {
        if (MatchesTree(*child, filter))
        {
            return true;
        }
    }
    return false;
}

// The folder (full path, no trailing "/") a drop on the item lands in: a folder itself, else its parent.
std::string FolderOf(const DirectoryItem& item, const std::string& root)
{
    if (item.kind == 1)
    {
        return item.fullPath;
    }
    return item.parent != nullptr ? item.parent->fullPath : root;
}

std::string WithoutSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
    {
        path.pop_back();
    }
    return path;
}
} // namespace

// [SECTION] Window and region

ProjectPane::ProjectPane() : Pane(PaneId("PROJ"), "Project")
{
    mFirstUseWidth = 250.0f;
    mFirstUseHeight = 512.0f;
}

void ProjectPane::SelectFile(const char* path)
{
    selectedPath = path != nullptr ? path : "";
    mSelectedItem = nullptr;
    scrollToSelection = true;
}

void ProjectPane::BeginRename(const char* path)
{
    mRenamingPath = path != nullptr ? path : "";
    mRenameFocus = true;
    const DirectoryItem* item = nullptr;
    if (EditorShell::Get().projectTree != nullptr && !mRenamingPath.empty())
    {
        item = FindDirectoryItem(EditorShell::Get().projectTree, LookupPath(mRenamingPath).c_str());
    }
    std::snprintf(mRenameBuffer, sizeof(mRenameBuffer), "%s", item != nullptr ? item->name.c_str() : "");
    if (item == nullptr)
    {
        mRenamingPath.clear();
    }
}

void ProjectPane::FollowMovedFiles()
{
    for (const Tvr::ProjectFileMove& move : Tvr::TakeProjectFileMoves())
    {
        // The selection is the file itself, or a file or folder inside a moved folder ("Sounds/" for a folder).
        const std::string plain = WithoutSlash(selectedPath);
        std::string followed;
        if (!plain.empty() && plain == move.from)
        {
            followed = move.to + (selectedPath.back() == '/' ? "/" : "");
        }
        else if (selectedPath.size() > move.from.size() && selectedPath.compare(0, move.from.size(), move.from) == 0 &&
                 selectedPath[move.from.size()] == '/')
        {
            followed = move.to + selectedPath.substr(move.from.size());
        }
        if (!followed.empty())
        {
            SelectFile(followed.c_str());
            EditorShell::Get().selectedProjectFile = selectedPath;
        }
    }
}

void ProjectPane::DrawContents(const uint16_t*)
{
    EditorShell& shell = EditorShell::Get();
    // Moves made elsewhere (an undo, a redo) take the selection along as the pane's own do.
    FollowMovedFiles();
    mPreviousDrawn.clear();
    mSelectedItem = nullptr;
    mRows.clear();
    mHoveredFolder.clear();
    FolderDescription* root = shell.projectTree;
    if (!visible || root == nullptr)
    {
        // Desktop drops on a hidden pane, or with no project open, land nowhere.
        if (shell.droppedFilesPending)
        {
            RefuseDesktopDrop();
        }
        return;
    }
    selectNext = false;
    selectPrevious = false;
    if (focused)
    {
        // The arrows and Delete work on the rows here: the stage must not nudge or delete objects with them.
        shell.keyboardClaimed = true;
    }
    if (focused && mRenamingPath.empty())
    {
        selectNext = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_DownArrow), true);
        selectPrevious = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_UpArrow), true);
    }
    const ImGuiPayload* dragged = ImGui::GetDragDropPayload();
    objectDropMode = dragged != nullptr && dragged->IsDataType(kObjectPayload);
    dropRowFound = false;
    dropFolderPath = objectDropMode ? WithoutSlash(root->fullPath) : std::string();

    PaneWidgets::QuickFilter("##project_filter", filter, "Filter", true);
    auto* client = dynamic_cast<EditorClient_Windows*>(gClient);
    thumbnailsPending = client != nullptr ? client->GetPendingThumbnailCount() : 0;
    // The thumbnails' bar goes under the rows, which stay where they are when it comes and goes.
    const float barHeight = thumbnailsPending > 0 ? ImGui::GetFrameHeightWithSpacing() : 0.0f;

    if (ImGui::BeginChild("project_child_region", ImVec2(0, -barHeight), false))
    {
        if (!selectedPath.empty())
        {
            mSelectedItem = FindDirectoryItem(root, LookupPath(selectedPath).c_str());
        }
        if (!root->children.empty())
        {
            DrawItem(*root);
            const std::string logFile = shell.localDataFolder + "/Last Run Log";
            if (logFile != mDebugLogFile)
            {
                mDebugLogFile = logFile;
                Tvr::SetDebugLogFileName(logFile.c_str());
            }
        }
        if (focused && mRenamingPath.empty() && mSelectedItem != nullptr && !selectedPath.empty())
        {
            if (ImGui::IsKeyPressed(kF2, false))
            {
                BeginRename(selectedPath.c_str());
            }
            else if (ImGui::IsKeyPressed(kDeleteKey, false) && !ImGui::GetIO().WantTextInput)
            {
                mRequests.push_back({RequestKind::Trash, mSelectedItem->fullPath, {}});
            }
        }
    }
    // The empty space below the rows has its own menu: a new folder at the project's top level.
    if (ImGui::BeginPopupContextWindow("project_empty_menu",
                                       ImGuiPopupFlags_MouseButtonRight | ImGuiPopupFlags_NoOpenOverItems))
    {
        if (PaneWidgets::ThemedMenuItem("New Folder"))
        {
            mRequests.push_back({RequestKind::NewFolder, {}, WithoutSlash(root->fullPath)});
        }
        ImGui::EndPopup();
    }
    if (!mPendingRename.empty() && mRenamingPath.empty())
    {
        BeginRename(mPendingRename.c_str());
        if (!mRenamingPath.empty())
        {
            // Selected, so that the folders around it open and its row shows the name field.
            SelectFile(mPendingRename.c_str());
            shell.selectedProjectFile = selectedPath;
        }
        if (!mRenamingPath.empty() || --mPendingRenameFrames <= 0)
        {
            mPendingRename.clear();
        }
    }
    ImGuiWindow* region = ImGui::GetCurrentWindow();
    const ImRect regionRect = region->Rect();
    const bool mouseInRegion = regionRect.Contains(ImGui::GetIO().MousePos);
    ImGui::EndChild();
    DrawThumbnailProgress();

    if (ImGui::IsMouseReleased(ImGuiMouseButton_Left))
    {
        mPendingClick.clear();
    }
    // Files dropped from the desktop: into the folder row under the mouse, else into the project's root.
    if (shell.droppedFilesPending)
    {
        if (mouseInRegion)
        {
            const std::string folder = mHoveredFolder.empty() ? WithoutSlash(root->fullPath) : mHoveredFolder;
            mRequests.push_back({RequestKind::CopyDroppedFiles, {}, folder});
        }
        else
        {
            RefuseDesktopDrop();
        }
    }
    // The whole region takes game objects (saved as snippets) and project rows (moved into the folder of the row
    // under the mouse).
    if (ImGui::BeginDragDropTargetCustom(regionRect, ImGui::GetID("project_child_region")))
    {
        const ImGuiPayload* objects = ImGui::AcceptDragDropPayload(
            kObjectPayload, ImGuiDragDropFlags_AcceptBeforeDelivery | ImGuiDragDropFlags_AcceptNoDrawDefaultRect);
        if (objects != nullptr)
        {
            ImDrawList* draw = ImGui::GetForegroundDrawList();
            const ImU32 colour = ImGui::GetColorU32(ImGuiCol_DragDropTarget);
            if (dropRowFound)
            {
                draw->AddRect(ImVec2(dropRowRect[0], dropRowRect[1]), ImVec2(dropRowRect[2], dropRowRect[3]), colour,
                              0.0f, 0, 2.0f);
            }
            else
            {
                draw->AddRect(regionRect.Min, regionRect.Max, colour, 0.0f, 0, 2.0f);
            }
            if (objects->IsDelivery())
            {
                DropObjectsAsSnippets(objects->Data, objects->DataSize);
            }
        }
        if (std::string relative; TakeProjectFileDrop(relative))
        {
            // Onto a file's row: into that file's folder; below the rows: into the root.
            const std::string folder = mHoveredFolder.empty() ? WithoutSlash(root->fullPath) : mHoveredFolder;
            mRequests.push_back({RequestKind::Move, root->fullPath + relative, folder});
        }
        ImGui::EndDragDropTarget();
    }
    if (mSelectedItem != nullptr)
    {
        scrollToSelection = false;
    }
    ApplyRequests();
}

void ProjectPane::DrawThumbnailProgress()
{
    if (thumbnailsPending == 0)
    {
        thumbnailBatch = 0;
        return;
    }
    thumbnailBatch = std::max(thumbnailBatch, thumbnailsPending);
    const float done = 1.0f - static_cast<float>(thumbnailsPending) / static_cast<float>(thumbnailBatch);
    char text[64];
    std::snprintf(text, sizeof(text), "Thumbnails: %zu to go", thumbnailsPending);
    ImGui_BgFX::PushFont(ImGui_BgFX::kFontSmall);
    ImGui::ProgressBar(done, ImVec2(-1.0f, 0.0f), text);
    ImGui::PopFont();
}

// [SECTION] Rows

bool ProjectPane::IsShown(const DirectoryItem& item) const
{
    return filter.empty() || MatchesTree(item, filter);
}

void ProjectPane::HandleArrowKeys(DirectoryItem& item)
{
    const bool isSelected = mSelectedItem == &item;
    if (isSelected && selectPrevious && !mPreviousDrawn.empty())
    {
        selectPrevious = false;
        mRequests.push_back({RequestKind::Select, mPreviousDrawn, {}});
    }
    else if (selectNext && !mPreviousDrawn.empty() && mPreviousDrawn == selectedPath && !isSelected)
    {
        selectNext = false;
        mRequests.push_back({RequestKind::Select, item.relativePath, {}});
    }
}

void ProjectPane::RecordRow(DirectoryItem& item, bool shortened)
{
    Row row;
    row.relativePath = item.relativePath;
    row.folder = item.kind == 1;
    row.shortened = shortened;
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    row.rect[0] = min.x;
    row.rect[1] = min.y;
    row.rect[2] = max.x;
    row.rect[3] = max.y;
    mRows.push_back(row);
    mPreviousDrawn = item.relativePath;
}

void ProjectPane::TrackRowHover(DirectoryItem& item)
{
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const float half = ImGui::GetStyle().ItemSpacing.y * 0.5f;
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    if (!window->Rect().Contains(mouse) || mouse.y < min.y - half || mouse.y >= max.y + half)
    {
        return;
    }
    const std::string root = EditorShell::Get().projectTree != nullptr ? EditorShell::Get().projectTree->fullPath : "";
    mHoveredFolder = WithoutSlash(FolderOf(item, root));
    if (objectDropMode)
    {
        dropFolderPath = mHoveredFolder;
        dropRowRect[0] = window->Pos.x;
        dropRowRect[1] = min.y;
        dropRowRect[2] = window->Pos.x + window->Size.x;
        dropRowRect[3] = max.y;
        dropRowFound = true;
    }
}

void ProjectPane::DrawItem(DirectoryItem& item)
{
    if (item.kind == 1)
    {
        DrawFolder(static_cast<FolderDescription&>(item));
    }
    else
    {
        DrawFile(static_cast<FileDescription&>(item));
    }
}

bool ProjectPane::DrawRenameField(DirectoryItem& item)
{
    if (mRenamingPath.empty() || mRenamingPath != item.relativePath)
    {
        return false;
    }
    ImGui::PushID(item.relativePath.c_str());
    if (mRenameFocus)
    {
        ImGui::SetKeyboardFocusHere();
    }
    ImGui::SetNextItemWidth(-1.0f);
    const bool entered = ImGui::InputText("##rename", mRenameBuffer, sizeof(mRenameBuffer),
                                          ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_AutoSelectAll);
    const bool active = ImGui::IsItemActive();
    if (entered || (!mRenameFocus && !active))
    {
        // Enter, or leaving the field, renames; Escape leaves the name as it was.
        if (!ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape)) && item.name != mRenameBuffer)
        {
            mRequests.push_back({RequestKind::Rename, item.fullPath, mRenameBuffer});
        }
        mRenamingPath.clear();
    }
    mRenameFocus = false;
    RecordRow(item, false);
    ImGui::PopID();
    return true;
}

void ProjectPane::DrawContextMenu(DirectoryItem& item, const char* popupId)
{
    if (ImGui::IsItemHovered() && ImGui::IsMouseReleased(ImGuiMouseButton_Right))
    {
        ImGui::OpenPopup(popupId);
    }
    if (!ImGui::BeginPopup(popupId))
    {
        return;
    }
    if (item.kind == 1 && PaneWidgets::ThemedMenuItem("Create Flipbook"))
    {
        mRequests.push_back({RequestKind::CreateFlipbook, item.fullPath, {}});
    }
    if (PaneWidgets::ThemedMenuItem("New Folder"))
    {
        const std::string root =
            EditorShell::Get().projectTree != nullptr ? EditorShell::Get().projectTree->fullPath : "";
        mRequests.push_back({RequestKind::NewFolder, {}, WithoutSlash(FolderOf(item, root))});
    }
    if (PaneWidgets::ThemedMenuItem("Rename", "F2"))
    {
        BeginRename(item.relativePath.c_str());
    }
    if (PaneWidgets::ThemedMenuItem("Move to Trash", "Delete"))
    {
        mRequests.push_back({RequestKind::Trash, item.fullPath, {}});
    }
    ImGui::EndPopup();
}

void ProjectPane::DrawFolder(FolderDescription& folder)
{
    EditorShell& shell = EditorShell::Get();
    const bool isRoot = &folder == shell.projectTree;
    if (isRoot)
    {
        // The project folder is no row of its own: its children are the tree's top level.
        for (const auto& child : folder.children)
        {
            if (IsShown(*child))
            {
                DrawItem(*child);
            }
        }
        return;
    }
    HandleArrowKeys(folder);
    if (DrawRenameField(folder))
    {
        return;
    }
    // The glyph and the name are shortened together: the cut in the middle keeps the glyph.
    std::string shown = PaddedGlyph(Icons::Icon(kFolderGlyph)) + "   " + folder.name;
    const bool shortened = EllipsizeMiddle(shown);
    const std::string label = shown + "##" + folder.relativePath;
    ImGuiTreeNodeFlags flags =
        ImGuiTreeNodeFlags_SpanAvailWidth | ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_OpenOnDoubleClick;
    const bool isSelected = mSelectedItem == &folder;
    if (isSelected)
    {
        flags |= ImGuiTreeNodeFlags_Selected;
    }
    if (folder.children.empty())
    {
        flags |= ImGuiTreeNodeFlags_Leaf;
    }
    // Opened to show a selection inside it, and while a filter shows what matches in it.
    if (!filter.empty() || (scrollToSelection && !selectedPath.empty() &&
                            selectedPath.compare(0, folder.relativePath.size(), folder.relativePath) == 0 &&
                            selectedPath != folder.relativePath))
    {
        ImGui::SetNextItemOpen(true);
    }
    const bool nodeOpen = ImGui::TreeNodeEx(label.c_str(), flags);
    RecordRow(folder, shortened);
    if (isSelected && scrollToSelection)
    {
        ImGui::SetScrollHereY(0.5f);
    }
    TrackRowHover(folder);
    if (ImGui::IsItemClicked(ImGuiMouseButton_Left) && !ImGui::IsItemToggledOpen())
    {
        mRequests.push_back({RequestKind::Select, folder.relativePath, {}});
    }
    if (!nodeOpen && isSelected && focused && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false))
    {
        ImGui::GetStateStorage()->SetInt(ImGui::GetItemID(), 1);
    }
    const std::string popup = "##_FolderContextMenu_" + label;
    DrawContextMenu(folder, popup.c_str());
    if (shortened && ImGui::IsItemHovered())
    {
        ImGui::SetTooltip("%s", folder.name.c_str());
    }
    BeginRowDrag(folder, "Drop %s");
    AcceptRowDrops(folder);
    if (nodeOpen)
    {
        for (const auto& child : folder.children)
        {
            if (IsShown(*child))
            {
                DrawItem(*child);
            }
        }
        ImGui::TreePop();
    }
}

void ProjectPane::DrawFile(FileDescription& file)
{
    EditorShell& shell = EditorShell::Get();
    HandleArrowKeys(file);
    if (DrawRenameField(file))
    {
        return;
    }
    if (file.texture == FileDescription::kInvalidTexture && !file.thumbnailRequested)
    {
        file.RequestThumbnails();
    }
    const bool hasThumbnail = file.texture != FileDescription::kInvalidTexture;
    std::string glyph = hasThumbnail ? std::string() : GetTypeIcon(file);
    std::string label = PaddedGlyph(glyph) + "   " + file.name;
    const bool shortened = EllipsizeMiddle(label);
    ImGui::PushID(file.relativePath.c_str());
    shell.referenceOverlay.RecordFileRow(file.relativePath);
    ImGuiTreeNodeFlags flags =
        ImGuiTreeNodeFlags_SpanAvailWidth | ImGuiTreeNodeFlags_Leaf | ImGuiTreeNodeFlags_NoTreePushOnOpen;
    const bool isSelected = mSelectedItem == &file;
    if (isSelected)
    {
        flags |= ImGuiTreeNodeFlags_Selected;
    }
    const float labelX = ImGui::GetCursorScreenPos().x + ImGui::GetTreeNodeToLabelSpacing();
    ImGui::TreeNodeEx("##file", flags, "%s", label.c_str());
    const ImVec2 rowMin = ImGui::GetItemRectMin();
    RecordRow(file, shortened);
    if (isSelected && scrollToSelection)
    {
        ImGui::SetScrollHereY(0.5f);
    }
    TrackRowHover(file);
    const bool hovered = ImGui::IsItemHovered();
    if (hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Left))
    {
        mPendingClick = file.relativePath;
    }
    if (hovered && ImGui::IsMouseReleased(ImGuiMouseButton_Left) && mPendingClick == file.relativePath)
    {
        mRequests.push_back({RequestKind::Select, file.relativePath, {}});
    }
    DrawContextMenu(file, "##_FileContextMenu");
    if (shortened && hovered)
    {
        ImGui::SetTooltip("%s", file.name.c_str());
    }
    if (hovered && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left))
    {
        if (file.extension == "sne")
        {
            mRequests.push_back({RequestKind::OpenScene, file.fullPath, {}});
        }
        else if (Tvr::GetFileType(file.extension.c_str()) == Tvr::FileType::Text &&
                 file.name.compare(0, 13, "Text Database") == 0)
        {
            mRequests.push_back({RequestKind::OpenTextDatabase, file.fullPath, {}});
        }
    }
    BeginRowDrag(file, "Add %s to scene");
    if (hasThumbnail)
    {
        const float size = ImGui::GetTextLineHeight() < kGlyphWidth ? ImGui::GetTextLineHeight() : kGlyphWidth;
        ImGui::GetWindowDrawList()->AddImage(
            ImGui_BgFX::MakeTextureId(file.texture), ImVec2(labelX, rowMin.y + ImGui::GetStyle().FramePadding.y),
            ImVec2(labelX + size, rowMin.y + ImGui::GetStyle().FramePadding.y + size), ImVec2(0, 0), ImVec2(1, 1));
    }
    ImGui::PopID();
}

// [SECTION] Drag and drop

void ProjectPane::BeginRowDrag(DirectoryItem& item, const char* tooltip)
{
    if (!ImGui::BeginDragDropSource())
    {
        return;
    }
    ProjectFilePayload payload = {};
    std::snprintf(payload.path, sizeof(payload.path), "%s", item.relativePath.c_str());
    ImGui::SetDragDropPayload(kProjectFilePayload, &payload, sizeof(payload), ImGuiCond_Once);
    ImGui::Text(tooltip, item.name.c_str());
    ImGui::EndDragDropSource();
    mPendingClick.clear();
}

bool ProjectPane::TakeProjectFileDrop(std::string& relative)
{
    // The row's target and the region's both see the payload; ImGui delivers it to the one it chose, but a
    // target asked later in the same frame takes the delivery mark off again, so the drop would come once
    // more in the next frame: each drag is taken once.
    const ImGuiPayload* payload = ImGui::GetDragDropPayload();
    if (!AcceptProjectFileDrop(relative) || payload == nullptr || payload->DataFrameCount == mTakenDrop)
    {
        return false;
    }
    mTakenDrop = payload->DataFrameCount;
    return true;
}

void ProjectPane::AcceptRowDrops(FolderDescription& folder)
{
    if (!ImGui::BeginDragDropTarget())
    {
        return;
    }
    if (std::string relative; TakeProjectFileDrop(relative))
    {
        const FolderDescription* root = EditorShell::Get().projectTree;
        mRequests.push_back(
            {RequestKind::Move, (root != nullptr ? root->fullPath : "") + relative, WithoutSlash(folder.fullPath)});
    }
    ImGui::EndDragDropTarget();
}

void ProjectPane::DropObjectsAsSnippets(const void* data, int32_t size)
{
    if (data == nullptr || size < static_cast<int32_t>(sizeof(ObjectPayload)))
    {
        return;
    }
    std::vector<uint64_t> objects;
    if (size == static_cast<int32_t>(sizeof(ObjectsPane::DragPayload)))
    {
        const auto* list = static_cast<const ObjectsPane::DragPayload*>(data);
        for (int32_t i = 0; list->entries != nullptr && i < list->count; ++i)
        {
            objects.push_back(list->entries[i].objectId);
        }
    }
    if (objects.empty())
    {
        objects.push_back(static_cast<const ObjectPayload*>(data)->objectId);
    }
    // A snippet is named after its object; objects of one name dropped together get "Name 2.snip", ... so
    // that none of them overwrites another's file.
    std::vector<std::string> used;
    for (const uint64_t object : objects)
    {
        const Tvr::ObjectInfo info = Tvr::GetObjectInfo(object);
        std::string name = info.name != nullptr && info.name[0] != '\0' ? info.name : "Snippet";
        // An object's name may hold a separator; its file stays in the drop folder.
        std::replace(name.begin(), name.end(), '/', '_');
        std::replace(name.begin(), name.end(), '\\', '_');
        std::string file = name + ".snip";
        for (int32_t n = 2; std::find(used.begin(), used.end(), file) != used.end(); ++n)
        {
            file = name + " " + std::to_string(n) + ".snip";
        }
        used.push_back(file);
        // The instances of a snippet are rebuilt when it is saved, not when its file is seen to change.
        if (Tvr::SaveObjectAsSnippet(object, (dropFolderPath + "/" + file).c_str()))
        {
            Tvr::RebuildSnippetInstances(object);
        }
    }
    EditorShell::Get().RequestProjectRefresh();
}

// [SECTION] Requests

void ProjectPane::Report(int32_t result)
{
    mLastError = Tvr::GetFileOperationText(result);
    if (result != Tvr::kFileDone)
    {
        Refuse(mLastError);
    }
    else if (const std::string stale = Tvr::TakeFileMoveWarning(); !stale.empty())
    {
        // Closed scenes that still name the old path: said where the author looks, not only in a file.
        if (gClient != nullptr)
        {
            gClient->Log_Warning("%s", stale.c_str());
        }
        ShowWarning(stale.c_str());
    }
    EditorShell::Get().RequestProjectRefresh();
}

void ProjectPane::Refuse(const std::string& message)
{
    mLastError = message;
    ShowWarning(mLastError.c_str());
}

void ProjectPane::RefuseDesktopDrop()
{
    EditorShell& shell = EditorShell::Get();
    std::vector<std::string> files;
    files.swap(shell.droppedFiles);
    shell.droppedFilesPending = false;
    for (const std::string& file : files)
    {
        if (gClient != nullptr)
        {
            gClient->Log_Warning("Not copied into the project (dropped outside the Project pane): %s", file.c_str());
        }
    }
    Refuse("Files from the desktop are copied into the project when they are dropped on the Project pane.");
}

void ProjectPane::MakeFolder(const std::string& folder, const std::string& root)
{
    std::string made;
    const int32_t result = Tvr::MakeProjectFolder(folder.c_str(), made);
    Report(result);
    if (result == Tvr::kFileDone && made.size() > root.size())
    {
        mPendingRename = made.substr(root.size()) + "/";
        mPendingRenameFrames = 120;
        EditorShell::Get().RequestProjectRefresh();
    }
}

void ProjectPane::ApplyRequests()
{
    EditorShell& shell = EditorShell::Get();
    std::vector<Request> requests;
    requests.swap(mRequests);
    const std::string root = shell.projectTree != nullptr ? shell.projectTree->fullPath : std::string();
    for (const Request& request : requests)
    {
        switch (request.kind)
        {
        case RequestKind::Select:
            selectedPath = request.path;
            shell.selectedProjectFile = request.path;
            InspectorPane::sFileChosenFrame = ImGui::GetFrameCount();
            break;
        case RequestKind::OpenScene:
            shell.NotifySceneEdited();
            shell.OpenSceneAndNotifyPanes(request.path.c_str());
            break;
        case RequestKind::OpenTextDatabase:
            shell.OpenTextDatabaseEditor();
            break;
        case RequestKind::CreateFlipbook:
        {
            const DirectoryItem* item =
                shell.projectTree != nullptr && request.path.size() > root.size()
                    ? FindDirectoryItem(shell.projectTree, LookupPath(request.path.substr(root.size())).c_str())
                    : nullptr;
            if (item == nullptr || item->kind != 1)
            {
                break;
            }
            std::vector<std::string> paths;
            for (const auto& child : static_cast<const FolderDescription*>(item)->children)
            {
                paths.push_back(child->fullPath);
            }
            std::vector<const char*> list;
            for (const std::string& path : paths)
            {
                list.push_back(path.c_str());
            }
            if (!list.empty())
            {
                Tvr::BuildFlipbookFromImages(list.data(), static_cast<int32_t>(list.size()), kFlipbookTolerance);
            }
            break;
        }
        case RequestKind::Move:
            Report(Tvr::MoveProjectFile(request.path.c_str(), request.target.c_str()));
            FollowMovedFiles();
            break;
        case RequestKind::Rename:
            Report(Tvr::RenameProjectFile(request.path.c_str(), request.target.c_str()));
            FollowMovedFiles();
            break;
        case RequestKind::Trash:
        {
            const int32_t result = Tvr::MoveProjectFileToTrash(request.path.c_str());
            if (result == Tvr::kFileDone && root.size() <= request.path.size() &&
                request.path.compare(root.size(), std::string::npos, selectedPath) == 0)
            {
                selectedPath.clear();
                shell.selectedProjectFile.clear();
            }
            Report(result);
            break;
        }
        case RequestKind::NewFolder:
            MakeFolder(request.target, root);
            break;
        case RequestKind::CopyDroppedFiles:
        {
            std::vector<std::string> files;
            files.swap(shell.droppedFiles);
            shell.droppedFilesPending = false;
            bool failed = false;
            bool taken = false;
            for (const std::string& file : files)
            {
                std::error_code error;
                const std::filesystem::path source(file);
                if (!std::filesystem::is_regular_file(source, error))
                {
                    // Folders and devices are not copied: only plain files.
                    failed = true;
                    continue;
                }
                if (std::filesystem::exists(std::filesystem::path(request.target) / source.filename(), error))
                {
                    // A project file of the same name is never overwritten by a drop.
                    taken = true;
                    continue;
                }
                failed = !Tvr::CopyFileIntoFolder(file.c_str(), request.target.c_str()) || failed;
            }
            mLastError = taken    ? "A file of that name is in the folder already: it was not replaced."
                         : failed ? "Some of the dropped files could not be copied into the project."
                                  : "";
            failed = failed || taken;
            if (failed)
            {
                Refuse(mLastError);
            }
            shell.RequestProjectRefresh();
            break;
        }
        }
    }
}
