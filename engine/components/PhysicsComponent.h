#pragma once

#include "engine/components/ComponentKind.h"
#include "engine/core/Vector2.h"
#include "engine/scene/ComponentInterfaces.h"
#include "engine/scene/PhysicsAdapter.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Tvr
{
class GameObject;
class PhysicsManager;
class PhysicsShapeComponent;

// Makes its object a rigid body of the physics world, built from the physics shapes of the object and
// its descendants. The body is made by the physics processor and written back into the object after
// every step, interpolated between the last two steps. Pushes given before the body exists wait and
// reach it at its first SyncBody. Lengths are in stage units here and physics units in Box2D.
class PhysicsComponent : public ComponentKind<PhysicsComponent, MakeTypeID("PHYS")>, public PhysicsBodyControl
{
public:
    static constexpr uint32_t kTypeIdentifier = PhysicsBodyControl::kTypeIdentifier;
    // "Behavior": the same numbers as Box2D's body types.
    enum Behaviour : int32_t
    {
        StaticBackground = 0,
        Kinematic = 1,
        Dynamic = 2,
    };

    /* Fields and archive */
    // Behaviour as stored, without a range check (outside 0..2 makes a static body); missing entries give 0.
    static const SettingTable<PhysicsComponent>& Settings();
    void Init() override;
    // Destroys the body when it exists.
    void Shutdown() override;

    /* Body, driven by the physics processor */
    void CreateBody(b2WorldId world, const Handle<GameObject>& object);
    // Locks, kinematic follow, shapes, then the waiting pushes. Needs a valid body.
    void SyncBody(const Handle<GameObject>& object);
    // The same with the physics manager already at hand (the processor's per-frame path).
    void SyncBody(const Handle<GameObject>& object, const PhysicsManager& physics);
    // Moves a valid body to the object's world pose, with no interpolation from the old place.
    void SyncToGameObject(const Handle<GameObject>& object) override;
    // Writes the body's pose into the object after the step.
    void UpdateTransform(const Handle<GameObject>& object);
    void UpdateTransform(const Handle<GameObject>& object, const PhysicsManager& physics);

    /* Pushes, in stage units; stored while no body exists */
    void ApplyImpulse(float x, float y) override;
    void ApplyForce(float x, float y) override;
    void SetVelocity(float x, float y) override;
    void ApplyAngularImpulse(float impulse) override;
    void ApplyTorque(float torque) override;
    void SetAngularVelocity(float velocity) override;
    void SetGravityModifier(float scale) override;
    // In stage units per second; (0, 0) without a body.
    Vector2 GetVelocity() const override;

    /* Settings and state */
    int32_t GetBehaviour() const { return mBehaviour; }
    void SetBehaviour(int32_t behaviour) { mBehaviour = behaviour; }
    bool GetLockX() const { return mLockX != 0; }
    bool GetLockY() const { return mLockY != 0; }
    bool GetLockRotation() const { return mLockRotation != 0; }
    void SetLocks(bool x, bool y, bool rotation);
    b2BodyId GetBodyId() const { return mBody; }
    b2WorldId GetWorldId() const { return mWorld; }
    bool BodyValid() const { return b2Body_IsValid(mBody); }
    Vector2 GetPendingImpulse() const { return mPendingImpulse; }

    // The physics shape components of the object and its whole subtree, depth-first: the object's own in
    // component order, then each child's subtree in child order.
    static void GatherShapes(const Handle<GameObject>& object,
                             std::vector<std::pair<Handle<GameObject>, Handle<PhysicsShapeComponent>>>& out);

    // A body's angle in radians for an engine rotation in degrees, and back.
    static float RotationToAngle(float degrees);
    static float AngleToRotation(float radians);

private:
    // The world-to-physics scale while the body exists, else 0: pushes then wait.
    float LiveScale() const;
    void SyncToGameObject(const Handle<GameObject>& object, const PhysicsManager& physics);

    int32_t mBehaviour = StaticBackground;
    // Stored as bytes of 1 or 0, of which only the low bit counts on reading.
    uint8_t mLockX = 0;
    uint8_t mLockY = 0;
    uint8_t mLockRotation = 0;
    Vector2 mPendingImpulse;
    float mPendingAngularImpulse = 0.0f;
    Vector2 mPendingForce;
    float mPendingTorque = 0.0f;
    Vector2 mPendingVelocity;
    float mPendingAngularVelocity = 0.0f;
    bool mGravityScalePending = false;
    float mGravityScale = 0.0f;
    b2BodyId mBody;
    b2WorldId mWorld;
    b2Transform mPreviousTransform = b2Transform_identity;
    b2Transform mCurrentTransform = b2Transform_identity;
    uint32_t mLastStep = 0;
};
} // namespace Tvr
