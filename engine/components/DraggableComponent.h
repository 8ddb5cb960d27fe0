#pragma once

#include "engine/components/ComponentFields.h"
#include "engine/components/GameComponentKind.h"
#include "engine/core/Handle.h"

namespace Tvr
{
class ActionSequence;
class GameObjectReference;

// Makes the object draggable with the pointer: sequences run when a drag starts and ends, and an optional
// object whose bounds region keeps the dragged point inside it.
class DraggableComponent : public GameComponentKind<DraggableComponent, MakeTypeID("DRAG")>
{
public:
    static constexpr int kTagRegion = MakeTypeID("DRCR");
    static constexpr int kTagSequences = MakeTypeID("DRAI");

    DraggableComponent();
    ~DraggableComponent() override;
    void Init() override;
    void Shutdown() override;

    FieldInstance* GetInfo(bool duplicate) override;
    // Only the region reference is read back: the sequences are edited in place.
    void UpdateInfo(const FieldInstance* fields) override;
    const StructDescription* Describe() override;

    int Serialize(Handle<Archive> archive, int parent, bool forPlay) const override;
    // Without 'DRCR' the entry is of the older form: the two sequences are its own first children.
    void Deserialize(Handle<Archive> archive, int entry) override;

    const Handle<ActionSequence>& GetDragStartActions() const { return mDragStartActions; }
    const Handle<ActionSequence>& GetDragEndActions() const { return mDragEndActions; }
    // Value 0: the drag is not confined.
    const Handle<GameObjectReference>& GetRegionReference() const { return mRegion; }

private:
    Handle<ActionSequence> mDragStartActions;
    Handle<ActionSequence> mDragEndActions;
    Handle<GameObjectReference> mRegion;
    ComponentFields mFields;
};
} // namespace Tvr
