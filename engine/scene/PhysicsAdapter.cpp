#include "engine/scene/PhysicsAdapter.h"

#include "engine/core/Log.h"

#include <box2d/box2d.h>
// Box2D 2.4 names atan2f with a macro; the adapter's own function of that name must not turn into it.
#undef b2Atan2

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

// Box2D 2.4 has no linear motion locks: the step clears a locked velocity component and puts the locked
// coordinate back (to where the lock began, or where SetTransform last put the body).
struct BodyRecord
{
    ::b2Body* body = nullptr;
    bool lockX = false;
    bool lockY = false;
    float heldX = 0.0f;
    float heldY = 0.0f;
};

// A shape may stand for several fixtures (capsules, rounded boxes); they live and die together. Each
// fixture carries the shape's density times its factor, so that overlapping parts weigh the shape's area
// once.
struct ShapeRecord
{
    std::vector<::b2Fixture*> fixtures;
    std::vector<float> densityFactors;
    float density = 0.0f;
};

struct Tables
{
    // World indexes travel in 16 bits, one-based.
    SlotTable<::b2World*> worlds{UINT16_MAX};
    SlotTable<BodyRecord> bodies{kObjectCapacity};
    SlotTable<ShapeRecord> shapes{kObjectCapacity};
    SlotTable<::b2Joint*> joints{kObjectCapacity};
    // Bodies with a linear lock, per world index; the step looks for them only when there are any.
    std::vector<int> lockedBodies = std::vector<int>(UINT16_MAX, 0);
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
    SlotTable<ShapeRecord>& shapes = GetTables().shapes;
    const int32_t index = static_cast<int32_t>(fixture->GetUserData().pointer) - 1;
    Slot<ShapeRecord>* slot = shapes.At(index);
    if (slot != nullptr && slot->live &&
        std::find(slot->value.fixtures.begin(), slot->value.fixtures.end(), fixture) != slot->value.fixtures.end())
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

BodyRecord* FindBodyRecord(b2BodyId id)
{
    Slot<BodyRecord>* slot = GetTables().bodies.Find(id.index1, id.world0, id.generation);
    return slot != nullptr ? &slot->value : nullptr;
}

::b2Body* FindBody(b2BodyId id)
{
    BodyRecord* record = FindBodyRecord(id);
    return record != nullptr ? record->body : nullptr;
}

ShapeRecord* FindShape(b2ShapeId id)
{
    Slot<ShapeRecord>* slot = GetTables().shapes.Find(id.index1, id.world0, id.generation);
    return slot != nullptr && !slot->value.fixtures.empty() ? &slot->value : nullptr;
}

::b2Joint* FindJoint(b2JointId id)
{
    Slot<::b2Joint*>* slot = GetTables().joints.Find(id.index1, id.world0, id.generation);
    return slot != nullptr ? slot->value : nullptr;
}

b2BodyId BodyIdOf(::b2Body* body)
{
    const int32_t index = static_cast<int32_t>(body->GetUserData().pointer) - 1;
    Slot<BodyRecord>* slot = GetTables().bodies.At(index);
    if (slot == nullptr || !slot->live || slot->value.body != body)
    {
        return b2_nullBodyId;
    }
    return b2BodyId{index + 1, slot->world0, slot->generation};
}

// Counts the body's linear locks in its world's tally (+1 or -1 per locked body).
void CountLock(uint16_t world0, const BodyRecord& record, int delta)
{
    if (record.lockX || record.lockY)
    {
        GetTables().lockedBodies[world0] += delta;
    }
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

// One part of a shape made of several fixtures, with the share of the shape's density it carries.
struct ShapePart
{
    const ::b2Shape* shape;
    float densityFactor;
};

b2ShapeId AddFixtures(b2BodyId bodyId, const b2ShapeDef* def, const ShapePart* parts, int count, const char* call)
{
    ::b2Body* body = FindBody(bodyId);
    if (body == nullptr || def == nullptr || count < 1)
    {
        return b2_nullShapeId;
    }
    if (WorldLocked(body->GetWorld(), call))
    {
        return b2_nullShapeId;
    }
    SlotTable<ShapeRecord>& shapes = GetTables().shapes;
    const int32_t index = shapes.Allocate(bodyId.world0, {});
    if (index < 0)
    {
        TVR_LOG_MESSAGE("%s: too many physics shapes", call);
        return b2_nullShapeId;
    }
    const float density = def->density > 0.0f && IsFinite(def->density) ? def->density : 0.0f;
    Slot<ShapeRecord>* slot = shapes.At(index);
    slot->value.density = density;
    for (int i = 0; i < count; ++i)
    {
        ::b2FixtureDef fixtureDef;
        fixtureDef.shape = parts[i].shape;
        fixtureDef.friction = def->material.friction;
        fixtureDef.restitution = def->material.restitution;
        fixtureDef.density = density * parts[i].densityFactor;
        fixtureDef.isSensor = def->isSensor;
        fixtureDef.filter = ToBox2D(def->filter);
        fixtureDef.userData.pointer = static_cast<uintptr_t>(index) + 1;
        slot->value.fixtures.push_back(body->CreateFixture(&fixtureDef));
        slot->value.densityFactors.push_back(parts[i].densityFactor);
    }
    return b2ShapeId{index + 1, bodyId.world0, slot->generation};
}

b2ShapeId AddFixture(b2BodyId bodyId, const b2ShapeDef* def, const ::b2Shape& shape, const char* call)
{
    const ShapePart part{&shape, 1.0f};
    return AddFixtures(bodyId, def, &part, 1, call);
}

// Box2D 2.4 fixes the box's corners: a rounded box becomes a cross of two boxes and four corner circles.
// The circles' quarters inside the boxes overlap three times over, so each circle carries a quarter of
// the density: the whole weighs the rounded area once.
b2ShapeId AddRoundedBox(b2BodyId bodyId, const b2ShapeDef* def, const b2Polygon& polygon)
{
    const b2Vec2& a = polygon.vertices[0];
    const b2Vec2& b = polygon.vertices[1];
    const b2Vec2& d = polygon.vertices[3];
    const float hx = 0.5f * a.Distance(b);
    const float hy = 0.5f * a.Distance(d);
    const float r = polygon.radius;
    const b2Vec2 center = polygon.centroid;
    b2Vec2 axisX(1.0f, 0.0f);
    if (hx > 0.0f)
    {
        axisX = (b - a) / (2.0f * hx);
    }
    else if (hy > 0.0f)
    {
        const b2Vec2 axisY = (d - a) / (2.0f * hy);
        axisX = b2Vec2(axisY.y, -axisY.x);
    }
    const b2Rot rotation{axisX.x, axisX.y};
    const auto place = [&](float x, float y)
    { return b2Vec2(center.x + rotation.c * x - rotation.s * y, center.y + rotation.s * x + rotation.c * y); };
    ::b2PolygonShape boxes[3];
    ::b2CircleShape circles[4];
    ShapePart parts[7];
    int count = 0;
    // The middle band over the whole width, and the two bands above and below it between the circles.
    const struct
    {
        float halfWidth, halfHeight, x, y;
    } bands[3] = {{hx + r, hy, 0.0f, 0.0f}, {hx, 0.5f * r, 0.0f, hy + 0.5f * r}, {hx, 0.5f * r, 0.0f, -hy - 0.5f * r}};
    for (int i = 0; i < 3; ++i)
    {
        const b2Polygon band =
            b2MakeOffsetBox(bands[i].halfWidth, bands[i].halfHeight, place(bands[i].x, bands[i].y), rotation);
        if (!PolygonUsable(band))
        {
            continue;
        }
        ::b2Vec2 points[4];
        for (int k = 0; k < 4; ++k)
        {
            points[k] = ToBox2D(band.vertices[k]);
        }
        boxes[i].Set(points, 4);
        parts[count++] = ShapePart{&boxes[i], 1.0f};
    }
    const float corners[4][2] = {{hx, hy}, {-hx, hy}, {-hx, -hy}, {hx, -hy}};
    for (int i = 0; i < 4; ++i)
    {
        circles[i].m_p = ToBox2D(place(corners[i][0], corners[i][1]));
        circles[i].m_radius = r;
        parts[count++] = ShapePart{&circles[i], 0.25f};
    }
    return AddFixtures(bodyId, def, parts, count, "b2CreatePolygonShape");
}

// Puts each linearly locked body of the world back on its held coordinate and clears the locked velocity.
void HoldLockedBodies(::b2World* world)
{
    for (::b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext())
    {
        Slot<BodyRecord>* slot = GetTables().bodies.At(static_cast<int32_t>(body->GetUserData().pointer) - 1);
        if (slot == nullptr || !slot->live || slot->value.body != body)
        {
            continue;
        }
        const BodyRecord& record = slot->value;
        if (!record.lockX && !record.lockY)
        {
            continue;
        }
        ::b2Vec2 velocity = body->GetLinearVelocity();
        ::b2Vec2 position = body->GetPosition();
        const bool moved = (record.lockX && position.x != record.heldX) || (record.lockY && position.y != record.heldY);
        if (record.lockX)
        {
            velocity.x = 0.0f;
            position.x = record.heldX;
        }
        if (record.lockY)
        {
            velocity.y = 0.0f;
            position.y = record.heldY;
        }
        body->SetLinearVelocity(velocity);
        if (moved)
        {
            body->SetTransform(position, body->GetAngle());
        }
    }
}
} // namespace

/* Math */

b2Rot b2MakeRot(float radians)
{
    return b2Rot{std::cos(radians), std::sin(radians)};
}

b2Rot b2ComputeCosSin(float radians)
{
    return b2MakeRot(radians);
}

float b2Atan2(float y, float x)
{
    return b2Rot_GetAngle(b2Rot{x, y});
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
    tables.lockedBodies[world0] = 0;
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
    const bool locks = GetTables().lockedBodies[static_cast<size_t>(worldId.index1 - 1)] > 0;
    if (locks)
    {
        HoldLockedBodies(world);
    }
    world->Step(timeStep, kVelocityIterations, kPositionIterations);
    if (locks)
    {
        HoldLockedBodies(world);
    }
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
            Slot<ShapeRecord>* slot = GetTables().shapes.At(index);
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
    SlotTable<BodyRecord>& bodies = GetTables().bodies;
    const int32_t index = bodies.Allocate(world0, BodyRecord{});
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

    Slot<BodyRecord>* slot = bodies.At(index);
    slot->value.body = world->CreateBody(&bodyDef);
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
    CountLock(bodyId.world0, *FindBodyRecord(bodyId), -1);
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

void b2Body_SetTransform(b2BodyId bodyId, b2Vec2 position, b2Rot rotation)
{
    BodyRecord* record = FindBodyRecord(bodyId);
    const float angle = b2Rot_GetAngle(rotation);
    if (record == nullptr || !IsFinite(position) || !IsFinite(angle))
    {
        return;
    }
    if (WorldLocked(record->body->GetWorld(), "b2Body_SetTransform"))
    {
        return;
    }
    record->body->SetTransform(ToBox2D(position), angle);
    record->heldX = position.x;
    record->heldY = position.y;
}

void b2Body_Enable(b2BodyId bodyId)
{
    ::b2Body* body = FindBody(bodyId);
    if (body != nullptr && !body->IsEnabled() && !WorldLocked(body->GetWorld(), "b2Body_Enable"))
    {
        body->SetEnabled(true);
    }
}

void b2Body_Disable(b2BodyId bodyId)
{
    ::b2Body* body = FindBody(bodyId);
    if (body != nullptr && body->IsEnabled() && !WorldLocked(body->GetWorld(), "b2Body_Disable"))
    {
        body->SetEnabled(false);
    }
}

bool b2Body_IsEnabled(b2BodyId bodyId)
{
    ::b2Body* body = FindBody(bodyId);
    return body != nullptr && body->IsEnabled();
}

void b2Body_SetMotionLocks(b2BodyId bodyId, b2MotionLocks locks)
{
    BodyRecord* record = FindBodyRecord(bodyId);
    if (record == nullptr)
    {
        return;
    }
    const ::b2Vec2& position = record->body->GetPosition();
    // A lock holds the coordinate the body has when the lock begins.
    if (locks.linearX && !record->lockX)
    {
        record->heldX = position.x;
    }
    if (locks.linearY && !record->lockY)
    {
        record->heldY = position.y;
    }
    CountLock(bodyId.world0, *record, -1);
    record->lockX = locks.linearX;
    record->lockY = locks.linearY;
    CountLock(bodyId.world0, *record, 1);
    if (record->body->IsFixedRotation() != locks.angularZ &&
        !WorldLocked(record->body->GetWorld(), "b2Body_SetMotionLocks"))
    {
        record->body->SetFixedRotation(locks.angularZ);
    }
}

b2MotionLocks b2Body_GetMotionLocks(b2BodyId bodyId)
{
    const BodyRecord* record = FindBodyRecord(bodyId);
    if (record == nullptr)
    {
        return b2MotionLocks{};
    }
    return b2MotionLocks{record->lockX, record->lockY, record->body->IsFixedRotation()};
}

namespace
{
// The body for a push, or null (logged) when the value is not finite.
::b2Body* BodyForPush(b2BodyId bodyId, bool finite, const char* call)
{
    ::b2Body* body = FindBody(bodyId);
    if (body != nullptr && !finite)
    {
        TVR_LOG_MESSAGE("%s: a value that is not a number was ignored", call);
        return nullptr;
    }
    return body;
}
} // namespace

void b2Body_ApplyLinearImpulseToCenter(b2BodyId bodyId, b2Vec2 impulse, bool wake)
{
    if (::b2Body* body = BodyForPush(bodyId, IsFinite(impulse), "b2Body_ApplyLinearImpulseToCenter"))
    {
        body->ApplyLinearImpulseToCenter(ToBox2D(impulse), wake);
    }
}

void b2Body_ApplyForceToCenter(b2BodyId bodyId, b2Vec2 force, bool wake)
{
    if (::b2Body* body = BodyForPush(bodyId, IsFinite(force), "b2Body_ApplyForceToCenter"))
    {
        body->ApplyForceToCenter(ToBox2D(force), wake);
    }
}

void b2Body_ApplyAngularImpulse(b2BodyId bodyId, float impulse, bool wake)
{
    if (::b2Body* body = BodyForPush(bodyId, IsFinite(impulse), "b2Body_ApplyAngularImpulse"))
    {
        body->ApplyAngularImpulse(impulse, wake);
    }
}

void b2Body_ApplyTorque(b2BodyId bodyId, float torque, bool wake)
{
    if (::b2Body* body = BodyForPush(bodyId, IsFinite(torque), "b2Body_ApplyTorque"))
    {
        body->ApplyTorque(torque, wake);
    }
}

void b2Body_SetLinearVelocity(b2BodyId bodyId, b2Vec2 velocity)
{
    if (::b2Body* body = BodyForPush(bodyId, IsFinite(velocity), "b2Body_SetLinearVelocity"))
    {
        body->SetLinearVelocity(ToBox2D(velocity));
    }
}

void b2Body_SetAngularVelocity(b2BodyId bodyId, float velocity)
{
    if (::b2Body* body = BodyForPush(bodyId, IsFinite(velocity), "b2Body_SetAngularVelocity"))
    {
        body->SetAngularVelocity(velocity);
    }
}

float b2Body_GetAngularVelocity(b2BodyId bodyId)
{
    ::b2Body* body = FindBody(bodyId);
    return body != nullptr ? body->GetAngularVelocity() : 0.0f;
}

void b2Body_SetGravityScale(b2BodyId bodyId, float scale)
{
    if (::b2Body* body = BodyForPush(bodyId, IsFinite(scale), "b2Body_SetGravityScale"))
    {
        body->SetGravityScale(scale);
    }
}

float b2Body_GetGravityScale(b2BodyId bodyId)
{
    ::b2Body* body = FindBody(bodyId);
    return body != nullptr ? body->GetGravityScale() : 1.0f;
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

b2Polygon b2MakeOffsetRoundedBox(float halfWidth, float halfHeight, b2Vec2 center, b2Rot rotation, float radius)
{
    b2Polygon polygon = b2MakeOffsetBox(halfWidth, halfHeight, center, rotation);
    polygon.centroid = center;
    polygon.radius = radius;
    return polygon;
}

b2ShapeId b2CreatePolygonShape(b2BodyId bodyId, const b2ShapeDef* def, const b2Polygon* polygon)
{
    if (polygon != nullptr && polygon->radius > 0.0f && IsFinite(polygon->radius) && polygon->count == 4 &&
        IsFinite(polygon->centroid))
    {
        return AddRoundedBox(bodyId, def, *polygon);
    }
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

// A box over the segment and a circle at each end. Each circle's inner half lies inside the box, so the
// circles carry half the density: the whole weighs the capsule's area once.
b2ShapeId b2CreateCapsuleShape(b2BodyId bodyId, const b2ShapeDef* def, const b2Capsule* capsule)
{
    if (capsule == nullptr || !IsFinite(capsule->center1) || !IsFinite(capsule->center2) || !(capsule->radius > 0.0f) ||
        !IsFinite(capsule->radius))
    {
        TVR_LOG_MESSAGE("%s", "b2CreateCapsuleShape: the radius is not positive; no shape was made");
        return b2_nullShapeId;
    }
    const float r = capsule->radius;
    const b2Vec2 span = capsule->center2 - capsule->center1;
    const float halfLength = 0.5f * span.Length();
    ::b2PolygonShape box;
    ::b2CircleShape circles[2];
    ShapePart parts[3];
    int count = 0;
    const b2Vec2 axis = halfLength > 0.0f ? span / (2.0f * halfLength) : b2Vec2(1.0f, 0.0f);
    const b2Polygon band =
        b2MakeOffsetBox(halfLength, r, (capsule->center1 + capsule->center2) * 0.5f, b2Rot{axis.x, axis.y});
    if (PolygonUsable(band))
    {
        ::b2Vec2 points[4];
        for (int k = 0; k < 4; ++k)
        {
            points[k] = ToBox2D(band.vertices[k]);
        }
        box.Set(points, 4);
        parts[count++] = ShapePart{&box, 1.0f};
    }
    const b2Vec2 centers[2] = {capsule->center1, capsule->center2};
    for (int i = 0; i < 2; ++i)
    {
        circles[i].m_p = ToBox2D(centers[i]);
        circles[i].m_radius = r;
        parts[count++] = ShapePart{&circles[i], 0.5f};
    }
    return AddFixtures(bodyId, def, parts, count, "b2CreateCapsuleShape");
}

void b2DestroyShape(b2ShapeId shapeId, bool updateBodyMass)
{
    ShapeRecord* record = FindShape(shapeId);
    if (record == nullptr)
    {
        return;
    }
    ::b2Body* body = record->fixtures.front()->GetBody();
    if (WorldLocked(body->GetWorld(), "b2DestroyShape"))
    {
        return;
    }
    // Box2D 2.4 always brings the body's mass up to date when a fixture goes.
    const std::vector<::b2Fixture*> fixtures = record->fixtures;
    GetTables().shapes.Free(shapeId.index1 - 1);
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
    const ShapeRecord* record = FindShape(shapeId);
    return record != nullptr ? BodyIdOf(record->fixtures.front()->GetBody()) : b2_nullBodyId;
}

b2Filter b2Shape_GetFilter(b2ShapeId shapeId)
{
    const ShapeRecord* record = FindShape(shapeId);
    return record != nullptr ? FromBox2D(record->fixtures.front()->GetFilterData()) : b2DefaultFilter();
}

void b2Shape_SetFilter(b2ShapeId shapeId, b2Filter filter)
{
    if (ShapeRecord* record = FindShape(shapeId))
    {
        for (::b2Fixture* fixture : record->fixtures)
        {
            fixture->SetFilterData(ToBox2D(filter));
        }
    }
}

void b2Shape_SetDensity(b2ShapeId shapeId, float density, bool updateBodyMass)
{
    ShapeRecord* record = FindShape(shapeId);
    if (record == nullptr)
    {
        return;
    }
    record->density = density > 0.0f && IsFinite(density) ? density : 0.0f;
    for (size_t i = 0; i < record->fixtures.size(); ++i)
    {
        record->fixtures[i]->SetDensity(record->density * record->densityFactors[i]);
    }
    ::b2Body* body = record->fixtures.front()->GetBody();
    if (updateBodyMass && !WorldLocked(body->GetWorld(), "b2Shape_SetDensity"))
    {
        body->ResetMassData();
    }
}

float b2Shape_GetDensity(b2ShapeId shapeId)
{
    const ShapeRecord* record = FindShape(shapeId);
    return record != nullptr ? record->density : 0.0f;
}

namespace
{
// A material value for every fixture of a live shape; values that are not finite are ignored.
void SetMaterial(b2ShapeId shapeId, float value, void (::b2Fixture::*set)(float))
{
    ShapeRecord* record = FindShape(shapeId);
    if (record == nullptr || !IsFinite(value))
    {
        return;
    }
    for (::b2Fixture* fixture : record->fixtures)
    {
        (fixture->*set)(value);
    }
}
} // namespace

void b2Shape_SetFriction(b2ShapeId shapeId, float friction)
{
    SetMaterial(shapeId, friction, &::b2Fixture::SetFriction);
}

float b2Shape_GetFriction(b2ShapeId shapeId)
{
    const ShapeRecord* record = FindShape(shapeId);
    return record != nullptr ? record->fixtures.front()->GetFriction() : 0.0f;
}

void b2Shape_SetRestitution(b2ShapeId shapeId, float restitution)
{
    SetMaterial(shapeId, restitution, &::b2Fixture::SetRestitution);
}

float b2Shape_GetRestitution(b2ShapeId shapeId)
{
    const ShapeRecord* record = FindShape(shapeId);
    return record != nullptr ? record->fixtures.front()->GetRestitution() : 0.0f;
}

/* Joints */

namespace
{
// The world and both bodies of a joint definition, and a free slot for the joint; the slot index, or -1
// (logged) when the definition cannot make a joint.
int32_t PrepareJoint(b2WorldId worldId, const b2JointDef& base, const char* call, ::b2World*& world, ::b2Body*& bodyA,
                     ::b2Body*& bodyB)
{
    world = FindWorld(worldId);
    if (world == nullptr)
    {
        return -1;
    }
    bodyA = FindBody(base.bodyIdA);
    bodyB = FindBody(base.bodyIdB);
    if (bodyA == nullptr || bodyB == nullptr || bodyA == bodyB || bodyA->GetWorld() != world ||
        bodyB->GetWorld() != world)
    {
        TVR_LOG_MESSAGE("%s: the joint needs two different live bodies of the world", call);
        return -1;
    }
    if (!IsFinite(base.localFrameA.p) || !IsFinite(base.localFrameB.p) ||
        !IsFinite(b2Rot_GetAngle(base.localFrameA.q)) || !IsFinite(b2Rot_GetAngle(base.localFrameB.q)))
    {
        TVR_LOG_MESSAGE("%s: a value of the joint definition is not a number", call);
        return -1;
    }
    if (WorldLocked(world, call))
    {
        return -1;
    }
    const int32_t index = GetTables().joints.Allocate(static_cast<uint16_t>(worldId.index1 - 1), nullptr);
    if (index < 0)
    {
        TVR_LOG_MESSAGE("%s: too many physics joints", call);
    }
    return index;
}

b2JointId FinishJoint(b2WorldId worldId, int32_t index, ::b2World* world, ::b2JointDef& jointDef)
{
    jointDef.userData.pointer = static_cast<uintptr_t>(index) + 1;
    Slot<::b2Joint*>* slot = GetTables().joints.At(index);
    slot->value = world->CreateJoint(&jointDef);
    return b2JointId{index + 1, static_cast<uint16_t>(worldId.index1 - 1), slot->generation};
}

// Box2D 2.4 caps joint lengths here (its own constant is private to the library).
constexpr float kHugeLength = 100000.0f;
// A spring so weak that it exerts no force worth the name: Box2D 2.4 takes stiffness 0 for a rigid rod.
constexpr float kVanishingStiffness = 1.0e-9f;
} // namespace

b2DistanceJointDef b2DefaultDistanceJointDef()
{
    return b2DistanceJointDef{};
}

b2JointId b2CreateDistanceJoint(b2WorldId worldId, const b2DistanceJointDef* def)
{
    if (def == nullptr)
    {
        return b2_nullJointId;
    }
    if (!IsFinite(def->length) || !IsFinite(def->hertz) || !IsFinite(def->dampingRatio) || !IsFinite(def->minLength) ||
        !IsFinite(def->maxLength))
    {
        TVR_LOG_MESSAGE("%s", "b2CreateDistanceJoint: a value of the joint definition is not a number");
        return b2_nullJointId;
    }
    ::b2World* world = nullptr;
    ::b2Body* bodyA = nullptr;
    ::b2Body* bodyB = nullptr;
    const int32_t index = PrepareJoint(worldId, def->base, "b2CreateDistanceJoint", world, bodyA, bodyB);
    if (index < 0)
    {
        return b2_nullJointId;
    }
    ::b2DistanceJointDef jointDef;
    jointDef.bodyA = bodyA;
    jointDef.bodyB = bodyB;
    jointDef.localAnchorA = ToBox2D(def->base.localFrameA.p);
    jointDef.localAnchorB = ToBox2D(def->base.localFrameB.p);
    jointDef.collideConnected = def->base.collideConnected;
    const float length = std::clamp(def->length, b2_linearSlop, kHugeLength);
    jointDef.length = length;
    if (!def->enableSpring)
    {
        // Box2D 2.4 always enforces its length range; a rod keeps exactly its rest length.
        jointDef.minLength = length;
        jointDef.maxLength = length;
        jointDef.stiffness = 0.0f;
        jointDef.damping = 0.0f;
    }
    else
    {
        if (def->hertz > 0.0f)
        {
            ::b2LinearStiffness(jointDef.stiffness, jointDef.damping, def->hertz, std::max(def->dampingRatio, 0.0f),
                                bodyA, bodyB);
        }
        if (!(jointDef.stiffness > 0.0f))
        {
            jointDef.stiffness = kVanishingStiffness;
            jointDef.damping = 0.0f;
        }
        const float lower = def->enableLimit ? std::min(def->minLength, def->maxLength) : 0.0f;
        const float upper = def->enableLimit ? std::max(def->minLength, def->maxLength) : kHugeLength;
        jointDef.minLength = std::clamp(lower, b2_linearSlop, kHugeLength);
        jointDef.maxLength = std::clamp(upper, jointDef.minLength, kHugeLength);
    }
    return FinishJoint(worldId, index, world, jointDef);
}

float b2DistanceJoint_GetLength(b2JointId jointId)
{
    ::b2Joint* joint = FindJoint(jointId);
    if (joint == nullptr || joint->GetType() != ::e_distanceJoint)
    {
        return 0.0f;
    }
    return static_cast<::b2DistanceJoint*>(joint)->GetLength();
}

float b2DistanceJoint_GetCurrentLength(b2JointId jointId)
{
    ::b2Joint* joint = FindJoint(jointId);
    if (joint == nullptr || joint->GetType() != ::e_distanceJoint)
    {
        return 0.0f;
    }
    return static_cast<::b2DistanceJoint*>(joint)->GetCurrentLength();
}

b2RevoluteJointDef b2DefaultRevoluteJointDef()
{
    return b2RevoluteJointDef{};
}

b2JointId b2CreateRevoluteJoint(b2WorldId worldId, const b2RevoluteJointDef* def)
{
    if (def == nullptr)
    {
        return b2_nullJointId;
    }
    if (!IsFinite(def->lowerAngle) || !IsFinite(def->upperAngle))
    {
        TVR_LOG_MESSAGE("%s", "b2CreateRevoluteJoint: a value of the joint definition is not a number");
        return b2_nullJointId;
    }
    const b2JointDef& base = def->base;
    ::b2World* world = nullptr;
    ::b2Body* bodyA = nullptr;
    ::b2Body* bodyB = nullptr;
    const int32_t index = PrepareJoint(worldId, base, "b2CreateRevoluteJoint", world, bodyA, bodyB);
    if (index < 0)
    {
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
    return FinishJoint(worldId, index, world, jointDef);
}

void b2DestroyJoint(b2JointId jointId)
{
    ::b2Joint* joint = FindJoint(jointId);
    if (joint == nullptr)
    {
        return;
    }
    ::b2World* world = joint->GetBodyA()->GetWorld();
    if (WorldLocked(world, "b2DestroyJoint"))
    {
        return;
    }
    GetTables().joints.Free(jointId.index1 - 1);
    world->DestroyJoint(joint);
}

bool b2Joint_IsValid(b2JointId jointId)
{
    return FindJoint(jointId) != nullptr;
}

b2BodyId b2Joint_GetBodyA(b2JointId jointId)
{
    ::b2Joint* joint = FindJoint(jointId);
    return joint != nullptr ? BodyIdOf(joint->GetBodyA()) : b2_nullBodyId;
}

b2BodyId b2Joint_GetBodyB(b2JointId jointId)
{
    ::b2Joint* joint = FindJoint(jointId);
    return joint != nullptr ? BodyIdOf(joint->GetBodyB()) : b2_nullBodyId;
}

namespace
{
// Box2D 2.4 keeps the local anchors only in the concrete joint classes.
bool LocalAnchors(::b2Joint* joint, ::b2Vec2& a, ::b2Vec2& b)
{
    switch (joint->GetType())
    {
    case ::e_distanceJoint:
        a = static_cast<::b2DistanceJoint*>(joint)->GetLocalAnchorA();
        b = static_cast<::b2DistanceJoint*>(joint)->GetLocalAnchorB();
        return true;
    case ::e_revoluteJoint:
        a = static_cast<::b2RevoluteJoint*>(joint)->GetLocalAnchorA();
        b = static_cast<::b2RevoluteJoint*>(joint)->GetLocalAnchorB();
        return true;
    default:
        return false;
    }
}

::b2RevoluteJoint* FindRevoluteJoint(b2JointId jointId)
{
    ::b2Joint* joint = FindJoint(jointId);
    return joint != nullptr && joint->GetType() == ::e_revoluteJoint ? static_cast<::b2RevoluteJoint*>(joint) : nullptr;
}

// The joint's anchor on its first or second body as a frame without rotation; the identity for a joint
// that is gone or has no anchors.
b2Transform LocalFrame(b2JointId jointId, bool bodyB)
{
    ::b2Joint* joint = FindJoint(jointId);
    ::b2Vec2 a(0.0f, 0.0f);
    ::b2Vec2 b(0.0f, 0.0f);
    if (joint == nullptr || !LocalAnchors(joint, a, b))
    {
        return b2Transform_identity;
    }
    return b2Transform{FromBox2D(bodyB ? b : a), b2Rot_identity};
}
} // namespace

b2Transform b2Joint_GetLocalFrameA(b2JointId jointId)
{
    return LocalFrame(jointId, false);
}

b2Transform b2Joint_GetLocalFrameB(b2JointId jointId)
{
    return LocalFrame(jointId, true);
}

bool b2Joint_GetCollideConnected(b2JointId jointId)
{
    ::b2Joint* joint = FindJoint(jointId);
    return joint != nullptr && joint->GetCollideConnected();
}

bool b2RevoluteJoint_IsLimitEnabled(b2JointId jointId)
{
    ::b2RevoluteJoint* joint = FindRevoluteJoint(jointId);
    return joint != nullptr && joint->IsLimitEnabled();
}

float b2RevoluteJoint_GetLowerLimit(b2JointId jointId)
{
    ::b2RevoluteJoint* joint = FindRevoluteJoint(jointId);
    return joint != nullptr ? joint->GetLowerLimit() : 0.0f;
}

float b2RevoluteJoint_GetUpperLimit(b2JointId jointId)
{
    ::b2RevoluteJoint* joint = FindRevoluteJoint(jointId);
    return joint != nullptr ? joint->GetUpperLimit() : 0.0f;
}

float b2RevoluteJoint_GetAngle(b2JointId jointId)
{
    ::b2RevoluteJoint* joint = FindRevoluteJoint(jointId);
    return joint != nullptr ? joint->GetJointAngle() : 0.0f;
}
} // namespace Tvr
