/*
 * Defines the records for creating, deleting, reparenting, flagging and layering game objects, and
 * the functions that make such edits and record them. The functions ending in WithUndo take the
 * old state before they touch the object and the new one from their arguments or from the result,
 * then hand the filled record to the recording history. Without such a history they still make the
 * edit. RecordObjectsCreated differs: it only records objects that exist already. Records that
 * need the scene look it up through their own pool each time they run.
 */
#include "editor/undo/UndoObjects.h"

#include "engine/app/AppRoot.h"
#include "engine/core/ObjectTracker.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectRecord.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

#include <cstdio>

namespace Tvr
{
// Gives an empty handle when the root, its scene manager or the current scene is absent, so
// callers need to test only the result.
Handle<Scene> GetCurrentSceneOfPool(int pool)
{
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    Handle<SceneManager> scenes = root.Valid() ? root->GetSceneManager() : Handle<SceneManager>();
    return scenes.Valid() ? scenes->GetCurrentScene() : Handle<Scene>();
}

Handle<GameObject> FindGameObjectByID(uint64_t identifier)
{
    ObjectTracker* tracker = ObjectTracker::GetInstance();
    // Held from the validity check until the handle is made, so that the slot cannot change hands
    // between the two.
    ScopedObjectMutex lock(tracker->GetMutex());
    // The identifier packs the pool into the upper 32 bits and the slot into the lower 32:
    // 0x0000000200000005 is slot 5 of pool 2.
    const auto slot = static_cast<int32_t>(identifier & 0xFFFFFFFFu);
    const auto pool = static_cast<int32_t>(identifier >> 32);
    if (!tracker->IsValidLocked(slot, pool))
    {
        return Handle<GameObject>();
    }
    // A slot may hold another kind of object; the cast then yields null and the handle refers to
    // nothing.
    auto* object = dynamic_cast<GameObject*>(tracker->GetObjectLocked(slot, pool));
    return Handle<GameObject>(object);
}

LocalPlacement LocalPlacement::Capture(const GameObject& object)
{
    return LocalPlacement{object.GetLocalPosition(), object.GetLocalScale(), object.GetLocalRotation()};
}

void LocalPlacement::Apply(GameObject& object) const
{
    object.SetLocalPosition(position);
    object.SetLocalScale(scale);
    object.SetLocalRotation(rotation);
}

/* Created and deleted objects */

void UndoCreateDeleteObject::RemoveObjectTree(const Handle<Scene>& scene, const Handle<GameObject>& object,
                                              int32_t position)
{
    // Listed twice, or already gone with an ancestor.
    if (object.Get() == nullptr || !mRemovedIdentifiers.insert(object->GetPersistentIdentifier()).second)
    {
        return;
    }
    // A copy, so the walk does not depend on the object's own child list while the calls below
    // remove from it.
    const std::vector<Handle<GameObject>> children = object->GetChildren();
    for (const Handle<GameObject>& child : children)
    {
        // The index is read just before this child's own removal. If A, B and C each stand at 0
        // when their turn comes, the backward restore puts C, B and A in at 0 and ends with A, B,
        // C.
        RemoveObjectTree(scene, child, object->GetChildIndex(child));
    }
    // Parent and placement are read while the object is still in the scene. Descendants were
    // handled above, so their entries come before this one, an order RestoreObjects relies on when
    // it walks backwards.
    mRemovalEntries.push_back(RemovalEntry{object, object->GetParent(), position, LocalPlacement::Capture(*object)});
    scene->RemoveObject(object);
}

void UndoCreateDeleteObject::RemoveObjects(const Handle<Scene>& scene)
{
    // Both lists start afresh on each removal, since a record can be undone and redone many times.
    // The set matters when a parent and its child are both listed: the child goes with the
    // parent's tree and is skipped at its own turn.
    mRemovedIdentifiers.clear();
    mRemovalEntries.clear();
    // Lives until the end of the function and so spans the removal of all listed trees.
    Scene::RemovalBatch batch(*scene);
    for (const Handle<GameObject>& object : objects)
    {
        if (object.Get() == nullptr)
        {
            continue;
        }
        Handle<GameObject> parent = object->GetParent();
        // -1 marks an object without a parent; RestoreObjects calls SetParent only for entries
        // with a parent, so the value is not used as a position.
        RemoveObjectTree(scene, object, parent.Valid() ? parent->GetChildIndex(object) : -1);
    }
}

void UndoCreateDeleteObject::RestoreObjects(const Handle<Scene>& scene)
{
    // Backwards: parents come back before their children, and each object returns to the child position it
    // had just before its own removal, so every child list gets back its former order.
    for (auto it = mRemovalEntries.rbegin(); it != mRemovalEntries.rend(); ++it)
    {
        if (it->object.Get() == nullptr)
        {
            continue;
        }
        if (it->parent.Valid())
        {
            it->object->SetParent(it->parent, it->childPosition);
        }
        // Applied after SetParent, so the captured local values stand whatever the reparenting did
        // to them.
        it->placement.Apply(*it->object);
        scene->AddObject(it->object);
    }
    // Empty entries mean that nothing is waiting to be restored. Redo of a created record depends
    // on this to choose between restoring and plain adding.
    mRemovalEntries.clear();
}

void UndoCreateDeleteObject::KeepLayersBefore()
{
    // A nested record that is not put into any history itself: the create branches of Undo and
    // Redo run it along with their own work. Call this before the layers change and
    // KeepLayersAfter once they have.
    mLayers = CreateCheckpoint<UndoChangeGameObjectLayer>("Layers", GetPool());
    mLayers->SetBefore();
}

void UndoCreateDeleteObject::KeepLayersAfter()
{
    // Without an earlier KeepLayersBefore there is no nested record and layers are left out of the
    // step.
    if (mLayers.Valid())
    {
        mLayers->SetAfter();
    }
}

void UndoCreateDeleteObject::Redo()
{
    Handle<Scene> scene = GetCurrentSceneOfPool(GetPool());
    if (!scene.Valid())
    {
        return;
    }
    // Also the way a deletion is carried out the first time: DeleteObjectsWithUndo calls Redo on
    // the new record.
    if (mode == kDelete)
    {
        RemoveObjects(scene);
        return;
    }
    // Created objects come back where the undo took them from: under their parent, with their descendants.
    // A record never undone has nothing to restore; its objects are added alone, as they were made.
    if (!mRemovalEntries.empty())
    {
        RestoreObjects(scene);
    }
    else
    {
        for (const Handle<GameObject>& object : objects)
        {
            // An object that already belongs to a scene is not added a second time.
            if (object.Get() != nullptr && !object->GetScene().Valid())
            {
                scene->AddObject(object);
            }
        }
    }
    // Runs last, so the recorded layers replace any that adding the objects may have set.
    if (mLayers.Valid())
    {
        mLayers->Redo();
    }
}

void UndoCreateDeleteObject::Undo()
{
    Handle<Scene> scene = GetCurrentSceneOfPool(GetPool());
    if (!scene.Valid())
    {
        return;
    }
    if (mode == kDelete)
    {
        // Works from the entries that the last removal left behind, so a deletion has to have run
        // before it can be undone.
        RestoreObjects(scene);
        return;
    }
    // Removing a created tree object by object keeps its parent link and its descendants for the redo.
    RemoveObjects(scene);
    if (mLayers.Valid())
    {
        mLayers->Undo();
    }
}

/* Enabled and locked flags */

void UndoEnableDisableObject::Init()
{
    // Equal before and after values mean that a property is not part of the record. Starting all
    // pairs at 0 lets the creator fill just the pair it changes.
    Checkpoint::Init();
    enabledBefore = 0;
    enabledAfter = 0;
    lockedBefore = 0;
    lockedAfter = 0;
    flagsBefore = 0;
    flagsAfter = 0;
}

void UndoEnableDisableObject::Apply(bool enabled, bool locked, uint64_t flags)
{
    if (!object.Valid())
    {
        return;
    }
    // One record type serves three kinds of edit: a lock record has 0 and 1 in its lock pair and 0
    // and 0 in the others, so only SetLocked is called and the object's other properties keep what
    // they have now.
    if (enabledAfter != enabledBefore)
    {
        object->SetEnabled(enabled);
    }
    if (lockedAfter != lockedBefore)
    {
        object->SetLocked(locked);
    }
    if (flagsAfter != flagsBefore)
    {
        object->SetFlags(flags);
    }
}

void UndoEnableDisableObject::Undo()
{
    Apply(enabledBefore != 0, lockedBefore != 0, flagsBefore);
}

void UndoEnableDisableObject::Redo()
{
    Apply(enabledAfter != 0, lockedAfter != 0, flagsAfter);
}

/* Parent */

void UndoChangeGameObjectParent::Undo()
{
    if (object.Get() == nullptr)
    {
        return;
    }
    // SetObjectParentWithUndo fills in only the placement before the change. The one after it is
    // captured here, at the first undo and before anything moves, and kept for all later redos.
    if (!mHasPlacementAfter)
    {
        mPlacementAfter = LocalPlacement::Capture(*object);
        mHasPlacementAfter = true;
    }
    int32_t position = positionBefore;
    // Under the same parent the child is moved in front of the sibling at the index: from a place before
    // its former one it has to go one further to land there again.
    if (parentBefore.Valid() && object->GetParent().Get() == parentBefore.Get())
    {
        // Take A, B, X, C with X moved to the front: positionBefore is 2 and X now stands at 0, so
        // position becomes 3. Moving X in front of C at index 3 gives A, B, X, C again. Had X
        // moved to the end, at 3, position would stay 2, which is where C then stands.
        const int current = parentBefore->GetChildIndex(object);
        if (current >= 0 && current < position)
        {
            ++position;
        }
    }
    object->SetParent(parentBefore, position);
    // The local values go on after the parent, because they are relative to it. Without a captured
    // placement the object keeps what SetParent leaves.
    if (hasPlacementBefore)
    {
        placementBefore.Apply(*object);
    }
}

void UndoChangeGameObjectParent::Redo()
{
    if (object.Get() == nullptr)
    {
        return;
    }
    object->SetParent(parentAfter, positionAfter);
    // Set only once an undo has run; before that the parent change is applied alone.
    if (mHasPlacementAfter)
    {
        mPlacementAfter.Apply(*object);
    }
}

/* Layers */

std::vector<EmptyLayerFolder> CaptureEmptyLayerFolders(const Scene& scene)
{
    std::vector<EmptyLayerFolder> folders;
    folders.reserve(static_cast<size_t>(scene.GetEmptyFolderCount()));
    for (int i = 0; i < scene.GetEmptyFolderCount(); ++i)
    {
        // The text is copied into the entry, so the list stays usable after the scene's own folder
        // data is cleared. A null path is kept as an empty one.
        const char* path = scene.GetEmptyFolderPath(i);
        folders.push_back(EmptyLayerFolder{path != nullptr ? path : "", scene.GetEmptyFolderLayer(i)});
    }
    return folders;
}

void RestoreEmptyLayerFolders(Scene& scene, const std::vector<EmptyLayerFolder>& folders)
{
    // The list replaces the scene's folders instead of adding to them; an empty list leaves the
    // scene with none.
    scene.ClearEmptyFolderData();
    for (const EmptyLayerFolder& folder : folders)
    {
        scene.AddEmptyFolderData(folder.path.c_str(), folder.layer);
    }
}

void UndoChangeGameObjectLayer::SetBefore()
{
    Handle<Scene> scene = GetCurrentSceneOfPool(GetPool());
    if (!scene.Valid())
    {
        return;
    }
    // Covers all objects of the scene, so layer changes that an edit causes beyond the objects it
    // was given are undone too. Entries are appended without clearing, so a record is filled once.
    mEntries.reserve(scene->GetObjects().size());
    for (const Handle<GameObject>& object : scene->GetObjects())
    {
        // The after value starts as the current layer, so the entry changes nothing on redo until
        // SetAfter has run.
        mEntries.push_back(Entry{object, object->GetLayer(), object->GetLayer()});
    }
    mEmptyFoldersBefore = CaptureEmptyLayerFolders(*scene);
}

void UndoChangeGameObjectLayer::SetAfter()
{
    // Goes through the objects seen by SetBefore; one added since has no entry. An object that is
    // gone keeps its old layer as the new one.
    for (Entry& entry : mEntries)
    {
        entry.layerAfter = entry.object.Get() != nullptr ? entry.object->GetLayer() : entry.layerBefore;
    }
    if (Handle<Scene> scene = GetCurrentSceneOfPool(GetPool()); scene.Valid())
    {
        mEmptyFoldersAfter = CaptureEmptyLayerFolders(*scene);
    }
}

void UndoChangeGameObjectLayer::Apply(bool after)
{
    for (const Entry& entry : mEntries)
    {
        if (entry.object.Get() != nullptr)
        {
            entry.object->SetLayer(after ? entry.layerAfter : entry.layerBefore);
        }
    }
    // A record that never saw the folders (no scene when it was filled) leaves them alone.
    const std::vector<EmptyLayerFolder>& folders = after ? mEmptyFoldersAfter : mEmptyFoldersBefore;
    Handle<Scene> scene = GetCurrentSceneOfPool(GetPool());
    // One filled list is enough to know that folders were involved: if the edit used up the only
    // empty folder, the after list is empty and the redo has to clear the scene's.
    if (scene.Valid() && (!mEmptyFoldersBefore.empty() || !mEmptyFoldersAfter.empty()))
    {
        RestoreEmptyLayerFolders(*scene, folders);
    }
}

void UndoChangeGameObjectLayer::Undo()
{
    Apply(false);
}

void UndoChangeGameObjectLayer::Redo()
{
    Apply(true);
}

/* Layer-folder paths */

namespace
{
std::string LayerPathText(const GameObject& object)
{
    // An object without a layer path is recorded with an empty string.
    Handle<StringObject> path = object.GetLayerPath();
    return path.Valid() ? path->GetStdString() : std::string();
}
} // namespace

void UndoChangeGameObjectPath::SetBefore()
{
    Handle<Scene> scene = GetCurrentSceneOfPool(GetPool());
    if (!scene.Valid())
    {
        return;
    }
    for (const Handle<GameObject>& object : scene->GetObjects())
    {
        // The path after the edit stays empty until SetAfter fills it, whereas the layer starts
        // with its current value on both sides.
        mPathEntries.push_back(PathEntry{object, LayerPathText(*object), {}, object->GetLayer(), object->GetLayer()});
    }
    mEmptyFoldersBefore = CaptureEmptyLayerFolders(*scene);
}

void UndoChangeGameObjectPath::SetAfter()
{
    for (PathEntry& entry : mPathEntries)
    {
        if (entry.object.Get() != nullptr)
        {
            entry.layerPathAfter = LayerPathText(*entry.object);
            entry.layerAfter = entry.object->GetLayer();
        }
    }
    if (Handle<Scene> scene = GetCurrentSceneOfPool(GetPool()); scene.Valid())
    {
        mEmptyFoldersAfter = CaptureEmptyLayerFolders(*scene);
    }
}

void UndoChangeGameObjectPath::Apply(bool after)
{
    for (const PathEntry& entry : mPathEntries)
    {
        if (entry.object.Get() == nullptr)
        {
            continue;
        }
        SetLayerPath(entry.object, after ? entry.layerPathAfter.c_str() : entry.layerPathBefore.c_str());
        // The layer is set after the path, so the recorded layer is the one that stands even if
        // setting the path affects it.
        entry.object->SetLayer(after ? entry.layerAfter : entry.layerBefore);
    }
    if (Handle<Scene> scene = GetCurrentSceneOfPool(GetPool()); scene.Valid())
    {
        // Comes after the loop, so the recorded folder list replaces whatever the path changes
        // made of it.
        RestoreEmptyLayerFolders(*scene, after ? mEmptyFoldersAfter : mEmptyFoldersBefore);
    }
}

void UndoChangeGameObjectPath::Undo()
{
    Apply(false);
}

void UndoChangeGameObjectPath::Redo()
{
    Apply(true);
}

/* Recorded edits */

namespace
{
std::string ObjectName(const Handle<GameObject>& object)
{
    Handle<StringObject> name = object.Valid() ? object->GetName() : Handle<StringObject>();
    return name.Valid() ? name->GetStdString() : std::string();
}
} // namespace

void RecordObjectsCreated(const std::vector<Handle<GameObject>>& objects, const char* title)
{
    Handle<UndoManager> manager = GetRecordingUndoManager();
    // The objects have been made by the caller, so there is nothing else to do without a history;
    // an empty list makes no step.
    if (!manager.Valid() || objects.empty())
    {
        return;
    }
    Handle<UndoCreateDeleteObject> record = CreateCheckpoint<UndoCreateDeleteObject>(title, GetCurrentInstancePool());
    record->mode = UndoCreateDeleteObject::kCreate;
    record->objects = objects;
    manager->AddCheckpoint(record);
}

void DeleteObjectsWithUndo(const std::vector<Handle<GameObject>>& objects)
{
    Handle<UndoCreateDeleteObject> record =
        CreateCheckpoint<UndoCreateDeleteObject>("Delete Object", GetCurrentInstancePool());
    record->mode = UndoCreateDeleteObject::kDelete;
    record->objects = objects;
    // Performs the deletion and at the same time collects the entries that Undo needs. It runs
    // before the history is looked up, so the objects also go when nothing is recorded.
    record->Redo();
    Handle<UndoManager> manager = GetRecordingUndoManager();
    if (manager.Valid())
    {
        manager->AddCheckpoint(record);
    }
}

namespace
{
// An enable or lock record of one object's flag: "<word> <name>" with the word for the new value.
void RecordFlagChange(const Handle<GameObject>& object, bool value, const char* onWord, const char* offWord,
                      uint8_t UndoEnableDisableObject::*before, uint8_t UndoEnableDisableObject::*after,
                      bool valueBefore)
{
    Handle<UndoManager> manager = GetRecordingUndoManager();
    if (!manager.Valid())
    {
        return;
    }
    char title[256];
    // Locking an object named Door gives "Lock Door". A longer text is cut to the buffer, with its
    // terminating zero kept.
    std::snprintf(title, sizeof(title), "%s %s", value ? onWord : offWord, ObjectName(object).c_str());
    Handle<UndoEnableDisableObject> record = CreateCheckpoint<UndoEnableDisableObject>(title, GetCurrentInstancePool());
    // The two member pointers choose the pair to fill; the other pairs stay equal and Apply passes
    // them over.
    record->object = object;
    (*record).*before = valueBefore ? 1 : 0;
    (*record).*after = value ? 1 : 0;
    manager->AddCheckpoint(record);
}
} // namespace

void SetObjectEnabledWithUndo(const Handle<GameObject>& object, bool enabled)
{
    if (!object.Valid())
    {
        return;
    }
    // Decided and recorded by the object's own flag, not the value in effect: under a disabled ancestor the
    // two differ, and a change of the own flag there is an edit of the file like any other.
    if (object->GetEnabledFlag() != enabled)
    {
        RecordFlagChange(object, enabled, "Enable", "Disable", &UndoEnableDisableObject::enabledBefore,
                         &UndoEnableDisableObject::enabledAfter, object->GetEnabledFlag());
    }
    // Called even when the own flag already has the value; only the record is left out then.
    object->SetEnabled(enabled);
}

void SetObjectFlagsWithUndo(const Handle<GameObject>& object, uint64_t flags)
{
    if (!object.Valid() || object->GetFlags() == flags)
    {
        return;
    }
    Handle<UndoManager> manager = GetRecordingUndoManager();
    if (manager.Valid())
    {
        Handle<UndoEnableDisableObject> record =
            CreateCheckpoint<UndoEnableDisableObject>("Change Object Flags", GetCurrentInstancePool());
        record->object = object;
        // Read before SetFlags below, while the object still has its old flags. Equal flags
        // returned early, so the two values differ and Apply will act on them.
        record->flagsBefore = object->GetFlags();
        record->flagsAfter = flags;
        manager->AddCheckpoint(record);
    }
    object->SetFlags(flags);
}

void SetObjectLockedWithUndo(const Handle<GameObject>& object, bool locked)
{
    if (!object.Valid() || object->GetLocked() == locked)
    {
        return;
    }
    // Recorded before the flag is set, since the old value is read from the object in this call.
    RecordFlagChange(object, locked, "Lock", "Unlock", &UndoEnableDisableObject::lockedBefore,
                     &UndoEnableDisableObject::lockedAfter, object->GetLocked());
    object->SetLocked(locked);
}

bool SetObjectParentWithUndo(const Handle<GameObject>& object, const Handle<GameObject>& parent, int index)
{
    Handle<Scene> scene = object.Valid() ? object->GetScene() : Handle<Scene>();
    if (!scene.Valid())
    {
        return false;
    }
    Handle<GameObject> parentBefore = object->GetParent();
    const int32_t positionBefore = parentBefore.Valid() ? parentBefore->GetChildIndex(object) : 0;
    // Taken before ChangeParent, together with the old parent and position, because none of them
    // can be read from the object afterwards.
    const LocalPlacement placement = LocalPlacement::Capture(*object);
    // A refused change returns here before a record exists, so it leaves no step; true means that
    // the parent was changed, whether or not it was recorded.
    if (!scene->ChangeParent(object, parent, index))
    {
        return false;
    }
    Handle<UndoManager> manager = GetRecordingUndoManager();
    if (!manager.Valid())
    {
        return true;
    }
    // The missing new parent is tested first: moving out of a parent is "Remove from Parent", from
    // one parent to another "Change Parent", and from none to one "Parent Object".
    const char* title = !parent.Valid()        ? "Remove from Parent"
                        : parentBefore.Valid() ? "Change Parent"
                                               : "Parent Object";
    Handle<UndoChangeGameObjectParent> record =
        CreateCheckpoint<UndoChangeGameObjectParent>(title, GetCurrentInstancePool());
    record->object = object;
    record->parentBefore = parentBefore;
    record->positionBefore = positionBefore;
    record->parentAfter = parent;
    // The index as requested, not the one reached: Redo passes it on again from the state that the
    // undo restored.
    record->positionAfter = index;
    record->hasPlacementBefore = true;
    record->placementBefore = placement;
    manager->AddCheckpoint(record);
    return true;
}

void ChangeLayersWithUndo(const std::vector<Handle<GameObject>>& objects, int layer)
{
    Handle<Scene> scene = GetCurrentSceneOfPool(GetCurrentInstancePool());
    if (!scene.Valid())
    {
        return;
    }
    Handle<UndoChangeGameObjectLayer> record =
        CreateCheckpoint<UndoChangeGameObjectLayer>("Change Layer", GetCurrentInstancePool());
    // The two snapshots have to enclose the edit. Swapping SetBefore with ChangeLayers would make
    // both sides equal and the undo would do nothing to the layers.
    record->SetBefore();
    scene->ChangeLayers(objects, layer);
    record->SetAfter();
    Handle<UndoManager> manager = GetRecordingUndoManager();
    if (manager.Valid())
    {
        manager->AddCheckpoint(record);
    }
}

void SetObjectLayerPathWithUndo(const Handle<GameObject>& object, const char* path)
{
    // Null is turned away, but an empty path goes through and is recorded like any other.
    if (!object.Valid() || path == nullptr)
    {
        return;
    }
    Handle<UndoChangeGameObjectPath> record =
        CreateCheckpoint<UndoChangeGameObjectPath>("Change Layer Path", GetCurrentInstancePool());
    // Snapshots the whole scene and not just this object, as the folder list and other objects'
    // paths may change along with it.
    record->SetBefore();
    SetLayerPath(object, path);
    record->SetAfter();
    Handle<UndoManager> manager = GetRecordingUndoManager();
    if (manager.Valid())
    {
        manager->AddCheckpoint(record);
    }
}
} // namespace Tvr
