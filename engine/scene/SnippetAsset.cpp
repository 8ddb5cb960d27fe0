#include "engine/scene/SnippetAsset.h"

#include "engine/app/AppRoot.h"
#include "engine/app/FileProblems.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/Archive.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/StringObject.h"
#include "engine/scene/ComponentInterfaces.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectRecord.h"
#include "engine/scene/ObjectTreeArchive.h"
#include "engine/scene/ReferenceMonitor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SelectionManager.h"

#include <string>

namespace Tvr
{
namespace
{
bool NamesAsset(const Handle<GameObject>& object, const SnippetAsset* asset)
{
    if (!object.Valid())
    {
        return false;
    }
    const SnippetMarker* marker = FindComponentInterface<SnippetMarker>(*object);
    return marker != nullptr && marker->GetSnippetAsset().Get() == asset;
}

bool HasGameObjectRecords(const Archive& archive)
{
    const int count = archive.GetEntryCount();
    for (int i = 0; i < count; ++i)
    {
        if (archive.GetType(i) == RecordTag::kGameObject)
        {
            return true;
        }
    }
    return false;
}
} // namespace

SnippetAsset::~SnippetAsset() = default;

void SnippetAsset::Init()
{
    Asset::Init();
    SetRefreshPending(false);
}

bool SnippetAsset::DecodeRawData(const uint8_t* data, int size)
{
    SetLoadFailed(false);
    mDamaged = false;
    mRecordIndexByIdentifier.clear();
    Handle<Archive> archive;
    bool release = true;
    if (data == nullptr)
    {
        SetLoadFailed(true);
    }
    else
    {
        archive = Handle<Archive>(ObjectTracker::CreateObject<Archive>(GetPool()));
        // A damaged file still gives the records that could be read; the archive owns the bytes either way.
        mDamaged = !archive->DecodeBuffer(data, size > 0 ? static_cast<size_t>(size) : 0);
        release = false;
    }
    mArchive = archive;
    BuildRecordIndex();
    SetRefreshPending(true);
    return release;
}

void SnippetAsset::BuildRecordIndex()
{
    mRecordIndexByIdentifier.clear();
    if (!mArchive.Valid())
    {
        return;
    }
    std::vector<int> records;
    CollectGameObjectRecords(*mArchive, records);
    for (size_t i = 0; i < records.size(); ++i)
    {
        const uint64_t identifier = DeserializePersistentID(mArchive, records[i]);
        if (identifier != 0)
        {
            mRecordIndexByIdentifier[identifier] = static_cast<int32_t>(i);
        }
    }
}

void SnippetAsset::Discard()
{
    mArchive.Clear();
}

bool SnippetAsset::Loaded() const
{
    return mArchive.Valid();
}

bool SnippetAsset::GetRawData(uint8_t** data, size_t& size, bool unused)
{
    if (data != nullptr)
    {
        *data = nullptr;
    }
    size = 0;
    if (data != nullptr && mArchive.Valid())
    {
        mArchive->EncodeBuffer(data, size);
    }
    return false;
}

void SnippetAsset::TakeDecodedData(Asset& decoded)
{
    SnippetAsset& source = static_cast<SnippetAsset&>(decoded);
    mArchive = source.mArchive;
    mRecordIndexByIdentifier.swap(source.mRecordIndexByIdentifier);
    source.mArchive.Clear();
    source.mRecordIndexByIdentifier.clear();
    SetRefreshPending(source.GetRefreshPending());
    mDamaged = source.mDamaged;
}

void SnippetAsset::CompleteDecode()
{
    if (!mArchive.Valid())
    {
        return;
    }
    Handle<AssetDatabase> database = AssetDatabase::ForPool(GetPool());
    const std::string file = database.Valid() ? database->ConvertToAbsolutePath(GetPath()) : std::string(GetPath());
    if (mDamaged)
    {
        NoteDamagedFile(GetPool(), file.c_str(), mArchive->GetEntryCount(), "entries");
    }
    else
    {
        NoteWholeFile(file.c_str());
    }
}

/* Saving */

void SnippetAsset::ArchiveObjectHierarchy(const Handle<GameObject>& root)
{
    Discard();
    if (!root.Valid())
    {
        return;
    }
    AddSnippetComponentToTree(root);
    mArchive = ArchiveGameObject(root);
    // Refreshes pair objects through the index, so it must describe this archive and not the one decoded
    // before: a stale index would hand old objects' identities to unrelated new ones.
    BuildRecordIndex();
}

void SnippetAsset::AddSnippetComponentToTree(const Handle<GameObject>& object)
{
    VisitSubtree(object,
                 [this](const Handle<GameObject>& current)
                 {
                     SnippetMarker* marker = FindComponentInterface<SnippetMarker>(*current);
                     if (marker == nullptr)
                     {
                         marker = FindOrAddComponentInterface<SnippetMarker>(*current);
                         if (marker == nullptr)
                         {
                             // The snippet kind is not registered: nothing can mark the tree.
                             return false;
                         }
                         marker->SetSnippetAsset(Handle<SnippetAsset>(this));
                     }
                     marker->SetSnippetObjectIdentifier(current->GetPersistentIdentifier());
                     return true;
                 });
}

/* Placing */

Handle<GameObject> SnippetAsset::CreateInstance(const Handle<Scene>& scene, const char* folderPath)
{
    if (!scene.Valid() || !mArchive.Valid())
    {
        return Handle<GameObject>();
    }
    std::vector<Handle<GameObject>> objects;
    UnarchiveGameObject(mArchive, objects, true, scene->GetPool());
    const int32_t baseLayer = scene->GetMaxLayer() + 1;
    if (objects.empty())
    {
        SetRefreshPending(false);
        return Handle<GameObject>();
    }
    const bool prefixed = folderPath != nullptr && folderPath[0] != '\0';
    for (const Handle<GameObject>& object : objects)
    {
        object->SetLayer(baseLayer + object->GetLayer());
        if (prefixed)
        {
            const Handle<StringObject> path = object->GetLayerPath();
            std::string folder(folderPath);
            if (path.Valid() && path->Length() > 0)
            {
                folder += "/";
                folder += path->CString();
            }
            SetLayerPath(object, folder.c_str());
        }
        scene->AddObject(object);
    }
    scene->RecomputeAllSceneLayers();
    SetRefreshPending(false);
    return objects.front();
}

/* Refreshing */

void SnippetAsset::RefreshSceneInstances(const Handle<Scene>& scene, const GameObject* kept)
{
    // A snippet that lost all its records leaves its instances as they are: there is no new root to put
    // in an old one's place, and removing the instances would throw away what the scene holds.
    if (!mArchive.Valid() || !scene.Valid() || !HasGameObjectRecords(*mArchive))
    {
        SetRefreshPending(false);
        return;
    }
    const int pool = scene->GetPool();
    const Handle<AppRoot> root = AppRoot::GetInstance(pool);
    const Handle<SceneManager> sceneManager = root.Valid() ? root->GetSceneManager() : Handle<SceneManager>();
    const Handle<SelectionManager> selection = root.Valid() ? root->GetSelectionManager() : Handle<SelectionManager>();

    std::vector<Handle<GameObject>> collected;
    scene->FindObjectsByComponentType(SnippetMarker::kTypeIdentifier, collected);
    // The identifiers this refresh replaces, alone: the scene's monitor also keeps those of every batch read
    // before (a paste's copies, this snippet's own records made anew), each applied once in its batch already;
    // applied again they would point the scene's references at copies.
    const Handle<ReferenceMonitor> changes(ObjectTracker::CreateObject<ReferenceMonitor>(pool));
    std::vector<Handle<GameObject>> toRemove;
    std::vector<Handle<GameObject>> toAdd;
    for (const Handle<GameObject>& oldRoot : collected)
    {
        if (!NamesAsset(oldRoot, this))
        {
            continue;
        }
        // Only the root of each instance is rebuilt; its inner objects come back with it.
        const Handle<GameObject> parent = oldRoot->GetParent();
        if (NamesAsset(parent, this) || oldRoot.Get() == kept)
        {
            continue;
        }
        std::vector<Handle<GameObject>> fresh;
        UnarchiveGameObject(mArchive, fresh, true, pool);
        if (fresh.empty() || !fresh.front().Valid())
        {
            continue;
        }
        MatchObjects(oldRoot, fresh, changes);

        const int childIndex = parent.Valid() ? parent->GetChildIndex(oldRoot) : -1;
        const int32_t layer = oldRoot->GetLayer();
        const uint64_t identifier = oldRoot->GetPersistentIdentifier();
        const bool enabled = oldRoot->GetEnabledFlag();

        toRemove.push_back(oldRoot);
        toAdd.insert(toAdd.end(), fresh.begin(), fresh.end());
        const Handle<GameObject> newRoot = fresh.front();
        newRoot->SetLayer(layer);
        newRoot->SetEnabled(enabled);
        // The instance's own name ("Candle2" beside "Candle") is how the author and the tools tell instances
        // apart: the scene's, not the snippet's. An inner object moved out on its own is no instance's root,
        // and its whole new copy is named as the snippet names it.
        const SnippetMarker* marker = FindComponentInterface<SnippetMarker>(*oldRoot);
        const auto record = marker != nullptr ? mRecordIndexByIdentifier.find(marker->GetSnippetObjectIdentifier())
                                              : mRecordIndexByIdentifier.end();
        const Handle<StringObject> name = oldRoot->GetName();
        if (record != mRecordIndexByIdentifier.end() && record->second == 0 && name.Valid())
        {
            newRoot->GetName()->Set(name->CString());
        }
        changes->IdentifierChanged(identifier, newRoot->GetPersistentIdentifier());
        if (selection.Valid() && selection->IsSelected(oldRoot))
        {
            selection->SetSelection(newRoot);
        }
        if (parent.Valid())
        {
            newRoot->SetParent(parent, childIndex);
        }
        TakeTransformValues(*newRoot, *oldRoot);
    }

    for (const Handle<GameObject>& object : toRemove)
    {
        scene->RemoveObject(object);
    }
    for (const Handle<GameObject>& object : toAdd)
    {
        scene->AddObject(object);
    }
    // Every reference the scene's monitor knows (the new instances' among them) follows this refresh's
    // changes; the monitor keeps them, so that a caller can find what an object became.
    const Handle<ReferenceMonitor> monitor =
        sceneManager.Valid() ? sceneManager->GetReferenceMonitor() : Handle<ReferenceMonitor>();
    if (monitor.Valid())
    {
        for (const Handle<GameObjectReference>& reference : monitor->GetMonitoredReferences())
        {
            changes->RegisterReference(reference);
        }
        changes->BringReferencesUpToDate();
        for (const auto& [from, to] : changes->GetIdentifierChanges())
        {
            monitor->IdentifierChanged(from, to);
        }
    }
    // Numbered anew only when instances were rebuilt: a refresh that rebuilt none changes nothing.
    if (!toRemove.empty())
    {
        scene->RecomputeAllSceneLayers();
    }
    SetRefreshPending(false);
}

void SnippetAsset::MatchObjects(const Handle<GameObject>& oldObject, std::vector<Handle<GameObject>>& fresh,
                                const Handle<ReferenceMonitor>& monitor)
{
    VisitSubtree(oldObject,
                 [&](const Handle<GameObject>& current)
                 {
                     const SnippetMarker* component = FindComponentInterface<SnippetMarker>(*current);
                     if (component == nullptr)
                     {
                         // Neither this object nor anything below it belongs to the instance.
                         return false;
                     }
                     const auto found = mRecordIndexByIdentifier.find(component->GetSnippetObjectIdentifier());
                     if (found != mRecordIndexByIdentifier.end() && found->second >= 0 &&
                         static_cast<size_t>(found->second) < fresh.size() &&
                         fresh[static_cast<size_t>(found->second)].Valid())
                     {
                         const Handle<GameObject>& counterpart = fresh[static_cast<size_t>(found->second)];
                         counterpart->SetLayer(current->GetLayer());
                         if (monitor.Valid())
                         {
                             monitor->IdentifierChanged(current->GetPersistentIdentifier(),
                                                        counterpart->GetPersistentIdentifier());
                         }
                     }
                     return true;
                 });
}
} // namespace Tvr
