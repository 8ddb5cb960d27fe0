#include "engine/components/FocusableComponent.h"

#include "engine/components/ComponentArchive.h"
#include "engine/components/LiveObjects.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/ObjectTracker.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/sequence/ActionSequence.h"

namespace Tvr
{
namespace
{
constexpr int32_t kFieldAcquired = MakeTypeID("FACQ");
constexpr int32_t kFieldLost = MakeTypeID("FLST");
// The scene's objects only: no roles, no channels.
constexpr int32_t kReferenceModeSceneObjects = 2;

// Field identifiers and archive tags of the neighbours, in the order of FocusableComponent::Neighbour,
// which is also the order they are written in.
constexpr int32_t kNeighbourTags[FocusableComponent::NeighbourCount] = {
    MakeTypeID("NFOC"), MakeTypeID("PFOC"), MakeTypeID("UFOC"),
    MakeTypeID("DFOC"), MakeTypeID("LFOC"), MakeTypeID("RFOC"),
};

const FieldInfo kFields[] = {
    {kFieldAcquired, "Focus Acquired Action", FieldType::ActionObject, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
    {kFieldLost, "Focus Lost Action", FieldType::ActionObject, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
    {kNeighbourTags[0], "Next Object", FieldType::ObjectReference, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
    {kNeighbourTags[1], "Previous Object", FieldType::ObjectReference, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
    {kNeighbourTags[2], "Object Up", FieldType::ObjectReference, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
    {kNeighbourTags[3], "Object Down", FieldType::ObjectReference, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
    {kNeighbourTags[4], "Object Left", FieldType::ObjectReference, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
    {kNeighbourTags[5], "Object Right", FieldType::ObjectReference, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
};
const StructDescription sDescription = {MakeTypeID("FOCS"), "Focusable", nullptr, 8, kFields};

// The persistent identifier of the live game object behind a unique identifier; 0 when there is none.
uint64_t PersistentIdentifierOf(int64_t uniqueIdentifier)
{
    const Handle<GameObject> object = uniqueIdentifier > 0
                                          ? FindLiveObject<GameObject>(static_cast<uint64_t>(uniqueIdentifier))
                                          : Handle<GameObject>();
    return object.Valid() ? object->GetPersistentIdentifier() : 0;
}
} // namespace

FocusableComponent::FocusableComponent() : mFields(sDescription) {}

FocusableComponent::~FocusableComponent() = default;

void FocusableComponent::Init()
{
    mAcquiredActions = Handle<ActionSequence>(ObjectTracker::CreateObject<ActionSequence>(GetPool()));
    mLostActions = Handle<ActionSequence>(ObjectTracker::CreateObject<ActionSequence>(GetPool()));
    for (uint64_t& neighbour : mNeighbours)
    {
        neighbour = 0;
    }
    mFields.Make();
    if (FieldInstance* acquired = mFields.Own(kFieldAcquired))
    {
        acquired->value.identifier = mAcquiredActions->GetUniqueID();
    }
    if (FieldInstance* lost = mFields.Own(kFieldLost))
    {
        lost->value.identifier = mLostActions->GetUniqueID();
    }
    for (const int32_t tag : kNeighbourTags)
    {
        if (FieldInstance* neighbour = mFields.Own(tag))
        {
            neighbour->referenceMode = kReferenceModeSceneObjects;
        }
    }
}

void FocusableComponent::Shutdown()
{
    mFields.Free();
}

FieldInstance* FocusableComponent::GetInfo(bool duplicate)
{
    FieldInstance* fields = mFields.Data();
    for (int i = 0; i < NeighbourCount; ++i)
    {
        if (FieldInstance* neighbour = mFields.Find(fields, kNeighbourTags[i]))
        {
            const Handle<GameObject> object = SceneManager::FindCurrentSceneObject(GetPool(), mNeighbours[i]);
            neighbour->value.objectID = object.Valid() ? static_cast<int64_t>(object->GetUniqueID()) : -1;
        }
    }
    return mFields.Give(duplicate);
}

void FocusableComponent::UpdateInfo(const FieldInstance* fields)
{
    if (!mFields.Accepts(fields))
    {
        return;
    }
    for (int i = 0; i < NeighbourCount; ++i)
    {
        if (const FieldInstance* neighbour = mFields.Find(fields, kNeighbourTags[i]))
        {
            mNeighbours[i] = PersistentIdentifierOf(neighbour->value.objectID);
        }
    }
}

const StructDescription* FocusableComponent::Describe()
{
    return &sDescription;
}

int FocusableComponent::Serialize(Handle<Archive> archive, int parent, bool forPlay) const
{
    const int entry = AddComponentEntry(archive, kTypeIdentifier, parent);
    if (entry < 0)
    {
        return -1;
    }
    for (int i = 0; i < NeighbourCount; ++i)
    {
        archive->AddValue(kNeighbourTags[i], entry, mNeighbours[i]);
    }
    AddSequenceUnderMarker(archive, kTagAcquired, entry, mAcquiredActions, forPlay);
    AddSequenceUnderMarker(archive, kTagLost, entry, mLostActions, forPlay);
    return entry;
}

void FocusableComponent::Deserialize(Handle<Archive> archive, int entry)
{
    if (!archive.Valid() || entry < 0)
    {
        return;
    }
    for (int i = 0; i < NeighbourCount; ++i)
    {
        mNeighbours[i] = 0;
        ReadComponentChild(*archive.Get(), entry, kNeighbourTags[i], mNeighbours[i]);
    }
    ReadSequenceUnderMarker(archive, entry, kTagAcquired, mAcquiredActions);
    ReadSequenceUnderMarker(archive, entry, kTagLost, mLostActions);
}
} // namespace Tvr
