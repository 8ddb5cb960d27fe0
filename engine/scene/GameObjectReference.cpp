#include "engine/scene/GameObjectReference.h"

#include "engine/app/AppRoot.h"
#include "engine/core/ObjectIdentifier.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/StringObject.h"
#include "engine/game/Project.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ReferenceMonitor.h"
#include "engine/scene/SceneManager.h"

namespace Tvr
{
namespace
{
constexpr const char* kBuiltInNames[] = {"????",
                                         "(this object)",
                                         "(current object)",
                                         "(parent object)",
                                         "(this layer folder)",
                                         "Red",
                                         "Green",
                                         "Blue",
                                         "Yellow",
                                         "Orange",
                                         "Purple",
                                         "Pink",
                                         "Brown",
                                         "Cyan",
                                         "Gray"};

Handle<GameObject> FindInCurrentScene(int pool, uint64_t persistentIdentifier)
{
    return SceneManager::FindCurrentSceneObject(pool, persistentIdentifier);
}
} // namespace

Handle<GameObjectReference> GameObjectReference::CreateMonitoredReference(uint64_t value, int pool)
{
    Handle<GameObjectReference> reference(ObjectTracker::CreateObject<GameObjectReference>(pool));
    reference->SetValue(value);
    Handle<ReferenceMonitor> monitor = SceneManager::GetTopReferenceMonitor(pool);
    if (monitor.Valid())
    {
        monitor->RegisterReference(reference);
    }
    return reference;
}

const char* GameObjectReference::GetReferenceValueName(uint64_t value, int pool)
{
    if (value <= 14)
    {
        return kBuiltInNames[value];
    }
    if (IsCustomChannel(value))
    {
        // The project keeps the name's string object, so its text outlives this call.
        Handle<AppRoot> root = AppRoot::GetInstance(pool);
        Handle<Project> project = root.Valid() ? root->GetProject() : Handle<Project>();
        Handle<StringObject> name =
            project.Valid() ? project->GetChannelName(static_cast<int>(value - 1024)) : Handle<StringObject>();
        return name.Valid() ? name->CString() : "";
    }
    return "";
}

Handle<GameObject> ResolveGameObjectReference(const Handle<GameObject>& object,
                                              const Handle<GameObjectReference>& reference)
{
    if (!reference.Valid())
    {
        return Handle<GameObject>();
    }
    const uint64_t value = reference->GetValue();
    switch (static_cast<GameObjectReference::SpecialReferenceValues>(value))
    {
    case GameObjectReference::SpecialReferenceValues::None:
    case GameObjectReference::SpecialReferenceValues::CurrentObject:
    case GameObjectReference::SpecialReferenceValues::ThisLayerFolder:
        return Handle<GameObject>();
    case GameObjectReference::SpecialReferenceValues::ThisObject:
        return object.Valid() ? object : Handle<GameObject>();
    case GameObjectReference::SpecialReferenceValues::ParentObject:
        return object.Valid() ? object->GetParent() : Handle<GameObject>();
    default:
        break;
    }
    const int pool = reference->GetPool();
    if (GameObjectReference::IsBuiltInChannel(value) || GameObjectReference::IsCustomChannel(value))
    {
        return SceneManager::GetCurrentColorChannel(pool, value);
    }
    return FindInCurrentScene(pool, value);
}

int64_t GetObjectIDFromReference(const Handle<GameObjectReference>& reference, int pool)
{
    if (!reference.Valid())
    {
        return kNoObjectID;
    }
    const uint64_t value = reference->GetValue();
    if (IsSpecialReferenceValue(value))
    {
        return static_cast<int64_t>(~value);
    }
    if (value == 0)
    {
        return kNoObjectID;
    }
    Handle<GameObject> object = FindInCurrentScene(pool, value);
    return object.Valid() ? static_cast<int64_t>(object->GetUniqueID()) : kNoObjectID;
}

void SetGameObjectReferenceFromObjectID(const Handle<GameObjectReference>& reference, int64_t identifier)
{
    if (!reference.Valid())
    {
        return;
    }
    if (IsSpecialObjectID(identifier))
    {
        reference->SetValue(~static_cast<uint64_t>(identifier));
        return;
    }
    uint64_t persistentIdentifier = 0;
    if (identifier >= 0)
    {
        ObjectTracker* tracker = ObjectTracker::GetInstance();
        ScopedObjectMutex lock(tracker->GetMutex());
        // The slot is only cleared under this lock before its object is deleted, so the object stays
        // readable while the lock is held. The identifier may name any kind of object: only a game
        // object has a persistent identifier to store.
        Object* object = tracker->GetObjectLocked(static_cast<int32_t>(identifier & 0xFFFFFFFF),
                                                  static_cast<int32_t>(identifier >> 32));
        if (const auto* gameObject = dynamic_cast<const GameObject*>(object))
        {
            persistentIdentifier = gameObject->GetPersistentIdentifier();
        }
    }
    reference->SetValue(persistentIdentifier);
}

void ApplyShownObjectID(const Handle<GameObjectReference>& reference, int64_t identifier)
{
    if (reference.Valid() && GetObjectIDFromReference(reference, reference->GetPool()) == identifier)
    {
        return;
    }
    SetGameObjectReferenceFromObjectID(reference, identifier);
}
} // namespace Tvr
