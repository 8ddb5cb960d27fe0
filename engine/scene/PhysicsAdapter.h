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

// A body, a shape or a joint: its slot plus one, its world's slot and the slot's generation. The tag makes
// each its own type, so that one cannot be passed for another.
template <class Tag> struct b2ObjectId
{
    int32_t index1 = 0;
    uint16_t world0 = 0;
    uint16_t generation = 0;
    constexpr bool operator==(const b2ObjectId&) const = default;
};
using b2BodyId = b2ObjectId<struct b2BodyTag>;
using b2ShapeId = b2ObjectId<struct b2ShapeTag>;
using b2JointId = b2ObjectId<struct b2JointTag>;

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
// The same rotation under the name the engine's body and shape code uses (cosine first, sine second).
b2Rot b2ComputeCosSin(float radians);
// In (-pi, pi].
float b2Rot_GetAngle(b2Rot q);
// The angle of (x, y), sine first; in (-pi, pi].
float b2Atan2(float y, float x);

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
// Moves the body at once; the angle is kept in (-pi, pi]. A locked coordinate is held at the new place.
void b2Body_SetTransform(b2BodyId bodyId, b2Vec2 position, b2Rot rotation);
// A disabled body takes no part in the simulation and collides with nothing; its shapes and pose stay.
void b2Body_Enable(b2BodyId bodyId);
void b2Body_Disable(b2BodyId bodyId);
bool b2Body_IsEnabled(b2BodyId bodyId);

// Which motions the solver may not change. A linear lock holds the coordinate the body had when the lock
// was switched on (or was given by SetTransform since); the angular lock is Box2D's fixed rotation.
struct b2MotionLocks
{
    bool linearX = false;
    bool linearY = false;
    bool angularZ = false;
};

void b2Body_SetMotionLocks(b2BodyId bodyId, b2MotionLocks locks);
b2MotionLocks b2Body_GetMotionLocks(b2BodyId bodyId);

// Values that are not finite are ignored (logged): one NaN would spread through every touching body.
void b2Body_ApplyLinearImpulseToCenter(b2BodyId bodyId, b2Vec2 impulse, bool wake);
void b2Body_ApplyForceToCenter(b2BodyId bodyId, b2Vec2 force, bool wake);
void b2Body_ApplyAngularImpulse(b2BodyId bodyId, float impulse, bool wake);
void b2Body_ApplyTorque(b2BodyId bodyId, float torque, bool wake);
void b2Body_SetLinearVelocity(b2BodyId bodyId, b2Vec2 velocity);
void b2Body_SetAngularVelocity(b2BodyId bodyId, float velocity);
float b2Body_GetAngularVelocity(b2BodyId bodyId);
void b2Body_SetGravityScale(b2BodyId bodyId, float scale);
float b2Body_GetGravityScale(b2BodyId bodyId);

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

// A convex polygon in the body's frame, counter-clockwise, grown outward by radius (rounded corners).
struct b2Polygon
{
    b2Vec2 vertices[b2_maxPolygonVertices];
    int count = 0;
    b2Vec2 centroid;
    float radius = 0.0f;
};

struct b2Circle
{
    b2Vec2 center;
    float radius = 0.0f;
};

// Two half circles joined by the box between their centres.
struct b2Capsule
{
    b2Vec2 center1;
    b2Vec2 center2;
    float radius = 0.0f;
};

b2ShapeDef b2DefaultShapeDef();
b2Filter b2DefaultFilter();
b2Polygon b2MakeBox(float halfWidth, float halfHeight);
b2Polygon b2MakeOffsetBox(float halfWidth, float halfHeight, b2Vec2 center, b2Rot rotation);
// The box grown by radius on every side, its corners rounded: halfWidth + radius wide in all.
b2Polygon b2MakeOffsetRoundedBox(float halfWidth, float halfHeight, b2Vec2 center, b2Rot rotation, float radius);

