#include "engine/components/PhysicsComponent.h"

#include "engine/components/PhysicsShapeComponent.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/PhysicsManager.h"

#include <cmath>

namespace Tvr
{
namespace
{
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.295776f;

const char* const kBehaviours[] = {"Static Background", "Kinematic", "Dynamic"};

// Calls visit(holder, shape) for each physics shape component of the holder, in component order.
template <class Visit> void VisitOwnShapes(const Handle<GameObject>& holder, Visit& visit)
{
    for (const Handle<GameComponent>& component : holder->GetComponentList())
    {
        if (component.Get() != nullptr && component->GetTypeIdentifier() == PhysicsShapeComponent::kTypeIdentifier)
        {
            visit(holder, *static_cast<PhysicsShapeComponent*>(component.Get()));
        }
    }
}

// Calls visit(holder, shape) for each physics shape component of the object and its subtree in the
// order GatherShapes gives, without collecting them: the per-frame path copies no handles, and an object
// without children allocates nothing.
template <class Visit> void ForEachShape(const Handle<GameObject>& object, Visit visit)
{
    if (!object.Valid())
    {
        return;
    }
    VisitOwnShapes(object, visit);
    const std::vector<Handle<GameObject>>& children = object->GetChildren();
    if (children.empty())
    {
        return;
    }
    // Pointers into the objects' own child lists, which nothing changes while the walk runs.
    std::vector<const Handle<GameObject>*> pending;
    for (size_t i = children.size(); i-- > 0;)
    {
        pending.push_back(&children[i]);
    }
    while (!pending.empty())
    {
        const Handle<GameObject>& current = *pending.back();
        pending.pop_back();
        if (!current.Valid())
        {
            continue;
        }
        VisitOwnShapes(current, visit);
        const std::vector<Handle<GameObject>>& below = current->GetChildren();
        for (size_t i = below.size(); i-- > 0;)
        {
            pending.push_back(&below[i]);
        }
    }
}

// The pose the body takes for the object: its world position in physics units and its rotation.
b2Transform BodyPoseOf(const GameObject& object, const PhysicsManager& physics)
{
    return b2Transform{physics.WorldToPhysicsPoint(object.GetPosition()),
                       b2ComputeCosSin(PhysicsComponent::RotationToAngle(object.GetRotation()))};
}
} // namespace

const SettingTable<PhysicsComponent>& PhysicsComponent::Settings()
{
    static const SettingRow<PhysicsComponent> rows[] = {
        Setting<&PhysicsComponent::mBehaviour>("BODY", StaticBackground).Choices("Behavior", kBehaviours),
        Setting<&PhysicsComponent::mLockX>("LOCX").Shown("Lock X", FieldType::Boolean).Flags(kSettingLowBit),
        Setting<&PhysicsComponent::mLockY>("LOCY").Shown("Lock Y", FieldType::Boolean).Flags(kSettingLowBit),
        Setting<&PhysicsComponent::mLockRotation>("LOCR")
            .Shown("Lock Rotation", FieldType::Boolean)
            .Flags(kSettingLowBit),
    };
    static const SettingTable<PhysicsComponent> table(
        ComponentFacts(static_cast<int32_t>(kTypeIdentifier), "Physics Body",
                       "Makes the object a rigid body (static, kinematic or dynamic) that the physics simulation "
                       "moves, with the collision shapes of the object and its children."),
        rows);
    return table;
}

void PhysicsComponent::Init()
{
    ComponentKind::Init();
    mPendingAngularImpulse = 0.0f;
    mPendingTorque = 0.0f;
    mPendingAngularVelocity = 0.0f;
    mBody = b2_nullBodyId;
    mWorld = b2_nullWorldId;
    mPreviousTransform = b2Transform_identity;
    mCurrentTransform = b2Transform_identity;
    mLastStep = 0;
}

void PhysicsComponent::Shutdown()
{
    ComponentKind::Shutdown();
    if (b2Body_IsValid(mBody))
    {
        b2DestroyBody(mBody);
    }
    mBody = b2_nullBodyId;
}

float PhysicsComponent::RotationToAngle(float degrees)
{
    return (360.0f - degrees) * kDegreesToRadians;
}

float PhysicsComponent::AngleToRotation(float radians)
{
    return 360.0f - radians * kRadiansToDegrees;
}

void PhysicsComponent::SetLocks(bool x, bool y, bool rotation)
{
    mLockX = x ? 1 : 0;
    mLockY = y ? 1 : 0;
    mLockRotation = rotation ? 1 : 0;
}

/* Body */

void PhysicsComponent::GatherShapes(const Handle<GameObject>& object,
                                    std::vector<std::pair<Handle<GameObject>, Handle<PhysicsShapeComponent>>>& out)
{
    out.clear();
    ForEachShape(object, [&out](const Handle<GameObject>& holder, PhysicsShapeComponent& shape)
                 { out.emplace_back(holder, Handle<PhysicsShapeComponent>(&shape)); });
}

void PhysicsComponent::CreateBody(b2WorldId world, const Handle<GameObject>& object)
{
    const Handle<PhysicsManager> physics = PhysicsManager::GetForPool(GetPool());
    if (!physics.Valid() || !object.Valid())
    {
        return;
    }
    mWorld = world;
    b2BodyDef def = b2DefaultBodyDef();
    // Anything else keeps Box2D's default: a static body.
    if (mBehaviour >= StaticBackground && mBehaviour <= Dynamic)
    {
        def.type = static_cast<b2BodyType>(mBehaviour);
    }
    const b2Transform pose = BodyPoseOf(*object, *physics);
    def.position = pose.p;
    def.rotation = pose.q;
    mBody = b2CreateBody(world, &def);
    mPreviousTransform = pose;
    mCurrentTransform = pose;
    mLastStep = physics->GetStepCount();
    b2Body_SetMotionLocks(mBody, b2MotionLocks{mLockX != 0, mLockY != 0, mLockRotation != 0});

    std::vector<std::pair<Handle<GameObject>, Handle<PhysicsShapeComponent>>> shapes;
    GatherShapes(object, shapes);
    for (const auto& [holder, shape] : shapes)
    {
        shape->CreateShape(mBody, holder, object);
    }
}

void PhysicsComponent::SyncBody(const Handle<GameObject>& object)
{
    const Handle<PhysicsManager> physics = PhysicsManager::GetForPool(GetPool());
    if (physics.Valid())
    {
        SyncBody(object, *physics);
    }
}

void PhysicsComponent::SyncBody(const Handle<GameObject>& object, const PhysicsManager& physics)
{
    if (!b2Body_IsValid(mBody))
    {
        return;
    }
    b2Body_SetMotionLocks(mBody, b2MotionLocks{mLockX != 0, mLockY != 0, mLockRotation != 0});
    if (mBehaviour == Kinematic)
    {
        SyncToGameObject(object, physics);
    }
    const b2BodyId body = mBody;
    ForEachShape(object, [body](const Handle<GameObject>& holder, PhysicsShapeComponent& shape)
                 { shape.SyncShape(holder, body); });

    // A zero vector or angle counts as nothing waiting.
    if (mPendingImpulse.LengthSquared() > 0.0f)
    {
        const Vector2 impulse = mPendingImpulse;
        mPendingImpulse = Vector2();
        ApplyImpulse(impulse.x, impulse.y);
    }
    if (mPendingForce.LengthSquared() > 0.0f)
    {
        const Vector2 force = mPendingForce;
        mPendingForce = Vector2();
        ApplyForce(force.x, force.y);
    }
    if (mPendingVelocity.LengthSquared() > 0.0f)
    {
        const Vector2 velocity = mPendingVelocity;
        mPendingVelocity = Vector2();
        SetVelocity(velocity.x, velocity.y);
    }
    if (mPendingAngularImpulse != 0.0f)
    {
        const float impulse = mPendingAngularImpulse;
        mPendingAngularImpulse = 0.0f;
        ApplyAngularImpulse(impulse);
    }
    if (mPendingTorque != 0.0f)
    {
        const float torque = mPendingTorque;
        mPendingTorque = 0.0f;
        ApplyTorque(torque);
    }
    if (mPendingAngularVelocity != 0.0f)
    {
        const float velocity = mPendingAngularVelocity;
        mPendingAngularVelocity = 0.0f;
        SetAngularVelocity(velocity);
    }
    if (mGravityScalePending)
    {
        mGravityScalePending = false;
        SetGravityModifier(mGravityScale);
    }
}

void PhysicsComponent::SyncToGameObject(const Handle<GameObject>& object)
{
    const Handle<PhysicsManager> physics = PhysicsManager::GetForPool(GetPool());
    if (physics.Valid())
    {
        SyncToGameObject(object, *physics);
    }
}

void PhysicsComponent::SyncToGameObject(const Handle<GameObject>& object, const PhysicsManager& physics)
{
    if (!b2Body_IsValid(mBody) || !object.Valid())
    {
        return;
    }
    const b2Transform pose = BodyPoseOf(*object, physics);
    b2Body_SetTransform(mBody, pose.p, pose.q);
    mPreviousTransform = pose;
    mCurrentTransform = pose;
}

void PhysicsComponent::UpdateTransform(const Handle<GameObject>& object)
{
    const Handle<PhysicsManager> physics = PhysicsManager::GetForPool(GetPool());
    if (physics.Valid())
    {
        UpdateTransform(object, *physics);
    }
}

void PhysicsComponent::UpdateTransform(const Handle<GameObject>& object, const PhysicsManager& physics)
{
    if (!b2Body_IsValid(mBody) || !object.Valid())
    {
        return;
    }
    const b2Transform body = b2Body_GetTransform(mBody);
    b2Vec2 position = body.p;
    float c = body.q.c;
    float s = body.q.s;
    if (mBehaviour == Dynamic)
    {
        if (physics.GetStepCount() != mLastStep)
        {
            mPreviousTransform = mCurrentTransform;
            mCurrentTransform = body;
            mLastStep = physics.GetStepCount();
        }
        const float alpha = physics.GetStepAlpha();
        position = mCurrentTransform.p * alpha + mPreviousTransform.p * (1.0f - alpha);
        c = alpha * mCurrentTransform.q.c + mPreviousTransform.q.c * (1.0f - alpha);
        s = alpha * mCurrentTransform.q.s + mPreviousTransform.q.s * (1.0f - alpha);
        const float length = std::sqrt(c * c + s * s);
        if (length > 0.0f)
        {
            c /= length;
            s /= length;
        }
        else
        {
            c = 0.0f;
            s = 0.0f;
        }
    }
    const float angle = b2Atan2(s, c);
    object->SetLocalPosition(object->WorldToLocalSpace(physics.PhysicsToWorldPoint(position)));
    float parentRotation = 0.0f;
    // A root object has nothing to inherit: no handle to its parent is taken.
    if (object->GetInheritRotation() && object->GetParentID() != 0)
    {
        const Handle<GameObject> parent = object->GetParent();
        parentRotation = parent.Valid() ? parent->GetRotation() : 0.0f;
    }
    object->SetLocalRotation(AngleToRotation(angle) - parentRotation);
}

/* Pushes */

float PhysicsComponent::LiveScale() const
{
    if (!b2Body_IsValid(mBody))
    {
        return 0.0f;
    }
    const Handle<PhysicsManager> physics = PhysicsManager::GetForPool(GetPool());
    return physics.Valid() ? physics->GetWorldToPhysicsScale() : 0.0f;
}

void PhysicsComponent::ApplyImpulse(float x, float y)
{
    if (const float scale = LiveScale(); scale > 0.0f)
    {
        b2Body_ApplyLinearImpulseToCenter(mBody, Vector2(x, y) * scale, true);
        return;
    }
    mPendingImpulse = mPendingImpulse + Vector2(x, y);
}

void PhysicsComponent::ApplyForce(float x, float y)
{
    if (const float scale = LiveScale(); scale > 0.0f)
    {
        b2Body_ApplyForceToCenter(mBody, Vector2(x, y) * scale, true);
        return;
    }
    mPendingForce = mPendingForce + Vector2(x, y);
}

void PhysicsComponent::SetVelocity(float x, float y)
{
    if (const float scale = LiveScale(); scale > 0.0f)
    {
        b2Body_SetLinearVelocity(mBody, Vector2(x, y) * scale);
        return;
    }
    mPendingVelocity = Vector2(x, y);
}

// Angular values take the length scale too, with no conversion from degrees.
void PhysicsComponent::ApplyAngularImpulse(float impulse)
{
    if (const float scale = LiveScale(); scale > 0.0f)
    {
        b2Body_ApplyAngularImpulse(mBody, impulse * scale, true);
        return;
    }
    mPendingAngularImpulse += impulse;
}

void PhysicsComponent::ApplyTorque(float torque)
{
    if (const float scale = LiveScale(); scale > 0.0f)
    {
        b2Body_ApplyTorque(mBody, torque * scale, true);
        return;
    }
    mPendingTorque += torque;
}

void PhysicsComponent::SetAngularVelocity(float velocity)
{
    if (const float scale = LiveScale(); scale > 0.0f)
    {
        b2Body_SetAngularVelocity(mBody, velocity * scale);
        return;
    }
    mPendingAngularVelocity = velocity;
}

void PhysicsComponent::SetGravityModifier(float scale)
{
    if (!b2Body_IsValid(mBody))
    {
        mGravityScalePending = true;
        mGravityScale = scale;
        return;
    }
    b2Body_SetGravityScale(mBody, scale);
}

Vector2 PhysicsComponent::GetVelocity() const
{
    const float scale = LiveScale();
    if (!(scale > 0.0f))
    {
        return Vector2();
    }
    const b2Vec2 velocity = b2Body_GetLinearVelocity(mBody);
    return Vector2(velocity.x / scale, velocity.y / scale);
}
} // namespace Tvr
