/*
 * Checks how SelectSnapshotAction brings an object from its present state to a captured one: at
 * once, by moving or by fading. The fixture captures a door in one state and puts it into another,
 * so its position, rotation, scale and layer tell how far the action has come. Tests run the
 * action in a sequence or directly, step frames of 0.25 s and count the AnimationComponents that
 * serve as its tweens. The door receives no mouse events during a transition, and both these and
 * the tweens must be given back however it ends.
 */
#include "engine/actions/SelectSnapshotAction.h"
#include "engine/components/AnimationComponent.h"
#include "engine/components/RenderImageComponent.h"
#include "engine/core/Archive.h"
#include "engine/data/VariableDatabase.h"
#include "engine/game/InputManager.h"
#include "engine/scene/Scene.h"
#include "tests/actions/MotionActionsFixture.h"

#include <gtest/gtest.h>

namespace Tvr::Test
{
namespace
{
class SnapshotActionsTest : public MotionActionsFixture
{
protected:
    void SetUp() override
    {
        MotionActionsFixture::SetUp();
        // The snapshot has the door at (100, 0), turned 90 degrees, doubled, on layer 2; the scene then
        // puts it back at the origin on layer 0.
        mDoor = AddObject("Door");
        mPicture = mDoor->AddComponent<RenderImageComponent>();
        // A child with a picture of its own, to show that a fade reaches the objects below the
        // door as well.
        mKnob = AddObject("Knob", mDoor);
        mKnobPicture = mKnob->AddComponent<RenderImageComponent>();
        mDoor->SetPosition({100.0f, 0.0f});
        mDoor->SetRotation(90.0f);
        mDoor->SetScale({2.0f, 2.0f});
        mDoor->SetLayer(2);
        // Has to come after the changes above and before the door is put back, since it records
        // the state at this moment. Actions refer to the snapshot by the identifier returned here,
        // while the naming goes by index 0.
        mSnapshot = mScene->CaptureSnapshot(0);
        mScene->SetSnapshotName(0, "Open");
        mDoor->SetPosition({0.0f, 0.0f});
        mDoor->SetRotation(0.0f);
        mDoor->SetScale({1.0f, 1.0f});
        mDoor->SetLayer(0);
    }
    void TearDown() override
    {
        // The handles are let go before the base class takes down what their objects belong to.
        mDoor.Clear();
        mKnob.Clear();
        mPicture.Clear();
        mKnobPicture.Clear();
        MotionActionsFixture::TearDown();
    }

    // Returns the added action so that a test can still change it before the start. A duration of
    // 0 restores the snapshot at once.
    Handle<SelectSnapshotAction> AddSelect(const Handle<ActionSequence>& sequence, uint32_t method, double duration)
    {
        Handle<SelectSnapshotAction> select = sequence->AddAction<SelectSnapshotAction>();
        select->SetSnapshotIdentifier(mSnapshot);
        select->SetMethod(method);
        select->GetDuration() = ValueReference(duration);
        return select;
    }

    // Position is compared in x only, because y is 0 in both states. Both scale axes have the same
    // value, so x stands for both.
    void ExpectRestored()
    {
        EXPECT_NEAR(mDoor->GetPosition().x, 100.0f, 1e-4f);
        EXPECT_NEAR(mDoor->GetRotation(), 90.0f, 1e-4f);
        EXPECT_NEAR(mDoor->GetScale().x, 2.0f, 1e-4f);
        EXPECT_EQ(mDoor->GetLayer(), 2);
    }

    // True while the input manager holds back mouse events from the door. The knob is not asked
    // about.
    bool MouseBlocked() const
    {
        return !mRoot->GetInputManager()->CanObjectReceiveMouseEvents(mDoor->GetPersistentIdentifier());
    }

