#include "engine/actions/CreateNavigationPathAction.h"
#include "engine/actions/FollowPathAction.h"
#include "engine/components/FollowPathComponent.h"
#include "engine/components/NavigationComponent.h"
#include "engine/components/NavigationSpaceComponent.h"
#include "engine/components/PathComponent.h"
#include "engine/core/Archive.h"
#include "engine/data/VariableDatabase.h"
#include "engine/scene/GameObjectReference.h"
#include "tests/actions/MotionActionsFixture.h"

#include <gtest/gtest.h>

namespace Tvr::Test
{
namespace
{
constexpr const char* kNeeds = "** Create Navigation Path needs a character, an object with a Navigation Space "
                               "component, and an object with a Path component.";

class PathActionsTest : public MotionActionsFixture
{
protected:
    void SetUp() override
    {
        MotionActionsFixture::SetUp();
        UseLoggingInstance();
        mWalker = AddObject("Walker");
        // A straight path 100 units long.
        mPathObject = AddObject("Track");
        mPathObject->AddComponent<PathComponent>()->SetPoints(mPathObject, {{0.0f, 0.0f}, {100.0f, 0.0f}});
    }
    void TearDown() override
    {
        mWalker.Clear();
        mPathObject.Clear();
        MotionActionsFixture::TearDown();
    }

    // Follows the track at the speed, in world units per second.
    Handle<FollowPathAction> AddFollow(const Handle<ActionSequence>& sequence, int32_t loop, bool wait)
    {
        Handle<FollowPathAction> follow = sequence->AddAction<FollowPathAction>();
        follow->GetTarget()->SetValue(mWalker->GetPersistentIdentifier());
        follow->GetPath()->SetValue(mPathObject->GetPersistentIdentifier());
        follow->SetLoopType(loop);
        follow->SetSpeedUnits(1);
        follow->GetSpeed() = ValueReference(100.0);
        follow->SetWait(wait);
        return follow;
    }

    // Rooms: a 400 x 200 hall, and a separate 100 x 100 closet far to the right that no route reaches.
    void BuildNavigationWorld()
    {
        mSpaceObject = AddObject("Space");
        Handle<NavigationSpaceComponent> space = mSpaceObject->AddComponent<NavigationSpaceComponent>();
        Handle<GameObject> hall = AddObject("Hall");
        hall->SetBounds(Region{{-200.0f, -100.0f}, {-200.0f, 100.0f}, {200.0f, 100.0f}, {200.0f, -100.0f}});
        hall->SetPosition({200.0f, 100.0f});
        space->AddRegion(hall);
        mWalker->SetPosition({50.0f, 100.0f});
    }

    Handle<CreateNavigationPathAction> AddNavigate(const Handle<ActionSequence>& sequence, Vector2 target)
    {
        Handle<CreateNavigationPathAction> navigate = sequence->AddAction<CreateNavigationPathAction>();
        navigate->GetCharacter()->SetValue(mWalker->GetPersistentIdentifier());
        navigate->GetSpace()->SetValue(mSpaceObject->GetPersistentIdentifier());
        navigate->GetPath()->SetValue(mPathObject->GetPersistentIdentifier());
        navigate->GetTargetX() = ValueReference(target.x);
        navigate->GetTargetY() = ValueReference(target.y);
        navigate->GetRadius() = ValueReference(5.0);
        return navigate;
    }

