#include "engine/scene/PhysicsAdapter.h"

#include "engine/core/Log.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <vector>

namespace Tvr
{
namespace
{
// Box2D 2.4 has no sub-steps; one step with its usual iteration counts replaces a four-sub-step step.
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
constexpr float kPi = 3.14159265359f;
// Box2D asserts on polygons without area; anything below a square millimetre is refused before that.
constexpr float kMinPolygonArea = 1.0e-6f;
// Box2D merges polygon points closer than this and asserts when fewer than three remain.
constexpr float kWeldDistance = 0.5f * b2_linearSlop;

// A slot of an identifier table. The generation starts at 1 and grows each time the slot is freed; a slot
// whose generation would wrap to 0 is retired, so an identifier never names two objects.
template <class T> struct Slot
{
    T value{};
    uint16_t world0 = 0;
    uint16_t generation = 1;
    bool live = false;
};

template <class T> class SlotTable
{
public:
    explicit SlotTable(size_t capacity) : mCapacity(capacity) {}

    // The new slot's index (0-based), or -1 when the table is full.
    int32_t Allocate(uint16_t world0, T value)
    {
        int32_t index;
        if (!mFree.empty())
        {
            index = mFree.back();
            mFree.pop_back();
        }
        else
        {
            if (mSlots.size() >= mCapacity)
            {
                return -1;
            }
            index = static_cast<int32_t>(mSlots.size());
            mSlots.emplace_back();
        }
        Slot<T>& slot = mSlots[static_cast<size_t>(index)];
        slot.value = value;
        slot.world0 = world0;
        slot.live = true;
        return index;
    }

    Slot<T>* Find(int32_t index1, uint16_t world0, uint16_t generation)
    {
        if (index1 <= 0 || static_cast<size_t>(index1) > mSlots.size())
        {
            return nullptr;
        }
        Slot<T>& slot = mSlots[static_cast<size_t>(index1 - 1)];
        if (!slot.live || slot.world0 != world0 || slot.generation != generation)
        {
            return nullptr;
        }
        return &slot;
    }

    Slot<T>* At(int32_t index)
    {
        if (index < 0 || static_cast<size_t>(index) >= mSlots.size())
        {
            return nullptr;
        }
        return &mSlots[static_cast<size_t>(index)];
    }

    void Free(int32_t index)
    {
        Slot<T>& slot = mSlots[static_cast<size_t>(index)];
        slot.live = false;
        slot.value = T{};
        ++slot.generation;
        if (slot.generation != 0)
        {
            mFree.push_back(index);
        }
    }

    // Frees every live slot of the world.
    void FreeWorld(uint16_t world0)
    {
        for (size_t i = 0; i < mSlots.size(); ++i)
        {
            if (mSlots[i].live && mSlots[i].world0 == world0)
            {
                Free(static_cast<int32_t>(i));
            }
        }
    }

private:
    size_t mCapacity;
    std::vector<Slot<T>> mSlots;
    std::vector<int32_t> mFree;
};

// Box2D destroys a body's fixtures and joints inside DestroyBody and tells this listener first: their
// identifiers turn invalid before the memory goes.
class DestructionListener : public ::b2DestructionListener
{
public:
    void SayGoodbye(::b2Joint* joint) override;
    void SayGoodbye(::b2Fixture* fixture) override;
};

constexpr size_t kObjectCapacity = static_cast<size_t>(INT32_MAX) - 1;

struct Tables
{
    // World indexes travel in 16 bits, one-based.
    SlotTable<::b2World*> worlds{UINT16_MAX};
    SlotTable<::b2Body*> bodies{kObjectCapacity};
    // A shape may stand for several fixtures (compound shapes); they live and die together.
    SlotTable<std::vector<::b2Fixture*>> shapes{kObjectCapacity};
    SlotTable<::b2Joint*> joints{kObjectCapacity};
    DestructionListener listener;
};

// Made on first use and never destroyed: a world may still be destroyed while static destructors run.
Tables& GetTables()
{
    static Tables* sTables = new Tables();
    return *sTables;
}

void DestructionListener::SayGoodbye(::b2Joint* joint)
{
    SlotTable<::b2Joint*>& joints = GetTables().joints;
    Slot<::b2Joint*>* slot = joints.At(static_cast<int32_t>(joint->GetUserData().pointer) - 1);
    if (slot != nullptr && slot->live && slot->value == joint)
    {
        joints.Free(static_cast<int32_t>(joint->GetUserData().pointer) - 1);
    }
}

void DestructionListener::SayGoodbye(::b2Fixture* fixture)
{
    SlotTable<std::vector<::b2Fixture*>>& shapes = GetTables().shapes;
    const int32_t index = static_cast<int32_t>(fixture->GetUserData().pointer) - 1;
    Slot<std::vector<::b2Fixture*>>* slot = shapes.At(index);
    if (slot != nullptr && slot->live &&
        std::find(slot->value.begin(), slot->value.end(), fixture) != slot->value.end())
    {
        shapes.Free(index);
    }
}

bool IsFinite(float value)
{
    return std::isfinite(value);
}

bool IsFinite(const b2Vec2& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

::b2Vec2 ToBox2D(const b2Vec2& v)
{
    return ::b2Vec2(v.x, v.y);
}

b2Vec2 FromBox2D(const ::b2Vec2& v)
{
    return b2Vec2(v.x, v.y);
}

::b2World* FindWorld(b2WorldId id)
{
    Slot<::b2World*>* slot = GetTables().worlds.Find(id.index1, 0, id.generation);
    return slot != nullptr ? slot->value : nullptr;
}

::b2Body* FindBody(b2BodyId id)
{
    Slot<::b2Body*>* slot = GetTables().bodies.Find(id.index1, id.world0, id.generation);
    return slot != nullptr ? slot->value : nullptr;
}

b2WorldId WorldIdOf(uint16_t world0)
{
    Slot<::b2World*>* slot = GetTables().worlds.At(world0);
    if (slot == nullptr || !slot->live)
    {
        return b2_nullWorldId;
    }
    return b2WorldId{static_cast<uint16_t>(world0 + 1), slot->generation};
}

// Box2D refuses (with an assertion) to create or destroy anything while it steps.
bool WorldLocked(const ::b2World* world, const char* call)
{
    if (world->IsLocked())
    {
        TVR_LOG_MESSAGE("%s: the physics world is stepping; nothing was changed", call);
        return true;
    }
    return false;
}

::b2Filter ToBox2D(const b2Filter& filter)
{
    // Box2D 2.4 keeps 16 category and mask bits; the higher bits have no counterpart.
    ::b2Filter result;
    result.categoryBits = static_cast<uint16>(filter.categoryBits & 0xFFFF);
    result.maskBits = static_cast<uint16>(filter.maskBits & 0xFFFF);
    result.groupIndex = static_cast<int16>(std::clamp(filter.groupIndex, INT16_MIN, INT16_MAX));
    return result;
}

b2Filter FromBox2D(const ::b2Filter& filter)
{
    // All 16 bits stand for "every category", so the defaults come back as they went in.
    b2Filter result;
    result.categoryBits = filter.categoryBits == 0xFFFF ? UINT64_MAX : filter.categoryBits;
    result.maskBits = filter.maskBits == 0xFFFF ? UINT64_MAX : filter.maskBits;
    result.groupIndex = filter.groupIndex;
    return result;
}

bool PolygonUsable(const b2Polygon& polygon)
{
    if (polygon.count < 3 || polygon.count > b2_maxPolygonVertices)
    {
        return false;
    }
    for (int i = 0; i < polygon.count; ++i)
    {
        if (!IsFinite(polygon.vertices[i]))
        {
            return false;
        }
        for (int j = 0; j < i; ++j)
        {
            if (polygon.vertices[i].DistanceSquared(polygon.vertices[j]) < kWeldDistance * kWeldDistance)
            {
                return false;
            }
        }
    }
    // The largest triangle of the points bounds the area of their hull from below.
    float largest = 0.0f;
    for (int i = 0; i < polygon.count; ++i)
    {
        for (int j = i + 1; j < polygon.count; ++j)
        {
            for (int k = j + 1; k < polygon.count; ++k)
            {
                const float twice =
                    std::fabs(Vector2::CrossProduct(polygon.vertices[i], polygon.vertices[j], polygon.vertices[k]));
                largest = std::max(largest, 0.5f * twice);
            }
        }
    }
    return largest > kMinPolygonArea;
}

b2ShapeId AddFixture(b2BodyId bodyId, const b2ShapeDef* def, const ::b2Shape& shape, const char* call)
{
    ::b2Body* body = FindBody(bodyId);
    if (body == nullptr || def == nullptr)
    {
        return b2_nullShapeId;
    }
    if (WorldLocked(body->GetWorld(), call))
    {
        return b2_nullShapeId;
    }
    SlotTable<std::vector<::b2Fixture*>>& shapes = GetTables().shapes;
    const int32_t index = shapes.Allocate(bodyId.world0, {});
    if (index < 0)
    {
        TVR_LOG_MESSAGE("%s: too many physics shapes", call);
        return b2_nullShapeId;
    }
    ::b2FixtureDef fixtureDef;
    fixtureDef.shape = &shape;
    fixtureDef.friction = def->material.friction;
    fixtureDef.restitution = def->material.restitution;
    fixtureDef.density = def->density > 0.0f ? def->density : 0.0f;
    fixtureDef.isSensor = def->isSensor;
    fixtureDef.filter = ToBox2D(def->filter);
    fixtureDef.userData.pointer = static_cast<uintptr_t>(index) + 1;
    Slot<std::vector<::b2Fixture*>>* slot = shapes.At(index);
    slot->value.push_back(body->CreateFixture(&fixtureDef));
    return b2ShapeId{index + 1, bodyId.world0, slot->generation};
}
} // namespace

/* Math */

b2Rot b2MakeRot(float radians)
{
    return b2Rot{std::cos(radians), std::sin(radians)};
}

float b2Rot_GetAngle(b2Rot q)
{
    const float angle = std::atan2(q.s, q.c);
    // atan2 gives -pi for (-1, -0); the half-open range keeps pi instead.
    return angle == -kPi ? kPi : angle;
}

/* World */

b2WorldDef b2DefaultWorldDef()
{
    return b2WorldDef{};
}

b2QueryFilter b2DefaultQueryFilter()
{
    return b2QueryFilter{};
}

b2WorldId b2CreateWorld(const b2WorldDef* def)
{
    if (def == nullptr || !IsFinite(def->gravity))
    {
        TVR_LOG_MESSAGE("%s", "b2CreateWorld: no definition or a gravity that is not a number");
        return b2_nullWorldId;
    }
    Tables& tables = GetTables();
    const int32_t index = tables.worlds.Allocate(0, nullptr);
    if (index < 0)
    {
        TVR_LOG_MESSAGE("%s", "b2CreateWorld: too many physics worlds");
        return b2_nullWorldId;
    }
    ::b2World* world = new ::b2World(ToBox2D(def->gravity));
    world->SetAllowSleeping(def->enableSleep);
    world->SetContinuousPhysics(def->enableContinuous);
    world->SetDestructionListener(&tables.listener);
    Slot<::b2World*>* slot = tables.worlds.At(index);
    slot->value = world;
    return b2WorldId{static_cast<uint16_t>(index + 1), slot->generation};
}

void b2DestroyWorld(b2WorldId worldId)
{
    ::b2World* world = FindWorld(worldId);
    if (world == nullptr)
    {
        return;
    }
    if (WorldLocked(world, "b2DestroyWorld"))
    {
        return;
    }
    Tables& tables = GetTables();
    const uint16_t world0 = static_cast<uint16_t>(worldId.index1 - 1);
    // The world's destructor frees everything without telling the listener: the identifiers go here.
    tables.joints.FreeWorld(world0);
    tables.shapes.FreeWorld(world0);
    tables.bodies.FreeWorld(world0);
    tables.worlds.Free(world0);
    delete world;
}

bool b2World_IsValid(b2WorldId worldId)
{
    return FindWorld(worldId) != nullptr;
}

void b2World_Step(b2WorldId worldId, float timeStep, int subStepCount)
{
    ::b2World* world = FindWorld(worldId);
    if (world == nullptr || !(timeStep > 0.0f) || !IsFinite(timeStep) || world->IsLocked())
    {
        return;
    }
    world->Step(timeStep, kVelocityIterations, kPositionIterations);
}

void b2World_SetGravity(b2WorldId worldId, b2Vec2 gravity)
{
    ::b2World* world = FindWorld(worldId);
    if (world == nullptr)
    {
        return;
    }
    if (!IsFinite(gravity))
    {
        TVR_LOG_MESSAGE("%s", "Physics gravity that is not a number was ignored");
        return;
    }
    world->SetGravity(ToBox2D(gravity));
}

b2Vec2 b2World_GetGravity(b2WorldId worldId)
{
    ::b2World* world = FindWorld(worldId);
    return world != nullptr ? FromBox2D(world->GetGravity()) : b2Vec2();
}

b2RayResult b2World_CastRayClosest(b2WorldId worldId, b2Vec2 origin, b2Vec2 translation, b2QueryFilter filter)
{
    b2RayResult result;
    ::b2World* world = FindWorld(worldId);
    // Box2D's tree asserts on a ray without length.
    if (world == nullptr || !IsFinite(origin) || !IsFinite(translation) || !(translation.LengthSquared() > 0.0f))
    {
        return result;
    }

    class ClosestCallback : public ::b2RayCastCallback
    {
    public:
        ClosestCallback(b2QueryFilter filter, b2RayResult& result) : mFilter(filter), mResult(result) {}

        float ReportFixture(::b2Fixture* fixture, const ::b2Vec2& point, const ::b2Vec2& normal,
                            float fraction) override
        {
            const int32_t index = static_cast<int32_t>(fixture->GetUserData().pointer) - 1;
            Slot<std::vector<::b2Fixture*>>* slot = GetTables().shapes.At(index);
            if (fixture->IsSensor() || slot == nullptr || !slot->live)
            {
                return -1.0f;
            }
            const ::b2Filter& shapeFilter = fixture->GetFilterData();
            if ((shapeFilter.categoryBits & mFilter.maskBits) == 0 ||
                (shapeFilter.maskBits & mFilter.categoryBits) == 0)
            {
                return -1.0f;
            }
            mResult.shapeId = b2ShapeId{index + 1, slot->world0, slot->generation};
            mResult.point = FromBox2D(point);
            mResult.normal = FromBox2D(normal);
            mResult.fraction = fraction;
            mResult.hit = true;
            // Clips the ray: only nearer fixtures are reported from here on.
            return fraction;
        }

    private:
        b2QueryFilter mFilter;
        b2RayResult& mResult;
    };

    ClosestCallback callback(filter, result);
    world->RayCast(&callback, ToBox2D(origin), ToBox2D(origin + translation));
    return result;
}

int b2World_GetBodyCount(b2WorldId worldId)
{
    ::b2World* world = FindWorld(worldId);
    return world != nullptr ? world->GetBodyCount() : 0;
}

/* Bodies */

b2BodyDef b2DefaultBodyDef()
{
    return b2BodyDef{};
}

b2BodyId b2CreateBody(b2WorldId worldId, const b2BodyDef* def)
{
    ::b2World* world = FindWorld(worldId);
    if (world == nullptr || def == nullptr)
    {
        return b2_nullBodyId;
    }
    if (!IsFinite(def->position) || !IsFinite(def->rotation.c) || !IsFinite(def->rotation.s) ||
        !IsFinite(def->linearVelocity) || !IsFinite(def->angularVelocity) || !(def->linearDamping >= 0.0f) ||
        !(def->angularDamping >= 0.0f) || !IsFinite(def->linearDamping) || !IsFinite(def->angularDamping) ||
        !IsFinite(def->gravityScale))
    {
        TVR_LOG_MESSAGE("%s", "b2CreateBody: a value of the body definition is not a number or out of range");
        return b2_nullBodyId;
    }
    if (WorldLocked(world, "b2CreateBody"))
    {
        return b2_nullBodyId;
    }
    const uint16_t world0 = static_cast<uint16_t>(worldId.index1 - 1);
    SlotTable<::b2Body*>& bodies = GetTables().bodies;
    const int32_t index = bodies.Allocate(world0, nullptr);
    if (index < 0)
    {
        TVR_LOG_MESSAGE("%s", "b2CreateBody: too many physics bodies");
        return b2_nullBodyId;
    }

    ::b2BodyDef bodyDef;
    switch (def->type)
    {
    case b2_kinematicBody:
        bodyDef.type = ::b2_kinematicBody;
        break;
    case b2_dynamicBody:
        bodyDef.type = ::b2_dynamicBody;
        break;
    default:
        bodyDef.type = ::b2_staticBody;
        break;
    }
    bodyDef.position = ToBox2D(def->position);
    // Box2D 2.4 keeps an unbounded angle; starting inside (-pi, pi] keeps hinge limits where they belong.
    bodyDef.angle = b2Rot_GetAngle(def->rotation);
    bodyDef.linearVelocity = ToBox2D(def->linearVelocity);
    bodyDef.angularVelocity = def->angularVelocity;
    bodyDef.linearDamping = def->linearDamping;
    bodyDef.angularDamping = def->angularDamping;
    bodyDef.gravityScale = def->gravityScale;
    bodyDef.allowSleep = def->enableSleep;
    bodyDef.awake = def->isAwake;
    bodyDef.fixedRotation = def->fixedRotation;
    bodyDef.bullet = def->isBullet;
    bodyDef.enabled = def->isEnabled;
    bodyDef.userData.pointer = static_cast<uintptr_t>(index) + 1;

    Slot<::b2Body*>* slot = bodies.At(index);
    slot->value = world->CreateBody(&bodyDef);
    return b2BodyId{index + 1, world0, slot->generation};
}

void b2DestroyBody(b2BodyId bodyId)
{
    ::b2Body* body = FindBody(bodyId);
    if (body == nullptr)
    {
        return;
    }
    ::b2World* world = body->GetWorld();
    if (WorldLocked(world, "b2DestroyBody"))
    {
        return;
    }
    GetTables().bodies.Free(bodyId.index1 - 1);
    // Tells the listener about each fixture and joint, which frees their identifiers.
    world->DestroyBody(body);
}

bool b2Body_IsValid(b2BodyId bodyId)
{
    return FindBody(bodyId) != nullptr;
}

b2WorldId b2Body_GetWorld(b2BodyId bodyId)
{
    return FindBody(bodyId) != nullptr ? WorldIdOf(bodyId.world0) : b2_nullWorldId;
}

b2BodyType b2Body_GetType(b2BodyId bodyId)
{
    ::b2Body* body = FindBody(bodyId);
    if (body == nullptr)
    {
        return b2_staticBody;
    }
    switch (body->GetType())
    {
    case ::b2_kinematicBody:
        return b2_kinematicBody;
    case ::b2_dynamicBody:
        return b2_dynamicBody;
    default:
        return b2_staticBody;
    }
}

b2Vec2 b2Body_GetPosition(b2BodyId bodyId)
{
    ::b2Body* body = FindBody(bodyId);
    return body != nullptr ? FromBox2D(body->GetPosition()) : b2Vec2();
}

b2Rot b2Body_GetRotation(b2BodyId bodyId)
{
    ::b2Body* body = FindBody(bodyId);
    if (body == nullptr)
    {
        return b2Rot_identity;
    }
    const ::b2Rot& q = body->GetTransform().q;
    return b2Rot{q.c, q.s};
}

b2Transform b2Body_GetTransform(b2BodyId bodyId)
{
    return b2Transform{b2Body_GetPosition(bodyId), b2Body_GetRotation(bodyId)};
}

b2Vec2 b2Body_GetLinearVelocity(b2BodyId bodyId)
{
    ::b2Body* body = FindBody(bodyId);
    return body != nullptr ? FromBox2D(body->GetLinearVelocity()) : b2Vec2();
}

float b2Body_GetMass(b2BodyId bodyId)
{
    ::b2Body* body = FindBody(bodyId);
    return body != nullptr ? body->GetMass() : 0.0f;
}

bool b2Body_IsAwake(b2BodyId bodyId)
{
    ::b2Body* body = FindBody(bodyId);
    return body != nullptr && body->IsAwake();
}

/* Shapes */

b2ShapeDef b2DefaultShapeDef()
{
    return b2ShapeDef{};
}

b2Filter b2DefaultFilter()
{
    return b2Filter{};
}

b2Polygon b2MakeBox(float halfWidth, float halfHeight)
{
    return b2MakeOffsetBox(halfWidth, halfHeight, b2Vec2(), b2Rot_identity);
}

b2Polygon b2MakeOffsetBox(float halfWidth, float halfHeight, b2Vec2 center, b2Rot rotation)
{
    const b2Vec2 corners[4] = {
        {-halfWidth, -halfHeight}, {halfWidth, -halfHeight}, {halfWidth, halfHeight}, {-halfWidth, halfHeight}};
    b2Polygon polygon;
    polygon.count = 4;
    for (int i = 0; i < 4; ++i)
    {
        const b2Vec2& v = corners[i];
        polygon.vertices[i] =
            b2Vec2(rotation.c * v.x - rotation.s * v.y + center.x, rotation.s * v.x + rotation.c * v.y + center.y);
    }
    return polygon;
}

b2ShapeId b2CreatePolygonShape(b2BodyId bodyId, const b2ShapeDef* def, const b2Polygon* polygon)
{
    if (polygon == nullptr || !PolygonUsable(*polygon))
    {
        TVR_LOG_MESSAGE("%s", "b2CreatePolygonShape: the polygon is degenerate; no shape was made");
        return b2_nullShapeId;
    }
    ::b2Vec2 points[b2_maxPolygonVertices];
    for (int i = 0; i < polygon->count; ++i)
    {
        points[i] = ToBox2D(polygon->vertices[i]);
    }
    ::b2PolygonShape shape;
    shape.Set(points, polygon->count);
    return AddFixture(bodyId, def, shape, "b2CreatePolygonShape");
}

b2ShapeId b2CreateCircleShape(b2BodyId bodyId, const b2ShapeDef* def, const b2Circle* circle)
{
    if (circle == nullptr || !IsFinite(circle->center) || !(circle->radius > 0.0f) || !IsFinite(circle->radius))
    {
        TVR_LOG_MESSAGE("%s", "b2CreateCircleShape: the radius is not positive; no shape was made");
        return b2_nullShapeId;
    }
    ::b2CircleShape shape;
    shape.m_p = ToBox2D(circle->center);
    shape.m_radius = circle->radius;
    return AddFixture(bodyId, def, shape, "b2CreateCircleShape");
}

void b2DestroyShape(b2ShapeId shapeId, bool updateBodyMass)
{
    SlotTable<std::vector<::b2Fixture*>>& shapes = GetTables().shapes;
    Slot<std::vector<::b2Fixture*>>* slot = shapes.Find(shapeId.index1, shapeId.world0, shapeId.generation);
    if (slot == nullptr || slot->value.empty())
    {
        return;
    }
    ::b2Body* body = slot->value.front()->GetBody();
    if (WorldLocked(body->GetWorld(), "b2DestroyShape"))
    {
        return;
    }
    // Box2D 2.4 always brings the body's mass up to date when a fixture goes.
    const std::vector<::b2Fixture*> fixtures = slot->value;
    shapes.Free(shapeId.index1 - 1);
    for (::b2Fixture* fixture : fixtures)
    {
        body->DestroyFixture(fixture);
    }
}

bool b2Shape_IsValid(b2ShapeId shapeId)
{
    return GetTables().shapes.Find(shapeId.index1, shapeId.world0, shapeId.generation) != nullptr;
}

b2BodyId b2Shape_GetBody(b2ShapeId shapeId)
{
    Slot<std::vector<::b2Fixture*>>* slot = GetTables().shapes.Find(shapeId.index1, shapeId.world0, shapeId.generation);
    if (slot == nullptr || slot->value.empty())
    {
        return b2_nullBodyId;
    }
    const int32_t index = static_cast<int32_t>(slot->value.front()->GetBody()->GetUserData().pointer) - 1;
    Slot<::b2Body*>* body = GetTables().bodies.At(index);
    if (body == nullptr || !body->live)
    {
        return b2_nullBodyId;
    }
    return b2BodyId{index + 1, body->world0, body->generation};
}

b2Filter b2Shape_GetFilter(b2ShapeId shapeId)
{
    Slot<std::vector<::b2Fixture*>>* slot = GetTables().shapes.Find(shapeId.index1, shapeId.world0, shapeId.generation);
    if (slot == nullptr || slot->value.empty())
    {
        return b2DefaultFilter();
    }
    return FromBox2D(slot->value.front()->GetFilterData());
}

/* Joints */

b2RevoluteJointDef b2DefaultRevoluteJointDef()
{
    return b2RevoluteJointDef{};
}

b2JointId b2CreateRevoluteJoint(b2WorldId worldId, const b2RevoluteJointDef* def)
{
    ::b2World* world = FindWorld(worldId);
    if (world == nullptr || def == nullptr)
    {
        return b2_nullJointId;
    }
    const b2JointDef& base = def->base;
    ::b2Body* bodyA = FindBody(base.bodyIdA);
    ::b2Body* bodyB = FindBody(base.bodyIdB);
    if (bodyA == nullptr || bodyB == nullptr || bodyA == bodyB || bodyA->GetWorld() != world ||
        bodyB->GetWorld() != world)
    {
        TVR_LOG_MESSAGE("%s", "b2CreateRevoluteJoint: the joint needs two different live bodies of the world");
        return b2_nullJointId;
    }
    if (!IsFinite(base.localFrameA.p) || !IsFinite(base.localFrameB.p) || !IsFinite(def->lowerAngle) ||
        !IsFinite(def->upperAngle) || !IsFinite(b2Rot_GetAngle(base.localFrameA.q)) ||
        !IsFinite(b2Rot_GetAngle(base.localFrameB.q)))
    {
        TVR_LOG_MESSAGE("%s", "b2CreateRevoluteJoint: a value of the joint definition is not a number");
        return b2_nullJointId;
    }
    if (WorldLocked(world, "b2CreateRevoluteJoint"))
    {
        return b2_nullJointId;
    }
    const uint16_t world0 = static_cast<uint16_t>(worldId.index1 - 1);
    SlotTable<::b2Joint*>& joints = GetTables().joints;
    const int32_t index = joints.Allocate(world0, nullptr);
    if (index < 0)
    {
        TVR_LOG_MESSAGE("%s", "b2CreateRevoluteJoint: too many physics joints");
        return b2_nullJointId;
    }

    ::b2RevoluteJointDef jointDef;
    jointDef.bodyA = bodyA;
    jointDef.bodyB = bodyB;
    jointDef.localAnchorA = ToBox2D(base.localFrameA.p);
    jointDef.localAnchorB = ToBox2D(base.localFrameB.p);
    // The joint angle is measured between the two frames: Box2D 2.4 takes the frames' difference as the
    // reference angle.
    jointDef.referenceAngle = b2Rot_GetAngle(base.localFrameA.q) - b2Rot_GetAngle(base.localFrameB.q);
    jointDef.collideConnected = base.collideConnected;
    jointDef.enableLimit = def->enableLimit;
    const float lower = std::min(def->lowerAngle, def->upperAngle);
    const float upper = std::max(def->lowerAngle, def->upperAngle);
    jointDef.lowerAngle = std::clamp(lower, -kPi, kPi);
    jointDef.upperAngle = std::clamp(upper, -kPi, kPi);
    jointDef.userData.pointer = static_cast<uintptr_t>(index) + 1;

    Slot<::b2Joint*>* slot = joints.At(index);
    slot->value = world->CreateJoint(&jointDef);
    return b2JointId{index + 1, world0, slot->generation};
}

void b2DestroyJoint(b2JointId jointId)
{
    SlotTable<::b2Joint*>& joints = GetTables().joints;
    Slot<::b2Joint*>* slot = joints.Find(jointId.index1, jointId.world0, jointId.generation);
    if (slot == nullptr)
    {
        return;
    }
    ::b2Joint* joint = slot->value;
    ::b2World* world = joint->GetBodyA()->GetWorld();
    if (WorldLocked(world, "b2DestroyJoint"))
    {
        return;
    }
    joints.Free(jointId.index1 - 1);
    world->DestroyJoint(joint);
}

bool b2Joint_IsValid(b2JointId jointId)
{
    return GetTables().joints.Find(jointId.index1, jointId.world0, jointId.generation) != nullptr;
}
} // namespace Tvr
