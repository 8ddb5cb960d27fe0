#include "engine/actions/CheckObjectIntersectionAction.h"
#include "engine/actions/CheckTagUnderObjectAction.h"
#include "engine/actions/PhysicsAction.h"
#include "engine/actions/RaycastAction.h"
#include "engine/components/PhysicsComponent.h"
#include "engine/components/PhysicsShapeComponent.h"
#include "engine/components/TagComponent.h"
#include "engine/core/Archive.h"
#include "engine/data/VariableDatabase.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/scene/PhysicsManager.h"
#include "tests/actions/ActionFixture.h"
#include "tests/physics/PhysicsScenes.h"

#include <gtest/gtest.h>

#include <string>

namespace Tvr::Test
{
namespace
{
using Special = GameObjectReference::SpecialReferenceValues;
constexpr uint64_t kCurrent = static_cast<uint64_t>(Special::CurrentObject);
constexpr uint64_t kRed = static_cast<uint64_t>(Special::Red);

class SensingActionsTest : public ActionFixture
{
protected:
    // An object with square bounds of the size about its position, on a layer.
    Handle<GameObject> Box(const char* name, Vector2 position, float size = 100.0f, int layer = 0)
    {
        Handle<GameObject> object = AddObject(name);
        const float h = size * 0.5f;
        object->SetBounds(Region{{-h, -h}, {-h, h}, {h, h}, {h, -h}});
        object->SetLocalPosition(position);
        object->SetLayer(layer);
        return object;
    }

    static void Tag(const Handle<GameObject>& object, const char* tag)
    {
        object->AddComponent<TagComponent>()->SetTag(tag);
    }

    static uint64_t Id(const Handle<GameObject>& object) { return object->GetPersistentIdentifier(); }

    void Run(const Handle<ActionSequence>& sequence, const Handle<GameObject>& owner = Handle<GameObject>())
    {
        mMonitor->RunAction(sequence, "test", owner, DebugTag::Start);
    }

    Handle<CheckObjectIntersectionAction> AddOverlap(const Handle<ActionSequence>& sequence, uint64_t first)
    {
        Handle<CheckObjectIntersectionAction> check = sequence->AddAction<CheckObjectIntersectionAction>();
        check->GetFirstObject()->SetValue(first);
        AddProbe(check->GetHitSequence(), "hit", 0, false);
        AddProbe(check->GetMissSequence(), "miss", 0, false);
        return check;
    }

