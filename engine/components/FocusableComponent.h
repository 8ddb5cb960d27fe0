#pragma once

#include "engine/components/ComponentFields.h"
#include "engine/components/GameComponentKind.h"
#include "engine/core/Handle.h"

#include <cstdint>

namespace Tvr
{
class ActionSequence;

// Lets the object hold the keyboard focus: sequences run when it gains and loses the focus, and its
// neighbours by persistent identifier (0 for none). Tab and Shift+Tab follow next and previous; the four
// directions are kept for the author and read by nothing yet.
class FocusableComponent : public GameComponentKind<FocusableComponent, MakeTypeID("FOCS")>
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

    FocusableComponent();
    ~FocusableComponent() override;
    void Init() override;
    void Shutdown() override;

    // A neighbour shows as its object's unique identifier in the current scene, -1 when it is not there.
    FieldInstance* GetInfo(bool duplicate) override;
    // A neighbour field naming no live game object stores 0.
    void UpdateInfo(const FieldInstance* fields) override;
    const StructDescription* Describe() override;

    int Serialize(Handle<Archive> archive, int parent, bool forPlay) const override;
    void Deserialize(Handle<Archive> archive, int entry) override;

    const Handle<ActionSequence>& GetAcquiredActions() const { return mAcquiredActions; }
    const Handle<ActionSequence>& GetLostActions() const { return mLostActions; }
    uint64_t GetNeighbour(Neighbour which) const { return mNeighbours[which]; }
    void SetNeighbour(Neighbour which, uint64_t persistentIdentifier) { mNeighbours[which] = persistentIdentifier; }

private:
    Handle<ActionSequence> mAcquiredActions;
    Handle<ActionSequence> mLostActions;
    uint64_t mNeighbours[NeighbourCount] = {};
    ComponentFields mFields;
};
} // namespace Tvr
