// The editing commands that are not mouse gestures: moving the selection in the draw order within its
// layer folder, repointing assets whose files moved, and moving actions between sequences.
#include "editor/engine_ext/Editor.h"

#include "editor/engine_ext/PaletteRegistries.h"
#include "editor/undo/UndoActionSequence.h"
#include "editor/undo/UndoManager.h"
#include "editor/undo/UndoObjects.h"
#include "editor/undo/UndoProject.h"
#include "engine/app/AppRoot.h"
#include "engine/assets/Asset.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/DebugManager.h"
#include "engine/core/StringObject.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SelectionManager.h"
#include "engine/sequence/Action.h"
#include "engine/sequence/ActionSequence.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>

namespace Tvr
{
namespace
{
const char* const kDrawOrderTitles[] = {"Bring Forward", "Send Backward", "Bring to Front", "Send to Back"};

struct LayerEntry
{
    Handle<GameObject> object;
    std::string folder;
    int32_t layer = 0;
};

std::string TextOf(const Handle<StringObject>& text)
{
    return text.Valid() ? text->CString() : "";
}

// The objects of the folder itself and its immediate sub-folders (each at the highest layer below it),
// by layer, ascending.
std::vector<LayerEntry> CollectFolderEntries(const Scene& scene, const std::string& folder)
{
    std::vector<LayerEntry> entries;
    std::map<std::string, int32_t> subFolders;
    auto noteFolder = [&](const std::string& path, int32_t layer)
    {
        std::string rest;
        if (folder.empty())
        {
            rest = path;
        }
        else if (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                 path[folder.size()] == '/')
        {
            rest = path.substr(folder.size() + 1);
        }
        if (rest.empty())
        {
            return;
        }
        const std::string sub = (folder.empty() ? "" : folder + "/") + rest.substr(0, rest.find('/'));
        auto found = subFolders.find(sub);
        if (found == subFolders.end())
        {
            subFolders.emplace(sub, layer);
        }
        else
        {
            found->second = std::max(found->second, layer);
        }
    };
    for (const Handle<GameObject>& object : scene.GetObjects())
    {
        // Guide and handle objects are the editor's own and never take part in the draw order.
        if (!object.Valid() || IsInternalObject(*object))
        {
            continue;
        }
        const std::string path = TextOf(object->GetLayerPath());
        if (path == folder)
        {
            entries.push_back({object, std::string(), object->GetLayer()});
        }
        else
        {
            noteFolder(path, object->GetLayer());
        }
    }
    for (int i = 0; i < scene.GetEmptyFolderCount(); ++i)
    {
        const char* path = scene.GetEmptyFolderPath(i);
        if (path != nullptr)
        {
            noteFolder(path, scene.GetEmptyFolderLayer(i));
        }
    }
    for (const auto& [path, layer] : subFolders)
    {
        entries.push_back({Handle<GameObject>(), path, layer});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const LayerEntry& a, const LayerEntry& b) { return a.layer < b.layer; });
    return entries;
}

std::string FileNameOf(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The longest run of equal characters the two texts share at any pair of start positions.
size_t LongestSharedRun(const std::string& a, const std::string& b)
{
    size_t best = 0;
    std::vector<size_t> previous(b.size() + 1, 0);
    std::vector<size_t> current(b.size() + 1, 0);
    for (size_t i = 1; i <= a.size(); ++i)
    {
        for (size_t j = 1; j <= b.size(); ++j)
        {
            current[j] = a[i - 1] == b[j - 1] ? previous[j - 1] + 1 : 0;
            best = std::max(best, current[j]);
        }
        std::swap(previous, current);
    }
    return best;
}
} // namespace

void Editor::ChangeDrawOrder(int kind)
{
    Handle<Scene> scene = CurrentScene();
    Handle<AppRoot> root = Root();
    Handle<SelectionManager> selection = root.Valid() ? root->GetSelectionManager() : Handle<SelectionManager>();
    if (kind < kBringForward || kind > kSendToBack || !scene.Valid() || !selection.Valid() ||
        selection->GetSelectedCount() == 0)
    {
        return;
    }
    std::vector<Handle<GameObject>> sorted;
    for (const Handle<GameObject>& object : selection->GetSelectedObjects())
    {
        if (object.Valid())
        {
            sorted.push_back(object);
        }
    }
    std::stable_sort(sorted.begin(), sorted.end(), &Scene::LayerSort);
    const bool firstToLast = kind == kBringForward || kind == kSendToBack;
    const bool singleStep = kind == kBringForward || kind == kSendBackward;
    const bool behind = kind == kSendBackward || kind == kSendToBack;
    if (!firstToLast)
    {
        std::reverse(sorted.begin(), sorted.end());
    }

    Handle<UndoChangeGameObjectPath> record =
        CreateCheckpoint<UndoChangeGameObjectPath>(kDrawOrderTitles[kind], GetPool());
    record->SetBefore();
    bool moved = false;
    for (const Handle<GameObject>& object : sorted)
    {
        const std::string folder = TextOf(object->GetLayerPath());
        const std::vector<LayerEntry> entries = CollectFolderEntries(*scene, folder);
        int index = -1;
        for (size_t i = 0; i < entries.size(); ++i)
        {
            if (entries[i].object.Valid() && entries[i].object.Equal(object))
            {
                index = static_cast<int>(i);
            }
        }
        if (index < 0)
        {
            continue;
        }
        const int last = static_cast<int>(entries.size()) - 1;
        const int target = kind == kBringForward   ? index + 1
                           : kind == kSendBackward ? index - 1
                           : kind == kBringToFront ? last
                                                   : 0;
        if (target < 0 || target > last || target == index)
        {
            continue;
        }
        const LayerEntry& entry = entries[target];
        // A selected block moves together: a selected neighbour is not leapfrogged.
        if (singleStep && entry.object.Valid() && selection->IsSelected(entry.object))
        {
            continue;
        }
        scene->MoveLayer(StringObject::CreateFromCString("", GetPool()), object.GetUniqueID(),
                         StringObject::CreateFromCString(entry.folder.c_str(), GetPool()),
                         entry.object.Valid() ? entry.object.GetUniqueID() : 0, behind);
        moved = true;
    }
    if (!moved)
    {
        return;
    }
    record->SetAfter();
    if (Handle<UndoManager> undo = root->GetUndoManager(); undo.Valid())
    {
        undo->AddCheckpoint(record);
    }
    CallSelectionChanged();
}

int Editor::FixBrokenAssetPaths(const Handle<UndoChangeAssetPath>& record)
{
    Handle<AppRoot> root = Root();
    Handle<AssetDatabase> assets = root.Valid() ? root->GetAssetDatabase() : Handle<AssetDatabase>();
    if (!assets.Valid() || assets->GetAssetDirectory()[0] == '\0')
    {
        return 0;
    }
    Handle<DebugManager> debug = root->GetDebugManager();
    const std::string directory = assets->GetAssetDirectory();
    // Every file below the project folder, in a fixed order so that ties go the same way every time.
    std::vector<std::string> files;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(directory, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
    {
        if (it->is_regular_file(error))
        {
            files.push_back(std::filesystem::relative(it->path(), directory, error).generic_string());
        }
    }
    std::sort(files.begin(), files.end());

    std::vector<Handle<Asset>> all;
    assets->GetAllAssets(all);
    std::vector<std::string> repointed;
    for (const Handle<Asset>& asset : all)
    {
        const std::string old = asset.Valid() ? asset->GetPath() : "";
        if (!asset.Valid() || !asset->IsLoadFailed() || old.empty() || AssetDatabase::IsInternalPath(old.c_str()))
        {
            continue;
        }
        const std::string name = FileNameOf(old);
        const std::string* best = nullptr;
        size_t bestRun = 0;
        for (const std::string& file : files)
        {
            // Names match exactly: letter case counts on this file system.
            if (FileNameOf(file) != name || file == old)
            {
                continue;
            }
            const size_t run = LongestSharedRun(old, file);
            if (best == nullptr || run > bestRun)
            {
                best = &file;
                bestRun = run;
            }
        }
        if (best == nullptr)
        {
            continue;
        }
        assets->RenameAsset(asset, best->c_str());
        if (debug.Valid())
        {
            char line[1024];
            std::snprintf(line, sizeof(line), "Updated Asset Path: %s -> %s", old.c_str(), best->c_str());
            debug->LogEvent(line, DebugTag::Info);
        }
        if (record.Valid())
        {
            record->AddChange(asset, old.c_str(), best->c_str());
        }
        repointed.push_back(*best);
    }
    for (const std::string& path : repointed)
    {
        assets->RefreshAsset(path.c_str());
    }
    return repointed.empty() ? 0 : 1;
}

Handle<ActionSequence> Editor::GetActionCatalogue()
{
    if (!mActionCatalogue.Valid())
    {
        mActionCatalogue = ActionSequence::Create(GetPool());
        const NameRegistryView kinds = GetSortedActionNameRegistry();
        for (int32_t i = 0; i < kinds.count; ++i)
        {
            mActionCatalogue->AddAction(static_cast<int32_t>(kinds.typeIdentifiers[i]));
        }
    }
    return mActionCatalogue;
}

void Editor::MoveActionToSequence(const Handle<ActionSequence>& source, int sourceIndex,
                                  const Handle<GameObject>& sourceOwner, const Handle<ActionSequence>& target,
                                  int targetIndex, const Handle<GameObject>& targetOwner)
{
    // Within one sequence the action leaves before it lands, so the end is one place nearer.
    const int limit = target.Valid() ? target->GetActionCount() - (source.Get() == target.Get() ? 1 : 0) : -1;
    if (!source.Valid() || !target.Valid() || sourceIndex < 0 || sourceIndex >= source->GetActionCount() ||
        targetIndex < 0 || targetIndex > limit)
    {
        return;
    }
    // The catalogue has no owner, and neither may the target: what is dragged out of it is still a copy,
    // so the palette never loses a kind.
    const bool fromCatalogue = mActionCatalogue.Valid() && source.Get() == mActionCatalogue.Get();
    if (sourceOwner.Equal(targetOwner) && !fromCatalogue)
    {
        // The same action object, with its enabled flag.
        Tvr::MoveActionToSequence(source, sourceIndex, sourceOwner, target, targetIndex, targetOwner);
        return;
    }
    Handle<Action> copy = DuplicateAction(source->GetAction(sourceIndex), sourceOwner, targetOwner);
    if (!copy.Valid())
    {
        return;
    }
    if (sourceOwner.Valid())
    {
        source->RemoveAction(sourceIndex);
    }
    target->InsertAction(copy, targetIndex);
}
} // namespace Tvr