    // The name of the object that a probe after the action sees as current object.
    std::string CurrentSeenBy(const Handle<ActionSequence>& sequence)
    {
        std::string seen;
        Handle<ProbeAction> probe = AddProbe(sequence, "after", 0, false);
        probe->onRun = [this, &seen](ProbeAction& self)
        {
            Handle<GameObject> current = mScene->FindObjectByIdentifier(self.GetCurrentObjectID());
            seen = current.Valid() ? current->GetName()->CString() : "";
        };
        Run(sequence);
        return seen;
    }
};

TEST_F(SensingActionsTest, OverlapUsesTransformedRegionsAndNeverCountsDisabledObjects)
{
    // A thin bar at the origin, turned 90 degrees and doubled by its parent, spans x -10..10 and y -200..200;
    // its pivot offset (30, 0), scaled and turned with it, moves it down to y -260..140.
    Handle<GameObject> parent = Box("Parent", Vector2(0.0f, 0.0f), 10.0f);
    parent->SetLocalScale(Vector2(2.0f, 2.0f));
    Handle<GameObject> bar = AddObject("Bar", parent);
    bar->SetBounds(Region{{-100.0f, -5.0f}, {-100.0f, 5.0f}, {100.0f, 5.0f}, {100.0f, -5.0f}});
    bar->SetLocalScale(Vector2(1.0f, 1.0f));
    bar->SetLocalRotation(90.0f);
    bar->SetOffsetFromPivot(Vector2(30.0f, 0.0f));
    Handle<GameObject> low = Box("Low", Vector2(0.0f, -250.0f), 10.0f);
    Handle<GameObject> high = Box("High", Vector2(0.0f, 170.0f), 10.0f);
    Handle<GameObject> side = Box("Side", Vector2(150.0f, 0.0f), 20.0f);

    struct Case
    {
        Handle<GameObject> second;
        bool overlaps;
    };
    for (const Case& row : {Case{low, true}, Case{high, false}, Case{side, false}})
    {
        ProbeLog().clear();
        Handle<ActionSequence> sequence = MakeSequence();
        Handle<CheckObjectIntersectionAction> check = AddOverlap(sequence, Id(bar));
        check->GetSecondObject()->SetValue(Id(row.second));
        Run(sequence);
        EXPECT_EQ(ProbeLog(), Log{row.overlaps ? "hit run" : "miss run"}) << row.second->GetName()->CString();
    }

    // A disabled parent takes its child out of every overlap, and an unresolved second object misses.
    parent->SetEnabled(false);
    for (uint64_t second : {Id(low), uint64_t(0x7777)})
    {
        ProbeLog().clear();
        Handle<ActionSequence> sequence = MakeSequence();
        AddOverlap(sequence, Id(bar))->GetSecondObject()->SetValue(second);
        Run(sequence);
        EXPECT_EQ(ProbeLog(), Log{"miss run"});
    }
}

TEST_F(SensingActionsTest, TagModeFindsTheLowestIdentifierOrTheFrontmostLowerLayer)
{
    Handle<GameObject> player = Box("Player", Vector2(0.0f, 0.0f), 100.0f, 5);
    Handle<GameObject> first = Box("First", Vector2(10.0f, 0.0f), 50.0f, 1);
    Handle<GameObject> second = Box("Second", Vector2(-10.0f, 0.0f), 50.0f, 3);
    Handle<GameObject> internal = Box("__Internal", Vector2(0.0f, 10.0f), 50.0f, 2);
    Handle<GameObject> above = Box("Above", Vector2(0.0f, -10.0f), 50.0f, 7);
    Handle<GameObject> far = Box("Far", Vector2(900.0f, 0.0f), 50.0f, 4);
    Tag(first, "coin");
    Tag(second, "Coin ");
    Tag(second, "coin");
    Tag(internal, "COIN");
    Tag(above, "coin");
    Tag(far, "coin");

    struct Case
    {
        bool respectLayers;
        const char* expected;
    };
    // Without layer order the lowest unique identifier wins; with it, "__" ranks before layers up to
    // 10000 above its own, and the object above the player is never a candidate.
    for (const Case& row : {Case{false, "First"}, Case{true, "__Internal"}})
    {
        Handle<ActionSequence> sequence = MakeSequence();
        Handle<CheckObjectIntersectionAction> check = AddOverlap(sequence, Id(player));
        check->SetCompareTo(CheckObjectIntersectionAction::AnyObjectWithTag);
        check->SetTag(" Coin");
        check->SetRespectLayerOrder(row.respectLayers);
        check->SetChannel(static_cast<int32_t>(kCurrent));
        EXPECT_EQ(CurrentSeenBy(sequence), row.expected);
    }

    // Empty tags and an unknown compare mode miss.
    for (int32_t compareTo : {1, 5})
    {
        ProbeLog().clear();
        Handle<ActionSequence> sequence = MakeSequence();
        Handle<CheckObjectIntersectionAction> check = AddOverlap(sequence, Id(player));
        check->SetCompareTo(compareTo);
        check->SetTag("");
        Run(sequence);
        EXPECT_EQ(ProbeLog(), Log{"miss run"});
    }
}

TEST_F(SensingActionsTest, MultipleObjectsRunTheFirstOverlappingTestsSequence)
{
    Handle<GameObject> player = Box("Player", Vector2(0.0f, 0.0f));
    Handle<GameObject> away = Box("Away", Vector2(500.0f, 0.0f));
    Handle<GameObject> near1 = Box("Near1", Vector2(50.0f, 10.0f));
    Handle<GameObject> near2 = Box("Near2", Vector2(-50.0f, 10.0f));
    Handle<ActionSequence> sequence = MakeSequence();
    Handle<CheckObjectIntersectionAction> check = AddOverlap(sequence, Id(player));
    check->SetCompareTo(CheckObjectIntersectionAction::MultipleObjects);
    check->SetChannel(static_cast<int32_t>(kRed));
    for (const Handle<GameObject>& object : {away, near1, near2})
    {
        AddProbe(check->AddTest(Id(object)).sequence, object->GetName()->CString(), 0, false);
    }
    Run(sequence);
    EXPECT_EQ(ProbeLog(), Log{"Near1 run"});
    EXPECT_TRUE(mScene->GetColorChannel(Special::Red).Equal(near1));

    // Nothing overlapping: the 'not overlapping' sequence, and the channel stays as it was.
    ProbeLog().clear();
    near1->SetLocalPosition(Vector2(900.0f, 0.0f));
    near2->SetLocalPosition(Vector2(-900.0f, 0.0f));
    Run(sequence);
    EXPECT_EQ(ProbeLog(), Log{"miss run"});
    EXPECT_TRUE(mScene->GetColorChannel(Special::Red).Equal(near1));
}

TEST_F(SensingActionsTest, ARunningHitSequenceIsNotRestartedAndTheChannelKeepsItsObject)
{
    Handle<GameObject> player = Box("Player", Vector2(0.0f, 0.0f));
    Handle<GameObject> a = Box("A", Vector2(10.0f, 10.0f));
    Handle<ActionSequence> sequence = MakeSequence();
    Handle<CheckObjectIntersectionAction> check = sequence->AddAction<CheckObjectIntersectionAction>();
    check->GetFirstObject()->SetValue(Id(player));
    check->GetSecondObject()->SetValue(Id(a));
    check->SetChannel(static_cast<int32_t>(kRed));
    AddProbe(check->GetHitSequence(), "slow", 3, true);
    Run(sequence);
    EXPECT_FALSE(check->Complete());
    Handle<GameObject> b = Box("B", Vector2(-10.0f, 10.0f));
    check->GetSecondObject()->SetValue(Id(b));
    check->Run();
    EXPECT_EQ(ProbeLog(), Log{"slow run"});
    EXPECT_TRUE(mScene->GetColorChannel(Special::Red).Equal(a));
    for (int i = 0; i < 4; ++i)
    {
        RunFrame();
    }
    EXPECT_TRUE(check->Complete());
    EXPECT_EQ(sequence->GetCurrentIndex(), -1);
}

TEST_F(SensingActionsTest, OverlapArchiveFormsAndSummaries)
{
    Handle<GameObject> player = Box("Player", Vector2(0.0f, 0.0f));
    Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(mPool));
    // The older layout: both references and the wait byte in the payload, sequences as children.
    uint8_t older[17] = {};
    const uint64_t first = Id(player);
    std::memcpy(older, &first, 8);
    older[16] = 1;
    const int entry = archive->Add(MakeTypeID("ATCO"), -1, older, sizeof(older), true);
    archive->AddValue(MakeTypeID("ATSQ"), entry, int32_t(0));
    Handle<CheckObjectIntersectionAction> read(ObjectTracker::CreateObject<CheckObjectIntersectionAction>(mPool));
    read->SetTag("stale");
    read->Deserialize(archive, entry);
    EXPECT_EQ(read->GetFirstObject()->GetValue(), first);
    EXPECT_STREQ(read->GetTag()->CString(), "");
    EXPECT_EQ(read->GetCompareTo(), 0);
    EXPECT_TRUE(read->GetSummary()->Equals("If Player overlaps with ????..."));

