/*
 * Checks how a navigation request turns a space of two rooms into a route, when that route is
 * planned again and when the request ends. BuildWorld sets up the space, the path and the
 * character; Request adds the request component and plans at once, and Route reads the points back
 * from the path. The space counts its grid builds in a version number, and a request compares it
 * with the version it planned on. Running frames lets the scene rebuild the grid, replan and
 * remove requests that have arrived. The requests share one path object, so a later plan
 * overwrites an earlier route.
 */
#include "engine/components/FollowPathComponent.h"
#include "engine/components/NavigationComponent.h"
#include "engine/components/NavigationSpaceComponent.h"
#include "engine/components/PathComponent.h"
#include "engine/core/DebugManager.h"
#include "engine/scene/GameObject.h"
#include "tests/physics/PhysicsFixture.h"
#include "tests/physics/PhysicsScenes.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Tvr::Test
{
namespace
{
class NavigationTest : public PhysicsSceneTest
{
protected:
    void SetUp() override
    {
        PhysicsSceneTest::SetUp();
        // Kept apart from SetUp so that the editor test can build the same world again after
        // switching to another root.
        BuildWorld();
    }

    // Two rooms side by side, 400 x 200 and 200 x 200, a character in the first and a route object with
    // the path the routes are written into.
    void BuildWorld()
    {
        mSpaceObject = AddSceneObject(mScene, "Space", Vector2(0.0f, 0.0f), Vector2(10.0f, 10.0f));
        mSpace = mSpaceObject->AddComponent<NavigationSpaceComponent>();
        // Positions are centres: the hall covers x from 0 to 400 and the room from 400 to 600.
        // They meet at x = 400, which lets a route pass from one to the other.
        mHall = AddSceneObject(mScene, "Hall", Vector2(200.0f, 100.0f), Vector2(400.0f, 200.0f));
        mRoom = AddSceneObject(mScene, "Room", Vector2(500.0f, 100.0f), Vector2(200.0f, 200.0f));
        // The order counts: the hall becomes region 0 and the room region 1, and a test below
        // looks at the room by that index.
        mSpace->AddRegion(mHall);
        mSpace->AddRegion(mRoom);
        mRouteObject = AddSceneObject(mScene, "Route", Vector2(0.0f, 0.0f));
        mRoute = mRouteObject->AddComponent<PathComponent>();
        mHero = AddSceneObject(mScene, "Hero", Vector2(50.0f, 100.0f), Vector2(20.0f, 20.0f));
    }

    // The route as the path holds it: the world places of its points.
    std::vector<Vector2> Route() const
    {
        std::vector<Vector2> points;
        for (int i = 0; i < mRoute->GetPointCount(); ++i)
        {
            points.push_back(mRoute->GetPointPosition(i));
        }
        return points;
    }

    Handle<NavigationComponent> Request(const Handle<GameObject>& character, Vector2 target, float radius = 5.0f)
    {
        Handle<NavigationComponent> navigation = character->AddComponent<NavigationComponent>();
        navigation->SetRequest(mSpaceObject, mRouteObject, target, radius, false);
        // Planning here and not in a frame lets the caller look at the route and the destination
        // straight away.
        navigation->CreatePath(character);
        return navigation;
    }

    void TearDown() override
    {
        // The handles are dropped before the base class tears down, so none of them still holds on
        // to the old scene. The editor test calls this halfway and then fills the same members
        // again.
        mSpace.Clear();
        mRoute.Clear();
        mSpaceObject.Clear();
        mHall.Clear();
        mRoom.Clear();
        mRouteObject.Clear();
        mHero.Clear();
        PhysicsSceneTest::TearDown();
    }

    Handle<GameObject> mSpaceObject;
    Handle<NavigationSpaceComponent> mSpace;
    Handle<GameObject> mHall;
    Handle<GameObject> mRoom;
    Handle<GameObject> mRouteObject;
    Handle<PathComponent> mRoute;
    Handle<GameObject> mHero;
};

TEST_F(NavigationTest, AGapOf20MakesCellsOf13Point2AndTheGridIsRebuiltAtMostOnceAFrame)
{
    // Refresh is called by hand in this test, which gives full control over how many times it runs
    // in a frame.
    mSpace->Refresh(mSpaceObject);
    // 13.2 is 0.66 of the gap of 20 that a new space starts with.
    EXPECT_FLOAT_EQ(mSpace->GetBuiltCellSize(), 13.2f);
    EXPECT_FLOAT_EQ(mSpace->GetGrid().GetCellSize(), 13.2f);
    EXPECT_FALSE(mSpace->GetGrid().IsEmpty());
    EXPECT_EQ(mSpace->GetVersion(), 1u);

    // A change within the same frame waits for the next one.
    mRoom->SetPosition(Vector2(520.0f, 100.0f));
    mSpace->Refresh(mSpaceObject);
    EXPECT_EQ(mSpace->GetVersion(), 1u);
    // The room moved in the previous frame. That change was held back, not lost, so the next
    // Refresh raises the version to 2.
    mRoot->GetTimeManager()->NextFrame();
    mSpace->Refresh(mSpaceObject);
    EXPECT_EQ(mSpace->GetVersion(), 2u);
    // Nothing changed: no rebuild.
    mRoot->GetTimeManager()->NextFrame();
    mSpace->Refresh(mSpaceObject);
    EXPECT_EQ(mSpace->GetVersion(), 2u);
    // A new minimum gap asks for a rebuild just as a moved region does.
    mSpace->GetMinimumGapReference() = ValueReference(30.0);
    mRoot->GetTimeManager()->NextFrame();
    mSpace->Refresh(mSpaceObject);
    EXPECT_EQ(mSpace->GetVersion(), 3u);
}

TEST_F(NavigationTest, DisablingARegionReplansEveryRequestOnTheSpace)
{
    // The hero's follower walks the route path; standing still, it shows every new plan by starting over.
    Handle<FollowPathComponent> follower = mHero->AddComponent<FollowPathComponent>();
    follower->SetPathReference(
        GameObjectReference::CreateMonitoredReference(mRouteObject->GetPersistentIdentifier(), mPool));
    // At speed 0 the follower stays where SetProgress puts it, so a progress that drops from 0.5
    // to 0 can only come from a new plan. The 0.5 has to be set again after each plan.
    follower->GetSpeed() = ValueReference(0.0);
    follower->Play();
    follower->SetProgress(0.5f);

    Handle<NavigationComponent> navigation = Request(mHero, Vector2(550.0f, 100.0f));
    ASSERT_GE(Route().size(), 2u);
    EXPECT_EQ(Route().front(), Vector2(50.0f, 100.0f)) << "the route starts at the character";
    EXPECT_EQ(Route().back(), Vector2(550.0f, 100.0f)) << "a reachable goal ends the route";
    EXPECT_EQ(navigation->GetDestination(), Vector2(550.0f, 100.0f));
    EXPECT_EQ(follower->GetProgress(), 0.0f) << "a playing follower starts the new route";
    follower->SetProgress(0.5f);
    Frames(3);
    EXPECT_EQ(follower->GetProgress(), 0.5f) << "an unchanged space plans nothing";
    // Taken after the frames, when the follower has put the hero halfway along the route. The next
    // plan has to start from here and not from the old start.
    const Vector2 midway = mHero->GetPosition();
    EXPECT_EQ(midway, mRoute->GetPositionOnPath(0.5f)) << "the follower walks the planned route";

    mRoom->SetEnabled(false);
    std::vector<Region> gathered;
    mSpace->GatherRegions(mSpaceObject, gathered);
    ASSERT_EQ(gathered.size(), 2u);
    EXPECT_EQ(gathered[1].GetPointCount(), 0u) << "a disabled region is empty but keeps its place";
    Frames(1);
    EXPECT_EQ(follower->GetProgress(), 0.0f) << "replanned";
    // The request notes the version it planned on; while the two numbers agree, further frames
    // plan nothing.
    EXPECT_EQ(navigation->GetSpaceVersion(), mSpace->GetVersion());
    EXPECT_EQ(Route().front(), midway) << "planned from where the character stands";
    // The hall ends at x = 400, and the limit of 401 leaves one unit of slack.
    EXPECT_LT(Route().back().x, 401.0f) << "the room is gone: the route ends in the hall";

    follower->SetProgress(0.5f);
    mRoom->SetEnabled(true);
    Frames(1);
    EXPECT_EQ(follower->GetProgress(), 0.0f) << "replanned";
    EXPECT_EQ(Route().back(), Vector2(550.0f, 100.0f));
}

TEST_F(NavigationTest, ArrivalIsWithinAHundredthOfAUnitAndEndsTheRequestAfterTheWalk)
{
    Handle<NavigationComponent> navigation = Request(mHero, Vector2(300.0f, 100.0f));
    const Vector2 destination = navigation->GetDestination();
    const struct
    {
        // Distance from the destination along x. With a limit of 0.01, an offset of 0.005 has
        // arrived, while 0.02 on either side has not.
        float offset;
        bool arrived;
    } rows[] = {{0.0f, true}, {0.005f, true}, {0.02f, false}, {-0.02f, false}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.offset);
        // No frame runs inside this loop, so the request is still there for the later rows
        // although the first ones have arrived.
        mHero->SetPosition(destination + Vector2(row.offset, 0.0f));
        EXPECT_EQ(navigation->Arrived(mHero), row.arrived);
    }

    // A second character arriving in the same frame leaves too.
    Handle<GameObject> sidekick = AddSceneObject(mScene, "Sidekick", Vector2(60.0f, 120.0f));
    // This plan overwrites the hero's route in the shared path. The hero's request must still end
    // at its own destination, saved above.
    Handle<NavigationComponent> other = Request(sidekick, Vector2(100.0f, 100.0f));
    // Takes the hero 250 units away from its target, so the two frames must leave its request in
    // place.
    mHero->SetPosition(Vector2(50.0f, 100.0f));
    Frames(2);
    EXPECT_TRUE(mHero->GetComponent<NavigationComponent>().Valid()) << "still walking";
    mHero->SetPosition(destination);
    sidekick->SetPosition(other->GetDestination());
    // Both requests end in this one frame; removing the first must not make the second one wait or
    // be skipped.
    Frames(1);
    EXPECT_FALSE(mHero->GetComponent<NavigationComponent>().Valid());
    EXPECT_FALSE(sidekick->GetComponent<NavigationComponent>().Valid());
    EXPECT_FALSE(Route().empty()) << "the route stays in the path";
}

TEST_F(NavigationTest, ACharacterWithNowhereToStandStaysAndLosesItsRequestAtOnce)
{
    struct Row
    {
        const char* name;
        double gap;
        float radius;
    };
    // The largest room is 400 units wide, so a radius of 1000 fits nowhere. The other two rows
    // leave the space without a grid to plan on.
    const Row rows[] = {
        {"wider than every room", 20.0, 1000.0f},
        {"a gap of 0 prepares no grid", 0.0, 5.0f},
        {"a negative gap prepares no grid", -5.0, 5.0f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        mSpace->GetMinimumGapReference() = ValueReference(row.gap);
        // Gives the space a frame to take up the new gap before the request is planned.
        Frames(1);
        const Vector2 start = mHero->GetPosition();
        Handle<NavigationComponent> navigation = Request(mHero, Vector2(300.0f, 100.0f), row.radius);
        const std::vector<Vector2> route = Route();
        // The path gets a start and an end even here, both at the character's place, so the
        // request has arrived without a step.
        ASSERT_EQ(route.size(), 2u);
        EXPECT_EQ(route[0], start);
        EXPECT_EQ(route[1], start);
        EXPECT_TRUE(navigation->Arrived(mHero));
        // Removes the finished request, which also leaves the hero free for the next row's
        // request.
        Frames(1);
        EXPECT_FALSE(mHero->GetComponent<NavigationComponent>().Valid());
    }
}

TEST_F(NavigationTest, RequestsWithoutASpaceOrPathComponentDoNothing)
{
    // Has neither a space nor a path component; it stands in for the space first and for the route
    // object after that.
    Handle<GameObject> bare = AddSceneObject(mScene, "Bare", Vector2(0.0f, 0.0f));
    Handle<NavigationComponent> navigation = mHero->AddComponent<NavigationComponent>();
    navigation->SetRequest(bare, mRouteObject, Vector2(300.0f, 100.0f), 5.0f, false);
    navigation->CreatePath(mHero);
    navigation->SetRequest(mSpaceObject, bare, Vector2(300.0f, 100.0f), 5.0f, false);
    navigation->CreatePath(mHero);
    navigation->RebuildPathIfSpaceChanged(mHero);
    EXPECT_EQ(mRoute->GetPointCount(), 0);
    // Still zero although the target was (300, 100): the destination is set by planning, not by
    // SetRequest.
    EXPECT_EQ(navigation->GetDestination(), Vector2(0.0f, 0.0f));
}

#ifdef TVR_EDITOR_BUILD
// The authoring messages reach the log of a play-in-editor player word for word.
TEST_F(NavigationTest, NowhereToStandAndTooLargeAreReportedWordForWord)
{
    TempFolder folder;
    Handle<AppRoot> editor = GetEditorRoot(true);
    editor->GetDebugManager()->SetDebugFileName((folder / "log").c_str());
    // The world from SetUp has to go before the root is switched. BuildWorld then fills the
    // player's scene.
    TearDown();
    UseRoot(GetEditorPlayerRoot(true, 1));
    BuildWorld();
    Handle<DebugManager> debug = mRoot->GetDebugManager();
    ASSERT_TRUE(debug.Valid());
    // Lines logged up to here belong to the set-up and are left out of the search.
    const uint64_t before = debug->GetLineCount();

    Request(mHero, Vector2(300.0f, 100.0f), 1000.0f);
    // A hall 100000 units on a side. Even cells as wide as the gap of 1.5 would number about
    // 66,667 a side, more than four billion in all.
    mHall->SetBounds(
        Region{{-50000.0f, -50000.0f}, {-50000.0f, 50000.0f}, {50000.0f, 50000.0f}, {50000.0f, -50000.0f}});
    mSpace->GetMinimumGapReference() = ValueReference(1.5);
    Frames(1);

    std::vector<std::string> errors;
    for (uint64_t line = before; line < debug->GetLineCount(); ++line)
    {
        if (debug->GetLogTagAbsolute(static_cast<int>(line)) == DebugTag::Error)
        {
            errors.emplace_back(debug->GetLogTextAbsolute(static_cast<int>(line)));
        }
    }
    // The order is fixed by the steps above: the request fails at once, and the oversized grid is
    // reported in the frame after it.
    ASSERT_GE(errors.size(), 2u);
    EXPECT_NE(errors[0].find("** The navigation space 'Space' has nowhere for 'Hero' to stand, so it stays in place."),
              std::string::npos);
    EXPECT_NE(errors[1].find("** The navigation space 'Space' is too large to prepare at a minimum gap of 1.5. Use a "
                             "larger minimum gap, or a smaller space."),
              std::string::npos);
    EXPECT_TRUE(mSpace->GetGrid().IsEmpty());
    // Clean-up runs from the inside out: the log handle, the player's world, the editor handle,
    // then instance 0. SetUp at the end gives the fixture a normal world again for its own
    // TearDown.
    debug.Clear();
    TearDown();
    editor.Clear();
    AppRoot::DeleteInstance(0);
    SetUp();
}
#endif
} // namespace
} // namespace Tvr::Test
