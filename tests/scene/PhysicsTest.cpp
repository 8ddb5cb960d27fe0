/*
 * Checks the physics manager inside a full engine instance, then the b2 functions on their own.
 * The manager tests cover fixed stepping, unit conversion, the lifetime of the world, raycasts and
 * the way from a hit shape back to its GameObject. The adapter tests create and destroy worlds,
 * bodies, shapes and joints and look at what their identifiers report afterwards. MakeBody and
 * AddBox serve both groups and take metres, while the manager's raycasts take stage units, 100 to
 * the metre, so the same box appears with both kinds of numbers.
 */
#include "engine/app/AppRoot.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/TimeManager.h"
#include "engine/scene/GameComponent.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/PhysicsAdapter.h"
#include "engine/scene/PhysicsManager.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/setup/AppRootSetup.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <utility>
#include <vector>

namespace Tvr
{
namespace
{
// Stands in for the physics shape component: the same type identifier and a stored shape identifier.
class ShapeHolderComponent : public GameComponent, public PhysicsShapeHolder
{
public:
    // Sharing the identifier lets the manager's owner lookup find this component by type.
    static constexpr uint32_t kTypeIdentifier = PhysicsManager::kPhysicsShapeTypeIdentifier;
    FieldInstance* GetInfo(bool) override { return nullptr; }
    void UpdateInfo(const FieldInstance*) override {}
    uint32_t GetTypeIdentifier() const override { return kTypeIdentifier; }
    const StructDescription* Describe() override { return nullptr; }
    b2ShapeId GetShapeId() const override { return mShape; }

    // Set directly by the tests. Left alone it stands for a component whose shape has not been
    // made yet.
    b2ShapeId mShape;
};

b2BodyId MakeBody(b2WorldId world, b2BodyType type, b2Vec2 position)
{
    b2BodyDef def = b2DefaultBodyDef();
    def.type = type;
    def.position = position;
    return b2CreateBody(world, &def);
}

// Sizes are half extents, so 0.5 by 0.5 is a box of one square metre. The center is relative to
// the body, which lets one body carry several boxes at different places.
b2ShapeId AddBox(b2BodyId body, float halfWidth, float halfHeight, b2Vec2 center = b2Vec2())
{
    const b2ShapeDef def = b2DefaultShapeDef();
    const b2Polygon box = b2MakeOffsetBox(halfWidth, halfHeight, center, b2Rot_identity);
    return b2CreatePolygonShape(body, &def, &box);
}

class PhysicsManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The pool number is read back from the root, because TearDown needs it after the root
        // handle has been cleared.
        mRoot = GetPlayerRoot(true, 0);
        ASSERT_TRUE(mRoot.Valid());
        mPool = mRoot->GetPool();
        mPhysics = mRoot->GetPhysicsManager();
        ASSERT_TRUE(mPhysics.Valid());
    }

    void TearDown() override
    {
        // Handles are dropped before the instance is deleted. One test calls this method itself to
        // see the world disappear, so there it runs a second time with handles that are already
        // clear.
        mPhysics.Clear();
        mRoot.Clear();
        AppRoot::DeleteInstance(mPool);
    }

    Handle<AppRoot> mRoot;
    Handle<PhysicsManager> mPhysics;
    int mPool = 0;
};