    // A current entry with a tag but no compare mode loads in tag mode; the tests come back in order.
    Handle<Archive> current(ObjectTracker::CreateObject<Archive>(mPool));
    const int tagged = current->AddValue(MakeTypeID("ATCO"), -1, uint8_t(0));
    current->AddValue(MakeTypeID("OBJ1"), tagged, first);
    current->Add(MakeTypeID("CTAG"), tagged, "Gem", 4, true);
    read->Deserialize(current, tagged);
    EXPECT_EQ(read->GetCompareTo(), CheckObjectIntersectionAction::AnyObjectWithTag);
    EXPECT_TRUE(read->GetSummary()->Equals("If Player overlaps with any object with the tag 'Gem'..."));

    Handle<CheckObjectIntersectionAction> multiple(ObjectTracker::CreateObject<CheckObjectIntersectionAction>(mPool));
    multiple->SetCompareTo(CheckObjectIntersectionAction::MultipleObjects);
    multiple->AddTest(11);
    multiple->AddTest(22);
    Handle<Archive> written(ObjectTracker::CreateObject<Archive>(mPool));
    multiple->Serialize(written, -1, false);
    read->Deserialize(written, 0);
    ASSERT_EQ(read->GetTests().size(), 2u);
    EXPECT_EQ(read->GetTests()[1].object->GetValue(), 22u);
    EXPECT_TRUE(read->GetSummary()->Equals("If ???? overlaps with any of 2 objects..."));
}

#ifdef TVR_EDITOR_BUILD
TEST_F(SensingActionsTest, EditingTheTestListKeepsEachRemainingTestsSequence)
{
    Handle<GameObject> player = Box("Player", Vector2(0.0f, 0.0f));
    Handle<CheckObjectIntersectionAction> check(ObjectTracker::CreateObject<CheckObjectIntersectionAction>(mPool));
    for (uint64_t reference : {11u, 22u, 33u})
    {
        check->AddTest(reference);
    }
    const uint64_t firstSequence = check->GetTests()[0].sequence->GetUniqueID();
    const uint64_t lastSequence = check->GetTests()[2].sequence->GetUniqueID();
    FieldInstance* fields = check->GetInfo(false);
    ASSERT_NE(fields, nullptr);
    const StructDescription& description = *check->Describe()->description;
    FieldInstance* objects = FindField(fields, description, MakeTypeID("COMO"));
    FieldInstance* actions = FindField(fields, description, MakeTypeID("COMA"));
    ASSERT_EQ(actions->entryCount, 3);
    EXPECT_TRUE(FindField(fields, description, MakeTypeID("WAIT"))->value.boolean);

    // The middle element removed in the editor; the player becomes the first test's object.
    actions->value.entries[1] = actions->value.entries[2];
    objects->value.entries[1] = objects->value.entries[2];
    actions->entryCount = 2;
    objects->entryCount = 2;
    objects->value.entries[0].value.objectID = static_cast<int64_t>(player->GetUniqueID());
    FindField(fields, description, MakeTypeID("COTY"))->value.integer = CheckObjectIntersectionAction::AnyObjectWithTag;
    FindField(fields, description, MakeTypeID("COTG"))->value.text = "  Gem ";
    FindField(fields, description, MakeTypeID("CHAN"))->value.objectID = ~int64_t(2);
    check->UpdateInfo(fields);
    ASSERT_EQ(check->GetTests().size(), 2u);
    EXPECT_EQ(check->GetTests()[0].sequence->GetUniqueID(), firstSequence);
    EXPECT_EQ(check->GetTests()[1].sequence->GetUniqueID(), lastSequence);
    EXPECT_EQ(check->GetTests()[0].object->GetValue(), Id(player));
    EXPECT_STREQ(check->GetTag()->CString(), "Gem");
    EXPECT_EQ(check->GetChannel(), 2);
}
#endif

TEST_F(SensingActionsTest, CheckTagLooksOnlyAtTheTopmostTaggedObjectUnderneath)
{
    Handle<GameObject> dropped = Box("Dropped", Vector2(0.0f, 0.0f), 100.0f, 10);
    Handle<GameObject> basket = Box("Basket", Vector2(0.0f, 0.0f), 200.0f, 2);
    Handle<GameObject> plain = Box("Plain", Vector2(0.0f, 0.0f), 200.0f, 6);
    Handle<GameObject> sameLayer = Box("SameLayer", Vector2(0.0f, 0.0f), 200.0f, 10);
    Tag(basket, "basket");
    Tag(sameLayer, "basket");
    (void)plain;

    auto check = [&](int32_t mode, const char* tag)
    {
        ProbeLog().clear();
        Handle<ActionSequence> sequence = MakeSequence();
        Handle<CheckTagUnderObjectAction> action = sequence->AddAction<CheckTagUnderObjectAction>();
        action->GetObject()->SetValue(Id(dropped));
        action->SetMode(mode);
        action->SetTag(tag);
        action->SetChannel(static_cast<int32_t>(kRed));
        AddProbe(action->GetFoundSequence(), "found", 0, false);
        AddProbe(action->GetNotFoundSequence(), "not found", 0, false);
        Run(sequence);
        return ProbeLog();
    };
    // An untagged object in between does not hide the basket; one on the same layer never counts.
    EXPECT_EQ(check(0, " BASKET"), Log{"found run"});
    EXPECT_TRUE(mScene->GetColorChannel(Special::Red).Equal(basket));
    EXPECT_EQ(check(0, ""), Log{"not found run"});

    // A differently tagged object in between decides: not found.
    Handle<GameObject> lid = Box("Lid", Vector2(0.0f, 0.0f), 200.0f, 4);
    Tag(lid, "lid");
    EXPECT_EQ(check(0, "basket"), Log{"not found run"});
    // Disabled, it no longer lies in between.
    lid->SetEnabled(false);
    EXPECT_EQ(check(0, "basket"), Log{"found run"});

    // Mode 1: the object's own tags, either of two.
    Tag(dropped, "apple");
    Tag(dropped, "Fruit");
    EXPECT_EQ(check(1, "fruit "), Log{"found run"});
    EXPECT_EQ(check(1, "basket"), Log{"not found run"});

    Handle<CheckTagUnderObjectAction> summary(ObjectTracker::CreateObject<CheckTagUnderObjectAction>(mPool));
    summary->GetObject()->SetValue(Id(dropped));
    EXPECT_TRUE(summary->GetSummary()->Equals("If the top-most tagged object under Dropped has the tag '????'..."));
}

class RaycastTest : public SensingActionsTest
{
protected:
    Handle<RaycastAction> AddRaycast(const Handle<ActionSequence>& sequence, const Handle<GameObject>& from,
                                     const Handle<GameObject>& to)
    {
        Handle<RaycastAction> ray = sequence->AddAction<RaycastAction>();
        ray->GetFrom()->SetValue(from.Valid() ? Id(from) : 0x4242);
        ray->GetTarget()->SetValue(to.Valid() ? Id(to) : 0x4343);
        AddProbe(ray->GetHitTargetSequence(), "target", 0, false);
        AddProbe(ray->GetHitOtherSequence(), "other", 0, false);
        return ray;
    }
};

TEST_F(RaycastTest, BoundsModeTakesTheNearestCrossingWithinReachAndWritesTheHitPoint)
{
    Handle<GameObject> from = Box("From", Vector2(0.0f, 0.0f), 10.0f);
    Handle<GameObject> target = Box("Target", Vector2(400.0f, 0.0f), 100.0f);
    Handle<VariableDatabase> variables = mScene->GetSceneVariables();
    const uint64_t hitX = variables->Create("HitX", -1.0);

    auto cast = [&](const char* require, const char* ignore)
    {
        ProbeLog().clear();
        Handle<ActionSequence> sequence = MakeSequence();
        Handle<RaycastAction> ray = AddRaycast(sequence, from, target);
        ray->GetHitX().LinkToVariable(hitX, Handle<GameObjectReference>());
        ray->SetChannel(static_cast<int32_t>(kRed));
        if (require != nullptr)
        {
            ray->SetRequireTag(require);
        }
        if (ignore != nullptr)
        {
            ray->SetIgnoreTag(ignore);
        }
        Run(sequence);
        return ProbeLog();
    };
    EXPECT_EQ(cast(nullptr, nullptr), Log{"target run"});
    EXPECT_DOUBLE_EQ(variables->Get(hitX), 350.0);

    // A wall in between is hit first; passing through it by its tag reaches the target behind it.
    Handle<GameObject> wall = Box("Wall", Vector2(200.0f, 0.0f), 40.0f);
    Tag(wall, "Glass");
    EXPECT_EQ(cast(nullptr, nullptr), Log{"other run"});
    EXPECT_DOUBLE_EQ(variables->Get(hitX), 180.0);
    EXPECT_TRUE(mScene->GetColorChannel(Special::Red).Equal(wall));
    EXPECT_EQ(cast(nullptr, " glass"), Log{"target run"});
    // Requiring a tag the target lacks: only tagged objects can be hit.
    EXPECT_EQ(cast("GLASS", nullptr), Log{"other run"});
    Tag(target, "glass");
    wall->SetLocalPosition(Vector2(200.0f, 500.0f));
    EXPECT_EQ(cast("glass", nullptr), Log{"target run"});

    // A tall post whose position is exactly as far as the target's takes part; slightly farther it does not,
    // although its bounds still cross the line.
    Handle<GameObject> post = Box("Post", Vector2(240.0f, 320.0f));
    post->SetBounds(Region{{-20.0f, -400.0f}, {-20.0f, 400.0f}, {20.0f, 400.0f}, {20.0f, -400.0f}});
    EXPECT_EQ(cast(nullptr, nullptr), Log{"other run"});
    EXPECT_DOUBLE_EQ(variables->Get(hitX), 220.0);
    post->SetLocalPosition(Vector2(240.0f, 320.5f));
    EXPECT_EQ(cast(nullptr, nullptr), Log{"target run"});
}

TEST_F(RaycastTest, UnresolvedEndsRunTheHitSomethingElseSequence)
{
    Handle<GameObject> from = Box("From", Vector2(0.0f, 0.0f));
    for (bool missingFrom : {true, false})
    {
        ProbeLog().clear();
        Handle<ActionSequence> sequence = MakeSequence();
        AddRaycast(sequence, missingFrom ? Handle<GameObject>() : from, missingFrom ? from : Handle<GameObject>());
        Run(sequence);
        EXPECT_EQ(ProbeLog(), Log{"other run"});
    }
}

TEST_F(RaycastTest, HoldsItsSequenceAndHandsTheHitToTheCurrentObject)
{
    Handle<GameObject> from = Box("From", Vector2(0.0f, 0.0f), 10.0f);
    Handle<GameObject> target = Box("Target", Vector2(300.0f, 0.0f));
    Handle<ActionSequence> sequence = MakeSequence();
    Handle<RaycastAction> ray = sequence->AddAction<RaycastAction>();
    ray->GetFrom()->SetValue(Id(from));
    ray->GetTarget()->SetValue(Id(target));
    ray->SetChannel(static_cast<int32_t>(kCurrent));
    AddProbe(ray->GetHitTargetSequence(), "branch", 2, true);
    std::string seen;
    AddProbe(sequence, "after", 0, false)->onRun = [&](ProbeAction& self)
    { seen = mScene->FindObjectByIdentifier(self.GetCurrentObjectID())->GetName()->CString(); };
    Run(sequence);
    EXPECT_EQ(ProbeLog(), (Log{"branch run"}));
    RunFrame();
    RunFrame();
    RunFrame();
    EXPECT_EQ(ProbeLog().back(), "after run");
    EXPECT_EQ(seen, "Target");
}

TEST_F(RaycastTest, ShapeModeFindsTheClosestShape)
{
    mRoot->GetTimeManager()->SetFixedDelta(PhysicsManager::kFixedStep);
    mRoot->GetPhysicsManager()->SetGravity(0.0f, 0.0f);
    Handle<GameObject> from = Box("From", Vector2(0.0f, 0.0f), 10.0f);
    Handle<GameObject> target = Box("Target", Vector2(600.0f, 0.0f), 10.0f);
    Handle<GameObject> block =
        AddPhysicsObject(mScene, "Block", Vector2(300.0f, 0.0f), PhysicsComponent::StaticBackground,
                         PhysicsShapeComponent::Rectangle, Vector2(100.0f, 100.0f));
    RunFrame();
    RunFrame();
    Handle<VariableDatabase> variables = mScene->GetSceneVariables();
    const uint64_t hitX = variables->Create("HitX", -1.0);
    auto cast = [&]
    {
        ProbeLog().clear();
        Handle<ActionSequence> sequence = MakeSequence();
        Handle<RaycastAction> ray = AddRaycast(sequence, from, target);
        ray->SetMode(RaycastAction::PhysicsShapes);
        ray->GetHitX().LinkToVariable(hitX, Handle<GameObjectReference>());
        Run(sequence);
        return ProbeLog();
    };
    EXPECT_EQ(cast(), Log{"other run"});
    EXPECT_NEAR(variables->Get(hitX), 250.0, 0.5);

    // Nothing crossed, and the target has no shape: the target counts as reached, the variable is kept.
    block->SetEnabled(false);
    mScene->RemoveObject(block);
    RunFrame();
    variables->UpdateValue(hitX, -1.0);
    EXPECT_EQ(cast(), Log{"target run"});
    EXPECT_EQ(variables->Get(hitX), -1.0);
}

TEST_F(RaycastTest, Summaries)
{
    Handle<GameObject> from = Box("Eye", Vector2(0.0f, 0.0f));
    Handle<RaycastAction> ray(ObjectTracker::CreateObject<RaycastAction>(mPool));
    ray->GetFrom()->SetValue(Id(from));
    EXPECT_TRUE(ray->GetSummary()->Equals("Raycast from Eye to ????..."));
    ray->SetRequireTag("wall");
    EXPECT_TRUE(ray->GetSummary()->Equals("Raycast from Eye to ????, hitting tag wall and ignoring nothing..."));
    ray->SetRequireTag("");
    ray->SetIgnoreTag("glass");
    EXPECT_TRUE(ray->GetSummary()->Equals("Raycast from Eye to ????, hitting tag everything and ignoring glass..."));

    Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(mPool));
    ray->Serialize(archive, -1, false);
    Handle<RaycastAction> read(ObjectTracker::CreateObject<RaycastAction>(mPool));
    read->Deserialize(archive, 0);
    EXPECT_TRUE(read->GetSummary()->Equals(ray->GetSummary()->CString()));
}

