#include "engine/components/FollowPathComponent.h"
#include "engine/components/PathComponent.h"
#include "engine/core/Archive.h"
#include "engine/core/Fields.h"
#include "engine/scene/GameObjectReference.h"
#include "tests/motion/MotionFixture.h"

#include <vector>

namespace Tvr::Test
{
namespace
{
class PathTest : public MotionFixture
{
protected:
    // A path object at the origin whose points stand at the positions.
    Handle<GameObject> MakePath(const std::vector<Vector2>& positions, const char* name = "path")
    {
        Handle<GameObject> object = AddObject(name);
        object->AddComponent<PathComponent>()->SetPoints(object, positions);
        return object;
    }

    Handle<FollowPathComponent> Follow(const Handle<GameObject>& follower, const Handle<GameObject>& path, double speed,
                                       int32_t units, int32_t loop)
    {
        Handle<FollowPathComponent> follow = follower->AddComponent<FollowPathComponent>();
        follow->SetPathReference(GameObjectReference::CreateMonitoredReference(path->GetPersistentIdentifier(), mPool));
        follow->GetSpeed() = ValueReference(speed);
        follow->SetSpeedUnits(units);
        follow->SetLoopType(loop);
        follow->Play();
        return follow;
    }

    static Handle<PathComponent> PathOf(const Handle<GameObject>& object)
    {
        return object->GetComponent<PathComponent>();
    }
};

void ExpectNear(const Vector2& actual, const Vector2& expected, float tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

TEST_F(PathTest, CatmullRomThroughThePointsWithRepeatedEnds)
{
    Handle<PathComponent> two = PathOf(MakePath({{10.0f, 20.0f}, {30.0f, 60.0f}}));
    ExpectNear(two->GetPositionOnPath(0.0f), {10.0f, 20.0f}, 1e-4f);
    ExpectNear(two->GetPositionOnPath(1.0f), {30.0f, 60.0f}, 1e-4f);
    ExpectNear(two->GetPositionOnPath(0.5f), {20.0f, 40.0f}, 1e-4f);

    Handle<PathComponent> three = PathOf(MakePath({{0.0f, 0.0f}, {100.0f, 0.0f}, {200.0f, 100.0f}}));
    ExpectNear(three->GetPositionOnPath(0.5f), {100.0f, 0.0f}, 1e-4f);
    // Halfway along the first segment, with the first point repeated before it.
    ExpectNear(three->GetPositionOnPath(0.25f), {43.75f, -6.25f}, 1e-3f);

    Handle<PathComponent> one = PathOf(MakePath({{5.0f, 5.0f}}));
    EXPECT_EQ(one->GetPositionOnPath(0.5f), Vector2::ZERO);
    Handle<PathComponent> none = AddObject("none")->AddComponent<PathComponent>();
    EXPECT_EQ(none->GetPositionOnPath(0.0f), Vector2::ZERO);
    // Outside 0 .. 1 the curve stays on its end segments instead of reading past the points.
    ExpectNear(three->GetPositionOnPath(3.0f), {200.0f, 100.0f}, 1e-3f);
}

TEST_F(PathTest, AddPointStepsRightAndRemovePointKeepsTwo)
{
    Handle<GameObject> object = AddObject("path");
    object->SetLocalPosition({40.0f, 50.0f});
    Handle<PathComponent> path = object->AddComponent<PathComponent>();
    path->AddPoint(object);
    path->AddPoint(object);
    ASSERT_EQ(path->GetPointCount(), 2);
    EXPECT_EQ(path->GetPoint(0)->GetPosition(), Vector2(40.0f, 50.0f));
    EXPECT_EQ(path->GetPoint(1)->GetPosition(), Vector2(140.0f, 50.0f));
    EXPECT_STREQ(path->GetPoint(1)->FindObject()->GetName()->CString(), "Spline Point");
    EXPECT_EQ(object->GetChildCount(), 2);
    EXPECT_FALSE(path->GetPoint(2).Valid());

    path->RemovePoint(0);
    EXPECT_EQ(path->GetPointCount(), 2);
    path->AddPoint(object);
    EXPECT_EQ(path->GetPoint(2)->GetPosition(), Vector2(240.0f, 50.0f));
    const Handle<GameObject> middle = path->GetPoint(1)->FindObject();
    path->RemovePoint(1);
    EXPECT_EQ(path->GetPointCount(), 2);
    EXPECT_FALSE(mScene->FindObjectByIdentifier(middle->GetPersistentIdentifier()).Valid());
    EXPECT_EQ(object->GetChildCount(), 2);
    path->RemovePoint(-1);
    path->RemovePoint(5);
    EXPECT_EQ(path->GetPointCount(), 2);
}

TEST_F(PathTest, SetPointsAndUpdatePointsFollowTheGivenLists)
{
    Handle<GameObject> object = MakePath({{0.0f, 0.0f}, {1.0f, 0.0f}, {2.0f, 0.0f}});
    Handle<PathComponent> path = PathOf(object);
    path->SetPoints(object, {{5.0f, 5.0f}});
    EXPECT_EQ(path->GetPointCount(), 1);
    EXPECT_EQ(object->GetChildCount(), 1);
    path->SetPoints(object, {{5.0f, 6.0f}, {7.0f, 8.0f}, {9.0f, 10.0f}});
    EXPECT_EQ(object->GetChildCount(), 3);
    EXPECT_EQ(path->GetPoint(2)->GetPosition(), Vector2(9.0f, 10.0f));

    std::vector<uint64_t> reversed;
    for (int i = path->GetPointCount() - 1; i >= 0; --i)
    {
        reversed.push_back(path->GetPoint(i)->GetPositionGameObjectIdentifier());
    }
    path->SetSplineChanged(false);
    path->UpdatePoints(reversed);
    EXPECT_TRUE(path->GetSplineChanged());
    EXPECT_EQ(path->GetPoint(0)->GetPosition(), Vector2(9.0f, 10.0f));
    EXPECT_EQ(path->GetPoint(2)->GetPosition(), Vector2(5.0f, 6.0f));
    EXPECT_EQ(object->GetChildCount(), 3);
    reversed.resize(1);
    path->UpdatePoints(reversed);
    EXPECT_EQ(path->GetPointCount(), 1);
    EXPECT_EQ(object->GetChildCount(), 3);
}

TEST_F(PathTest, PointMovesCountFromTheSquareRootOf0001)
{
    Handle<GameObject> object = MakePath({{0.0f, 0.0f}, {10.0f, 0.0f}});
    Handle<PathComponent> path = PathOf(object);
    EXPECT_TRUE(path->DidSplinePointsMove());
    EXPECT_FALSE(path->DidSplinePointsMove());
    path->GetPoint(1)->SetLocalPosition({10.03f, 0.0f});
    EXPECT_FALSE(path->DidSplinePointsMove());
    path->GetPoint(1)->SetLocalPosition({10.04f, 0.0f});
    EXPECT_TRUE(path->DidSplinePointsMove());
}

TEST_F(PathTest, WorldPositionsAreTakenOncePerFrame)
{
    Handle<GameObject> object = MakePath({{0.0f, 0.0f}, {10.0f, 0.0f}});
    Handle<PathComponent> path = PathOf(object);
    EXPECT_EQ(path->GetPointPosition(1), Vector2(10.0f, 0.0f));
    path->GetPoint(1)->FindObject()->SetLocalPosition({20.0f, 0.0f});
    EXPECT_EQ(path->GetPointPosition(1), Vector2(10.0f, 0.0f));
    path->SetSplineChanged(true);
    EXPECT_EQ(path->GetPointPosition(1), Vector2(20.0f, 0.0f));
}

TEST_F(PathTest, ArchiveKeepsThePointObjectsByIdentifier)
{
    Handle<GameObject> object = MakePath({{0.0f, 0.0f}, {1.0f, 0.0f}, {2.0f, 0.0f}});
    Handle<PathComponent> path = PathOf(object);
    path->SetDraw(true);
    path->GetThickness() = ValueReference(3.0);
    path->SetColor(Color::RED);
    Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(mPool));
    const int entry = path->Serialize(archive, -1, true);
    Handle<PathComponent> copy(ObjectTracker::CreateObject<PathComponent>(mPool));
    copy->Deserialize(archive, entry);
    ASSERT_EQ(copy->GetPointCount(), 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(copy->GetPoint(i)->GetPositionGameObjectIdentifier(),
                  path->GetPoint(i)->GetPositionGameObjectIdentifier());
    }
    EXPECT_TRUE(copy->GetSplineChanged());
    EXPECT_TRUE(copy->GetDraw());
    EXPECT_EQ(copy->GetThickness().GetLiteral(), 3.0);
    EXPECT_TRUE(copy->GetColor().Equal(Color::RED));
    // A bare entry gives the defaults.
    const int bare = archive->AddValue(MakeTypeID("PTHC"), -1, uint8_t{0});
    copy->Deserialize(archive, bare);
    EXPECT_EQ(copy->GetPointCount(), 0);
    EXPECT_EQ(copy->GetThickness().GetLiteral(), 1.0);
    EXPECT_TRUE(copy->GetColor().Equal(Color::BLACK));
}

TEST_F(PathTest, FollowerAtTwoPathsPerSecond)
{
    Handle<GameObject> path = MakePath({{0.0f, 0.0f}, {100.0f, 0.0f}, {200.0f, 100.0f}});
    Handle<GameObject> walker = AddObject("walker");
    Handle<FollowPathComponent> follow = Follow(walker, path, 2.0, FollowPathComponent::kPathsPerSecond, 0);
    RunFrames(1); // 0.25 s: progress 0.5
    EXPECT_EQ(follow->GetProgress(), 0.5f);
    ExpectNear(walker->GetPosition(), {100.0f, 0.0f}, 1e-3f);
    RunFrames(2); // 0.75 s: past the end, placed on it and stopped in the same frame
    ExpectNear(walker->GetPosition(), {200.0f, 100.0f}, 1e-3f);
    EXPECT_FALSE(follow->Playing());
    walker->SetLocalPosition(Vector2::ZERO);
    RunFrames(1);
    EXPECT_EQ(walker->GetPosition(), Vector2::ZERO);
}

TEST_F(PathTest, LoopAndPingPongPlaceByTheFraction)
{
    Handle<GameObject> path = MakePath({{0.0f, 0.0f}, {100.0f, 0.0f}});
    Handle<FollowPathComponent> follow = Follow(AddObject("walker"), path, 1.0, 0, FollowPathComponent::kLoopLoop);
    struct Row
    {
        int32_t loop;
        float progress;
        float t;
    };
    // Loop type 3 comes only from a damaged file: its parameter is kept on the curve.
    const Row rows[] = {{1, 1.25f, 0.25f}, {2, 1.25f, 0.75f}, {2, 2.25f, 0.25f}, {2, 0.5f, 0.5f},
                        {0, 3.0f, 1.0f},   {1, 2.0f, 0.0f},   {3, 0.5f, 0.5f},   {3, 1.5f, 1.0f}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.loop << " at " << row.progress);
        follow->SetLoopType(row.loop);
        follow->SetProgress(row.progress);
        ExpectNear(follow->GetValue(), PathOf(path)->GetPositionOnPath(row.t), 1e-4f);
    }
}

TEST_F(PathTest, WorldUnitsWalkTheChordsAndStopAtTheEnd)
{
    Handle<GameObject> path = MakePath({{0.0f, 0.0f}, {100.0f, 0.0f}});
    Handle<GameObject> walker = AddObject("walker");
    Handle<FollowPathComponent> follow =
        Follow(walker, path, 50.0, FollowPathComponent::kWorldUnitsPerSecond, FollowPathComponent::kLoopOnce);
    SetStep(1.0f);
    RunFrames(1);
    EXPECT_NEAR(walker->GetPosition().x, 50.0f, 0.02f);
    RunFrames(1);
    EXPECT_NEAR(walker->GetPosition().x, 100.0f, 0.02f);
    follow->SetLoopType(FollowPathComponent::kLoopLoop);

    // A step that would pass the end stops exactly on it; the next one continues in the next cycle.
    follow->SetProgress(0.9f);
    follow->AdvanceByDistance(500.0f);
    EXPECT_EQ(follow->GetProgress(), 1.0f);
    follow->AdvanceByDistance(25.0f);
    EXPECT_GT(follow->GetProgress(), 1.0f);
    EXPECT_NEAR(follow->GetValue().x, 25.0f, 0.02f);

    // Along a bent path the distance is measured on the chords between the points' places.
    Handle<GameObject> bent = MakePath({{0.0f, 0.0f}, {30.0f, 0.0f}, {30.0f, 40.0f}}, "bent");
    Handle<FollowPathComponent> along = Follow(AddObject("along"), bent, 1.0, 1, 0);
    along->AdvanceByDistance(30.0f);
    EXPECT_NEAR(along->GetProgress(), 0.5f, 1e-3f);
    along->AdvanceByDistance(20.0f);
    EXPECT_NEAR(along->GetValue().Distance({30.0f, 0.0f}), 20.0f, 0.02f);
}

TEST_F(PathTest, FollowersWithoutAPathOrWithBadSettings)
{
    Handle<GameObject> walker = AddObject("walker");
    walker->SetLocalPosition({7.0f, 7.0f});
    Handle<FollowPathComponent> lost = Follow(walker, AddObject("no path"), 10.0, 1, FollowPathComponent::kLoopLoop);
    RunFrames(1);
    EXPECT_EQ(walker->GetPosition(), Vector2::ZERO);
    EXPECT_EQ(lost->GetProgress(), 1.0f);
    RunFrames(1);
    EXPECT_EQ(lost->GetProgress(), 2.0f);

    Handle<GameObject> path = MakePath({{0.0f, 0.0f}, {100.0f, 0.0f}});
    Handle<GameObject> backwards = AddObject("backwards");
    Handle<FollowPathComponent> negative = Follow(backwards, path, -1.0, 0, 0);
    RunFrames(1);
    EXPECT_EQ(backwards->GetPosition(), Vector2::ZERO);
    EXPECT_FALSE(negative->Playing());
    Handle<FollowPathComponent> backwardsInUnits = Follow(AddObject("units"), path, -10.0, 1, 1);
    RunFrames(1);
    EXPECT_EQ(backwardsInUnits->GetProgress(), 0.0f);
    Handle<FollowPathComponent> still = Follow(AddObject("still"), path, 0.0, 0, 0);
    RunFrames(2);
    EXPECT_EQ(still->GetProgress(), 0.0f);
}

TEST_F(PathTest, DisabledFollowersFreezeOrStartOver)
{
    Handle<GameObject> path = MakePath({{0.0f, 0.0f}, {100.0f, 0.0f}});
    Handle<GameObject> frozen = AddObject("frozen");
    Handle<FollowPathComponent> freeze = Follow(frozen, path, 0.5, 0, 0);
    Handle<GameObject> restarting = AddObject("restarting");
    Handle<FollowPathComponent> restart = Follow(restarting, path, 2.0, 0, 0);
    restart->SetRewindWhenDisabled(true);
    RunFrames(3); // the restarting one has finished and stopped
    EXPECT_FALSE(restart->Playing());
    frozen->SetEnabled(false);
    restarting->SetEnabled(false);
    RunFrames(2);
    EXPECT_EQ(freeze->GetProgress(), 0.375f);
    EXPECT_EQ(restart->GetProgress(), 0.0f);
    EXPECT_TRUE(restart->Playing());
    frozen->SetEnabled(true);
    restarting->SetEnabled(true);
    RunFrames(1);
    EXPECT_EQ(freeze->GetProgress(), 0.5f);
    EXPECT_NEAR(restarting->GetPosition().x, 50.0f, 1e-3f);

    // Paused, or on a clock with time scale 0, a follower holds still.
    mRoot->GetTimeManager()->RegisterClock(5);
    mRoot->GetTimeManager()->SetTimeScale(5, 0.0f);
    frozen->SetClockIdentifier(5);
    restart->Pause();
    RunFrames(2);
    EXPECT_EQ(freeze->GetProgress(), 0.5f);
    EXPECT_EQ(restart->GetProgress(), 0.5f);
    restart->Rewind();
    EXPECT_EQ(restart->GetProgress(), 0.0f);
    restart->Reset();
    restart->Rewind();
    EXPECT_FALSE(restart->Playing());
}

TEST_F(PathTest, FollowerArchiveStartsPlayingInAPlayer)
{
    Handle<GameObject> path = MakePath({{0.0f, 0.0f}, {100.0f, 0.0f}});
    Handle<FollowPathComponent> source = Follow(AddObject("walker"), path, 3.5, 1, 2);
    source->SetRewindWhenDisabled(true);
    Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(mPool));
    const int entry = source->Serialize(archive, -1, true);
    Handle<FollowPathComponent> copy(ObjectTracker::CreateObject<FollowPathComponent>(mPool));
    copy->Deserialize(archive, entry);
    EXPECT_EQ(copy->GetLoopType(), 2);
    EXPECT_EQ(copy->GetSpeedUnits(), 1);
    EXPECT_EQ(copy->GetSpeed().GetLiteral(), 3.5);
    EXPECT_TRUE(copy->GetRewindWhenDisabled());
    EXPECT_EQ(copy->GetPathReference()->GetValue(), path->GetPersistentIdentifier());
    EXPECT_TRUE(copy->Playing());
    EXPECT_EQ(copy->GetProgress(), 0.0f);
    EXPECT_TRUE(copy->GetPathComponent().Equal(PathOf(path)));
}
#ifdef TVR_EDITOR_BUILD
TEST_F(PathTest, FieldsNameThePointsAndPickTheTargetByObject)
{
    Handle<GameObject> object = MakePath({{0.0f, 0.0f}, {1.0f, 0.0f}});
    Handle<PathComponent> path = PathOf(object);
    path->GetPoint(1)->FindObject()->GetName()->Set("Corner");
    const StructDescription& pathDescription = *path->Describe();
    // A copy owns its texts: freeing it must leave the point objects' names alone.
    FieldInstance* pathFields = path->GetInfo(true);
    ASSERT_NE(pathFields, nullptr);
    const FieldInstance& points = pathFields[GetFieldIndex(pathDescription, MakeTypeID("PSCP"))];
    ASSERT_EQ(points.entryCount, 2);
    EXPECT_STREQ(points.value.entries[1].value.text, "Corner");
    FieldInstance& thickness = pathFields[GetFieldIndex(pathDescription, MakeTypeID("THIC"))];
    thickness.value.number = 4.0f;
    thickness.modified = true;
    path->SetSplineChanged(false);
    path->UpdateInfo(pathFields);
    EXPECT_TRUE(path->GetSplineChanged());
    EXPECT_EQ(path->GetThickness().Get(mPool), 4.0);
    FreeDuplicatedFields(pathFields, pathDescription);
    EXPECT_STREQ(path->GetPoint(1)->FindObject()->GetName()->CString(), "Corner");

    Handle<FollowPathComponent> follow = AddObject("walker")->AddComponent<FollowPathComponent>();
    const StructDescription& description = *follow->Describe();
    FieldInstance* fields = follow->GetInfo(false);
    ASSERT_NE(fields, nullptr);
    FieldInstance& target = fields[GetFieldIndex(description, MakeTypeID("FPTG"))];
    EXPECT_EQ(target.referenceMode, 2);
    target.value.objectID = static_cast<int64_t>(object->GetUniqueID());
    fields[GetFieldIndex(description, MakeTypeID("FPSU"))].value.integer = 1;
    follow->UpdateInfo(fields);
    EXPECT_EQ(follow->GetPathReference()->GetValue(), object->GetPersistentIdentifier());
    EXPECT_EQ(follow->GetSpeedUnits(), 1);
    EXPECT_EQ(follow->GetInfo(false)[GetFieldIndex(description, MakeTypeID("FPTG"))].value.objectID,
              static_cast<int64_t>(object->GetUniqueID()));
}
#endif
} // namespace
} // namespace Tvr::Test
