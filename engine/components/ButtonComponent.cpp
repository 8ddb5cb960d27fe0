#include "engine/components/ButtonComponent.h"

#include "engine/actions/ActionMonitor.h"
#include "engine/actions/ActionSequence.h"
#include "engine/components/ComponentArchive.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/ObjectTracker.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/scene/SceneManager.h"

#include <utility>

namespace Tvr
{
namespace
{
constexpr int32_t kFieldAction = MakeTypeID("CLAT");
// The scene's objects only: no roles, no channels.
constexpr int32_t kReferenceModeSceneObjects = 2;

const FieldInfo kFields[] = {
    {ButtonComponent::kTagIdle, "Idle Object", FieldType::ObjectReference, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f,
     0.0f},
    {ButtonComponent::kTagHover, "Hover Object", FieldType::ObjectReference, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f,
     0.0f},
    {ButtonComponent::kTagDown, "Down Object", FieldType::ObjectReference, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f,
     0.0f},
    {kFieldAction, "Action", FieldType::ActionObject, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
};
const StructDescription sDescription = {MakeTypeID("BUTT"), "Button", nullptr, 4, kFields};

void SetOwnEnabled(const Handle<GameObject>& object, bool enabled)
{
    if (object.Valid())
    {
        object->SetEnabled(enabled);
    }
}
} // namespace

ButtonComponent::ButtonComponent() : mFields(sDescription) {}

ButtonComponent::~ButtonComponent() = default;

void ButtonComponent::Init()
{
    mIdle = GameObjectReference::CreateMonitoredReference(0, GetPool());
    mHover = GameObjectReference::CreateMonitoredReference(0, GetPool());
    mDown = GameObjectReference::CreateMonitoredReference(0, GetPool());
    mActions = Handle<ActionSequence>(ObjectTracker::CreateObject<ActionSequence>(GetPool()));
    mFields.Make();
    if (FieldInstance* action = mFields.Own(kFieldAction))
    {
        action->value.identifier = mActions->GetUniqueID();
    }
    for (const int32_t tag : {kTagIdle, kTagHover, kTagDown})
    {
        if (FieldInstance* reference = mFields.Own(tag))
        {
            reference->referenceMode = kReferenceModeSceneObjects;
        }
    }
}

void ButtonComponent::Shutdown()
{
    mFields.Free();
}

FieldInstance* ButtonComponent::GetInfo(bool duplicate)
{
    FieldInstance* fields = mFields.Data();
    const std::pair<int32_t, const Handle<GameObjectReference>*> references[] = {
        {kTagIdle, &mIdle}, {kTagHover, &mHover}, {kTagDown, &mDown}};
    for (const auto& [tag, reference] : references)
    {
        if (FieldInstance* field = mFields.Find(fields, tag))
        {
            field->value.objectID = GetObjectIDFromReference(*reference, GetPool());
        }
    }
    return mFields.Give(duplicate);
}

void ButtonComponent::UpdateInfo(const FieldInstance* fields)
{
    if (!mFields.Accepts(fields))
    {
        return;
    }
    const std::pair<int32_t, const Handle<GameObjectReference>*> references[] = {
        {kTagIdle, &mIdle}, {kTagHover, &mHover}, {kTagDown, &mDown}};
    for (const auto& [tag, reference] : references)
    {
        if (const FieldInstance* field = mFields.Find(fields, tag))
        {
            SetGameObjectReferenceFromObjectID(*reference, field->value.objectID);
        }
    }
}

const StructDescription* ButtonComponent::Describe()
{
    return &sDescription;
}

int ButtonComponent::Serialize(Handle<Archive> archive, int parent, bool forPlay) const
{
    const int entry = AddComponentEntry(archive, kTypeIdentifier, parent);
    if (entry < 0)
    {
        return -1;
    }
    AddReferenceValue(*archive.Get(), kTagIdle, entry, mIdle);
    AddReferenceValue(*archive.Get(), kTagHover, entry, mHover);
    AddReferenceValue(*archive.Get(), kTagDown, entry, mDown);
    AddSequenceUnderMarker(archive, kTagActions, entry, mActions, forPlay);
    return entry;
}

void ButtonComponent::Deserialize(Handle<Archive> archive, int entry)
{
    if (!archive.Valid() || entry < 0)
    {
        return;
    }
    ReadReferenceValue(*archive.Get(), entry, kTagIdle, mIdle);
    ReadReferenceValue(*archive.Get(), entry, kTagHover, mHover);
    ReadReferenceValue(*archive.Get(), entry, kTagDown, mDown);
    if (!ReadSequenceUnderMarker(archive, entry, kTagActions, mActions) && mActions.Valid())
    {
        mActions->Deserialize(archive, -1);
    }
}

Handle<GameObject> ButtonComponent::Resolve(const Handle<GameObjectReference>& reference) const
{
    if (!reference.Valid() || reference->GetValue() == 0)
    {
        return Handle<GameObject>();
    }
    return SceneManager::FindCurrentSceneObject(GetPool(), reference->GetValue());
}

bool ButtonComponent::InBounds(float x, float y) const
{
    const Vector2 point(x, y);
    bool inside = false;
    for (const Handle<GameObjectReference>* reference : {&mIdle, &mHover, &mDown})
    {
        const Handle<GameObject> object = Resolve(*reference);
        if (object.Valid() && object->GetWorldBounds().PointInRegion(point))
        {
            inside = true;
        }
    }
    return inside;
}

void ButtonComponent::SetIdle(const Handle<GameObject>&)
{
    SetOwnEnabled(Resolve(mHover), false);
    SetOwnEnabled(Resolve(mDown), false);
    SetOwnEnabled(Resolve(mIdle), true);
}

void ButtonComponent::SetHover(const Handle<GameObject>& object)
{
    const Handle<GameObject> down = Resolve(mDown);
    if (down.Valid() && down->GetEnabled())
    {
        const Handle<ActionMonitor> monitor = FindActionMonitor(GetPool());
        if (monitor.Valid() && mActions.Valid())
        {
            monitor->RunAction(mActions, sDescription.name, object, DebugTag::Hover);
        }
    }
    SetOwnEnabled(down, false);
    SetOwnEnabled(Resolve(mIdle), false);
    SetOwnEnabled(Resolve(mHover), true);
}

void ButtonComponent::SetDown(const Handle<GameObject>&)
{
    SetOwnEnabled(Resolve(mIdle), false);
    SetOwnEnabled(Resolve(mHover), false);
    SetOwnEnabled(Resolve(mDown), true);
}
} // namespace Tvr