#ifdef TVR_EDITOR_BUILD
TEST_F(RaycastTest, EditedTagsAreTrimmedAndTheChannelShowsAsItWasPicked)
{
    Handle<GameObject> from = Box("Eye", Vector2(0.0f, 0.0f));
    Handle<RaycastAction> ray(ObjectTracker::CreateObject<RaycastAction>(mPool));
    ray->GetFrom()->SetValue(Id(from));
    ray->SetIgnoreTag("glass");
    FieldInstance* fields = ray->GetInfo(false);
    ASSERT_NE(fields, nullptr);
    const StructDescription& description = *ray->Describe()->description;
    FindField(fields, description, MakeTypeID("COTG"))->value.text = "  Wall ";
    FindField(fields, description, MakeTypeID("CITG"))->value.text = "";
    FindField(fields, description, MakeTypeID("CHAN"))->value.objectID = ~int64_t(2);
    ray->UpdateInfo(fields);
    EXPECT_TRUE(ray->GetSummary()->Equals("Raycast from Eye to ????, hitting tag Wall and ignoring nothing..."));

    fields = ray->GetInfo(false);
    EXPECT_STREQ(FindField(fields, description, MakeTypeID("COTG"))->value.text, "Wall");
    EXPECT_STREQ(FindField(fields, description, MakeTypeID("CITG"))->value.text, "");
    EXPECT_EQ(FindField(fields, description, MakeTypeID("CHAN"))->value.objectID, ~int64_t(2));
}
#endif

