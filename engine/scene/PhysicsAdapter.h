#pragma once
// The rigid-body API the engine programs against: value identifiers and plain functions named after the
// Box2D calls they stand for, run on the Box2D 2.4 library that Debian ships. Only PhysicsAdapter.cpp
// includes Box2D; these declarations live in namespace Tvr so that they never meet the library's own
// global names (b2Vec2, b2BodyDef, b2Filter, ...) there.
//
// Identifiers are values: an index into a process-wide table plus a generation that is bumped whenever
// the slot is freed, so an identifier of a destroyed object never names a later object. Shapes and
// joints that Box2D destroys together with their body, and everything in a destroyed world, report
// invalid at once. Every call accepts stale or null identifiers and then does nothing (or returns the
// null identifier, a zero value or false). Main thread only.

#include "engine/core/Vector2.h"

#include <cstdint>

namespace Tvr
{
/* Identifiers: all fields compared; the null identifier is all zeros */

struct b2WorldId
{
    uint16_t index1 = 0;
    uint16_t generation = 0;
    constexpr bool operator==(const b2WorldId&) const = default;
};

struct b2BodyId
{
    int32_t index1 = 0;
    uint16_t world0 = 0;
    uint16_t generation = 0;
    constexpr bool operator==(const b2BodyId&) const = default;
};

struct b2ShapeId
{
    int32_t index1 = 0;
    uint16_t world0 = 0;
    uint16_t generation = 0;
    constexpr bool operator==(const b2ShapeId&) const = default;
};

struct b2JointId
{
    int32_t index1 = 0;
    uint16_t world0 = 0;
    uint16_t generation = 0;
    constexpr bool operator==(const b2JointId&) const = default;
};

inline constexpr b2WorldId b2_nullWorldId{};
inline constexpr b2BodyId b2_nullBodyId{};
inline constexpr b2ShapeId b2_nullShapeId{};
inline constexpr b2JointId b2_nullJointId{};

/* Math */

using b2Vec2 = Vector2;

// A rotation as cosine and sine.
struct b2Rot
{
    float c = 1.0f;
    float s = 0.0f;
};

struct b2Transform
{
    b2Vec2 p;
    b2Rot q;
};

inline constexpr b2Rot b2Rot_identity{1.0f, 0.0f};
inline constexpr b2Transform b2Transform_identity{};

b2Rot b2MakeRot(float radians);
// In (-pi, pi].
float b2Rot_GetAngle(b2Rot q);

/* World */

struct b2WorldDef
{
    b2Vec2 gravity{0.0f, -10.0f};
    bool enableSleep = true;
    bool enableContinuous = true;
};

// Category and mask of a query; a shape is reported when each side's category meets the other's mask.
struct b2QueryFilter
{
    uint64_t categoryBits = 1;
    uint64_t maskBits = UINT64_MAX;
};

struct b2RayResult
{
    b2ShapeId shapeId;
    b2Vec2 point;
    b2Vec2 normal;
    float fraction = 0.0f;
    bool hit = false;
};

b2WorldDef b2DefaultWorldDef();
b2QueryFilter b2DefaultQueryFilter();

// The null identifier when the definition is unusable (null, a gravity that is not finite) or the table
// is full.
b2WorldId b2CreateWorld(const b2WorldDef* def);
// Destroys every body, shape and joint of the world with it; their identifiers turn invalid.
void b2DestroyWorld(b2WorldId worldId);
bool b2World_IsValid(b2WorldId worldId);
// One fixed step. Box2D 2.4 has no sub-steps: any positive count runs one step with 8 velocity and
// 3 position iterations.
void b2World_Step(b2WorldId worldId, float timeStep, int subStepCount);
// A gravity that is not finite is refused (logged): it would poison every body of the world.
void b2World_SetGravity(b2WorldId worldId, b2Vec2 gravity);
// (0, 0) for an invalid world.
b2Vec2 b2World_GetGravity(b2WorldId worldId);
// The shape nearest to origin on the segment origin -> origin + translation. Sensors are not reported.
// No hit for an invalid world, a zero-length or non-finite ray.
b2RayResult b2World_CastRayClosest(b2WorldId worldId, b2Vec2 origin, b2Vec2 translation, b2QueryFilter filter);
// How many bodies the world holds; 0 for an invalid world.
int b2World_GetBodyCount(b2WorldId worldId);

/* Bodies */

enum b2BodyType
{
    b2_staticBody = 0,
    b2_kinematicBody = 1,
    b2_dynamicBody = 2,
};

struct b2BodyDef
{
    b2BodyType type = b2_staticBody;
    b2Vec2 position;
    b2Rot rotation;
    b2Vec2 linearVelocity;
    float angularVelocity = 0.0f;
    float linearDamping = 0.0f;
    float angularDamping = 0.0f;
    float gravityScale = 1.0f;
    bool enableSleep = true;
    bool isAwake = true;
    bool fixedRotation = false;
    bool isBullet = false;
    bool isEnabled = true;
};

b2BodyDef b2DefaultBodyDef();
// The null identifier for an invalid world, a definition with values that are not finite or negative
// damping, or while the world is stepping.
b2BodyId b2CreateBody(b2WorldId worldId, const b2BodyDef* def);
// Destroys the body's shapes and joints with it.
void b2DestroyBody(b2BodyId bodyId);
bool b2Body_IsValid(b2BodyId bodyId);
b2WorldId b2Body_GetWorld(b2BodyId bodyId);
b2BodyType b2Body_GetType(b2BodyId bodyId);
b2Vec2 b2Body_GetPosition(b2BodyId bodyId);
b2Rot b2Body_GetRotation(b2BodyId bodyId);
b2Transform b2Body_GetTransform(b2BodyId bodyId);
b2Vec2 b2Body_GetLinearVelocity(b2BodyId bodyId);
float b2Body_GetMass(b2BodyId bodyId);
bool b2Body_IsAwake(b2BodyId bodyId);

/* Shapes */

struct b2Filter
{
    uint64_t categoryBits = 1;
    uint64_t maskBits = UINT64_MAX;
    int groupIndex = 0;
};

struct b2SurfaceMaterial
{
    float friction = 0.6f;
    float restitution = 0.0f;
};

struct b2ShapeDef
{
    b2SurfaceMaterial material;
    float density = 1.0f;
    b2Filter filter;
    bool isSensor = false;
};

inline constexpr int b2_maxPolygonVertices = 8;

// A convex polygon in the body's frame, counter-clockwise.
struct b2Polygon
{
    b2Vec2 vertices[b2_maxPolygonVertices];
    int count = 0;
};

struct b2Circle
{
    b2Vec2 center;
    float radius = 0.0f;
};

b2ShapeDef b2DefaultShapeDef();
b2Filter b2DefaultFilter();
b2Polygon b2MakeBox(float halfWidth, float halfHeight);
b2Polygon b2MakeOffsetBox(float halfWidth, float halfHeight, b2Vec2 center, b2Rot rotation);

// The null identifier for an invalid body, a polygon Box2D cannot take (fewer than 3 or more than 8
// points, values that are not finite, no area, points closer than the library welds), a circle whose
// radius is not positive, or while the world is stepping. A negative density counts as 0.
b2ShapeId b2CreatePolygonShape(b2BodyId bodyId, const b2ShapeDef* def, const b2Polygon* polygon);
b2ShapeId b2CreateCircleShape(b2BodyId bodyId, const b2ShapeDef* def, const b2Circle* circle);
void b2DestroyShape(b2ShapeId shapeId, bool updateBodyMass);
bool b2Shape_IsValid(b2ShapeId shapeId);
b2BodyId b2Shape_GetBody(b2ShapeId shapeId);
b2Filter b2Shape_GetFilter(b2ShapeId shapeId);

/* Joints */

// The frames are relative to each body's origin; a joint's angle is measured between them.
struct b2JointDef
{
    b2BodyId bodyIdA;
    b2BodyId bodyIdB;
    b2Transform localFrameA;
    b2Transform localFrameB;
    bool collideConnected = false;
};

struct b2RevoluteJointDef
{
    b2JointDef base;
    bool enableLimit = false;
    // Radians; put in order and clamped to [-pi, pi] at creation.
    float lowerAngle = 0.0f;
    float upperAngle = 0.0f;
};

b2RevoluteJointDef b2DefaultRevoluteJointDef();
// The null identifier when either body is invalid, both are the same body, the bodies live in different
// worlds or the world is stepping.
b2JointId b2CreateRevoluteJoint(b2WorldId worldId, const b2RevoluteJointDef* def);
void b2DestroyJoint(b2JointId jointId);
bool b2Joint_IsValid(b2JointId jointId);
} // namespace Tvr