// Advance gathers frame time and spends it in steps of 1/60 s; alpha is the share of a step left
// over.
TEST_F(PhysicsManagerTest, FixedStepsFollowTheFrameTime)
{
    struct Row
    {
        const char* name;
        std::vector<float> frames;
        uint32_t steps;
        float alpha;
    };
    // A frame of 0.01 s is 0.6 of a step, so nothing runs and alpha is 0.6. A second one brings
    // 0.02 s: one step runs and 0.0033 s remain, alpha 0.2. Half a second would be 30 steps, but 4
    // run and the rest is dropped, hence alpha 0.
    const Row rows[] = {
        {"three frames of 1/60 s", {1.0f / 60.0f, 1.0f / 60.0f, 1.0f / 60.0f}, 3, 0.0f},
        {"two frames of 1/30 s", {1.0f / 30.0f, 1.0f / 30.0f}, 4, 0.0f},
        {"one long frame is capped at four steps", {0.5f}, 4, 0.0f},
        {"a short frame waits for the next", {0.01f}, 0, 0.6f},
        {"two short frames make one step", {0.01f, 0.01f}, 1, 0.2f},
        {"a delta that is not a number is ignored", {std::numeric_limits<float>::quiet_NaN(), 0.01f}, 0, 0.6f},
        {"a negative delta is ignored", {-1.0f, 1.0f / 60.0f}, 1, 0.0f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Starts the row from zero. CreateWorld by itself keeps the step count, so without Init
        // the steps of earlier rows would be added to this one.
        mPhysics->Init();
        mPhysics->CreateWorld();
        for (float frame : row.frames)
        {
            mPhysics->Advance(frame);
        }
        EXPECT_EQ(mPhysics->GetStepCount(), row.steps);
        EXPECT_NEAR(mPhysics->GetStepAlpha(), row.alpha, 1e-3f);
        // Guards against a negative delta being booked as time owed, which would hold back later
        // steps.
        EXPECT_GE(mPhysics->GetStepAccumulator(), 0.0f);
    }
}

TEST_F(PhysicsManagerTest, RunFrameReadsTheTimeManagersDelta)
{
    mPhysics->CreateWorld();
    const Handle<TimeManager> time = mRoot->GetTimeManager();
    // The delta is set first, then NextFrame makes it the current frame's, and RunFrame reads it.
    // A frame of 1/30 s gives two steps.
    time->SetFixedDelta(1.0f / 30.0f);
    time->NextFrame();
    mPhysics->RunFrame();
    EXPECT_EQ(mPhysics->GetStepCount(), 2u);
    time->SetFixedDelta(0.01f);
    time->NextFrame();
    mPhysics->RunFrame();
    // The 0.01 s frame is shorter than a step, so the count stays at 2 and only alpha moves, to
    // 0.6.
    EXPECT_EQ(mPhysics->GetStepCount(), 2u);
    EXPECT_NEAR(mPhysics->GetStepAlpha(), 0.6f, 1e-3f);
}

TEST_F(PhysicsManagerTest, ConvertsBetweenStageUnitsAndMetres)
{
    // At 0.01, 250 stage units become 2.5 m and the point (300, -40) becomes (3, -0.4).
    EXPECT_FLOAT_EQ(mPhysics->GetWorldToPhysicsScale(), 0.01f);
    EXPECT_EQ(mPhysics->PhysicsToWorldPoint(Vector2(0.0f, 0.5f)), Vector2(0.0f, 50.0f));
    EXPECT_FLOAT_EQ(mPhysics->WorldToPhysicsLength(250.0f), 2.5f);
    EXPECT_FLOAT_EQ(mPhysics->PhysicsToWorldLength(2.5f), 250.0f);
    const Vector2 physics = mPhysics->WorldToPhysicsPoint(Vector2(300.0f, -40.0f));
    EXPECT_FLOAT_EQ(physics.x, 3.0f);
    EXPECT_FLOAT_EQ(physics.y, -0.4f);
    // The way back is compared with a tolerance because 0.01 has no exact float representation.
    const Vector2 back = mPhysics->PhysicsToWorldPoint(physics);
    EXPECT_NEAR(back.x, 300.0f, 1e-3f);
    EXPECT_NEAR(back.y, -40.0f, 1e-3f);
}

// The physics processor of every new scene asks for the world again: the world, its gravity and the
// step count carry over.
TEST_F(PhysicsManagerTest, WorldAndGravityOutliveASceneChange)
{
    EXPECT_FALSE(b2World_IsValid(mPhysics->GetWorld()));
    // Gravity set while there is no world is not remembered: the world made next starts with (0,
    // -9.8).
    mPhysics->SetGravity(1.0f, 2.0f);
    mPhysics->CreateWorld();
    const b2WorldId world = mPhysics->GetWorld();
    ASSERT_TRUE(b2World_IsValid(world));
    EXPECT_EQ(b2World_GetGravity(world), b2Vec2(0.0f, -9.8f));

    mPhysics->SetGravity(3.0f, 4.0f);
    mPhysics->Advance(1.0f / 60.0f);
    // Asking again must hand back the same world, with the gravity of (3, 4) and the one step
    // already taken. A fresh world would show the default gravity.
    mPhysics->CreateWorld();
    EXPECT_EQ(mPhysics->GetWorld(), world);
    EXPECT_EQ(b2World_GetGravity(world), b2Vec2(3.0f, 4.0f));
    EXPECT_EQ(mPhysics->GetStepCount(), 1u);

    {
        ::Tvr::Test::LogCapture log;
        // A gravity that is not a number is refused as a whole and the previous one stays in
        // force.
        mPhysics->SetGravity(std::numeric_limits<float>::quiet_NaN(), 0.0f);
        EXPECT_EQ(b2World_GetGravity(world), b2Vec2(3.0f, 4.0f));
    }

    // The world goes with the engine instance.
    TearDown();
    // The local copy of the identifier is what makes this check possible, as the manager handle is
    // cleared by now.
    EXPECT_FALSE(b2World_IsValid(world));
}

TEST_F(PhysicsManagerTest, DroppedBoxComesToRestOnTheGround)
{
    mPhysics->CreateWorld();
    const b2WorldId world = mPhysics->GetWorld();
    // Stage units: a ground whose top is at y = 0 and a 100-unit box released 300 units above it.
    const b2BodyId ground = MakeBody(world, b2_staticBody, mPhysics->WorldToPhysicsPoint(Vector2(0.0f, -50.0f)));
    // The ground's center is at -50 with a half height of 50, which puts its top at 0.
    AddBox(ground, mPhysics->WorldToPhysicsLength(1000.0f), mPhysics->WorldToPhysicsLength(50.0f));
    const b2BodyId box = MakeBody(world, b2_dynamicBody, mPhysics->WorldToPhysicsPoint(Vector2(0.0f, 350.0f)));
    AddBox(box, 0.5f, 0.5f);
    // One square metre at the default density gives a mass of 1.
    EXPECT_NEAR(b2Body_GetMass(box), 1.0f, 1e-4f);

    // 180 frames are 3 s. The fall of 3 m takes about 0.8 s at 9.8 m/s², which leaves the box time
    // to settle.
    for (int frame = 0; frame < 180; ++frame)
    {
        mPhysics->Advance(1.0f / 60.0f);
    }
    EXPECT_EQ(mPhysics->GetStepCount(), 180u);
    const Vector2 resting = mPhysics->PhysicsToWorldPoint(b2Body_GetPosition(box));
    EXPECT_NEAR(resting.x, 0.0f, 1.0f);
    // The position is the box's center, so at rest on y = 0 it lies half a box, 50 units, above
    // the ground.
    EXPECT_NEAR(resting.y, 50.0f, 2.0f);
    EXPECT_LT(b2Body_GetLinearVelocity(box).Length(), 0.05f);

    // Stronger gravity does not push the box through the ground.
    mPhysics->SetGravity(0.0f, -30.0f);
    for (int frame = 0; frame < 60; ++frame)
    {
        mPhysics->Advance(1.0f / 60.0f);
    }
    EXPECT_NEAR(mPhysics->PhysicsToWorldPoint(b2Body_GetPosition(box)).y, 50.0f, 2.0f);
}

TEST_F(PhysicsManagerTest, RaycastReportsTheClosestShapeInStageUnits)
{
    // An unlikely starting value, so that a miss that writes to the hit point is noticed.
    Vector2 hit(-7.0f, -7.0f);
    // No world yet: nothing is hit and the hit point stays as it was.
    EXPECT_EQ(mPhysics->Raycast(Vector2(0.0f, 0.0f), Vector2(100.0f, 0.0f), hit), b2_nullShapeId);
    EXPECT_EQ(hit, Vector2(-7.0f, -7.0f));

    mPhysics->CreateWorld();
    const b2WorldId world = mPhysics->GetWorld();
    // Two boxes on one static body along the x axis, at x = 200 and x = 400 (stage units, 50 wide).
    const b2BodyId body = MakeBody(world, b2_staticBody, b2Vec2());
    // The near box covers x = 175 to 225 in stage units and the far one 375 to 425.
    const b2ShapeId nearShape = AddBox(body, 0.25f, 0.25f, b2Vec2(2.0f, 0.0f));
    const b2ShapeId farShape = AddBox(body, 0.25f, 0.25f, b2Vec2(4.0f, 0.0f));
    ASSERT_TRUE(b2Shape_IsValid(nearShape));
    ASSERT_TRUE(b2Shape_IsValid(farShape));

    EXPECT_EQ(mPhysics->Raycast(Vector2(0.0f, 0.0f), Vector2(1000.0f, 0.0f), hit), nearShape);
    EXPECT_NEAR(hit.x, 175.0f, 0.5f);
    EXPECT_EQ(hit.y, 0.0f);
    // Casting from the other end must reach the far box first, at its right face. Closest is thus
    // measured from the start of the ray, not by the order of creation.
    EXPECT_EQ(mPhysics->Raycast(Vector2(1000.0f, 0.0f), Vector2(0.0f, 0.0f), hit), farShape);
    EXPECT_NEAR(hit.x, 425.0f, 0.5f);

    struct Miss
    {
        const char* name;
        Vector2 from;
        Vector2 to;
    };
    // The boxes reach up to y = 25, so a ray at 100 passes over them, and one that ends at 150
    // stops 25 units before the near face.
    const Miss misses[] = {
        {"zero length, inside a shape", Vector2(200.0f, 0.0f), Vector2(200.0f, 0.0f)},
        {"passes above", Vector2(0.0f, 100.0f), Vector2(1000.0f, 100.0f)},
        {"stops short", Vector2(0.0f, 0.0f), Vector2(150.0f, 0.0f)},
        {"not a number", Vector2(std::numeric_limits<float>::quiet_NaN(), 0.0f), Vector2(1000.0f, 0.0f)},
    };
    for (const Miss& miss : misses)
    {
        SCOPED_TRACE(miss.name);
        // Reset for every row, so that one row's write could not hide behind another's.
        hit = Vector2(-7.0f, -7.0f);
        EXPECT_EQ(mPhysics->Raycast(miss.from, miss.to, hit), b2_nullShapeId);
        EXPECT_EQ(hit, Vector2(-7.0f, -7.0f));
    }
}

TEST_F(PhysicsManagerTest, RaycastSkipsSensorsAndSwitchedOffShapes)
{
    mPhysics->CreateWorld();
    const b2BodyId body = MakeBody(mPhysics->GetWorld(), b2_staticBody, b2Vec2());
    // Three boxes stand in a row on the ray at 1, 2 and 3 m: a sensor, a shape with an empty mask
    // and an ordinary one. The ray has to pass the first two.
    b2ShapeDef sensor = b2DefaultShapeDef();
    sensor.isSensor = true;
    const b2Polygon first = b2MakeOffsetBox(0.25f, 0.25f, b2Vec2(1.0f, 0.0f), b2Rot_identity);
    ASSERT_TRUE(b2Shape_IsValid(b2CreatePolygonShape(body, &sensor, &first)));
    b2ShapeDef off = b2DefaultShapeDef();
    // An empty mask means the shape accepts no category, which is how it is switched off without
    // being destroyed.
    off.filter.maskBits = 0;
    const b2Polygon second = b2MakeOffsetBox(0.25f, 0.25f, b2Vec2(2.0f, 0.0f), b2Rot_identity);
    const b2ShapeId offShape = b2CreatePolygonShape(body, &off, &second);
    EXPECT_EQ(b2Shape_GetFilter(offShape).maskBits, 0u);
    const b2ShapeId solid = AddBox(body, 0.25f, 0.25f, b2Vec2(3.0f, 0.0f));
    EXPECT_EQ(b2Shape_GetFilter(solid).maskBits, b2DefaultFilter().maskBits);

    Vector2 hit;
    EXPECT_EQ(mPhysics->Raycast(Vector2(0.0f, 0.0f), Vector2(1000.0f, 0.0f), hit), solid);
    // 275 is the left face of the box at 3 m; a hit on the others would give 75 or 175.
    EXPECT_NEAR(hit.x, 275.0f, 0.5f);
}

TEST_F(PhysicsManagerTest, FindsTheObjectThatOwnsTheShapeHit)
{
    mPhysics->CreateWorld();
    const b2BodyId body = MakeBody(mPhysics->GetWorld(), b2_staticBody, b2Vec2());
    const b2ShapeId nearShape = AddBox(body, 0.25f, 0.25f, b2Vec2(2.0f, 0.0f));
    const b2ShapeId destroyed = AddBox(body, 0.25f, 0.25f, b2Vec2(6.0f, 0.0f));
    // Destroyed before the far shape is made, so that its slot is free to be taken over.
    b2DestroyShape(destroyed, true);
    // The far shape takes the destroyed shape's slot: only the generation tells the two apart.
    const b2ShapeId farShape = AddBox(body, 0.25f, 0.25f, b2Vec2(4.0f, 0.0f));
    // The rest of the test depends on this reuse. With different slots, a lookup that ignored the
    // generation would pass as well.
    ASSERT_EQ(farShape.index1, destroyed.index1);

    Handle<Scene> scene(ObjectTracker::CreateObject<Scene>(mPool));
    Handle<GameObject> staleOwner(ObjectTracker::CreateObject<GameObject>(mPool));
    Handle<GameObject> nearOwner(ObjectTracker::CreateObject<GameObject>(mPool));
    Handle<GameObject> farOwner(ObjectTracker::CreateObject<GameObject>(mPool));
    // The stale owner goes in first: a lookup that compared only the slot would meet it before the
    // far owner and name the wrong object.
    scene->AddObject(staleOwner);
    scene->AddObject(nearOwner);
    scene->AddObject(farOwner);
    staleOwner->AddComponent<ShapeHolderComponent>()->mShape = destroyed;
    nearOwner->AddComponent<ShapeHolderComponent>()->mShape = nearShape;
    // The far object's first shape component has not made its shape: it holds the null identifier.
    farOwner->AddComponent<ShapeHolderComponent>();
    // A second component of the same type on one object, so the lookup may not stop at the first
    // one it finds.
    farOwner->AddComponent<ShapeHolderComponent>()->mShape = farShape;

    Vector2 hit;
    const b2ShapeId nearHit = mPhysics->Raycast(Vector2(0.0f, 0.0f), Vector2(1000.0f, 0.0f), hit);
    const b2ShapeId farHit = mPhysics->Raycast(Vector2(1000.0f, 0.0f), Vector2(0.0f, 0.0f), hit);
    EXPECT_EQ(farHit, farShape);
    EXPECT_TRUE(PhysicsManager::FindShapeOwner(scene, nearHit).Equal(nearOwner));
    EXPECT_TRUE(PhysicsManager::FindShapeOwner(scene, farHit).Equal(farOwner));

    // A missed ray names nobody, not even an object whose shape was never made.
    const b2ShapeId missed = mPhysics->Raycast(Vector2(0.0f, 100.0f), Vector2(1000.0f, 100.0f), hit);
    EXPECT_EQ(missed, b2_nullShapeId);
    EXPECT_FALSE(PhysicsManager::FindShapeOwner(scene, missed).Valid());
    // Without a scene there is nothing to search, and the result is a null handle.
    EXPECT_FALSE(PhysicsManager::FindShapeOwner(Handle<Scene>(), nearHit).Valid());
    // The instance has no current scene.
    EXPECT_FALSE(mPhysics->GetGameObjectFromShape(nearHit).Valid());

    // The objects leave the scene before the local handles go and the pool's instance is deleted.
    scene->RemoveObject(staleOwner);
    scene->RemoveObject(nearOwner);
    scene->RemoveObject(farOwner);
}

// Gives each test a bare world without an engine instance, so the b2 functions are seen without
// the manager's conversions and checks.
class PhysicsAdapterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const b2WorldDef def = b2DefaultWorldDef();
        mWorld = b2CreateWorld(&def);
        ASSERT_TRUE(b2World_IsValid(mWorld));
    }

    void TearDown() override { b2DestroyWorld(mWorld); }

    // A test may destroy this world and must then store a new one here, because TearDown destroys
    // whatever it holds.
    b2WorldId mWorld;
};

