#pragma once

#include "engine/components/ComponentKind.h"
#include "engine/core/Vector2.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/scene/PhysicsAdapter.h"

#include <cstdint>

namespace Tvr
{
// Joins the bodies of two objects ("Body A", "Body B", resolved from the constraint's own object) with a
// distance joint (a rod, or a spring) or a hinge. Pins are the anchors in stage units relative to each
// object, turned with its rotation. The physics constraint processor makes the joint once both bodies
// exist and tries again every frame until then; field changes afterwards do not rebuild it.
class PhysicsConstraintComponent : public ComponentKind<PhysicsConstraintComponent, MakeTypeID("PSCN")>
{
public:
    enum ContactType : int32_t
    {
        Distance = 0,
        Hinge = 1,
    };

    // Edited: pin B and the fields of the new contact type only; then MarkAsChanged. Read: a missing value
    // entry reads the literal 1; missing flags read false ("Limit angle" too).
    static const SettingTable<PhysicsConstraintComponent>& Settings();
    void Init() override;
    // Destroys the joint when it exists.
    void Shutdown() override;

    /* Joint */
    // Nothing unless both objects carry a physics body whose Box2D body exists.
    void CreateJoint(const Handle<GameObject>& object, b2WorldId world);
    bool JointValid() const { return b2Joint_IsValid(mJoint); }
    void MarkAsChanged();
    void SyncJoint() {}

    // The pin turned by a world rotation in degrees: (x cos r + y sin r, -x sin r + y cos r).
    static Vector2 RotatePin(const Vector2& pin, float degrees);

    /* Settings */
    b2JointId GetJointId() const { return mJoint; }
    int32_t GetContactType() const { return mContactType; }
    void SetContactType(int32_t type) { mContactType = type; }
    const Handle<GameObjectReference>& GetBodyAReference() const { return mBodyA; }
    const Handle<GameObjectReference>& GetBodyBReference() const { return mBodyB; }
    void SetPinA(float x, float y);
    void SetPinB(float x, float y);
    // The pins as their values read in the pool (the editor's stage draws them).
    Vector2 GetPinA(int pool) const;
    Vector2 GetPinB(int pool) const;
    bool GetAllowCollisions() const { return mAllowCollisions; }
    void SetAllowCollisions(bool allow) { mAllowCollisions = allow; }
    bool GetSoftSpring() const { return mSoftSpring; }
    void SetSoftSpring(bool spring) { mSoftSpring = spring; }
    ValueReference& GetSpringFrequencyReference() { return mSpringFrequency; }
    ValueReference& GetDampingReference() { return mDamping; }
    ValueReference& GetMinLengthReference() { return mMinLength; }
    ValueReference& GetMaxLengthReference() { return mMaxLength; }
    bool GetLimitAngle() const { return mLimitAngle; }
    void SetLimitAngle(bool limit) { mLimitAngle = limit; }
    ValueReference& GetMinAngleReference() { return mMinAngle; }
    ValueReference& GetMaxAngleReference() { return mMaxAngle; }
    uint32_t GetLastChangeFrame() const { return mLastChangeFrame; }

private:
    Handle<GameObjectReference> mBodyA;
    Handle<GameObjectReference> mBodyB;
    int32_t mContactType = Distance;
    b2JointId mJoint;
    ValueReference mPinAX;
    ValueReference mPinAY;
    ValueReference mPinBX;
    ValueReference mPinBY;
    bool mAllowCollisions = false;
    bool mSoftSpring = false;
    ValueReference mSpringFrequency;
    ValueReference mDamping;
    ValueReference mMinLength;
    ValueReference mMaxLength;
    bool mLimitAngle = true;
    ValueReference mMinAngle;
    ValueReference mMaxAngle;
    uint32_t mLastChangeFrame = 0;
};
} // namespace Tvr
