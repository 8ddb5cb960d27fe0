#include "engine/components/ButtonComponent.h"
#include "engine/core/Archive.h"
#include "engine/core/Region.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/setup/RegisterTypes.h"
#include "tests/actions/ActionFixture.h"

#include <gtest/gtest.h>

using Tvr::ButtonComponent;
using Tvr::GameObject;
using Tvr::Handle;
using Tvr::Region;
using Tvr::Vector2;
using Tvr::Test::Log;
using Tvr::Test::ProbeLog;

namespace
{
// A button whose idle, hover and down objects are three squares side by side, each 10 units wide: idle
// around (0, 0), hover around (20, 0), down around (40, 0). Its sequence is one probe that completes
// after one update, so its run and its update through the action processor both show in the log.
class ButtonTest : public Tvr::Test::ActionFixture
{
protected:
    void SetUp() override
    {
        Tvr::RegisterTypes();
        ActionFixture::SetUp();
        mButtonObject = AddObject("Button");
        mIdle = AddState("Idle", 0.0f);
        mHover = AddState("Hover", 20.0f);
        mDown = AddState("Down", 40.0f);
        mButton = mButtonObject->AddComponent<ButtonComponent>();
        Point(mButton->GetIdleReference(), mIdle);
        Point(mButton->GetHoverReference(), mHover);
        Point(mButton->GetDownReference(), mDown);
        AddProbe(mButton->GetActions(), "press", 1, true);
    }

    Handle<GameObject> AddState(const char* name, float x)
    {
        Handle<GameObject> object = AddObject(name);
        object->SetLocalPosition(Vector2(x, 0.0f));
        object->SetBounds(Region{{-5.0f, -5.0f}, {5.0f, -5.0f}, {5.0f, 5.0f}, {-5.0f, 5.0f}});
        return object;
    }

    static void Point(const Handle<Tvr::GameObjectReference>& reference, const Handle<GameObject>& object)
    {
        reference->SetValue(object.Valid() ? object->GetPersistentIdentifier() : 0);
    }

    // Which state objects are shown, as "idle hover down" letters ("i-d").
    std::string Shown() const
    {
        std::string shown;
        shown += mIdle->GetEnabledFlag() ? "i" : "-";
        shown += mHover->GetEnabledFlag() ? "h" : "-";
        shown += mDown->GetEnabledFlag() ? "d" : "-";
        return shown;
    }

    Handle<GameObject> mButtonObject;
    Handle<GameObject> mIdle;
    Handle<GameObject> mHover;
    Handle<GameObject> mDown;
    Handle<ButtonComponent> mButton;
};
} // namespace

TEST_F(ButtonTest, ReleaseOverTheButtonRunsItsActionThroughTheMonitor)
{
    mButton->SetIdle(mButtonObject);
    EXPECT_EQ(Shown(), "i--");
    mButton->SetHover(mButtonObject);
    EXPECT_EQ(Shown(), "-h-");
    EXPECT_TRUE(ProbeLog().empty()) << "hovering without a press runs nothing";
    mButton->SetDown(mButtonObject);
    EXPECT_EQ(Shown(), "--d");
    mButton->SetHover(mButtonObject);
    EXPECT_EQ(Shown(), "-h-");
    EXPECT_EQ(ProbeLog(), (Log{"press run"}));
    // Still running: the monitor holds it with the button's object, logged as a click.
    ASSERT_EQ(mMonitor->GetStartedActions().size(), 1u);
    EXPECT_EQ(mMonitor->GetStartedActions()[0].context.ownerObject, mButtonObject->GetPersistentIdentifier());
    EXPECT_EQ(mMonitor->GetStartedActions()[0].context.debugTag, DebugTag::Click);
    RunFrame();
    EXPECT_EQ(ProbeLog(), (Log{"press run", "press update"}));
    RunFrame();
    EXPECT_TRUE(mMonitor->GetRunningActions().empty());
    EXPECT_TRUE(mMonitor->GetStartedActions().empty());

    // Dragged off while held, released elsewhere: nothing runs; pressed again and released over it: once.
    ProbeLog().clear();
    mButton->SetDown(mButtonObject);
    mButton->SetIdle(mButtonObject);
    mButton->SetIdle(mButtonObject);
    EXPECT_TRUE(ProbeLog().empty());
    mButton->SetDown(mButtonObject);
    mButton->SetHover(mButtonObject);
    mButton->SetHover(mButtonObject);
    EXPECT_EQ(ProbeLog(), (Log{"press run"}));
}

TEST_F(ButtonTest, ADownObjectThatIsNotShownRunsNothing)
{
    // Under a disabled parent the down object never counts as enabled, though its own flag is set.
    Handle<GameObject> parent = AddObject("Hidden parent");
    mDown->SetParent(parent, -1);
    parent->SetEnabled(false);
    mButton->SetDown(mButtonObject);
    EXPECT_TRUE(mDown->GetEnabledFlag());
    mButton->SetHover(mButtonObject);
    EXPECT_TRUE(ProbeLog().empty());

    // A down object shown when the scene starts runs the action the first time the pointer comes over.
    Point(mButton->GetDownReference(), mDown);
    mDown->SetParent(Handle<GameObject>(), -1);
    mDown->SetEnabled(true);
    mButton->SetHover(mButtonObject);
    EXPECT_EQ(ProbeLog(), (Log{"press run"}));
}