TEST_F(PhysicsAdapterTest, DestroyedShapeIdentifierNeverMatchesANewShape)
{
    const b2BodyId body = MakeBody(mWorld, b2_dynamicBody, b2Vec2());
    const b2ShapeId first = AddBox(body, 0.5f, 0.5f);
    ASSERT_TRUE(b2Shape_IsValid(first));
    EXPECT_EQ(b2Shape_GetBody(first), body);
    EXPECT_EQ(b2Body_GetWorld(body), mWorld);
    // The second argument asks for the body's mass to be worked out again; with its only shape
    // gone the mass falls to 0.
    b2DestroyShape(first, true);
    EXPECT_FALSE(b2Shape_IsValid(first));
    EXPECT_FLOAT_EQ(b2Body_GetMass(body), 0.0f);
    // Destroying the same identifier twice must have no effect.
    b2DestroyShape(first, true);

    const b2ShapeId second = AddBox(body, 0.5f, 0.5f);
    ASSERT_TRUE(b2Shape_IsValid(second));
    // Even if the new shape takes the old one's place, the identifiers must differ, or the old
    // holder would suddenly refer to the new shape.
    EXPECT_NE(second, first);
    EXPECT_FALSE(b2Shape_IsValid(first));
    EXPECT_EQ(b2Shape_GetBody(first), b2_nullBodyId);

    EXPECT_FALSE(b2Body_IsValid(b2_nullBodyId));
    EXPECT_FALSE(b2Shape_IsValid(b2_nullShapeId));
    EXPECT_FALSE(b2Joint_IsValid(b2_nullJointId));
    EXPECT_FALSE(b2World_IsValid(b2_nullWorldId));
}

