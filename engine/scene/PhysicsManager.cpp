/*
 * Keeps a Box2D world in step with frame time and converts between stage units and metres for ray
 * queries. Each frame RunFrame reads the delta and passes it to Advance, which saves it up and
 * spends it in whole fixed steps; GetStepAlpha reports the remainder as a fraction of a step. Init
 * only resets the scale and counters, so CreateWorld must run before steps or rays have any
 * effect. The shape a ray returns becomes an object through GetGameObjectFromShape, which searches
 * the current scene.
 */
#include "engine/scene/PhysicsManager.h"

#include "engine/app/AppRoot.h"
#include "engine/core/TimeManager.h"
#include "engine/scene/GameComponent.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

#include <cmath>
#include <vector>

namespace Tvr
{
void PhysicsManager::Init()
{
    mWorldToPhysicsScale = kDefaultScale;
    mStepAccumulator = 0.0f;
    mStepCount = 0;
}

void PhysicsManager::Shutdown()
{
    DestroyWorld();
}

void PhysicsManager::CreateWorld()
{
    if (b2World_IsValid(mWorld))
    {
        return;
    }
    b2WorldDef def = b2DefaultWorldDef();
    def.gravity = b2Vec2(kDefaultGravityX, kDefaultGravityY);
    mWorld = b2CreateWorld(&def);
}

// The accumulator and step count are left as they are, so a world created afterwards continues
// from them.
void PhysicsManager::DestroyWorld()
{
    if (b2World_IsValid(mWorld))
    {
        b2DestroyWorld(mWorld);
    }
    mWorld = b2_nullWorldId;
}

Handle<PhysicsManager> PhysicsManager::GetForPool(int pool)
{
    const Handle<AppRoot> root = AppRoot::GetInstance(pool);
    return root.Valid() ? root->GetPhysicsManager() : Handle<PhysicsManager>();
}

void PhysicsManager::RunFrame()
{
    float delta = 0.0f;
    const Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    if (root.Valid() && root->GetTimeManager().Valid())
    {
        delta = root->GetTimeManager()->GetDelta();
    }
    Advance(delta);
}

void PhysicsManager::Advance(float frameDelta)
{
    // A delta that is not a number would stay in the accumulator for good and turn every pose into NaN.
    if (std::isfinite(frameDelta) && frameDelta > 0.0f)
    {
        mStepAccumulator += frameDelta;
    }
    // At the cap of 4/60 s the loop below runs four steps. The cap is longer than one step, so
    // only the other branch tests for too little time; the do loop relies on this to keep the
    // accumulator from going negative.
    if (mStepAccumulator > kMaxAccumulated)
    {
        mStepAccumulator = kMaxAccumulated;
    }
    else if (mStepAccumulator < kFixedStep)
    {
        return;
    }
    // A delta of 0.04 s on an empty accumulator runs two steps and leaves about 0.0067 s, a step
    // alpha of 0.4.
    do
    {
        b2World_Step(mWorld, kFixedStep, kSubSteps);
        mStepAccumulator -= kFixedStep;
        ++mStepCount;
    } while (mStepAccumulator >= kFixedStep);
}

void PhysicsManager::SetGravity(float x, float y)
{
    if (b2World_IsValid(mWorld))
    {
        b2World_SetGravity(mWorld, b2Vec2(x, y));
    }
}

b2ShapeId PhysicsManager::Raycast(const Vector2& from, const Vector2& to, Vector2& hitPoint) const
{
    const b2Vec2 origin = from * mWorldToPhysicsScale;
    // A displacement, not an end point: (100, 0) to (300, 0) at the default scale gives origin (1,
    // 0) and translation (2, 0).
    const b2Vec2 translation = (to - from) * mWorldToPhysicsScale;
    const b2RayResult result = b2World_CastRayClosest(mWorld, origin, translation, b2DefaultQueryFilter());
    if (!result.hit)
    {
        return b2_nullShapeId;
    }
    hitPoint = PhysicsToWorldPoint(result.point);
    return result.shapeId;
}

Handle<GameObject> PhysicsManager::GetGameObjectFromShape(b2ShapeId shape) const
{
    const Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    if (!root.Valid() || !root->GetSceneManager().Valid())
    {
        return Handle<GameObject>();
    }
    return FindShapeOwner(root->GetSceneManager()->GetCurrentScene(), shape);
}

Handle<GameObject> PhysicsManager::FindShapeOwner(const Handle<Scene>& scene, b2ShapeId shape)
{
    // A component that has not made its shape holds the null identifier too: a missed ray names no one.
    if (!scene.Valid() || shape == b2_nullShapeId)
    {
        return Handle<GameObject>();
    }
    std::vector<Handle<GameObject>> objects;
    scene->FindObjectsByComponentType(kPhysicsShapeTypeIdentifier, objects);
    for (const Handle<GameObject>& object : objects)
    {
        if (!object.Valid())
        {
            continue;
        }
        for (const Handle<GameComponent>& component : object->GetComponentList())
        {
            if (!component.Valid() || component->GetTypeIdentifier() != kPhysicsShapeTypeIdentifier)
            {
                continue;
            }
            // Null when a component carries the type identifier but does not implement the holder
            // interface.
            const PhysicsShapeHolder* holder = dynamic_cast<const PhysicsShapeHolder*>(component.Get());
            if (holder != nullptr && holder->GetShapeId() == shape)
            {
                return object;
            }
        }
    }
    return Handle<GameObject>();
}
} // namespace Tvr
