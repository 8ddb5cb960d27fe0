#pragma once

#include "engine/components/ComponentKind.h"
#include "engine/core/Handle.h"

#include <cstdint>

namespace Tvr
{
class ActionSequence;

// Lets the object hold the keyboard focus: sequences run when it gains and loses the focus, and its
// neighbours by persistent identifier (0 for none). Tab and Shift+Tab follow next and previous; the four
// directions are kept for the author and read by nothing yet.
class FocusableComponent : public ComponentKind<FocusableComponent, MakeTypeID("FOCS")>
{
public:
    enum Neighbour
    {
        Next,
        Previous,
        Up,
        Down,
        Left,
        Right,
        NeighbourCount
    };
    static constexpr int kTagAcquired = MakeTypeID("FACQ");
    static constexpr int kTagLost = MakeTypeID("FLST");

    // A neighbour shows as its object's unique identifier in the current scene, -1 when it is not there; a
    // neighbour field naming no live game object stores 0.
    static const SettingTable<FocusableComponent>& Settings();
    void Init() override;

    const Handle<ActionSequence>& GetAcquiredActions() const { return mAcquiredActions; }
    const Handle<ActionSequence>& GetLostActions() const { return mLostActions; }
    uint64_t GetNeighbour(Neighbour which) const { return mNeighbours[which]; }
    void SetNeighbour(Neighbour which, uint64_t persistentIdentifier) { mNeighbours[which] = persistentIdentifier; }

private:
    Handle<ActionSequence> mAcquiredActions;
    Handle<ActionSequence> mLostActions;
    uint64_t mNeighbours[NeighbourCount] = {};
};
} // namespace Tvr
