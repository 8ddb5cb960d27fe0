/*
 * Holds one command number together with the operands the commands draw on: two axis values with
 * an apply flag each, an amount and a target object reference. The value accessors return mutable
 * references, so callers edit the action in place.
 */
#pragma once

#include "engine/data/ValueReference.h"
#include "engine/sequence/ActionKind.h"

#include <cstdint>

namespace Tvr
{
// Pushes, spins and steers a physics body, sets the world's gravity, or reads a body's velocity into
// variables. Completes at once.
class PhysicsAction : public ActionKind<PhysicsAction, MakeTypeID("ATPH")>
{
public:
    enum Command : int32_t
    {
        ApplyImpulse = 0,
        ApplyAngularImpulse = 1,
        ApplyForce = 2,
        ApplyTorque = 3,
        SetVelocity = 4,
        SetAngularVelocity = 5,
        SetWorldGravity = 6,
        StoreVelocity = 7,
        SetGravityModifier = 8,
    };

    static const SettingTable<PhysicsAction>& Settings();

    void Run() override;

    Handle<StringObject> GetSummary() override;

    const Handle<GameObjectReference>& GetTarget() const { return mTarget; }
    // Stores the number unchecked, so mCommand can hold a value outside Command.
    void SetCommand(int32_t command) { mCommand = command; }
    int32_t GetCommand() const { return mCommand; }
    ValueReference& GetX() { return mX; }
    ValueReference& GetY() { return mY; }
    ValueReference& GetAmount() { return mAmount; }
    // Both flags are replaced together, so a caller changing one axis must also pass the wanted
    // state of the other.
    void SetApply(bool x, bool y)
    {
        mApplyX = x ? 1 : 0;
        mApplyY = y ? 1 : 0;
    }

private:
    int32_t mCommand = ApplyImpulse;
    ValueReference mX;
    ValueReference mY;
    ValueReference mAmount;
    uint8_t mApplyX = 1;
    uint8_t mApplyY = 1;
    Handle<GameObjectReference> mTarget;
};
} // namespace Tvr
