#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/core/Vector2.h"
#include "engine/scene/PhysicsAdapter.h"

#include <cstdint>

namespace Tvr
{
class GameObject;
class Scene;

// Implemented by the component kind that owns Box2D shapes ('PSHP'): the physics manager reads the
// shape identifier through it when it looks for the object a ray hit.
class PhysicsShapeHolder
{
public:
    virtual b2ShapeId GetShapeId() const = 0;

protected:
    ~PhysicsShapeHolder() = default;
};

// The physics world of a player instance. The editor's own instance has none.
//
// The world lives as long as the manager: scene changes keep it, together with its gravity, the step
// accumulator and the step count. It advances in fixed steps of 1/60 s, as many as the frame time
// allows (at most four a frame); bodies show their pose between the last two steps by GetStepAlpha.
// Stage units and physics units (metres) differ by the scale: 100 stage units make one metre.
// Main thread only.
class PhysicsManager : public Object
{
public:
    static constexpr float kFixedStep = 1.0f / 60.0f;
    static constexpr int kSubSteps = 4;
    // Frame time beyond this is dropped: the simulation slows down rather than spiral.
    static constexpr float kMaxAccumulated = 4.0f / 60.0f;
    static constexpr float kDefaultGravityX = 0.0f;
    static constexpr float kDefaultGravityY = -9.8f;
    static constexpr float kDefaultScale = 0.01f;
    static constexpr uint32_t kPhysicsShapeTypeIdentifier = static_cast<uint32_t>(MakeTypeID("PSHP"));

    // The physics manager of the pool's engine instance; empty without one.
    static Handle<PhysicsManager> GetForPool(int pool);

    void Init() override;
    // Destroys the world when it exists.
    void Shutdown() override;

    // Creates the world with the default gravity; nothing when it exists already.
    void CreateWorld();
    void DestroyWorld();
    // Steps the world for the time manager's frame delta.
    void RunFrame();
    // Steps for the given frame time; RunFrame with the delta read.
    void Advance(float frameDelta);

    // The fraction of a step by which the world lags behind the frame.
    float GetStepAlpha() const { return mStepAccumulator / kFixedStep; }
    uint32_t GetStepCount() const { return mStepCount; }
    float GetStepAccumulator() const { return mStepAccumulator; }
    b2WorldId GetWorld() const { return mWorld; }
    float GetWorldToPhysicsScale() const { return mWorldToPhysicsScale; }

    Vector2 WorldToPhysicsPoint(const Vector2& point) const { return point * mWorldToPhysicsScale; }
    // A zero coordinate stays zero.
    Vector2 PhysicsToWorldPoint(const Vector2& point) const { return point / mWorldToPhysicsScale; }
    float WorldToPhysicsLength(float length) const { return length * mWorldToPhysicsScale; }
    float PhysicsToWorldLength(float length) const { return length / mWorldToPhysicsScale; }

    // In physics units, not scaled. Nothing without a world.
    void SetGravity(float x, float y);

    // The shape nearest to `from` on the segment to `to` (stage units). On a hit, hitPoint receives the
    // hit in stage units; otherwise the null shape identifier comes back and hitPoint is left alone.
    b2ShapeId Raycast(const Vector2& from, const Vector2& to, Vector2& hitPoint) const;

    // The object of the current scene whose physics shape component holds the shape; empty when none.
    Handle<GameObject> GetGameObjectFromShape(b2ShapeId shape) const;
    // The same search in a given scene: the objects with physics shapes in engine-identifier order, each
    // object's shapes in component order, the first match wins.
    static Handle<GameObject> FindShapeOwner(const Handle<Scene>& scene, b2ShapeId shape);

private:
    b2WorldId mWorld;
    float mWorldToPhysicsScale = kDefaultScale;
    float mStepAccumulator = 0.0f;
    uint32_t mStepCount = 0;
};
} // namespace Tvr