class PhysicsActionTest : public SensingActionsTest
{
protected:
    void SetUp() override
    {
        SensingActionsTest::SetUp();
        mRoot->GetTimeManager()->SetFixedDelta(PhysicsManager::kFixedStep);
        mRoot->GetPhysicsManager()->SetGravity(0.0f, 0.0f);
        ball = AddPhysicsObject(mScene, "Ball", Vector2(0.0f, 0.0f), PhysicsComponent::Dynamic,
                                PhysicsShapeComponent::Rectangle, Vector2(100.0f, 100.0f));
        ball->SetPersistentIdentifier(0x8A11);
        body = ball->GetComponent<PhysicsComponent>();
    }

    void Command(int32_t command, float x, float y, bool applyX = true, bool applyY = true, double amount = 0.0,
                 uint64_t target = 0x8A11)
    {
        Handle<ActionSequence> sequence = MakeSequence();
        Handle<PhysicsAction> action = sequence->AddAction<PhysicsAction>();
        action->SetCommand(command);
        action->GetTarget()->SetValue(target);
        action->GetX() = ValueReference(x);
        action->GetY() = ValueReference(y);
        action->GetAmount() = ValueReference(amount);
        action->SetApply(applyX, applyY);
        Run(sequence);
    }

    Handle<GameObject> ball;
    Handle<PhysicsComponent> body;
};

