#include "engine/scene/ObjectTreeArchive.h"

#include "engine/app/AppRoot.h"
#include "engine/core/Archive.h"
#include "engine/core/ObjectTracker.h"
#include "engine/data/ValueReference.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectFinder.h"
#include "engine/scene/GameObjectRecord.h"
#include "engine/scene/ReferenceMonitor.h"
#include "engine/scene/SceneManager.h"

#include <array>
#include <utility>

namespace Tvr
{
namespace
{
std::array<ValueReference, 5> TransformChannels(GameObject& object)
{
    return {object.GetPositionXReference(), object.GetPositionYReference(), object.GetRotationReference(),
            object.GetScaleXReference(), object.GetScaleYReference()};
}
} // namespace

void SerializeObjectTree(Handle<Archive> archive, Handle<GameObject> object, int parent, bool playerForm)
{
    if (!archive.Valid() || !object.Valid())
    {
        return;
    }
    VisitSubtree(object,
                 [&](const Handle<GameObject>& current)
                 {
                     // The record names its parent by the stored identifier: keep it in step with the live
                     // parent, so that the archived shape is the shape of the tree, whatever edited the
                     // child lists before.
                     const Handle<GameObject> currentParent = current->GetParent();
                     if (currentParent.Valid() && !current.Equal(object))
                     {
                         current->SetStoredParentIdentifier(currentParent->GetPersistentIdentifier());
                     }
                     SerializeGameObject(current, archive, parent, playerForm);
                     return true;
                 });
}

Handle<Archive> ArchiveGameObjects(const std::vector<Handle<GameObject>>& objects, int pool)
{
    if (objects.empty())
    {
        return Handle<Archive>();
    }
    const Handle<AppRoot> root = AppRoot::GetInstance(pool);
    const bool playerForm = root.Valid() && root->GetMode() == AppRoot::Mode::Player;
    Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(pool));
    for (const Handle<GameObject>& object : objects)
    {
        if (!object.Valid())
        {
            continue;
        }
        // Detached while written, so that the root's record holds its world transform and no parent. Its own
        // channels are put back exactly afterwards: the way through the world transform and back rounds them,
        // and copying an object must not change it.
        const Handle<GameObject> parent = object->GetParent();
        int index = -1;
        std::array<ValueReference, 5> channels;
        if (parent.Valid())
        {
            index = parent->GetChildIndex(object);
            channels = TransformChannels(*object);
            object->SetParent(Handle<GameObject>(), 0);
        }
        SerializeObjectTree(archive, object, -1, playerForm);
        if (parent.Valid())
        {
            object->SetParent(parent, index);
            object->GetPositionXReference() = channels[0];
            object->GetPositionYReference() = channels[1];
            object->GetRotationReference() = channels[2];
            object->GetScaleXReference() = channels[3];
            object->GetScaleYReference() = channels[4];
        }
    }
    return archive;
}

Handle<Archive> ArchiveGameObject(Handle<GameObject> object)
{
    if (!object.Valid())
    {
        return Handle<Archive>();
    }
    return ArchiveGameObjects({object}, object->GetPool());
}

void TakeTransformValues(GameObject& copy, const GameObject& source)
{
    for (int i = 0; i < GameObject::kTransformValueCount; ++i)
    {
        const uint64_t variable = source.GetTransformVariable(i);
        if (variable == 0)
        {
            copy.UpdateTransformValue(i, 0, 0, source.GetTransformLiteral(i));
            continue;
        }
        const ValueReference::Info info = source.GetTransformInfo(i);
        const uint64_t scope =
            info.value == source.GetPersistentIdentifier() ? copy.GetPersistentIdentifier() : info.value;
        copy.UpdateTransformValue(i, variable, scope, 0.0);
    }
}

void CollectGameObjectRecords(const Archive& archive, std::vector<int>& entries)
{
    entries.clear();
    const int count = archive.GetEntryCount();
    for (int i = 0; i < count; ++i)
    {
        if (archive.GetType(i) == RecordTag::kGameObject)
        {
            entries.push_back(i);
        }
    }
}

void UnarchiveGameObject(Handle<Archive> archive, std::vector<Handle<GameObject>>& objects, bool individualize,
                         int pool)
{
    if (!archive.Valid())
    {
        return;
    }
    std::vector<int> records;
    CollectGameObjectRecords(*archive, records);

    // References created while the records are read register with this monitor, so that the identifier
    // changes below reach exactly them.
    const Handle<AppRoot> root = AppRoot::GetInstance(pool);
    const Handle<SceneManager> sceneManager = root.Valid() ? root->GetSceneManager() : Handle<SceneManager>();
    if (sceneManager.Valid())
    {
        sceneManager->PushNewReferenceMonitor();
    }

    objects.reserve(objects.size() + records.size());
    for (int entry : records)
    {
        Handle<GameObject> object(ObjectTracker::CreateObject<GameObject>(pool));
        DeserializeGameObject(object, archive, entry);
        objects.push_back(std::move(object));
    }

    std::vector<Handle<GameObject>> roots;
    {
        const ListGameObjectFinder finder(objects);
        for (const Handle<GameObject>& object : objects)
        {
            if (!object.Valid())
            {
                continue;
            }
            object->ConnectParent(finder);
            if (individualize && object->GetParentID() == 0)
            {
                roots.push_back(object);
            }
        }
    }
    for (const Handle<GameObject>& object : objects)
    {
        if (object.Valid())
        {
            object->ValidateChildList();
        }
    }
    for (const Handle<GameObject>& object : roots)
    {
        object->Individualize();
    }

    if (sceneManager.Valid())
    {
        const Handle<ReferenceMonitor> monitor = sceneManager->GetReferenceMonitor();
        if (monitor.Valid())
        {
            monitor->BringReferencesUpToDate();
        }
        sceneManager->PopReferenceMonitor(true);
    }
}
} // namespace Tvr