// A button of one picture: the idle object stands in for the unset hover and down objects, is shown in
// every state, and a press released over it runs the action once; hovering alone or a press dragged off
// runs nothing.
TEST_F(ButtonTest, UnsetHoverAndDownObjectsAreTheIdleObject)
{
    Point(mButton->GetHoverReference(), Handle<GameObject>());
    Point(mButton->GetDownReference(), Handle<GameObject>());
    mHover->SetEnabled(false);
    mDown->SetEnabled(false);
    mButton->SetIdle(mButtonObject);
    mButton->SetHover(mButtonObject);
    mButton->SetHover(mButtonObject);
    EXPECT_EQ(Shown(), "i--");
    EXPECT_TRUE(ProbeLog().empty()) << "hovering without a press runs nothing";
    mButton->SetDown(mButtonObject);
    EXPECT_EQ(Shown(), "i--");
    mButton->SetHover(mButtonObject);
    mButton->SetHover(mButtonObject);
    EXPECT_EQ(ProbeLog(), (Log{"press run"}));
    EXPECT_EQ(Shown(), "i--");
    RunFrame();
    RunFrame();

    ProbeLog().clear();
    mButton->SetDown(mButtonObject);
    mButton->SetIdle(mButtonObject);
    mButton->SetHover(mButtonObject);
    EXPECT_TRUE(ProbeLog().empty()) << "dragged off while held";

    // With a hover object but no down object, the idle object shows while pressed and the press completes.
    Point(mButton->GetHoverReference(), mHover);
    mButton->SetDown(mButtonObject);
    EXPECT_EQ(Shown(), "i--");
    mButton->SetHover(mButtonObject);
    EXPECT_EQ(Shown(), "-h-");
    EXPECT_EQ(ProbeLog(), (Log{"press run"}));
}

TEST_F(ButtonTest, SharedStateObjectsShowTheLaterWrittenState)
{
    // Idle and hover one object: hovering shows it, because the hover flag is written after the idle flag.
    Point(mButton->GetHoverReference(), mIdle);
    mButton->SetHover(mButtonObject);
    EXPECT_TRUE(mIdle->GetEnabledFlag());
    mButton->SetIdle(mButtonObject);
    EXPECT_TRUE(mIdle->GetEnabledFlag());

    // Hover and down one object: pressing shows it, because the down flag is written last.
    Point(mButton->GetHoverReference(), mDown);
    mButton->SetDown(mButtonObject);
    EXPECT_TRUE(mDown->GetEnabledFlag());
    EXPECT_FALSE(mIdle->GetEnabledFlag());
}

TEST_F(ButtonTest, BoundsOfEveryStateObjectCountShownOrNot)
{
    mButton->SetIdle(mButtonObject);
    EXPECT_TRUE(mButton->InBounds(0.0f, 0.0f));
    EXPECT_TRUE(mButton->InBounds(41.0f, 2.0f)) << "over the hidden down object";
    EXPECT_FALSE(mButton->InBounds(10.0f, 0.0f));
    EXPECT_FALSE(mButton->InBounds(0.0f, 20.0f));

    // References to objects that are not in the scene are skipped by every operation.
    mButton->GetIdleReference()->SetValue(0xDEAD);
    mButton->GetHoverReference()->SetValue(0);
    Point(mButton->GetDownReference(), Handle<GameObject>());
    EXPECT_FALSE(mButton->InBounds(0.0f, 0.0f));
    mButton->SetDown(mButtonObject);
    mButton->SetHover(mButtonObject);
    mButton->SetIdle(mButtonObject);
    EXPECT_TRUE(ProbeLog().empty());
}

TEST_F(ButtonTest, ArchiveKeepsTheReferencesAndTheSequence)
{
    Tvr::Handle<Tvr::Archive> archive(Tvr::ObjectTracker::CreateObject<Tvr::Archive>(mPool));
    const int entry = mButton->Serialize(archive, -1, false);
    Handle<ButtonComponent> read(Tvr::ObjectTracker::CreateObject<ButtonComponent>(mPool));
    read->Deserialize(archive, entry);
    EXPECT_EQ(read->GetIdleReference()->GetValue(), mIdle->GetPersistentIdentifier());
    EXPECT_EQ(read->GetHoverReference()->GetValue(), mHover->GetPersistentIdentifier());
    EXPECT_EQ(read->GetDownReference()->GetValue(), mDown->GetPersistentIdentifier());

    // Without 'ACTN' the sequence is empty; without 'DOWN' the reference is 0.
    Tvr::Handle<Tvr::Archive> bare(Tvr::ObjectTracker::CreateObject<Tvr::Archive>(mPool));
    const uint8_t zero = 0;
    const int empty = bare->AddValue(Tvr::MakeTypeID("BUTT"), -1, zero);
    bare->AddValue(Tvr::MakeTypeID("IDLE"), empty, uint64_t{77});
    mButton->Deserialize(bare, empty);
    EXPECT_EQ(mButton->GetIdleReference()->GetValue(), 77u);
    EXPECT_EQ(mButton->GetDownReference()->GetValue(), 0u);
    EXPECT_EQ(mButton->GetActions()->GetActionCount(), 0);
}