TEST_F(PhysicsActionTest, CommandsReachTheBodyWithTheirApplyFlags)
{
    // Before the body exists: the impulse waits, the stored velocity is zero.
    Handle<VariableDatabase> variables = mScene->GetSceneVariables();
    const uint64_t vx = variables->Create("VX", -1.0);
    const uint64_t vy = variables->Create("VY", -1.0);
    Command(PhysicsAction::ApplyImpulse, 100.0f, 50.0f, true, false);
    EXPECT_EQ(body->GetPendingImpulse(), Vector2(100.0f, 0.0f));
    {
        Handle<ActionSequence> sequence = MakeSequence();
        Handle<PhysicsAction> store = sequence->AddAction<PhysicsAction>();
        store->SetCommand(PhysicsAction::StoreVelocity);
        store->GetTarget()->SetValue(0x8A11);
        store->GetX().LinkToVariable(vx, Handle<GameObjectReference>());
        store->GetY().LinkToVariable(vy, Handle<GameObjectReference>());
        Run(sequence);
        EXPECT_EQ(variables->Get(vx), 0.0);
        EXPECT_EQ(variables->Get(vy), 0.0);
        RunFrame();
        RunFrame();
        ASSERT_TRUE(body->BodyValid());
        EXPECT_NEAR(body->GetVelocity().x, 100.0f, 1e-3f);
        EXPECT_NEAR(body->GetVelocity().y, 0.0f, 1e-3f);

        // Set Velocity with only Y ticked keeps the horizontal speed.
        Command(PhysicsAction::SetVelocity, 7.0f, -30.0f, false, true);
        EXPECT_NEAR(body->GetVelocity().x, 100.0f, 1e-3f);
        EXPECT_NEAR(body->GetVelocity().y, -30.0f, 1e-3f);
        Run(sequence);
        EXPECT_NEAR(variables->Get(vx), 100.0, 1e-3);
        EXPECT_NEAR(variables->Get(vy), -30.0, 1e-3);
    }
    // Turning speeds reach the body in physics units, like every length.
    const float scale = mRoot->GetPhysicsManager()->GetWorldToPhysicsScale();
    Command(PhysicsAction::SetAngularVelocity, 0.0f, 0.0f, true, true, 2.0);
    EXPECT_NEAR(b2Body_GetAngularVelocity(body->GetBodyId()), 2.0f * scale, 1e-6f);
    Command(PhysicsAction::SetGravityModifier, 0.0f, 0.0f, true, true, 0.25);
    EXPECT_FLOAT_EQ(b2Body_GetGravityScale(body->GetBodyId()), 0.25f);

    // World gravity needs no target and goes to the world unscaled.
    Command(PhysicsAction::SetWorldGravity, 0.0f, -4.0f, true, true, 0.0, 0);
    EXPECT_FLOAT_EQ(b2World_GetGravity(mRoot->GetPhysicsManager()->GetWorld()).y, -4.0f);

    // Forces, torques and angular impulses change the motion over a step.
    Command(PhysicsAction::SetVelocity, 0.0f, 0.0f);
    Command(PhysicsAction::SetAngularVelocity, 0.0f, 0.0f);
    mRoot->GetPhysicsManager()->SetGravity(0.0f, 0.0f);
    Command(PhysicsAction::ApplyForce, 6000.0f, 0.0f);
    Command(PhysicsAction::ApplyTorque, 0.0f, 0.0f, true, true, 50.0);
    Command(PhysicsAction::ApplyAngularImpulse, 0.0f, 0.0f, true, true, 0.1);
    RunFrame();
    EXPECT_GT(body->GetVelocity().x, 0.0f);
    EXPECT_GT(b2Body_GetAngularVelocity(body->GetBodyId()), 0.0f);

    // An object without a body, or an unresolved one, is left alone; an unknown command does nothing.
    Handle<GameObject> plain = Box("Plain", Vector2(0.0f, 0.0f));
    Command(PhysicsAction::ApplyImpulse, 1.0f, 1.0f, true, true, 0.0, Id(plain));
    Command(42, 1.0f, 1.0f);
}

