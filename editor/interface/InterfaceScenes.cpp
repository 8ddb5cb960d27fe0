// The open scene and the project's files through the interface: saving the scene, saving objects as
// snippets and following their links, the scene's object records, repointing assets whose files moved,
// reloading changed files, and one list-cell edit.
#include "editor/engine_ext/Editor.h"
#include "editor/interface/EditorInterface.h"
#include "editor/interface/InterfaceInternal.h"
#include "editor/interface/UndoRepointReferences.h"
#include "editor/undo/UndoComponents.h"
#include "editor/undo/UndoData.h"
#include "editor/undo/UndoManager.h"
#include "editor/undo/UndoProject.h"
#include "engine/app/AppRoot.h"
#include "engine/app/StorageInterface.h"
#include "engine/assets/Asset.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/components/SnippetComponent.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectTracker.h"
#include "engine/data/ListDatabase.h"
#include "engine/data/TextDatabaseManager.h"
#include "engine/game/Project.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ReferenceMonitor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneAsset.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SnippetAsset.h"
#include "engine/setup/AppRootSetup.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace Tvr
{
namespace
{
Handle<SceneAsset> CurrentSceneAsset(const Handle<AppRoot>& root)
{
    Handle<SceneManager> scenes = root.Valid() ? root->GetSceneManager() : Handle<SceneManager>();
    return scenes.Valid() ? scenes->GetCurrentSceneAsset() : Handle<SceneAsset>();
}

Handle<AssetDatabase> AssetsOf(const Handle<AppRoot>& root)
{
    return root.Valid() ? root->GetAssetDatabase() : Handle<AssetDatabase>();
}

Handle<SnippetAsset> SnippetOf(const GameObject& object)
{
    Handle<SnippetComponent> link = object.GetComponent<SnippetComponent>();
    return link.Valid() ? link->GetSnippetAsset() : Handle<SnippetAsset>();
}

bool ContainsSnipExtension(const std::string& path)
{
    std::string lower = path;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower.find(".snip") != std::string::npos;
}

// Keeps what is saved to it in memory, so that a file's bytes can be compared with what a save would write.
class CapturingStorage : public StorageInterface
{
public:
    // A name no file has: no damage noted for a real file is asked about or forgotten by a capture.
    static constexpr const char* kName = "<captured in memory>";
    bool Save(const char*, const uint8_t* data, size_t size) override
    {
        bytes.assign(reinterpret_cast<const char*>(data), size);
        return true;
    }
    bool Load(const char*, uint8_t**, uint64_t*) override { return false; }
    bool Exists(const char*) override { return false; }
    void StartLoad(const char*) override {}
    bool LoadComplete(const char*, uint8_t**, uint64_t*) override { return false; }
    bool LoadError(const char*) override { return true; }
    void CompleteLoad(const char*, bool) override {}

    std::string bytes;
};

void RemoveSnippetLinks(const Handle<GameObject>& object)
{
    const Handle<Scene> scene = object->GetScene();
    const std::vector<Handle<GameComponent>> components = object->GetComponentList();
    for (auto it = components.rbegin(); it != components.rend(); ++it)
    {
        if (it->Valid() && (*it)->GetTypeIdentifier() == SnippetComponent::kTypeIdentifier)
        {
            object->RemoveComponent(*it);
        }
    }
    for (const Handle<GameObject>& child : object->GetChildren())
    {
        RemoveSnippetLinks(child);
    }
}
} // namespace

bool SaveScene(const char* path, bool forPlay)
{
    TrackAnalyticsEvent("Scene_save");
    FlushAnalyticsEvents();
    Handle<AppRoot> root = CurrentRoot();
    Handle<SceneAsset> asset = CurrentSceneAsset(root);
    Handle<AssetDatabase> assets = AssetsOf(root);
    if (!asset.Valid() || !assets.Valid() || path == nullptr || path[0] == '\0')
    {
        return false;
    }
    const bool written =
        assets->WriteAssetToDisk(Handle<Asset>(asset.Get()), path, forPlay, Handle<StorageInterface>());
    if (written && !forPlay && root->GetTextDatabaseManager().Valid())
    {
        root->GetTextDatabaseManager()->SaveAllTextDBs();
    }
    return written;
}

bool SaveCurrentScene(const char* path)
{
    Handle<AppRoot> root = CurrentRoot();
    Handle<SceneAsset> asset = CurrentSceneAsset(root);
    Handle<AssetDatabase> assets = AssetsOf(root);
    if (!asset.Valid() || !assets.Valid())
    {
        return false;
    }
    const bool saveAs = path != nullptr && path[0] != '\0';
    const std::string target = saveAs ? path : asset->GetPath();
    const std::string before = asset->GetPath();
    const std::string renamed = saveAs ? assets->ConvertToRelativePath(path) : std::string();
    Handle<Asset> displaced;
    if (saveAs)
    {
        // Save as: the asset takes the new name before it is written.
        displaced = assets->GetAsset(renamed.c_str());
        assets->RenameAsset(Handle<Asset>(asset.Get()), renamed.c_str());
    }
    const bool written = SaveScene(assets->ConvertToAbsolutePath(target.c_str()).c_str(), false);
    if (!written && saveAs)
    {
        // A save that was refused leaves the scene its own file (and whatever was known by the refused name).
        assets->RenameAsset(Handle<Asset>(asset.Get()), before.c_str());
        if (displaced.Valid() && displaced.Get() != asset.Get())
        {
            assets->AddAsset(displaced, renamed.c_str());
        }
    }
    return written;
}

bool ProjectDataDiffersFromFiles(const char* projectFile)
{
    Handle<AppRoot> root = CurrentRoot();
    if (!root.Valid())
    {
        return false;
    }
    if (root->GetTextDatabaseManager().Valid() && root->GetTextDatabaseManager()->HasUnsavedTextDBs())
    {
        return true;
    }
    return ProjectFileDiffersFromProject(projectFile);
}

bool ProjectFileDiffersFromProject(const char* projectFile)
{
    Handle<AppRoot> root = CurrentRoot();
    if (!root.Valid() || !root->GetProject().Valid() || projectFile == nullptr || projectFile[0] == '\0')
    {
        return false;
    }
    // The bytes a save would write, against the file's: no mark of an edit can be missed this way (an edit
    // made without an undo step, a setting changed back). They are encoded as a save encodes them, in memory:
    // nothing is written, and no save is counted.
    Handle<CapturingStorage> capture(ObjectTracker::CreateObject<CapturingStorage>(root->GetPool()));
    if (!root->GetProject()->Save(CapturingStorage::kName, Handle<StorageInterface>(capture.Get()), 0))
    {
        return true;
    }
    std::ifstream file(projectFile, std::ios::binary);
    const std::string held((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return !file || held != capture->bytes;
}

bool SaveObjectAsSnippet(uint64_t identifier, const char* path)
{
    TrackAnalyticsEvent("Object_save_to_snippet");
    Handle<GameObject> object = FindGameObjectByUniqueID(identifier);
    Handle<AssetDatabase> assets = AssetsOf(CurrentRoot());
    if (!object.Valid() || !assets.Valid())
    {
        return false;
    }
    std::string relative = assets->ConvertToRelativePath(path != nullptr ? path : "");
    if (!ContainsSnipExtension(relative))
    {
        if (!relative.empty() && relative.back() != '/' && relative.back() != '\\')
        {
            std::error_code error;
            const std::string given = assets->ConvertToAbsolutePath(path);
            if (std::filesystem::is_regular_file(given, error))
            {
                const size_t cut = relative.find_last_of("/\\");
                relative = cut == std::string::npos ? std::string() : relative.substr(0, cut);
            }
            if (!relative.empty())
            {
                relative += '/';
            }
        }
        Handle<StringObject> name = object->GetName();
        relative += std::string(name.Valid() ? name->CString() : "") + ".snip";
    }
    Handle<SnippetAsset> snippet = assets->GetOrCreateAsset<SnippetAsset>(relative.c_str());
    if (!snippet.Valid())
    {
        return false;
    }
    // The tree becomes an instance through the links it gains: one step, taken back when the file could not
    // be written (the file itself stays when the step is undone).
    Handle<UndoChangeTreeComponents> record =
        CreateCheckpoint<UndoChangeTreeComponents>("Save as Snippet", GetCurrentInstancePool());
    record->SetBefore(object);
    snippet->ArchiveObjectHierarchy(object);
    record->SetAfter();
    if (!assets->SaveAsset(Handle<Asset>(snippet.Get())))
    {
        record->Undo();
        return false;
    }
    if (!record->ChangesNothing())
    {
        AddToRecordingHistory(record);
    }
    return true;
}

uint64_t RebuildSnippetInstances(uint64_t identifier)
{
    Handle<GameObject> object = FindGameObjectByUniqueID(identifier);
    Handle<SnippetAsset> snippet = object.Valid() ? SnippetOf(*object) : Handle<SnippetAsset>();
    Handle<Scene> scene = CurrentScene();
    Handle<AppRoot> root = CurrentRoot();
    Handle<SceneManager> scenes = root.Valid() ? root->GetSceneManager() : Handle<SceneManager>();
    if (!snippet.Valid() || !scene.Valid() || !scenes.Valid())
    {
        return identifier;
    }
    const uint64_t persistent = object->GetPersistentIdentifier();
    // The object's own tree is what the snippet holds: only the other instances are rebuilt, and the object
    // keeps its identifiers.
    snippet->RefreshSceneInstances(scene, object.Get());
    // The object is not rebuilt: it is its own answer while it is there. The monitor's changes are the whole
    // edit's, and may hold an older one of the same identifier (a duplicate made from the object, Ctrl+D).
    if (FindGameObjectByUniqueID(identifier).Valid())
    {
        return identifier;
    }
    // The rebuild records every replaced object's identifier change with the scene's reference monitor.
    Handle<ReferenceMonitor> monitor = scenes->GetReferenceMonitor();
    if (!monitor.Valid())
    {
        return identifier;
    }
    const auto changed = monitor->GetIdentifierChanges().find(persistent);
    Handle<GameObject> rebuilt = changed != monitor->GetIdentifierChanges().end()
                                     ? scene->FindObjectByIdentifier(changed->second)
                                     : Handle<GameObject>();
    return rebuilt.Valid() ? rebuilt->GetUniqueID() : identifier;
}

bool IsSnippetRoot(uint64_t identifier)
{
    Handle<GameObject> object = FindGameObjectByUniqueID(identifier);
    Handle<SnippetAsset> snippet = object.Valid() ? SnippetOf(*object) : Handle<SnippetAsset>();
    if (!snippet.Valid())
    {
        return false;
    }
    Handle<GameObject> parent = object->GetParent();
    if (!parent.Valid())
    {
        return true;
    }
    Handle<SnippetComponent> parentLink = parent->GetComponent<SnippetComponent>();
    return parentLink.Valid() && parentLink->GetSnippetAsset().Get() != snippet.Get();
}

const char* GetObjectSnippetPath(uint64_t identifier)
{
    Handle<GameObject> object = FindGameObjectByUniqueID(identifier);
    Handle<SnippetAsset> snippet = object.Valid() ? SnippetOf(*object) : Handle<SnippetAsset>();
    return snippet.Valid() ? snippet->GetPath() : nullptr;
}

void BreakSnippetConnection(uint64_t identifier)
{
    TrackAnalyticsEvent("Object_break_snippet_connection");
    Handle<GameObject> object = FindGameObjectByUniqueID(identifier);
    if (!object.Valid())
    {
        return;
    }
    Handle<UndoChangeTreeComponents> record =
        CreateCheckpoint<UndoChangeTreeComponents>("Break Snippet Connection", GetCurrentInstancePool());
    record->SetBefore(object);
    RemoveSnippetLinks(object);
    record->SetAfter();
    if (!record->ChangesNothing())
    {
        AddToRecordingHistory(record);
    }
}

void GetSceneObjectRecords(GameObjectRecord*& records, int& count)
{
    records = nullptr;
    count = 0;
    Handle<Scene> scene = CurrentScene();
    if (scene.Valid())
    {
        scene->GetGameObjectRecordList(records, count);
    }
}

void GetSceneObjectAndFolderRecords(GameObjectRecord*& records, int& count)
{
    records = nullptr;
    count = 0;
    Handle<Scene> scene = CurrentScene();
    if (scene.Valid())
    {
        scene->GetGameObjectAndEmptyFolderRecordList(records, count);
    }
}

bool FixBrokenAssetPaths()
{
    Handle<AppRoot> editor = GetEditorRoot(true);
    if (!editor.Valid() || !editor->GetEditor().Valid())
    {
        return false;
    }
    const char* title = "Fix Broken Asset Paths";
    Handle<UndoChangeAssetPath> paths = CreateCheckpoint<UndoChangeAssetPath>(title, editor->GetPool());
    editor->GetEditor()->FixBrokenAssetPaths(paths);
    // What the assets were repointed to, and what files that could not be rewritten before still wait for:
    // the open scene's references and every file of the project follow both.
    std::vector<ReferenceChange> changes;
    std::string report;
    for (size_t i = 0; i < paths->GetChangeCount(); ++i)
    {
        changes.push_back({ReferenceKind::FilePath, paths->GetOldPath(i), paths->GetNewPath(i)});
        report += std::string("\n  ") + paths->GetOldPath(i) + " -> " + paths->GetNewPath(i);
    }
    for (const ReferenceChange& change : TakePendingReferenceChanges())
    {
        changes.push_back(change);
        report += "\n  " + change.from + " -> " + change.to;
    }
    Handle<UndoRepointReferences> record = CreateCheckpoint<UndoRepointReferences>(title, editor->GetPool());
    record->SetAssetPaths(paths);
    record->Repoint(changes);
    const bool repointed =
        paths->GetChangeCount() > 0 || record->GetLiveChangeCount() > 0 || !record->GetRewritten().empty();
    if (repointed && editor->GetUndoManager().Valid())
    {
        editor->GetUndoManager()->AddCheckpoint(record);
    }
    if (!repointed)
    {
        AddFileMoveWarning("Fix Broken Asset Paths found nothing to repoint: every file the open scene's assets "
                           "name is where they say, or no file of the same name is in the project.",
                           false);
        return false;
    }
    std::string text = "Fix Broken Asset Paths repointed:" + report;
    if (!record->GetRewritten().empty())
    {
        text += "\nFiles rewritten:";
        for (const std::string& file : record->GetRewritten())
        {
            text += "\n  " + file;
        }
    }
    if (!record->GetUnwritten().empty())
    {
        text += "\nStill naming the old paths (they could not be rewritten):";
        for (const std::string& file : record->GetUnwritten())
        {
            text += "\n  " + file;
        }
    }
    AddFileMoveWarning(text, !record->GetUnwritten().empty());
    return true;
}

void RefreshAssetFile(const char* path)
{
    Handle<AppRoot> editor = GetEditorRoot(true);
    Handle<AssetDatabase> assets = AssetsOf(editor);
    if (!assets.Valid() || path == nullptr)
    {
        return;
    }
    const std::string relative = assets->ConvertToRelativePath(path);
    Handle<SceneAsset> sceneAsset = CurrentSceneAsset(editor);
    Handle<Asset> asset = assets->GetAsset(relative.c_str());
    // The open scene's own file is never reloaded: the copy being edited wins.
    if (sceneAsset.Valid() && asset.Get() == static_cast<Asset*>(sceneAsset.Get()))
    {
        return;
    }
    assets->RefreshAsset(relative.c_str());
    // The sprite animations that show a changed Aseprite file follow its new frames and tags.
    const char* point = std::strrchr(relative.c_str(), '.');
    if (point != nullptr && GetFileType(point + 1) == FileType::Aseprite)
    {
        ApplyAsepriteToSceneAnimations(assets->GetAsset(relative.c_str()));
    }
}

void RemoveListEntry(int32_t row, int32_t column, uint64_t list, int32_t source, uint64_t owner)
{
    Handle<ListDatabase> lists = GetListDatabaseForSource(source, owner);
    if (!lists.Valid())
    {
        return;
    }
    Handle<UndoChangeList> record = CreateCheckpoint<UndoChangeList>("Remove list entry", GetCurrentInstancePool());
    record->SetupChange(list, source, owner);
    lists->RemoveColumn(list, row, column);
    record->SetAfter();
    if (IsEditorInstance())
    {
        AddToRecordingHistory(record);
    }
}
} // namespace Tvr
