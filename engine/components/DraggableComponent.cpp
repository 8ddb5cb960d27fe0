#include "engine/components/DraggableComponent.h"

#include "engine/components/ComponentArchive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/ObjectTracker.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/sequence/ActionSequence.h"

namespace Tvr
{
namespace
{
constexpr int32_t kFieldRegion = MakeTypeID("DRCR");
// The picker also offers this object and the parent object.
constexpr int32_t kReferenceModeWithRoles = 3;
} // namespace

const SettingTable<DraggableComponent>& DraggableComponent::Settings()
{
    using Row = SettingRow<DraggableComponent>;
    static const Row rows[] = {
        SequenceField<&DraggableComponent::mDragStartActions>().ShownAs("DRSA", "Drag start action",
                                                                        FieldType::ActionObject),
        SequenceField<&DraggableComponent::mDragEndActions>().ShownAs("DRSE", "Drag end action",
                                                                      FieldType::ActionObject),
        Setting<&DraggableComponent::mRegion>(kTagRegion)
            .ShownAs(kFieldRegion, "Keep within region", FieldType::ObjectReference)
            .Reads(
                [](DraggableComponent& kind, const Row&, const SettingIO& io, int index)
                {
                    if (index >= 0)
                    {
                        SettingCodec<Handle<GameObjectReference>>::Read(*io.archive, index, kind.mRegion);
                    }
                }),
        // Both sequences under one marker, in order.
        CustomSetting<DraggableComponent>(kTagSequences)
            .Writes(
                [](const DraggableComponent& kind, const Row&, const SettingIO& io, int parent, int32_t tag) -> int
                {
                    const int sequences = io.archive->AddValue(tag, parent, uint8_t{0});
                    for (const Handle<ActionSequence>& sequence : {kind.mDragStartActions, kind.mDragEndActions})
                    {
                        if (sequences >= 0 && sequence.Valid())
                        {
                            sequence->Serialize(io.archive, sequences, io.forPlay);
                        }
                    }
                    return sequences;
                })
            .Reads(
                [](DraggableComponent& kind, const Row&, const SettingIO& io, int index)
                {
                    const bool older = io.archive->FindChildIDByType(kTagRegion, io.entry) < 0;
                    const int holder = older ? io.entry : index;
                    ReadSequenceAt(io.archive, holder, 0, kind.mDragStartActions);
                    ReadSequenceAt(io.archive, holder, 1, kind.mDragEndActions);
                }),
    };
    static const SettingTable<DraggableComponent> table(
        ComponentFacts(MakeTypeID("DRAG"), "Draggable",
                       "Makes the object draggable with the pointer, optionally kept within a region, and runs actions "
                       "when a drag starts and ends."),
        rows);
    return table;
}

void DraggableComponent::Init()
{
    ComponentKind::Init();
    mDragStartActions = ActionSequence::Create(GetPool());
    mDragEndActions = ActionSequence::Create(GetPool());
    if (FieldInstance* region = FindField(FieldArray(), *Settings().Description(), kFieldRegion))
    {
        region->referenceMode = kReferenceModeWithRoles;
    }
}
} // namespace Tvr