TEST_F(PhysicsActionTest, SummariesKeepTheirWording)
{
    Handle<PhysicsAction> action(ObjectTracker::CreateObject<PhysicsAction>(mPool));
    EXPECT_TRUE(action->GetSummary()->Equals("Apply Impuse to ???? (0, 0)"));
    action->GetTarget()->SetValue(0x8A11);
    action->GetAmount() = ValueReference(1.5);
    action->GetX() = ValueReference(3.0);
    action->GetY() = ValueReference(4.0);
    action->SetApply(true, false);
    const std::pair<int32_t, const char*> rows[] = {
        {0, "Apply Impuse to Ball (3, 0)"},
        {1, "Apply Angular Impuse to Ball (1.5)"},
        {2, "Apply Force to Ball (3, 0)"},
        {3, "Apply Torque to Ball (1.5)"},
        {4, "Set Velocity of Ball (3, 0)"},
        {5, "Set Angular Velocity of Ball (1.5)"},
        {6, "Set World Gravity to (3, 0)"},
        {7, "Store Ball velocity in ????, ????"},
        {8, "Set gravity multiplier on Ball to 1.5"},
    };
    for (const auto& [command, text] : rows)
    {
        action->SetCommand(command);
        EXPECT_STREQ(action->GetSummary()->CString(), text);
    }
    // Missing apply flags read as set.
    Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(mPool));
    const int entry = archive->AddValue(MakeTypeID("ATPH"), -1, uint8_t(0));
    archive->AddValue(MakeTypeID("PCMD"), entry, int32_t(4));
    Handle<PhysicsAction> read(ObjectTracker::CreateObject<PhysicsAction>(mPool));
    read->SetApply(false, false);
    read->Deserialize(archive, entry);
    read->GetX() = ValueReference(1.0);
    read->GetY() = ValueReference(2.0);
    EXPECT_STREQ(read->GetSummary()->CString(), "Set Velocity of ???? (1, 2)");
}
} // namespace
} // namespace Tvr::Test
