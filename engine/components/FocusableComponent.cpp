#include "engine/components/FocusableComponent.h"

#include "engine/components/LiveObjects.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/ObjectTracker.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/sequence/ActionSequence.h"

namespace Tvr
{
namespace
{
// The scene's objects only: no roles, no channels.
constexpr int32_t kReferenceModeSceneObjects = 2;

// Field identifiers and archive tags of the neighbours, in the order of FocusableComponent::Neighbour,
// which is also the order they are written in.
constexpr int32_t kNeighbourTags[FocusableComponent::NeighbourCount] = {
    MakeTypeID("NFOC"), MakeTypeID("PFOC"), MakeTypeID("UFOC"),
    MakeTypeID("DFOC"), MakeTypeID("LFOC"), MakeTypeID("RFOC"),
};

// The persistent identifier of the live game object behind a unique identifier; 0 when there is none.
uint64_t PersistentIdentifierOf(int64_t uniqueIdentifier)
{
    const Handle<GameObject> object = uniqueIdentifier > 0
                                          ? FindLiveObject<GameObject>(static_cast<uint64_t>(uniqueIdentifier))
                                          : Handle<GameObject>();
    return object.Valid() ? object->GetPersistentIdentifier() : 0;
}

// A neighbour as its field shows it: its object's unique identifier in the current scene, -1 when it is not there.
int64_t ShownNeighbour(uint64_t persistentIdentifier, int pool)
{
    const Handle<GameObject> object = SceneManager::FindCurrentSceneObject(pool, persistentIdentifier);
    return object.Valid() ? static_cast<int64_t>(object->GetUniqueID()) : -1;
}

// A neighbour: its persistent identifier under its tag (a missing or short entry reads 0), shown as the
// object in the current scene.
template <FocusableComponent::Neighbour Which> constexpr SettingRow<FocusableComponent> NeighbourSetting()
{
    using Row = SettingRow<FocusableComponent>;
    return CustomSetting<FocusableComponent>(kNeighbourTags[Which])
        .Resets([](FocusableComponent& kind, const Row&) { kind.SetNeighbour(Which, 0); })
        .Writes([](const FocusableComponent& kind, const Row&, const SettingIO& io, int parent, int32_t tag)
                { return io.archive->AddValue(tag, parent, kind.GetNeighbour(Which)); })
        .Reads(
            [](FocusableComponent& kind, const Row&, const SettingIO& io, int index)
            {
                uint64_t value = 0;
                io.archive->ReadValue(index, value);
                kind.SetNeighbour(Which, value);
            })
        .Shows(
            [](const FocusableComponent& kind, const Row&, FieldInstance& field, int pool)
            { field.value.objectID = ShownNeighbour(kind.GetNeighbour(Which), pool); })
        // Written back as shown, a neighbour keeps its value: one out of the scene for now (deleted, the
        // deletion not yet undone) shows as none, and storing that would lose it for good.
        .Applies(
            [](FocusableComponent& kind, const Row&, const FieldInstance& field, int pool)
            {
                if (field.value.objectID != ShownNeighbour(kind.GetNeighbour(Which), pool))
                {
                    kind.SetNeighbour(Which, PersistentIdentifierOf(field.value.objectID));
                }
            });
}
} // namespace

const SettingTable<FocusableComponent>& FocusableComponent::Settings()
{
    static const SettingRow<FocusableComponent> rows[] = {
        SequenceSetting<&FocusableComponent::mAcquiredActions>(kTagAcquired)
            .Shown("Focus Acquired Action", FieldType::ActionObject)
            .Flags(kSettingKeepWhenMissing)
            .WrittenAt(1),
        SequenceSetting<&FocusableComponent::mLostActions>(kTagLost)
            .Shown("Focus Lost Action", FieldType::ActionObject)
            .Flags(kSettingKeepWhenMissing)
            .WrittenAt(1),
        NeighbourSetting<Next>().Shown("Next Object", FieldType::ObjectReference),
        NeighbourSetting<Previous>().Shown("Previous Object", FieldType::ObjectReference),
        NeighbourSetting<Up>().Shown("Object Up", FieldType::ObjectReference),
        NeighbourSetting<Down>().Shown("Object Down", FieldType::ObjectReference),
        NeighbourSetting<Left>().Shown("Object Left", FieldType::ObjectReference),
        NeighbourSetting<Right>().Shown("Object Right", FieldType::ObjectReference),
    };
    static const SettingTable<FocusableComponent> table(
        ComponentFacts(MakeTypeID("FOCS"), "Focusable",
                       "Lets the object hold the keyboard focus, names the objects the focus moves to from it, and "
                       "runs actions when it gains or loses the focus."),
        rows);
    return table;
}

void FocusableComponent::Init()
{
    ComponentKind::Init();
    mAcquiredActions = ActionSequence::Create(GetPool());
    mLostActions = ActionSequence::Create(GetPool());
    for (const int32_t tag : kNeighbourTags)
    {
        if (FieldInstance* neighbour = FindField(FieldArray(), *Settings().Description(), tag))
        {
            neighbour->referenceMode = kReferenceModeSceneObjects;
        }
    }
}
} // namespace Tvr
