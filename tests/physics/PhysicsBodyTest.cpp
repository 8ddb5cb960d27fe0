/*
 * Checks how game objects, their shape components and their Box2D bodies act on each other: mass,
 * outlines, pushes, poses, locks, enabled state and lifetime. The tests place objects through the
 * fixture's helpers, run frames and compare the components with what Box2D reports for their
 * identifiers. A body is made during a frame, so an identifier means nothing before the first one;
 * pushes and a disabled state reach the body one frame later still. One metre is 100 units and a
 * step lasts 1/60 second, which is where most of the expected numbers come from. Cases that share
 * a scene stand far apart so that they do not touch.
 */
#include "engine/components/PhysicsComponent.h"
#include "engine/components/PhysicsShapeComponent.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/PhysicsAdapter.h"
#include "tests/physics/PhysicsFixture.h"
#include "tests/physics/PhysicsScenes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace Tvr::Test
{
namespace
{
constexpr float kPi = 3.14159265f;
using Shape = PhysicsShapeComponent;

class PhysicsBodyTest : public PhysicsSceneTest
{
};

// Brings an angle into one turn so that values either side of a full turn compare as close: -90
// gives 270, 360 gives 0 and 359.995 gives about -0.005. Without the last step, a tiny negative
// angle would look almost 360 degrees away from 0.
float WrapDegrees(float degrees)
{
    // fmod keeps the sign of its first argument, so a negative angle comes out negative and needs
    // a turn added.
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped < 0.0f)
    {
        wrapped += 360.0f;
    }
    return wrapped > 359.99f ? wrapped - 360.0f : wrapped;
}

TEST_F(PhysicsBodyTest, ABodyWeighsWhatItsShapesWeigh)
{
    struct Row
    {
        const char* name;
        int32_t kind;
        Vector2 size;
        double weight;
        bool shape;
        // A negative density or mass means the row does not check that value. A density of 0 is
        // checked, and is what a component without a shape must report.
        float density;
        float mass;
    };
    // Capsule 100 x 300: radius 0.5, long half-extent 1.5; its density keeps the authored formula, and the
    // body weighs that density over the capsule's area (a 2 x 1 box and two half circles).
    const float capsuleDensity = 1.0f / ((2.0f * 1.5f + 1.3333334f * 0.5f) * kPi * 0.25f);
    // A density is the weight over the area in square metres: 2 kg over 2 x 1 gives 1, and 1 kg
    // over a circle of radius 0.5 gives 1 / 0.785 = 1.273. The capsule's formula gives about
    // 0.347, and over its true area of 2.785 the body weighs about 0.967 kg instead of the 1 kg
    // asked for.
    const Row rows[] = {
        {"rectangle 200 x 100 of 2 kg has density 1", Shape::Rectangle, {200, 100}, 2.0, true, 1.0f, 2.0f},
        {"sphere of radius 50 and 1 kg", Shape::Sphere, {100, 100}, 1.0, true, 1.2732395f, 1.0f},
        {"rounded rectangle 200 x 100 of 3 kg", Shape::RoundedRectangle, {200, 100}, 3.0, true, -1.0f, 3.0f},
        {"capsule 100 x 300",
         Shape::Capsule,
         {100, 300},
         1.0,
         true,
         capsuleDensity,
         capsuleDensity * (2.0f + kPi * 0.25f)},
        {"lying capsule 300 x 100 mirrors the upright one",
         Shape::Capsule,
         {300, 100},
         1.0,
         true,
         capsuleDensity,
         capsuleDensity * (2.0f + kPi * 0.25f)},
        {"a negative weight weighs nothing", Shape::Rectangle, {100, 100}, -2.0, true, 0.0f, -1.0f},
        {"zero width makes no shape", Shape::Rectangle, {0, 100}, 1.0, false, 0.0f, -1.0f},
        {"negative height makes no rounded shape", Shape::RoundedRectangle, {100, -5}, 1.0, false, 0.0f, -1.0f},
        {"a negative radius makes no sphere", Shape::Sphere, {-20, -20}, 1.0, false, 0.0f, -1.0f},
        {"a flat capsule makes no shape", Shape::Capsule, {100, 0}, 1.0, false, 0.0f, -1.0f},
        {"an unknown shape kind makes no shape", 7, {100, 100}, 1.0, false, 0.0f, -1.0f},
    };
    // Filled in the order of the rows, so the same index finds a row and its object in the checks
    // below.
    std::vector<std::pair<Handle<GameObject>, Handle<Shape>>> made;
    float x = 0.0f;
    for (const Row& row : rows)
    {
        Handle<GameObject> object = AddSceneObject(mScene, row.name, Vector2(x, 0.0f));
        made.emplace_back(object, AddShape(object, row.kind, row.size, row.weight));
        AddBody(object, PhysicsComponent::Dynamic);
        // The widest shape is 300 units, so neighbours 1000 apart fall side by side without
        // touching.
        x += 1000.0f;
    }
    Frames(3);
    for (size_t i = 0; i < std::size(rows); ++i)
    {
        const Row& row = rows[i];
        SCOPED_TRACE(row.name);
        const Handle<PhysicsComponent> body = made[i].first->GetComponent<PhysicsComponent>();
        // The body must exist even in the rows where no shape could be made.
        ASSERT_TRUE(body->BodyValid());
        EXPECT_EQ(made[i].second->ShapeValid(), row.shape);
        if (row.density >= 0.0f)
        {
            EXPECT_NEAR(made[i].second->GetDensity(), row.density, 1e-5f);
        }
        if (row.mass >= 0.0f)
        {
            EXPECT_NEAR(b2Body_GetMass(body->GetBodyId()), row.mass, 1e-4f);
        }
        // A body with no shape or no weight must not end up with a position of NaN or infinity.
        const Vector2 position = made[i].first->GetPosition();
        EXPECT_TRUE(std::isfinite(position.x) && std::isfinite(position.y));
    }
}

// With "size to object bounds" a shape measures its object's bounds times its world scale, through the
// value references, so a linked variable would receive the size too.
TEST_F(PhysicsBodyTest, ShapesSizedByBoundsFollowTheObjectsScale)
{
    Handle<GameObject> object = AddSceneObject(mScene, "Plank", Vector2(0.0f, 0.0f), Vector2(200.0f, 100.0f));
    object->SetScale(Vector2(2.0f, 1.0f));
    // The size of 1 x 1 is a marker. It has to be replaced by the bounds of 200 x 100 times the
    // scale of 2 x 1, which is 400 x 100.
    Handle<Shape> shape = AddShape(object, Shape::Rectangle, Vector2(1.0f, 1.0f), 8.0);
    shape->SetSizeToBounds(true);
    AddBody(object, PhysicsComponent::Dynamic);
    Frames(1);
    EXPECT_DOUBLE_EQ(shape->GetSizeXReference().Get(mPool), 400.0);
    EXPECT_DOUBLE_EQ(shape->GetSizeYReference().Get(mPool), 100.0);
    // The radius is half the diagonal of the scaled size: half sizes of 200 and 50 give about
    // 206.16.
    EXPECT_NEAR(shape->GetRadiusReference().Get(mPool), std::sqrt(200.0 * 200.0 + 50.0 * 50.0), 1e-3);
    EXPECT_FLOAT_EQ(shape->GetDensity(), 2.0f) << "8 kg over 4 x 1 m";
    EXPECT_NEAR(b2Body_GetMass(object->GetComponent<PhysicsComponent>()->GetBodyId()), 8.0f, 1e-4f);
}

TEST_F(PhysicsBodyTest, OutlinesOfEveryShapeKind)
{
    Handle<GameObject> object = AddSceneObject(mScene, "Outline", Vector2(0.0f, 0.0f));
    // Width and height differ so that a mix-up of the two would show in the first points.
    Handle<Shape> shape = AddShape(object, Shape::Sphere, Vector2(100.0f, 60.0f));
    struct Row
    {
        int32_t kind;
        size_t points;
        Vector2 first;
    };
    // Rounded: w 50, h 30, corner radius min(50 / 12, 30).
    const float r = 50.0f / 12.0f;
    // First points are relative to the object, which stands at the origin. The sphere takes its
    // radius from the width alone: 100 gives 50, and the height of 60 plays no part. The capsule's
    // end has a radius of 30, so its straight side begins at 50 - 30 = 20 from the middle. An
    // unknown kind has no outline.
    const Row rows[] = {
        {Shape::Sphere, 36, {0.0f, 50.0f}},
        {Shape::Rectangle, 4, {-50.0f, -30.0f}},
        {Shape::RoundedRectangle, 32, {50.0f - r, -30.0f}},
        {Shape::Capsule, 32, {-20.0f, -30.0f}},
        {9, 0, {}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.kind);
        // One component is switched from kind to kind without running a frame, so the outline must
        // come from the current settings and not from a Box2D shape.
        shape->SetCollisionShape(row.kind);
        const Region outline = shape->GetShapeAsRegion(object);
        ASSERT_EQ(outline.GetPointCount(), row.points);
        // An empty outline has no first point to compare.
        if (row.points > 0)
        {
            EXPECT_NEAR(outline.GetPoints()[0].x, row.first.x, 1e-3f);
            EXPECT_NEAR(outline.GetPoints()[0].y, row.first.y, 1e-3f);
        }
    }
}

TEST_F(PhysicsBodyTest, PushesGivenBeforeTheBodyArriveSummedAtItsFirstSync)
{
    // Without gravity, the impulse is the only thing that can change the velocity.
    mPhysics->SetGravity(0.0f, 0.0f);
    Handle<GameObject> object = AddPhysicsObject(mScene, "Ball", Vector2(0.0f, 0.0f), PhysicsComponent::Dynamic,
                                                 Shape::Rectangle, Vector2(100.0f, 100.0f));
    Handle<PhysicsComponent> body = object->GetComponent<PhysicsComponent>();
    // Both pushes come before there is a body, so they have to be kept and added up: 40 + 60 =
    // 100.
    body->ApplyImpulse(40.0f, 0.0f);
    body->ApplyImpulse(60.0f, 0.0f);
    // Zero velocities count as nothing waiting: applied after the impulse, they would cancel it.
    body->SetVelocity(0.0f, 0.0f);
    body->SetAngularVelocity(0.0f);
    body->SetGravityModifier(0.5f);
    EXPECT_EQ(body->GetVelocity(), Vector2(0.0f, 0.0f));

    // The first frame makes the body and leaves the summed impulse waiting; the second frame's
    // sync hands it over and sets the waiting sum back to 0.
    Frames(1);
    ASSERT_TRUE(body->BodyValid());
    EXPECT_EQ(body->GetVelocity(), Vector2(0.0f, 0.0f)) << "nothing is applied when the body is made";
    EXPECT_EQ(body->GetPendingImpulse(), Vector2(100.0f, 0.0f));

    Frames(1);
    // 100 units of impulse on 1 kg: 1 metre per second, reported as 100 units per second.
    EXPECT_NEAR(body->GetVelocity().x, 100.0f, 1e-3f);
    EXPECT_NEAR(body->GetVelocity().y, 0.0f, 1e-3f);
    EXPECT_EQ(body->GetPendingImpulse(), Vector2(0.0f, 0.0f));
    EXPECT_FLOAT_EQ(b2Body_GetGravityScale(body->GetBodyId()), 0.5f);

    // Five more frames would show an impulse that was applied again, as the velocity would climb
    // past 100.
    Frames(5);
    EXPECT_NEAR(body->GetVelocity().x, 100.0f, 1e-3f) << "the impulse is applied once";
    // Six steps at 1 m/s from frame 2 on; frames ending on a whole step show the step before (alpha 0).
    EXPECT_NEAR(b2Body_GetPosition(body->GetBodyId()).x, 6.0f / 60.0f, 1e-4f);
    // Five steps' worth, about 8.33 units, while the body itself has already gone 10.
    EXPECT_NEAR(object->GetPosition().x, 100.0f * 5.0f / 60.0f, 0.05f);
}

TEST_F(PhysicsBodyTest, DynamicBodiesShowThePoseBetweenTheLastTwoStepsByTheStepAlpha)
{
    mPhysics->SetGravity(0.0f, 0.0f);
    // Each frame covers half a physics step, so about every second frame falls between two steps
    // and has to show a blended pose.
    mRoot->GetTimeManager()->SetFixedDelta(PhysicsManager::kFixedStep * 0.5f);
    Handle<GameObject> object = AddPhysicsObject(mScene, "Slider", Vector2(0.0f, 0.0f), PhysicsComponent::Dynamic,
                                                 Shape::Sphere, Vector2(50.0f, 50.0f));
    Handle<PhysicsComponent> body = object->GetComponent<PhysicsComponent>();
    // 6 m/s: 10 units a step, set before the first step.
    body->SetVelocity(600.0f, 0.0f);
    int checked = 0;
    for (int frame = 0; frame < 12; ++frame)
    {
        Frames(1);
        const float steps = static_cast<float>(mPhysics->GetStepCount());
        // Before the first step there are no two poses to blend.
        if (steps < 1.0f)
        {
            continue;
        }
        const float alpha = mPhysics->GetStepAlpha();
        SCOPED_TRACE(frame);
        // The object is shown between the last two steps, one step behind the body. After 3 steps
        // with an alpha of 0.5 that is 10 x 2 + 10 x 0.5 = 25 units.
        EXPECT_NEAR(object->GetPosition().x, 10.0f * (steps - 1.0f) + 10.0f * alpha, 1e-2f);
        // Counts the frames that really fell between steps. If alpha stayed near 0, the loop would
        // pass without having tested any blending.
        checked += alpha > 0.25f ? 1 : 0;
    }
    EXPECT_GT(checked, 2) << "frames between steps were seen";

    // A teleport is shown where it lands, without a slide from the old place.
    object->SetPosition(Vector2(500.0f, 40.0f));
    // Both directions are called by hand with no step in between: the sync takes the new place to
    // the body, then UpdateTransform writes the body's pose back. A previous pose left at the old
    // place would pull the result away from 500.
    body->SyncToGameObject(object);
    body->UpdateTransform(object);
    EXPECT_NEAR(object->GetPosition().x, 500.0f, 1e-3f);
    EXPECT_NEAR(object->GetPosition().y, 40.0f, 1e-3f);
}

TEST_F(PhysicsBodyTest, RotationsReachTheBodyMirroredAndComeBackOffsetBy360)
{
    Handle<GameObject> turned = AddPhysicsObject(mScene, "Turned", Vector2(0.0f, 0.0f),
                                                 PhysicsComponent::StaticBackground, Shape::Sphere, Vector2(50, 50));
    turned->SetRotation(90.0f);
    Handle<GameObject> plain = AddPhysicsObject(mScene, "Plain", Vector2(500.0f, 0.0f),
                                                PhysicsComponent::StaticBackground, Shape::Sphere, Vector2(50, 50));
    Handle<GameObject> parent = AddSceneObject(mScene, "Parent", Vector2(1000.0f, 0.0f));
    parent->SetRotation(30.0f);
    Handle<GameObject> child = AddPhysicsObject(mScene, "Child", Vector2(1000.0f, 0.0f),
                                                PhysicsComponent::StaticBackground, Shape::Sphere, Vector2(50, 50));
    ASSERT_TRUE(mScene->ChangeParent(child, parent, 0));
    // Set after the change of parent, so the local rotation is 0 whatever the move did to it. The
    // child's world rotation is then the parent's 30 degrees.
    child->SetLocalRotation(0.0f);

    Frames(1);
    // 90 degrees make a body at (360 - 90) degrees = 4.712389 radians.
    const b2Rot rotation = b2Body_GetRotation(turned->GetComponent<PhysicsComponent>()->GetBodyId());
    // Box2D keeps a rotation as cosine and sine, so these are compared instead of an angle; at 270
    // degrees they are about 0 and -1.
    EXPECT_NEAR(rotation.c, std::cos(4.712389f), 1e-5f);
    EXPECT_NEAR(rotation.s, std::sin(4.712389f), 1e-5f);
    // Wrapped because the angle that comes back may lie a full turn higher than the one that was
    // set.
    EXPECT_NEAR(WrapDegrees(turned->GetLocalRotation()), 90.0f, 1e-3f);
    // Body angle 0 written back: 360, less the parent's rotation for an object that inherits it.
    EXPECT_NEAR(plain->GetLocalRotation(), 360.0f, 1e-3f);
    EXPECT_NEAR(child->GetLocalRotation(), 360.0f, 1e-3f);
    // The local 360 plus the parent's 30 makes 390, which wraps to 30. The object looks unturned
    // although its stored number has changed.
    EXPECT_NEAR(WrapDegrees(child->GetRotation()), 30.0f, 1e-3f);
}

TEST_F(PhysicsBodyTest, ADisabledChildsShapeWeighsNothingAndCollidesWithNothingUntilEnabledAgain)
{
    // Keeps the cart in place, so the same ray meets the load each time.
    mPhysics->SetGravity(0.0f, 0.0f);
    Handle<GameObject> parent = AddPhysicsObject(mScene, "Cart", Vector2(0.0f, 0.0f), PhysicsComponent::Dynamic,
                                                 Shape::Rectangle, Vector2(100.0f, 100.0f), 1.0);
    Handle<GameObject> child = AddSceneObject(mScene, "Load", Vector2(300.0f, 0.0f));
    Handle<Shape> load = AddShape(child, Shape::Rectangle, Vector2(100.0f, 100.0f), 2.0);
    // Makes the load part of the cart's body, which then weighs 1 + 2 = 3 kg although the load has
    // no body of its own.
    ASSERT_TRUE(mScene->ChangeParent(child, parent, 0));
    Frames(1);
    const b2BodyId bodyId = parent->GetComponent<PhysicsComponent>()->GetBodyId();
    EXPECT_NEAR(b2Body_GetMass(bodyId), 3.0f, 1e-4f);
    Vector2 hit;
    // The ray runs straight down at x = 300. The cart reaches only to x = 50, so the load is the
    // one thing it can hit.
    EXPECT_EQ(mPhysics->Raycast(Vector2(300.0f, 500.0f), Vector2(300.0f, -500.0f), hit), load->GetShapeId());

    child->SetEnabled(false);
    Frames(1);
    // The Box2D shape is kept while its object is disabled. An empty mask stops collisions and ray
    // hits, and a density of 0 takes its 2 kg off the body.
    EXPECT_EQ(b2Shape_GetFilter(load->GetShapeId()).maskBits, 0u);
    EXPECT_FLOAT_EQ(b2Shape_GetDensity(load->GetShapeId()), 0.0f);
    EXPECT_NEAR(b2Body_GetMass(bodyId), 1.0f, 1e-4f);
    EXPECT_EQ(mPhysics->Raycast(Vector2(300.0f, 500.0f), Vector2(300.0f, -500.0f), hit), b2_nullShapeId);

    child->SetEnabled(true);
    Frames(1);
    // The exact mask is left open here; it only has to let something through again.
    EXPECT_NE(b2Shape_GetFilter(load->GetShapeId()).maskBits, 0u);
    EXPECT_FLOAT_EQ(b2Shape_GetDensity(load->GetShapeId()), 2.0f);
    EXPECT_NEAR(b2Body_GetMass(bodyId), 3.0f, 1e-4f);
}

TEST_F(PhysicsBodyTest, MotionLocksHoldWhenABodyLandsOnASlope)
{
    struct Case
    {
        Handle<GameObject> box;
        // Where the box starts, kept to measure how far it has moved sideways.
        float x;
    };
    Case cases[2];
    for (int i = 0; i < 2; ++i)
    {
        // The ramps are 1000 units wide, so at 3000 apart the two cases cannot disturb each other.
        const float x = static_cast<float>(i) * 3000.0f;
        Handle<GameObject> ramp =
            AddPhysicsObject(mScene, "Ramp", Vector2(x, -100.0f), PhysicsComponent::StaticBackground, Shape::Rectangle,
                             Vector2(1000.0f, 50.0f));
        ramp->SetRotation(30.0f);
        cases[i] = {AddPhysicsObject(mScene, "Box", Vector2(x, 100.0f), PhysicsComponent::Dynamic, Shape::Rectangle,
                                     Vector2(50.0f, 50.0f)),
                    x};
    }
    // Locks x and rotation and leaves y free, before the first frame has made the body. The second
    // box stays unlocked for comparison.
    cases[0].box->GetComponent<PhysicsComponent>()->SetLocks(true, false, true);
    // At one step a frame this is three seconds, time enough to fall onto the ramp and be pushed
    // by it.
    Frames(180);
    const Handle<GameObject>& locked = cases[0].box;
    const Handle<GameObject>& free = cases[1].box;
    EXPECT_NEAR(locked->GetPosition().x, cases[0].x, 1e-3f);
    EXPECT_NEAR(WrapDegrees(locked->GetRotation()), 0.0f, 1e-3f);
    // The box starts at y = 100, so this shows that it moved at all; without it, a box that never
    // fell would pass the other checks.
    EXPECT_LT(locked->GetPosition().y, 60.0f) << "the locked box still falls and lands";
    EXPECT_NEAR(locked->GetComponent<PhysicsComponent>()->GetVelocity().x, 0.0f, 1e-4f);
    // Its unlocked twin is pushed sideways by the same slope.
    EXPECT_GT(std::fabs(free->GetPosition().x - cases[1].x), 10.0f);
}

TEST_F(PhysicsBodyTest, ShapesJoinTheBodyInDepthFirstOrder)
{
    Handle<GameObject> root = AddSceneObject(mScene, "Root", Vector2(0.0f, 0.0f));
    Handle<GameObject> a = AddSceneObject(mScene, "A", Vector2(-200.0f, 0.0f));
    Handle<GameObject> grandchild = AddSceneObject(mScene, "A1", Vector2(-200.0f, 200.0f));
    Handle<GameObject> b = AddSceneObject(mScene, "B", Vector2(200.0f, 0.0f));
    // The last argument puts A before B under the root. The expected order is therefore root, A,
    // A1, B: a child's own children come before its next sibling.
    ASSERT_TRUE(mScene->ChangeParent(a, root, 0));
    ASSERT_TRUE(mScene->ChangeParent(b, root, 1));
    ASSERT_TRUE(mScene->ChangeParent(grandchild, a, 0));
    // Added out of tree order on purpose.
    Handle<Shape> shapeB = AddShape(b, Shape::Sphere, Vector2(50, 50), 4.0);
    Handle<Shape> shapeGrandchild = AddShape(grandchild, Shape::Sphere, Vector2(50, 50), 3.0);
    Handle<Shape> shapeA = AddShape(a, Shape::Sphere, Vector2(50, 50), 2.0);
    Handle<Shape> shapeRoot = AddShape(root, Shape::Sphere, Vector2(50, 50), 1.0);
    Handle<PhysicsComponent> body = AddBody(root, PhysicsComponent::Dynamic);

    std::vector<std::pair<Handle<GameObject>, Handle<Shape>>> gathered;
    PhysicsComponent::GatherShapes(root, gathered);
    // Has to stop the test when it fails, since the checks below index up to entry 3.
    ASSERT_EQ(gathered.size(), 4u);
    EXPECT_TRUE(gathered[0].second.Equal(shapeRoot));
    EXPECT_TRUE(gathered[1].second.Equal(shapeA));
    EXPECT_TRUE(gathered[2].second.Equal(shapeGrandchild));
    EXPECT_TRUE(gathered[3].second.Equal(shapeB));
    // Each pair also names the object that holds the shape, which for the third is the grandchild
    // and not the root that was asked about.
    EXPECT_TRUE(gathered[2].first.Equal(grandchild));

    Frames(1);
    for (const auto& [holder, shape] : gathered)
    {
        // Four objects, one body: shapes on children and grandchildren are attached to the body of
        // the object above them.
        EXPECT_EQ(b2Shape_GetBody(shape->GetShapeId()), body->GetBodyId());
    }
    // The weights add up across the tree: 1 + 2 + 3 + 4 = 10 kg.
    EXPECT_NEAR(b2Body_GetMass(body->GetBodyId()), 10.0f, 1e-3f);
}

TEST_F(PhysicsBodyTest, ScriptedMovesReachKinematicBodiesAndAreOverwrittenForDynamicOnes)
{
    // With gravity off, a crate that ends away from y = 0 can only have been moved by the script.
    mPhysics->SetGravity(0.0f, 0.0f);
    Handle<GameObject> kinematic = AddPhysicsObject(mScene, "Lift", Vector2(0.0f, 0.0f), PhysicsComponent::Kinematic,
                                                    Shape::Rectangle, Vector2(100, 20));
    Handle<GameObject> dynamic = AddPhysicsObject(mScene, "Crate", Vector2(1000.0f, 0.0f), PhysicsComponent::Dynamic,
                                                  Shape::Rectangle, Vector2(50, 50));
    // Lets the bodies be made and settle into normal updates before the objects are moved.
    Frames(2);
    kinematic->SetPosition(Vector2(0.0f, 300.0f));
    dynamic->SetPosition(Vector2(1000.0f, 300.0f));
    Frames(1);
    // The lift's 300 units arrive in Box2D as 3 metres.
    EXPECT_NEAR(b2Body_GetPosition(kinematic->GetComponent<PhysicsComponent>()->GetBodyId()).y, 3.0f, 1e-5f);
    EXPECT_NEAR(kinematic->GetPosition().y, 300.0f, 1e-3f);
    // For a dynamic body the physics pose wins: the 300 set by the script is replaced by the
    // body's own y of 0 within one frame.
    EXPECT_NEAR(dynamic->GetPosition().y, 0.0f, 1e-3f);
}

TEST_F(PhysicsBodyTest, BodiesFollowTheirObjectsEnabledStateFromTheFrameAfterTheyAreMade)
{
    Handle<GameObject> object = AddPhysicsObject(mScene, "Sleeper", Vector2(0.0f, 0.0f), PhysicsComponent::Dynamic,
                                                 Shape::Rectangle, Vector2(50, 50));
    // Disabled before the first frame, so the body is made for an object that is already disabled.
    object->SetEnabled(false);
    Handle<PhysicsComponent> body = object->GetComponent<PhysicsComponent>();
    Frames(1);
    ASSERT_TRUE(body->BodyValid());
    // The frame that makes the body leaves it enabled; the object's state is passed on in the
    // following frame.
    EXPECT_TRUE(b2Body_IsEnabled(body->GetBodyId()));
    Frames(1);
    EXPECT_FALSE(b2Body_IsEnabled(body->GetBodyId()));
    // A disabled body neither falls nor wakes, but its pose is still written back.
    const float y = object->GetPosition().y;
    // This move must not stick. The body's pose is written back over it, so the object returns to
    // the height it had before.
    object->SetPosition(Vector2(0.0f, 500.0f));
    Frames(10);
    EXPECT_NEAR(object->GetPosition().y, y, 1e-3f);
    // Enabling the object again must bring the body back without making a new one by hand, and the
    // fall carries on from the old height.
    object->SetEnabled(true);
    Frames(10);
    EXPECT_TRUE(b2Body_IsEnabled(body->GetBodyId()));
    EXPECT_LT(object->GetPosition().y, y - 1.0f);
}

TEST_F(PhysicsBodyTest, BehaviourOutsideTheThreeKindsMakesAStaticBody)
{
    const int32_t behaviours[] = {3, -1, 1000};
    std::vector<Handle<GameObject>> objects;
    float x = 0.0f;
    for (int32_t behaviour : behaviours)
    {
        objects.push_back(
            AddPhysicsObject(mScene, "Odd", Vector2(x, 0.0f), behaviour, Shape::Rectangle, Vector2(50, 50)));
        x += 500.0f;
    }
    // Gravity is left on here, so within 30 frames a body wrongly made dynamic would have dropped
    // away from y = 0.
    Frames(30);
    for (size_t i = 0; i < objects.size(); ++i)
    {
        // objects was filled in the order of behaviours, so one index serves both.
        SCOPED_TRACE(behaviours[i]);
        EXPECT_EQ(b2Body_GetType(objects[i]->GetComponent<PhysicsComponent>()->GetBodyId()), b2_staticBody);
        EXPECT_NEAR(objects[i]->GetPosition().y, 0.0f, 1e-4f);
    }
}

TEST_F(PhysicsBodyTest, IdentifiersOfDestroyedBodiesAndWorldsAnswerInvalid)
{
    Handle<GameObject> object = AddPhysicsObject(mScene, "Doomed", Vector2(0.0f, 0.0f), PhysicsComponent::Dynamic,
                                                 Shape::Rectangle, Vector2(50, 50));
    Handle<GameObject> other = AddPhysicsObject(mScene, "Survivor", Vector2(500.0f, 0.0f), PhysicsComponent::Dynamic,
                                                Shape::Rectangle, Vector2(50, 50));
    Frames(2);
    Handle<PhysicsComponent> body = object->GetComponent<PhysicsComponent>();
    // Both identifiers are copied out now, because they are needed after the component has gone.
    const b2BodyId bodyId = body->GetBodyId();
    const b2ShapeId shapeId = object->GetComponent<Shape>()->GetShapeId();
    ASSERT_TRUE(b2Body_IsValid(bodyId));
    ASSERT_TRUE(object->RemoveComponent(Handle<GameComponent>(body.Get())));
    // Lets go of the test's own handle as well, so that it does not hold on to the removed
    // component.
    body.Clear();
    EXPECT_FALSE(b2Body_IsValid(bodyId));
    EXPECT_FALSE(b2Shape_IsValid(shapeId)) << "the shape went with its body";
    // The shape component stays on its object; only the Box2D shape behind it is gone.
    EXPECT_FALSE(object->GetComponent<Shape>()->ShapeValid());
    // Asking a dead identifier for its mass has to give 0 and not stop the program.
    EXPECT_EQ(b2Body_GetMass(bodyId), 0.0f);
    // The object now has a shape but no body, and frames have to run through that state.
    Frames(2);

    // Without a world every body is gone; pushes wait again and nothing is made.
    Handle<PhysicsComponent> survivor = other->GetComponent<PhysicsComponent>();
    const b2BodyId survivorId = survivor->GetBodyId();
    // The world goes while the survivor's component still holds its body's identifier, which must
    // turn invalid at the same moment.
    mPhysics->DestroyWorld();
    EXPECT_FALSE(b2Body_IsValid(survivorId));
    // With no body to push, the impulse waits just as it does before a body is first made, and the
    // velocity reads 0.
    survivor->ApplyImpulse(5.0f, 0.0f);
    EXPECT_EQ(survivor->GetPendingImpulse(), Vector2(5.0f, 0.0f));
    EXPECT_EQ(survivor->GetVelocity(), Vector2(0.0f, 0.0f));
    Frames(2);
    // Running frames does not bring the world back, so no new body is made for the component.
    EXPECT_FALSE(survivor->BodyValid());
}

// The same falling stack, built and run twice in fresh instances, ends in the same place to the bit.
TEST_F(PhysicsBodyTest, AHeadlessRunOfAFallingStackIsDeterministic)
{
    // Returns the final pose as a flat list with three numbers for each box: x, y and rotation. A
    // flat list lets two runs be compared in a single step.
    const auto run = [this]()
    {
        const BoxStack stack = BuildFallingBoxStack(mScene, 12);
        Frames(240);
        std::vector<float> pose;
        for (const Handle<GameObject>& box : stack.boxes)
        {
            pose.push_back(box->GetPosition().x);
            pose.push_back(box->GetPosition().y);
            pose.push_back(box->GetRotation());
        }
        return pose;
    };
    const std::vector<float> first = run();
    // The whole fixture is replaced between the runs, so the second one cannot inherit bodies,
    // contacts or leftover time from the first.
    TearDown();
    SetUp();
    const std::vector<float> second = run();
    // An exact comparison on purpose: a tolerance would hide the small differences that grow into
    // different results over a longer run.
    EXPECT_EQ(first, second);
    // Starting at 1 and going up by 3 picks out the y values, at 1, 4, 7 and so on. This guards
    // against two runs that agree only because the boxes fell through the ground in both.
    for (size_t i = 1; i < first.size(); i += 3)
    {
        EXPECT_GT(first[i], 0.0f) << "every box rests above the ground";
    }
}
} // namespace
} // namespace Tvr::Test
