#pragma once

#include "engine/components/ComponentKind.h"
#include "engine/core/Handle.h"

namespace Tvr
{
class ActionSequence;
class GameObjectReference;

// Makes the object draggable with the pointer: sequences run when a drag starts and ends, and an optional
// object whose bounds region keeps the dragged point inside it.
class DraggableComponent : public ComponentKind<DraggableComponent, MakeTypeID("DRAG")>
{
public:
    static constexpr int kTagRegion = MakeTypeID("DRCR");
    static constexpr int kTagSequences = MakeTypeID("DRAI");

    // Only the region reference is read back from the fields: the sequences are edited in place. Without
    // 'DRCR' the entry is of the older form: the two sequences are its own first children.
    static const SettingTable<DraggableComponent>& Settings();
    void Init() override;

    const Handle<ActionSequence>& GetDragStartActions() const { return mDragStartActions; }
    const Handle<ActionSequence>& GetDragEndActions() const { return mDragEndActions; }
    // Value 0: the drag is not confined.
    const Handle<GameObjectReference>& GetRegionReference() const { return mRegion; }

private:
    Handle<ActionSequence> mDragStartActions;
    Handle<ActionSequence> mDragEndActions;
    Handle<GameObjectReference> mRegion;
};
} // namespace Tvr
