/*
 * Checks that constraint components on game objects become working Box2D distance and hinge
 * joints. Each test places bodies with Ball, links them with Join, adjusts the constraint, and
 * then runs frames so that the physics step can create and move things. Only after that are joint
 * ids read and handed to Box2D's own getters. Scene positions and pins are in units, 100 to a
 * Box2D metre, so 300 units is expected back as 3.0, and degrees are expected back as radians.
 */
#include "engine/components/PhysicsComponent.h"
#include "engine/components/PhysicsConstraintComponent.h"
#include "engine/components/PhysicsShapeComponent.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/PhysicsAdapter.h"
#include "tests/physics/PhysicsFixture.h"
#include "tests/physics/PhysicsScenes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Tvr::Test
{
namespace
{
constexpr float kPi = 3.14159265f;
// Pi / 180 as a float; multiplying by it turns the degrees given to a constraint into the radians
// Box2D reports.
constexpr float kDegree = 0.01745329238474369f;
using Shape = PhysicsShapeComponent;
using Constraint = PhysicsConstraintComponent;

class PhysicsJointTest : public PhysicsSceneTest
{
protected:
    // The size of 40 gives a sphere of radius 20, since AddShape halves size.x. Balls whose
    // centres are 100 units apart therefore start with a gap of 60 and do not touch.
    Handle<GameObject> Ball(const char* name, Vector2 position, int32_t behaviour = PhysicsComponent::Dynamic)
    {
        return AddPhysicsObject(mScene, name, position, behaviour, Shape::Sphere, Vector2(40.0f, 40.0f));
    }

    // The constraint component lives on A, so A's enabled state governs it. Both ends are stored
    // as persistent identifiers rather than handles, which lets a test join objects before they
    // have a physics body.
    Handle<Constraint> Join(const Handle<GameObject>& a, const Handle<GameObject>& b, int32_t type)
    {
        Handle<Constraint> constraint = a->AddComponent<Constraint>();
        constraint->SetContactType(type);
        constraint->GetBodyAReference()->SetValue(a->GetPersistentIdentifier());
        // An empty handle for B is stored as identifier 0, which leaves that end of the constraint
        // unset.
        constraint->GetBodyBReference()->SetValue(b.Valid() ? b->GetPersistentIdentifier() : 0);
        return constraint;
    }
};

TEST_F(PhysicsJointTest, DistanceJointsRestAtTheDistanceBetweenTheTurnedPins)
{
    struct Row
    {
        const char* name;
        Vector2 b;
        float rotationA;
        Vector2 pinA;
        float length;
    };
    const Row rows[] = {
        {"300 units apart with zero pins", {300.0f, 0.0f}, 0.0f, {0.0f, 0.0f}, 3.0f},
        // Turned 90 degrees, pin (10, 0) sits at (0, -10): 100 units above B.
        {"a pin on an object turned 90 degrees", {0.0f, -110.0f}, 90.0f, {10.0f, 0.0f}, 1.0f},
    };
    float x = 0.0f;
    std::vector<Handle<Constraint>> constraints;
    for (const Row& row : rows)
    {
        Handle<GameObject> a = Ball("A", Vector2(x, 0.0f), PhysicsComponent::StaticBackground);
        a->SetRotation(row.rotationA);
        Handle<GameObject> b = Ball("B", Vector2(x, 0.0f) + row.b);
        Handle<Constraint> joint = Join(a, b, Constraint::Distance);
        joint->SetPinA(row.pinA.x, row.pinA.y);
        constraints.push_back(joint);
        // Rows share one world, so each pair is built 2,000 units from the last to keep them from
        // touching.
        x += 2000.0f;
    }
    Frames(1);
    for (size_t i = 0; i < std::size(rows); ++i)
    {
        SCOPED_TRACE(rows[i].name);
        ASSERT_TRUE(constraints[i]->JointValid()) << "bodies and joints appear in the same frame";
        // GetLength is the joint's rest length, not the current gap, so B's movement during the
        // frame does not disturb the comparison.
        EXPECT_NEAR(b2DistanceJoint_GetLength(constraints[i]->GetJointId()), rows[i].length, 1e-4f);
    }
    // The turn affects only the rest length: the local frame keeps 10 units as 0.1 on x,
    // unrotated.
    EXPECT_NEAR(b2Joint_GetLocalFrameA(constraints[1]->GetJointId()).p.x, 0.1f, 1e-6f) << "the pin as entered";
}

// The bob starts level with the pivot, 300 units to the side, so gravity swings it down an arc
// whose bottom is near y = -300.
TEST_F(PhysicsJointTest, ARigidRodKeepsItsLengthWhileItsBodySwings)
{
    Handle<GameObject> pivot = Ball("Pivot", Vector2(0.0f, 0.0f), PhysicsComponent::StaticBackground);
    Handle<GameObject> bob = Ball("Bob", Vector2(300.0f, 0.0f));
    Handle<Constraint> rod = Join(pivot, bob, Constraint::Distance);
    float lowest = 0.0f;
    for (int frame = 0; frame < 120; ++frame)
    {
        Frames(1);
        ASSERT_TRUE(rod->JointValid());
        EXPECT_NEAR(b2DistanceJoint_GetCurrentLength(rod->GetJointId()), 3.0f, 0.02f);
        // The minimum is kept over all frames because the bob may already be rising again when the
        // loop ends.
        lowest = std::min(lowest, bob->GetPosition().y);
    }
    EXPECT_LT(lowest, -250.0f) << "the bob swung down";
}

// A soft spring between a fixed anchor and a 1 kg ball, set moving along the spring: it swings about the
// rest length at the spring's frequency. A frequency of 0 holds nothing back.
TEST_F(PhysicsJointTest, ASoftSpringOscillatesNearItsFrequency)
{
    // With gravity on, the balls would also fall, and the length would no longer show the spring
    // alone.
    mPhysics->SetGravity(0.0f, 0.0f);
    struct Row
    {
        float hertz;
        Handle<Constraint> spring;
        Handle<GameObject> ball;
        std::vector<int> crossings;
    };
    Row rows[] = {{2.0f, {}, {}, {}}, {0.0f, {}, {}, {}}};
    float y = 0.0f;
    for (Row& row : rows)
    {
        Handle<GameObject> anchor = Ball("Anchor", Vector2(0.0f, y), PhysicsComponent::StaticBackground);
        row.ball = AddPhysicsObject(mScene, "Ball", Vector2(300.0f, y), PhysicsComponent::Dynamic, Shape::Rectangle,
                                    Vector2(100.0f, 100.0f), 1.0);
        row.ball->GetComponent<PhysicsComponent>()->SetVelocity(100.0f, 0.0f);
        row.spring = Join(anchor, row.ball, Constraint::Distance);
        row.spring->SetSoftSpring(true);
        row.spring->GetSpringFrequencyReference() = ValueReference(row.hertz);
        y += 2000.0f;
    }
    float previous[2] = {0.0f, 0.0f};
    for (int frame = 1; frame <= 180; ++frame)
    {
        Frames(1);
        for (int i = 0; i < 2; ++i)
        {
            const float stretch = b2DistanceJoint_GetCurrentLength(rows[i].spring->GetJointId()) - 3.0f;
            // previous starts at 0, which counts as not stretched, so the first outward move would
            // be recorded as a crossing. Skipping the early frames prevents that; otherwise the
            // free ball's list could not stay empty.
            if (frame > 2 && (stretch > 0.0f) != (previous[i] > 0.0f))
            {
                rows[i].crossings.push_back(frame);
            }
            previous[i] = stretch;
        }
    }
    const std::vector<int>& crossings = rows[0].crossings;
    // Three seconds at 2 Hz give about 12 crossings. Requiring 6 also keeps front() and back()
    // below from reading an empty vector.
    ASSERT_GE(crossings.size(), 6u);
    // Two crossings a period.
    const float seconds = static_cast<float>(crossings.back() - crossings.front()) / 60.0f;
    // n crossings enclose n - 1 half periods. For example, 12 crossings spread over 165 frames
    // take 2.75 seconds, and 0.5 * 11 / 2.75 = 2 Hz.
    const float hertz = 0.5f * static_cast<float>(crossings.size() - 1) / seconds;
    EXPECT_NEAR(hertz, 2.0f, 0.2f);
    EXPECT_TRUE(rows[1].crossings.empty());
    // At 100 units a second for 180 frames the free ball goes from 3 to about 6, well past 5.
    EXPECT_GT(b2DistanceJoint_GetCurrentLength(rows[1].spring->GetJointId()), 5.0f) << "drifted off freely";
}

TEST_F(PhysicsJointTest, HingesTakeTheirPinsAndOrderedClampedLimits)
{
    struct Row
    {
        const char* name;
        bool limit;
        double minimum;
        double maximum;
        float lower;
        float upper;
    };
    const Row rows[] = {
        {"limits in order", true, -30.0, 90.0, -30.0f * kDegree, 90.0f * kDegree},
        {"swapped limits are put in order", true, 90.0, -30.0, -30.0f * kDegree, 90.0f * kDegree},
        {"limits beyond a half turn are clamped", true, -400.0, 720.0, -kPi, kPi},
        {"no limit", false, 0.0, 0.0, 0.0f, 0.0f},
    };
    std::vector<Handle<Constraint>> hinges;
    float x = 0.0f;
    for (const Row& row : rows)
    {
        Handle<GameObject> a = Ball("A", Vector2(x, 0.0f), PhysicsComponent::StaticBackground);
        Handle<GameObject> b = Ball("B", Vector2(x + 100.0f, 0.0f));
        Handle<Constraint> hinge = Join(a, b, Constraint::Hinge);
        hinge->SetPinA(20.0f, 0.0f);
        hinge->SetLimitAngle(row.limit);
        hinge->GetMinAngleReference() = ValueReference(row.minimum);
        hinge->GetMaxAngleReference() = ValueReference(row.maximum);
        hinges.push_back(hinge);
        x += 1000.0f;
    }
    Frames(1);
    for (size_t i = 0; i < std::size(rows); ++i)
    {
        SCOPED_TRACE(rows[i].name);
        const b2JointId joint = hinges[i]->GetJointId();
        // Box2D's getters need a live joint, so the row stops here if none was made.
        ASSERT_TRUE(b2Joint_IsValid(joint));
        EXPECT_EQ(b2RevoluteJoint_IsLimitEnabled(joint), rows[i].limit);
        if (rows[i].limit)
        {
            EXPECT_NEAR(b2RevoluteJoint_GetLowerLimit(joint), rows[i].lower, 1e-5f);
            EXPECT_NEAR(b2RevoluteJoint_GetUpperLimit(joint), rows[i].upper, 1e-5f);
        }
        // Pin (20, 0) on A; B 100 units to the right holds the same point at (-80, 0).
        EXPECT_NEAR(b2Joint_GetLocalFrameA(joint).p.x, 0.2f, 1e-6f);
        // Local frames are relative to each body, so the frame of falling before this check does
        // not change them.
        EXPECT_NEAR(b2Joint_GetLocalFrameB(joint).p.x, -0.8f, 1e-6f);
        EXPECT_NEAR(b2Joint_GetLocalFrameB(joint).p.y, 0.0f, 1e-6f);
        EXPECT_FALSE(b2Joint_GetCollideConnected(joint));
    }
}

// SetLimitAngle is not called here, so the test relies on a new hinge having its limit enabled.
TEST_F(PhysicsJointTest, ALimitedHingeHoldsItsBodyWithinTheLimits)
{
    Handle<GameObject> a = Ball("A", Vector2(0.0f, 0.0f), PhysicsComponent::StaticBackground);
    Handle<GameObject> b = Ball("B", Vector2(100.0f, 0.0f));
    Handle<Constraint> hinge = Join(a, b, Constraint::Hinge);
    hinge->GetMinAngleReference() = ValueReference(-20.0);
    hinge->GetMaxAngleReference() = ValueReference(20.0);
    Frames(120);
    const float angle = b2RevoluteJoint_GetAngle(hinge->GetJointId());
    // The absolute value makes the direction of the fall irrelevant. The bound is 0.349 + 0.05
    // radians, about 23 degrees, leaving room for the solver to overshoot slightly.
    EXPECT_LE(std::fabs(angle), 20.0f * kDegree + 0.05f);
    EXPECT_GT(std::fabs(angle), 10.0f * kDegree) << "gravity pulled it to the limit";
    EXPECT_NEAR(a->GetPosition().Distance(b->GetPosition()), 100.0f, 1.0f);
}

TEST_F(PhysicsJointTest, JointsAreTriedEveryFrameUntilBothBodiesExist)
{
    Handle<GameObject> a = Ball("A", Vector2(0.0f, 0.0f), PhysicsComponent::StaticBackground);
    // B is built by hand instead of with Ball so that it has a shape but no body yet.
    Handle<GameObject> b = AddSceneObject(mScene, "B", Vector2(200.0f, 0.0f));
    AddShape(b, Shape::Sphere, Vector2(40.0f, 40.0f));
    Handle<Constraint> joint = Join(a, b, Constraint::Distance);
    Handle<GameObject> lonely = Ball("Lonely", Vector2(1000.0f, 0.0f));
    Handle<Constraint> unset = Join(lonely, Handle<GameObject>(), Constraint::Hinge);
    Frames(5);
    EXPECT_FALSE(joint->JointValid()) << "B has no physics body";
    EXPECT_FALSE(unset->JointValid());

    AddBody(b, PhysicsComponent::Dynamic);
    Frames(1);
    ASSERT_TRUE(joint->JointValid());
    // Box2D ids carry a generation count, so a later joint differs from this one even if it reuses
    // the same slot.
    const b2JointId first = joint->GetJointId();

    // Box2D takes the joint with B's body; it is made again once B has a body again.
    Handle<PhysicsComponent> body = b->GetComponent<PhysicsComponent>();
    ASSERT_TRUE(b->RemoveComponent(Handle<GameComponent>(body.Get())));
    body.Clear();
    // No frame runs between the removal and this check, so the joint has to disappear with the
    // body and not at the next step.
    EXPECT_FALSE(b2Joint_IsValid(first));
    Frames(3);
    EXPECT_FALSE(joint->JointValid());
    AddBody(b, PhysicsComponent::Dynamic);
    Frames(1);
    EXPECT_TRUE(joint->JointValid());
    EXPECT_NE(joint->GetJointId(), first);

    // A constraint on a disabled object waits too.
    Handle<GameObject> c = Ball("C", Vector2(3000.0f, 0.0f));
    Handle<Constraint> waiting = Join(c, a, Constraint::Distance);
    // Disabled before any frame has run, so no joint exists yet and the three frames must not
    // create one.
    c->SetEnabled(false);
    Frames(3);
    EXPECT_FALSE(waiting->JointValid());
    c->SetEnabled(true);
    Frames(1);
    EXPECT_TRUE(waiting->JointValid());
}
} // namespace
} // namespace Tvr::Test