TEST_F(PhysicsAdapterTest, ShapesAndJointsDieWithTheirBody)
{
    const b2BodyId anchor = MakeBody(mWorld, b2_staticBody, b2Vec2());
    const b2BodyId wheel = MakeBody(mWorld, b2_dynamicBody, b2Vec2(1.0f, 0.0f));
    const b2ShapeId anchorShape = AddBox(anchor, 0.5f, 0.5f);
    const b2Circle circle{b2Vec2(), 0.5f};
    const b2ShapeDef def = b2DefaultShapeDef();
    const b2ShapeId wheelShape = b2CreateCircleShape(wheel, &def, &circle);
    b2RevoluteJointDef hinge = b2DefaultRevoluteJointDef();
    hinge.base.bodyIdA = anchor;
    hinge.base.bodyIdB = wheel;
    // The hinge point is 1 m to the right of the anchor, which is where the wheel's center lies.
    hinge.base.localFrameA.p = b2Vec2(1.0f, 0.0f);
    hinge.enableLimit = true;
    // The limits are given in reverse, lower above upper, and the joint must still be made.
    hinge.lowerAngle = 10.0f;
    hinge.upperAngle = -10.0f;
    const b2JointId joint = b2CreateRevoluteJoint(mWorld, &hinge);
    ASSERT_TRUE(b2Joint_IsValid(joint));
    ASSERT_TRUE(b2Shape_IsValid(wheelShape));

    // Removes the wheel with its shape and the joint that ends on it, while the anchor and its
    // shape stay; hence one body is left.
    b2DestroyBody(wheel);
    EXPECT_FALSE(b2Body_IsValid(wheel));
    EXPECT_FALSE(b2Shape_IsValid(wheelShape));
    EXPECT_FALSE(b2Joint_IsValid(joint));
    EXPECT_TRUE(b2Shape_IsValid(anchorShape));
    EXPECT_EQ(b2World_GetBodyCount(mWorld), 1);
    // Stale identifiers are harmless everywhere.
    b2DestroyBody(wheel);
    b2DestroyJoint(joint);
    b2DestroyShape(wheelShape, true);
    // Reading the position of a body that is gone yields the zero vector.
    EXPECT_EQ(b2Body_GetPosition(wheel), b2Vec2());
    EXPECT_EQ(b2World_GetBodyCount(mWorld), 1);
}

