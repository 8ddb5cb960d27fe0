#pragma once

#include "engine/components/ComponentKind.h"
#include "engine/core/Region.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/PhysicsAdapter.h"
#include "engine/scene/PhysicsManager.h"

#include <cstdint>

namespace Tvr
{
// One collision shape (sphere, rectangle, rounded rectangle or capsule) with its weight and material. It
// has no body of its own: the physics body on its object or on an ancestor makes the Box2D shape, placed
// at this object's offset from the body's object. Sizes are in stage units and may follow the object's
// bounds. While the object is disabled the shape collides with nothing and weighs nothing.
class PhysicsShapeComponent : public ComponentKind<PhysicsShapeComponent, MakeTypeID("PSHP")>, public PhysicsShapeHolder
{
public:
    enum CollisionShape : int32_t
    {
        Sphere = 0,
        Rectangle = 1,
        RoundedRectangle = 2,
        Capsule = 3,
    };

    /* Fields and archive */
    // A missing value entry reads the literal 1 (friction and bounciness too); a missing shape kind 0.
    static const SettingTable<PhysicsShapeComponent>& Settings();
    void Init() override;
    // Destroys the shape when it exists, with the body's mass brought up to date.
    void Shutdown() override;

    /* Shape, driven by the physics body */
    // A size, radius or shape kind that cannot make a shape makes none; the stored identifier then stays.
    void CreateShape(b2BodyId body, const Handle<GameObject>& holder, const Handle<GameObject>& bodyObject);
    // Friction and bounciness every frame; off (mask 0, density 0) while the holder is disabled.
    void SyncShape(const Handle<GameObject>& holder, b2BodyId body);
    // Size X, size Y and radius from the holder's bounds times its world scale, through the value
    // references (a linked variable receives them). An empty bounds region changes nothing.
    void SetSizeToBounds(const Handle<GameObject>& holder);
    bool ShapeValid() const { return b2Shape_IsValid(mShape); }
    // The shape's outline in stage units about the holder's origin (no offset, no rotation).
    Region GetShapeAsRegion(const Handle<GameObject>& holder);

    /* Settings and state */
    b2ShapeId GetShapeId() const override { return mShape; }
    float GetDensity() const { return mDensity; }
    int32_t GetCollisionShape() const { return mCollisionShape; }
    void SetCollisionShape(int32_t shape) { mCollisionShape = shape; }
    bool GetSizeToBounds() const { return mSizeToBounds; }
    void SetSizeToBounds(bool enabled) { mSizeToBounds = enabled; }
    ValueReference& GetWeightReference() { return mWeight; }
    ValueReference& GetFrictionReference() { return mFriction; }
    ValueReference& GetBouncinessReference() { return mBounciness; }
    ValueReference& GetSizeXReference() { return mSizeX; }
    ValueReference& GetSizeYReference() { return mSizeY; }
    ValueReference& GetRadiusReference() { return mRadius; }

private:
    ValueReference mWeight;
    int32_t mCollisionShape = Sphere;
    ValueReference mFriction;
    ValueReference mBounciness;
    ValueReference mSizeX;
    ValueReference mSizeY;
    ValueReference mRadius;
    bool mSizeToBounds = true;
    b2ShapeId mShape;
    float mDensity = 0.0f;
};
} // namespace Tvr