// The null identifier for an invalid body, a polygon Box2D cannot take (fewer than 3 or more than 8
// points, values that are not finite, no area, points closer than the library welds), a circle whose
// radius is not positive, or while the world is stepping. A negative density counts as 0.
b2ShapeId b2CreatePolygonShape(b2BodyId bodyId, const b2ShapeDef* def, const b2Polygon* polygon);
b2ShapeId b2CreateCircleShape(b2BodyId bodyId, const b2ShapeDef* def, const b2Circle* circle);
// The null identifier for a radius that is not positive. Centres that coincide make a circle.
b2ShapeId b2CreateCapsuleShape(b2BodyId bodyId, const b2ShapeDef* def, const b2Capsule* capsule);
void b2DestroyShape(b2ShapeId shapeId, bool updateBodyMass);
bool b2Shape_IsValid(b2ShapeId shapeId);
b2BodyId b2Shape_GetBody(b2ShapeId shapeId);
b2Filter b2Shape_GetFilter(b2ShapeId shapeId);
// A mask of 0 takes the shape out of every collision.
void b2Shape_SetFilter(b2ShapeId shapeId, b2Filter filter);
// Mass per square metre over the shape's whole area, rounded parts included. Negative counts as 0.
void b2Shape_SetDensity(b2ShapeId shapeId, float density, bool updateBodyMass);
float b2Shape_GetDensity(b2ShapeId shapeId);
void b2Shape_SetFriction(b2ShapeId shapeId, float friction);
float b2Shape_GetFriction(b2ShapeId shapeId);
void b2Shape_SetRestitution(b2ShapeId shapeId, float restitution);
float b2Shape_GetRestitution(b2ShapeId shapeId);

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

// A rod or spring between two anchor points. Without the spring the bodies keep the rest length; with it
// they swing about it at the spring's frequency, and a frequency of 0 or below exerts (almost) no force.
// The length limits act only with enableLimit, as the spring's own range otherwise spans everything.
struct b2DistanceJointDef
{
    b2JointDef base;
    float length = 1.0f;
    bool enableSpring = false;
    float hertz = 0.0f;
    float dampingRatio = 0.0f;
    bool enableLimit = false;
    float minLength = 0.0f;
    float maxLength = 100000.0f;
};

b2DistanceJointDef b2DefaultDistanceJointDef();
// The null identifier as for a revolute joint.
b2JointId b2CreateDistanceJoint(b2WorldId worldId, const b2DistanceJointDef* def);
// The rest length; 0 for anything but a live distance joint.
float b2DistanceJoint_GetLength(b2JointId jointId);
// The distance between the anchors now.
float b2DistanceJoint_GetCurrentLength(b2JointId jointId);

b2RevoluteJointDef b2DefaultRevoluteJointDef();
// The null identifier when either body is invalid, both are the same body, the bodies live in different
// worlds or the world is stepping.
b2JointId b2CreateRevoluteJoint(b2WorldId worldId, const b2RevoluteJointDef* def);
void b2DestroyJoint(b2JointId jointId);
bool b2Joint_IsValid(b2JointId jointId);
b2BodyId b2Joint_GetBodyA(b2JointId jointId);
b2BodyId b2Joint_GetBodyB(b2JointId jointId);
// The anchors in each body's frame (rotation identity).
b2Transform b2Joint_GetLocalFrameA(b2JointId jointId);
b2Transform b2Joint_GetLocalFrameB(b2JointId jointId);
bool b2Joint_GetCollideConnected(b2JointId jointId);
bool b2RevoluteJoint_IsLimitEnabled(b2JointId jointId);
float b2RevoluteJoint_GetLowerLimit(b2JointId jointId);
float b2RevoluteJoint_GetUpperLimit(b2JointId jointId);
// Radians, B's angle relative to A's since the joint was made.
float b2RevoluteJoint_GetAngle(b2JointId jointId);
} // namespace Tvr