// Destroy some bodies, then the world: every identifier handed out turns invalid, and nothing made in
// a later world answers to them.
TEST_F(PhysicsAdapterTest, EverythingOfADestroyedWorldReportsInvalid)
{
    std::vector<b2BodyId> bodies;
    std::vector<b2ShapeId> shapes;
    for (int i = 0; i < 6; ++i)
    {
        bodies.push_back(MakeBody(mWorld, b2_dynamicBody, b2Vec2(static_cast<float>(i) * 2.0f, 0.0f)));
        shapes.push_back(AddBox(bodies.back(), 0.5f, 0.5f));
    }
    b2RevoluteJointDef hinge = b2DefaultRevoluteJointDef();
    // The joint links two bodies that are not destroyed singly below, so it is the end of the
    // world that makes it invalid.
    hinge.base.bodyIdA = bodies[4];
    hinge.base.bodyIdB = bodies[5];
    const b2JointId joint = b2CreateRevoluteJoint(mWorld, &hinge);
    ASSERT_TRUE(b2Joint_IsValid(joint));
    // Leaves gaps among the bodies, so that the world is destroyed with both used and freed slots
    // in it.
    b2DestroyBody(bodies[0]);
    b2DestroyBody(bodies[2]);

    // Kept because mWorld is given a new world further down.
    const b2WorldId old = mWorld;
    b2DestroyWorld(mWorld);
    EXPECT_FALSE(b2World_IsValid(old));
    for (size_t i = 0; i < bodies.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_FALSE(b2Body_IsValid(bodies[i]));
        EXPECT_FALSE(b2Shape_IsValid(shapes[i]));
    }
    EXPECT_FALSE(b2Joint_IsValid(joint));
    // Stepping a world that is gone must do nothing, and creating a body in it must return the
    // null identifier.
    b2World_Step(old, 1.0f / 60.0f, 4);
    const b2BodyDef bodyDef = b2DefaultBodyDef();
    EXPECT_EQ(b2CreateBody(old, &bodyDef), b2_nullBodyId);

    const b2WorldDef def = b2DefaultWorldDef();
    mWorld = b2CreateWorld(&def);
    ASSERT_TRUE(b2World_IsValid(mWorld));
    EXPECT_NE(mWorld, old);
    // As many bodies and shapes as before, so the new ones are likely to land in the old places.
    // Each is compared with all six old identifiers.
    for (int i = 0; i < 6; ++i)
    {
        const b2BodyId body = MakeBody(mWorld, b2_dynamicBody, b2Vec2());
        const b2ShapeId shape = AddBox(body, 0.5f, 0.5f);
        for (size_t j = 0; j < bodies.size(); ++j)
        {
            EXPECT_NE(body, bodies[j]);
            EXPECT_NE(shape, shapes[j]);
        }
    }
    // Asked again now that the new world is populated: an old identifier must not come back to
    // life through a new body.
    for (const b2BodyId& body : bodies)
    {
        EXPECT_FALSE(b2Body_IsValid(body));
    }
}