    Handle<GameObject> mDoor;
    Handle<GameObject> mKnob;
    Handle<RenderImageComponent> mPicture;
    Handle<RenderImageComponent> mKnobPicture;
    // 0 names no snapshot.
    uint64_t mSnapshot = 0;
};

TEST_F(SnapshotActionsTest, DurationZeroRestoresAtOnceAndUnknownSnapshotsDoNothing)
{
    Handle<ActionSequence> sequence = MakeSequence();
    Handle<SelectSnapshotAction> unknown = AddSelect(sequence, SelectSnapshotAction::kMethodMove, 1.0);
    unknown->SetSnapshotIdentifier(0xBAD);
    Handle<SelectSnapshotAction> none = AddSelect(sequence, SelectSnapshotAction::kMethodMove, 1.0);
    none->SetSnapshotIdentifier(0);
    Handle<SelectSnapshotAction> instant = AddSelect(sequence, SelectSnapshotAction::kMethodMove, 0.0);
    // An identifier that belongs to no snapshot shows as question marks, a known one as the
    // snapshot's name.
    EXPECT_TRUE(unknown->GetSummary()->Equals("Select snapshot ????"));
    EXPECT_TRUE(instant->GetSummary()->Equals("Select snapshot Open"));
    Start(sequence);
    // No frame has been stepped yet. The two actions without a snapshot complete at once despite
    // their duration of 1 s, so the instant one behind them has already run.
    EXPECT_TRUE(Done());
    ExpectRestored();
    EXPECT_FALSE(MouseBlocked());
}

TEST_F(SnapshotActionsTest, MoveTweensSwitchesLayersHalfwayAndRestoresExactly)
{
    Handle<ActionSequence> sequence = MakeSequence();
    AddSelect(sequence, SelectSnapshotAction::kMethodMove, 1.0);
    Start(sequence);
    EXPECT_TRUE(MouseBlocked());
    // y gets a tween although it is 0 in both states, so the 5 does not mean five changed values.
    EXPECT_EQ(CountComponents<AnimationComponent>(mDoor), 5) << "x, y, rotation, scale x, scale y";
    // Two frames are 0.5 s of the 1 s, hence x at 50 of 100 and 45 of 90 degrees. The layer
    // switches only once more than half has passed: at exactly 0.5 s it is still 0, and the third
    // frame, at 0.75 s, changes it.
    Frames(2);
    EXPECT_NEAR(mDoor->GetPosition().x, 50.0f, 1e-3f);
    EXPECT_NEAR(mDoor->GetRotation(), 45.0f, 1e-3f);
    EXPECT_EQ(mDoor->GetLayer(), 0) << "not past half of the duration yet";
    Frames(1);
    EXPECT_EQ(mDoor->GetLayer(), 2);
    EXPECT_TRUE(MouseBlocked());
    // Over after 1 s. The tweens are complete once their time has passed 1 s (frame 5, after the
    // action's check), so the finish check passes in frame 6 and the clean-up follows in frame 7.
    EXPECT_EQ(FramesUntilDone(10), 4);
    ExpectRestored();
    EXPECT_EQ(CountComponents<AnimationComponent>(mDoor), 0);
    EXPECT_FALSE(MouseBlocked());
}

TEST_F(SnapshotActionsTest, FadeOutRestoreHalfwayFadeIn)
{
    Handle<ActionSequence> sequence = MakeSequence();
    AddSelect(sequence, SelectSnapshotAction::kMethodFade, 1.0);
    Start(sequence);
    EXPECT_EQ(CountComponents<AnimationComponent>(mDoor), 1);
    EXPECT_EQ(CountComponents<AnimationComponent>(mKnob), 1) << "everything below the object fades too";
    // Half of the 1 s fades out and half fades in, so a frame of 0.25 s changes the opacity by
    // 0.5: from 1 over 0.5 to 0, then over 0.5 back to 1.
    const float expected[] = {0.5f, 0.0f, 0.5f, 1.0f};
    for (int frame = 0; frame < 4; ++frame)
    {
        RunFrame();
        EXPECT_NEAR(mPicture->GetOpacity(), expected[frame], 1e-4f) << frame;
        EXPECT_NEAR(mKnobPicture->GetOpacity(), expected[frame], 1e-4f) << frame;
        // After the second frame the pictures are invisible but the door is still at the origin.
        // The restore comes in the third frame, when more than half of the time is over.
        if (frame < 2)
        {
            EXPECT_NEAR(mDoor->GetPosition().x, 0.0f, 1e-4f) << "nothing but opacity before halfway";
        }
        else
        {
            ExpectRestored();
        }
    }
    // The fade-in tweens pass their half second in frame 5; finish check in frame 6, clean-up in 7.
    EXPECT_EQ(FramesUntilDone(10), 3);
    EXPECT_EQ(CountComponents<AnimationComponent>(mDoor) + CountComponents<AnimationComponent>(mKnob), 0);
    EXPECT_FLOAT_EQ(mPicture->GetOpacity(), 1.0f);
    EXPECT_FALSE(MouseBlocked());
}

TEST_F(SnapshotActionsTest, DurationFollowsItsVariable)
{
    Handle<VariableDatabase> variables = mScene->GetSceneVariables();
    const uint64_t seconds = variables->Create("Seconds", 2.0);
    Handle<ActionSequence> sequence = MakeSequence();
    // The literal 0 alone would restore at once. The link below takes its place, so the action
    // starts with the 2 s of the variable.
    Handle<SelectSnapshotAction> select = AddSelect(sequence, SelectSnapshotAction::kMethodMove, 0.0);
    select->GetDuration().LinkToVariable(seconds, Handle<GameObjectReference>());
    Start(sequence);
    Frames(2);
    // 0.5 s of 2 s is a quarter of the way.
    EXPECT_NEAR(mDoor->GetPosition().x, 25.0f, 1e-3f);
    // Halving the variable halves what is left of the tweens and of the action's own times.
    variables->UpdateValue(seconds, 1.0);
    RunFrame();
    // The 0.5 s already run still count: with this frame 0.75 s of the new 1 s are over, which
    // gives 75 and lies past the half at which the layer switches.
    EXPECT_NEAR(mDoor->GetPosition().x, 75.0f, 1e-3f);
    EXPECT_EQ(mDoor->GetLayer(), 2);
    // Together with the three frames above this makes seven, as many as a move that had 1 s from
    // the start.
    EXPECT_EQ(FramesUntilDone(10), 4);
    ExpectRestored();
}

TEST_F(SnapshotActionsTest, ATransitionCutShortGivesBackTheMouseAndItsTweens)
{
    {
        Handle<SelectSnapshotAction> select(ObjectTracker::CreateObject<SelectSnapshotAction>(mPool));
        select->SetSnapshotIdentifier(mSnapshot);
        select->SetMethod(SelectSnapshotAction::kMethodFade);
        select->GetDuration() = ValueReference(2.0);
        // Run outside a sequence and without the monitor. The opacity still falls in the next
        // frame, so the tweens advance with the scene and not through updates of the action.
        select->Run();
        RunFrame();
        EXPECT_TRUE(MouseBlocked());
        EXPECT_LT(mPicture->GetOpacity(), 1.0f);
    }
    // The handle was the action's last, so the block's end destroyed it in the middle of the
    // fade-out. No later update could clean up, so its end has to free the mouse, remove the
    // tweens and bring the opacity back to 1.
    EXPECT_FALSE(MouseBlocked());
    EXPECT_EQ(CountComponents<AnimationComponent>(mDoor) + CountComponents<AnimationComponent>(mKnob), 0);
    EXPECT_FLOAT_EQ(mPicture->GetOpacity(), 1.0f);
    RunFrame();

    // A run replacing a running transition, here by an instant restore, lets the mouse go.
    Handle<ActionSequence> sequence = MakeSequence();
    Handle<SelectSnapshotAction> select = AddSelect(sequence, SelectSnapshotAction::kMethodMove, 1.0);
    Start(sequence);
    EXPECT_TRUE(MouseBlocked());
    select->GetDuration() = ValueReference(0.0);
    // Called on the action itself while its sequence still waits for the 1 s move. The second run
    // has to end the first before it restores, and no frame passes in between.
    select->Run();
    EXPECT_FALSE(MouseBlocked());
    ExpectRestored();
}

TEST_F(SnapshotActionsTest, FixedRecordRoundTripAndShortRecords)
{
    Handle<ActionSequence> sequence = MakeSequence();
    Handle<SelectSnapshotAction> select = AddSelect(sequence, SelectSnapshotAction::kMethodFade, 1.5);
    select->SetCurve(2);
    select->SetWait(false);
    Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(mPool));
    select->Serialize(archive, -1, false);
    // The settings lie in one record of 40 bytes without child entries, so another length here
    // means a changed stored format.
    ASSERT_EQ(archive->GetLength(0), 40u);
    EXPECT_EQ(archive->GetChildCount(0), 0);
    Handle<SelectSnapshotAction> read = sequence->AddAction<SelectSnapshotAction>();
    EXPECT_TRUE(read->GetWait()) << "waits by default";
    read->Deserialize(archive, 0);
    EXPECT_EQ(read->GetSnapshotIdentifier(), mSnapshot);
    // The default is true, so false can only have come from the record.
    EXPECT_FALSE(read->GetWait());
    EXPECT_EQ(read->GetDuration().Get(mPool), 1.5);

    // Only 30 of the 40 bytes are handed over. The action takes nothing from such a record: the
    // identifier stays 0 and waiting stays on, though the full record has it off.
    const int shortRecord = archive->Add(MakeTypeID("SLSP"), -1, archive->Get(0), 30, true);
    Handle<SelectSnapshotAction> partial = sequence->AddAction<SelectSnapshotAction>();
    partial->Deserialize(archive, shortRecord);
    EXPECT_EQ(partial->GetSnapshotIdentifier(), 0u);
    EXPECT_TRUE(partial->GetWait());
}
} // namespace
} // namespace Tvr::Test