    Handle<GameObject> mWalker;
    Handle<GameObject> mPathObject;
    Handle<GameObject> mSpaceObject;
};

TEST_F(PathActionsTest, OnceCompletesTheFrameAfterArrivalAndTakesItsFollowerOff)
{
    Handle<ActionSequence> sequence = MakeSequence();
    Handle<FollowPathAction> follow = AddFollow(sequence, 0, true);
    EXPECT_TRUE(
        follow->GetSummary()->Equals("Make Walker follow the path: Track at 100 World Units Per Second (Once)"));
    Start(sequence);
    EXPECT_EQ(CountComponents<FollowPathComponent>(mWalker), 1);
    // 100 units at 100 per second in quarter-second frames. The processor stops the follower in the frame
    // in which its progress passes the end; the action takes it off and goes on in the next.
    int stopped = -1;
    for (int frame = 1; frame <= 10 && !Done(); ++frame)
    {
        RunFrame();
        const Handle<FollowPathComponent>& follower = follow->GetFollower();
        if (stopped < 0 && follower.Valid() && !follower->Playing())
        {
            stopped = frame;
            EXPECT_FALSE(Done());
            EXPECT_EQ(CountComponents<FollowPathComponent>(mWalker), 1);
            EXPECT_NEAR(mWalker->GetPosition().x, 100.0f, 1e-3f);
        }
        if (Done())
        {
            EXPECT_EQ(frame, stopped + 1);
        }
    }
    EXPECT_GE(stopped, 4);
    EXPECT_TRUE(Done());
    EXPECT_EQ(CountComponents<FollowPathComponent>(mWalker), 0);
}

TEST_F(PathActionsTest, LoopingHoldsUntilTheTargetIsGoneAndFollowsTheSpeedVariable)
{
    Handle<VariableDatabase> variables = mScene->GetSceneVariables();
    const uint64_t speed = variables->Create("Speed", 40.0);
    Handle<ActionSequence> sequence = MakeSequence();
    Handle<FollowPathAction> follow = AddFollow(sequence, 1, true);
    follow->GetSpeed().LinkToVariable(speed, Handle<GameObjectReference>());
    Start(sequence);
    RunFrame();
    EXPECT_NEAR(mWalker->GetPosition().x, 10.0f, 0.5f);
    // A new speed takes effect in the next frame.
    variables->UpdateValue(speed, 80.0);
    RunFrame();
    EXPECT_NEAR(mWalker->GetPosition().x, 30.0f, 0.5f);
    Frames(20);
    EXPECT_FALSE(Done());
    mScene->RemoveObject(mWalker);
    Frames(2);
    EXPECT_TRUE(Done());
    EXPECT_TRUE(follow->Complete());
}

TEST_F(PathActionsTest, FollowPathWithoutTargetOrPathComponent)
{
    // An unset target completes at once and adds nothing.
    Handle<ActionSequence> unset = MakeSequence();
    Handle<FollowPathAction> nothing = AddFollow(unset, 0, true);
    nothing->GetTarget()->SetValue(0);
    Start(unset);
    EXPECT_TRUE(Done());
    EXPECT_EQ(CountComponents<FollowPathComponent>(mWalker), 0);

    // A path object without a path component still gets a follower, and nothing breaks.
    ProbeLog().clear();
    Handle<ActionSequence> bare = MakeSequence();
    Handle<FollowPathAction> follow = AddFollow(bare, 0, false);
    follow->GetPath()->SetValue(mOwner->GetPersistentIdentifier());
    Start(bare);
    EXPECT_TRUE(Done());
    Frames(8);
    EXPECT_EQ(mWalker->GetPosition(), Vector2::ZERO);
}

TEST_F(PathActionsTest, CreateNavigationPathWritesTheRouteIntoThePath)
{
    BuildNavigationWorld();
    Handle<ActionSequence> sequence = MakeSequence();
    Handle<CreateNavigationPathAction> navigate = AddNavigate(sequence, {350.0f, 150.0f});
    EXPECT_TRUE(navigate->GetSummary()->Equals("Create a navigation path for Walker to (350, 150) in Track"));
    Start(sequence);
    EXPECT_TRUE(Done());
    EXPECT_EQ(CountComponents<NavigationComponent>(mWalker), 1);
    Handle<PathComponent> path = mPathObject->GetComponent<PathComponent>();
    ASSERT_GE(path->GetPointCount(), 2);
    EXPECT_NEAR(path->GetPointPosition(0).x, 50.0f, 1.0f);
    const Vector2 last = path->GetPointPosition(path->GetPointCount() - 1);
    EXPECT_NEAR(last.x, 350.0f, 1.0f);
    EXPECT_NEAR(last.y, 150.0f, 1.0f);

    // A second run reuses the component.
    ProbeLog().clear();
    Start(sequence);
    EXPECT_EQ(CountComponents<NavigationComponent>(mWalker), 1);

    // A walker too wide for any place in the space: the route is where it stands, and that is logged.
    const uint64_t before = LogLines();
    Handle<ActionSequence> nowhere = MakeSequence();
    AddNavigate(nowhere, {300.0f, 100.0f})->GetRadius() = ValueReference(1000.0);
    Start(nowhere);
    const std::vector<std::string> errors = ErrorsSince(before);
    if (HasLog())
    {
        ASSERT_FALSE(errors.empty());
        EXPECT_NE(
            errors[0].find("** The navigation space 'Space' has nowhere for 'Walker' to stand, so it stays in place."),
            std::string::npos);
    }
    EXPECT_NEAR(path->GetPointPosition(0).x, 50.0f, 1e-3f);
    // Arrived at once: the processor removes the component.
    Frames(1);
    EXPECT_EQ(CountComponents<NavigationComponent>(mWalker), 0);
}

TEST_F(PathActionsTest, CreateNavigationPathNeedsItsThreeObjects)
{
    BuildNavigationWorld();
    Handle<GameObject> plain = AddObject("Plain");
    struct Row
    {
        const char* name;
        uint64_t character;
        uint64_t space;
        uint64_t path;
    };
    const Row rows[] = {
        {"no character", 0, mSpaceObject->GetPersistentIdentifier(), mPathObject->GetPersistentIdentifier()},
        {"no space component", mWalker->GetPersistentIdentifier(), plain->GetPersistentIdentifier(),
         mPathObject->GetPersistentIdentifier()},
        {"no path component", mWalker->GetPersistentIdentifier(), mSpaceObject->GetPersistentIdentifier(),
         plain->GetPersistentIdentifier()},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const uint64_t before = LogLines();
        Handle<ActionSequence> sequence = MakeSequence();
        Handle<CreateNavigationPathAction> navigate = AddNavigate(sequence, {300.0f, 100.0f});
        navigate->GetCharacter()->SetValue(row.character);
        navigate->GetSpace()->SetValue(row.space);
        navigate->GetPath()->SetValue(row.path);
        Start(sequence);
        const std::vector<std::string> errors = ErrorsSince(before);
        if (HasLog())
        {
            ASSERT_FALSE(errors.empty());
            EXPECT_NE(errors.back().find(kNeeds), std::string::npos);
        }
        EXPECT_EQ(CountComponents<NavigationComponent>(mWalker), 0);
        EXPECT_EQ(mPathObject->GetComponent<PathComponent>()->GetPointCount(), 2);
    }
    Handle<ActionSequence> fresh = MakeSequence();
    EXPECT_TRUE(fresh->AddAction<CreateNavigationPathAction>()->GetSummary()->Equals(
        "Create a navigation path for ???? to (0, 0) in ????"));
}
} // namespace
} // namespace Tvr::Test