// Creating and destroying in one slot more often than the generation can count retires the slot
// instead of handing out an identifier a second time.
TEST_F(PhysicsAdapterTest, IdentifiersStayUniqueBeyondTheGenerationRange)
{
    const b2BodyId body = MakeBody(mWorld, b2_staticBody, b2Vec2());
    // Slot and generation are enough as a key, since all shapes belong to the same world.
    std::set<std::pair<int32_t, uint16_t>> seen;
    const b2Circle circle{b2Vec2(), 0.5f};
    const b2ShapeDef def = b2DefaultShapeDef();
    // A 16-bit generation has 65536 values, so 70000 rounds in one slot would have to repeat a
    // pair. The insertion fails at the first repeat.
    for (int i = 0; i < 70000; ++i)
    {
        const b2ShapeId shape = b2CreateCircleShape(body, &def, &circle);
        ASSERT_TRUE(seen.insert({shape.index1, shape.generation}).second) << "at " << i;
        b2DestroyShape(shape, false);
    }
}

TEST_F(PhysicsAdapterTest, UnusableDefinitionsMakeNothing)
{
    ::Tvr::Test::LogCapture log;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const b2BodyId body = MakeBody(mWorld, b2_dynamicBody, b2Vec2());
    const b2ShapeDef def = b2DefaultShapeDef();

    struct PolygonRow
    {
        const char* name;
        b2Polygon polygon;
    };
    // One broken vertex out of three is enough for the polygon to be refused.
    b2Polygon triangleWithNan;
    triangleWithNan.count = 3;
    triangleWithNan.vertices[1] = b2Vec2(1.0f, 0.0f);
    triangleWithNan.vertices[2] = b2Vec2(nan, 1.0f);
    b2Polygon collinear;
    collinear.count = 3;
    collinear.vertices[1] = b2Vec2(1.0f, 0.0f);
    collinear.vertices[2] = b2Vec2(2.0f, 0.0f);
    // A half width of 0.001 puts the long sides 0.002 m apart, so corners that differ on paper
    // fall together when welded.
    b2Polygon welded = b2MakeBox(0.001f, 0.5f);
    const PolygonRow polygons[] = {
        {"zero width", b2MakeBox(0.0f, 1.0f)},      {"zero size", b2MakeBox(0.0f, 0.0f)},
        {"points closer than Box2D welds", welded}, {"collinear", collinear},
        {"not a number", triangleWithNan},          {"too few points", b2Polygon{}},
    };
    for (const PolygonRow& row : polygons)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(b2CreatePolygonShape(body, &def, &row.polygon), b2_nullShapeId);
    }
    // A radius of zero, a negative radius and a center that is not a number are refused alike.
    const b2Circle circles[] = {{b2Vec2(), 0.0f}, {b2Vec2(), -1.0f}, {b2Vec2(nan, 0.0f), 1.0f}};
    for (const b2Circle& circle : circles)
    {
        EXPECT_EQ(b2CreateCircleShape(body, &def, &circle), b2_nullShapeId);
    }
    // Unlike the shapes above, this one is made, but its density counts as 0. It is the body's
    // only shape, as the earlier attempts left nothing, so the mass of 0 comes from it.
    b2ShapeDef negative = b2DefaultShapeDef();
    negative.density = -3.0f;
    const b2Polygon box = b2MakeBox(0.5f, 0.5f);
    EXPECT_TRUE(b2Shape_IsValid(b2CreatePolygonShape(body, &negative, &box)));
    EXPECT_FLOAT_EQ(b2Body_GetMass(body), 0.0f);

    b2BodyDef bodyDef = b2DefaultBodyDef();
    bodyDef.position = b2Vec2(nan, 0.0f);
    EXPECT_EQ(b2CreateBody(mWorld, &bodyDef), b2_nullBodyId);
    // Starts over from the defaults, so that the negative damping is the only thing wrong with the
    // definition.
    bodyDef = b2DefaultBodyDef();
    bodyDef.linearDamping = -1.0f;
    EXPECT_EQ(b2CreateBody(mWorld, &bodyDef), b2_nullBodyId);

    b2RevoluteJointDef hinge = b2DefaultRevoluteJointDef();
    // Both ends name the same valid body, which leaves nothing to join.
    hinge.base.bodyIdA = body;
    hinge.base.bodyIdB = body;
    EXPECT_EQ(b2CreateRevoluteJoint(mWorld, &hinge), b2_nullJointId);

    b2WorldDef worldDef = b2DefaultWorldDef();
    worldDef.gravity = b2Vec2(0.0f, nan);
    EXPECT_EQ(b2CreateWorld(&worldDef), b2_nullWorldId);
    // Only the body made at the start counts; the two refused definitions have left no trace.
    EXPECT_EQ(b2World_GetBodyCount(mWorld), 1);
}
} // namespace
} // namespace Tvr
