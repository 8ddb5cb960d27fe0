#include "engine/components/DraggableComponent.h"

#include "engine/components/ComponentArchive.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/ObjectTracker.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/sequence/ActionSequence.h"

namespace Tvr
{
namespace
{
constexpr int32_t kFieldStart = MakeTypeID("DRSA");
constexpr int32_t kFieldEnd = MakeTypeID("DRSE");
constexpr int32_t kFieldRegion = MakeTypeID("DRCR");
// The picker also offers this object and the parent object.
constexpr int32_t kReferenceModeWithRoles = 3;

const FieldInfo kFields[] = {
    {kFieldStart, "Drag start action", FieldType::ActionObject, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
    {kFieldEnd, "Drag end action", FieldType::ActionObject, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
    {kFieldRegion, "Keep within region", FieldType::ObjectReference, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
};
const StructDescription sDescription = {MakeTypeID("DRAG"), "Draggable", nullptr, 3, kFields};
} // namespace

DraggableComponent::DraggableComponent() : mFields(sDescription) {}

DraggableComponent::~DraggableComponent() = default;

void DraggableComponent::Init()
{
    mDragStartActions = Handle<ActionSequence>(ObjectTracker::CreateObject<ActionSequence>(GetPool()));
    mDragEndActions = Handle<ActionSequence>(ObjectTracker::CreateObject<ActionSequence>(GetPool()));
    mRegion = GameObjectReference::CreateMonitoredReference(0, GetPool());
    mFields.Make();
    if (FieldInstance* start = mFields.Own(kFieldStart))
    {
        start->value.identifier = mDragStartActions->GetUniqueID();
    }
    if (FieldInstance* end = mFields.Own(kFieldEnd))
    {
        end->value.identifier = mDragEndActions->GetUniqueID();
    }
    if (FieldInstance* region = mFields.Own(kFieldRegion))
    {
        region->referenceMode = kReferenceModeWithRoles;
    }
}

void DraggableComponent::Shutdown()
{
    mFields.Free();
}

FieldInstance* DraggableComponent::GetInfo(bool duplicate)
{
    FieldInstance* fields = mFields.Data();
    if (FieldInstance* region = mFields.Find(fields, kFieldRegion))
    {
        region->value.objectID = GetObjectIDFromReference(mRegion, GetPool());
    }
    return mFields.Give(duplicate);
}

void DraggableComponent::UpdateInfo(const FieldInstance* fields)
{
    if (!mFields.Accepts(fields))
    {
        return;
    }
    if (const FieldInstance* region = mFields.Find(fields, kFieldRegion))
    {
        SetGameObjectReferenceFromObjectID(mRegion, region->value.objectID);
    }
}

const StructDescription* DraggableComponent::Describe()
{
    return &sDescription;
}

int DraggableComponent::Serialize(Handle<Archive> archive, int parent, bool forPlay) const
{
    const int entry = AddComponentEntry(archive, kTypeIdentifier, parent);
    if (entry < 0)
    {
        return -1;
    }
    AddReferenceValue(*archive.Get(), kTagRegion, entry, mRegion);
    const uint8_t marker = 0;
    const int sequences = archive->AddValue(kTagSequences, entry, marker);
    for (const Handle<ActionSequence>& sequence : {mDragStartActions, mDragEndActions})
    {
        if (sequences >= 0 && sequence.Valid())
        {
            sequence->Serialize(archive, sequences, forPlay);
        }
    }
    return entry;
}

void DraggableComponent::Deserialize(Handle<Archive> archive, int entry)
{
    if (!archive.Valid() || entry < 0)
    {
        return;
    }
    const int region = FindComponentChild(*archive.Get(), entry, kTagRegion);
    int holder = entry;
    if (region >= 0)
    {
        uint64_t value = 0;
        archive->ReadValue(region, value);
        if (mRegion.Valid())
        {
            mRegion->SetValue(value);
        }
        holder = FindComponentChild(*archive.Get(), entry, kTagSequences);
    }
    ReadSequenceAt(archive, holder, 0, mDragStartActions);
    ReadSequenceAt(archive, holder, 1, mDragEndActions);
}
} // namespace Tvr
