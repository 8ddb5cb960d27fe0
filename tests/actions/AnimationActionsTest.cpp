#include "engine/actions/AnimateAction.h"
#include "engine/actions/SetAnimationFrameAction.h"
#include "engine/actions/WaitForAnimation.h"
#include "engine/components/AnimationComponent.h"
#include "engine/components/FlipbookComponent.h"
#include "engine/components/FrameAnimationComponent.h"
#include "engine/components/ParticleComponent.h"
#include "engine/core/Archive.h"
#include "engine/data/VariableDatabase.h"
#include "engine/scene/GameObjectReference.h"
#include "tests/actions/MotionActionsFixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace Tvr::Test
{
namespace
{
class AnimationActionsTest : public MotionActionsFixture
{
protected:
    void SetUp() override
    {
        MotionActionsFixture::SetUp();
        mBox = AddObject("Box");
    }
    void TearDown() override
    {
        mBox.Clear();
        MotionActionsFixture::TearDown();
    }

    // An Animate of the box's world x from 0 to 100 in one second.
    Handle<AnimateAction> AddAnimate(const Handle<ActionSequence>& sequence, uint32_t curve, uint32_t loop)
    {
        Handle<AnimateAction> animate = sequence->AddAction<AnimateAction>();
        animate->GetTargetObject()->SetValue(mBox->GetPersistentIdentifier());
        animate->SetCurve(curve);
        animate->SetLoopType(loop);
        animate->GetDuration() = ValueReference(1.0);
        animate->GetStartValue() = ValueReference(0.0);
        animate->GetEndValue() = ValueReference(100.0);
        return animate;
    }

    float BoxX() const { return mBox->GetPosition().x; }

    Handle<GameObject> mBox;
};

TEST_F(AnimationActionsTest, EveryCurveEasesTheValueAtItsSampleTimes)
{
    struct Row
    {
        uint32_t curve;
        float atHalf;
        float atThreeQuarters;
    };
    // Weights of the eight curves at p = 0.5 and 0.75, times 100.
    const Row rows[] = {
        {0, 50.0f, 75.0f}, {1, 29.2893f, 61.7317f}, {2, 70.7107f, 92.3880f},   {3, 50.0f, 84.375f},
        {4, 0.0f, 0.0f},   {5, -8.7698f, 18.2590f}, {6, 108.7698f, 106.4137f}, {7, 50.0f, 109.9682f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.curve);
        mBox->SetPosition({0.0f, 0.0f});
        Handle<ActionSequence> sequence = MakeSequence();
        AddAnimate(sequence, row.curve, AnimationComponent::kLoopOnce);
        Start(sequence);
        Frames(2);
        EXPECT_NEAR(BoxX(), row.atHalf, 0.01f);
        Frames(1);
        EXPECT_NEAR(BoxX(), row.atThreeQuarters, 0.01f);
        Frames(3);
        EXPECT_NEAR(BoxX(), 100.0f, 0.01f);
        EXPECT_EQ(CountComponents<AnimationComponent>(mBox), 0) << "the temporary component is removed";
    }
}

TEST_F(AnimationActionsTest, LoopTypesRepeatOrTurnBack)
{
    struct Row
    {
        uint32_t loop;
        float after125;
        int components;
    };
    const Row rows[] = {{AnimationComponent::kLoopOnce, 100.0f, 0},
                        {AnimationComponent::kLoopLoop, 25.0f, 1},
                        {AnimationComponent::kLoopPingPong, 75.0f, 1}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.loop);
        Handle<GameObject> box = mBox;
        mBox = AddObject("Box");
        if (box.Valid())
        {
            mScene->RemoveObject(box);
        }
        Handle<ActionSequence> sequence = MakeSequence();
        AddAnimate(sequence, 0, row.loop);
        Start(sequence);
        Frames(5);
        EXPECT_NEAR(BoxX(), row.after125, 0.01f);
        EXPECT_EQ(CountComponents<AnimationComponent>(mBox), row.components);
    }
}

TEST_F(AnimationActionsTest, WaitAndEndAfterTimeDecideWhenTheSequenceGoesOn)
{
    struct Row
    {
        const char* name;
        bool wait;
        uint32_t loop;
        double endAfter;
        // Frames until the next action runs (-1: not within 12); components left after 12 frames.
        int frames;
        int componentsLeft;
    };
    const Row rows[] = {
        // The pass is over once its time has passed 1 s (frame 5), where the processor removes the
        // component; the action sees that in frame 6.
        {"wait once", true, AnimationComponent::kLoopOnce, 0.0, 6, 0},
        {"wait loop end after 1.5 s", true, AnimationComponent::kLoopLoop, 1.5, 6, 0},
        {"wait loop, never ends", true, AnimationComponent::kLoopPingPong, 0.0, -1, 1},
        {"no wait once", false, AnimationComponent::kLoopOnce, 0.0, 0, 0},
        {"no wait loop", false, AnimationComponent::kLoopLoop, 0.0, 0, 1},
        {"no wait loop end after 1.5 s", false, AnimationComponent::kLoopLoop, 1.5, 0, 0},
        {"no wait loop end after -1", false, AnimationComponent::kLoopLoop, -1.0, 0, 1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        ProbeLog().clear();
        Handle<GameObject> box = mBox;
        mBox = AddObject("Box");
        mScene->RemoveObject(box);
        Handle<ActionSequence> sequence = MakeSequence();
        Handle<AnimateAction> animate = AddAnimate(sequence, 0, row.loop);
        animate->SetWait(row.wait);
        animate->GetEndAfterTime() = ValueReference(row.endAfter);
        Start(sequence);
        EXPECT_EQ(FramesUntilDone(12), row.frames);
        Frames(12);
        EXPECT_EQ(CountComponents<AnimationComponent>(mBox), row.componentsLeft);
        // An action still waiting ends once its object is gone.
        mScene->RemoveObject(mBox);
        Frames(2);
        EXPECT_TRUE(Done());
        EXPECT_TRUE(animate->Complete());
        mBox = AddObject("Box");
    }
}

TEST_F(AnimationActionsTest, VariableModeWritesTheVariableThroughTheOwner)
{
    Handle<VariableDatabase> variables = mScene->GetSceneVariables();
    const uint64_t level = variables->Create("Level", 0.0);
    Handle<ActionSequence> sequence = MakeSequence();
    Handle<AnimateAction> animate = AddAnimate(sequence, 0, AnimationComponent::kLoopOnce);
    animate->SetMode(AnimateAction::kModeVariable);
    animate->GetTargetVariable().LinkToVariable(level, Handle<GameObjectReference>());
    animate->GetTargetObject()->SetValue(0);
    animate->SetWait(true);
    EXPECT_TRUE(animate->GetSummary()->Equals("Animate Level from 0 to 100 in 1 seconds (Once, Linear)"));
    Start(sequence);
    EXPECT_EQ(CountComponents<AnimationComponent>(mOwner), 1);
    EXPECT_EQ(CountComponents<AnimationComponent>(mBox), 0);
    Frames(2);
    EXPECT_DOUBLE_EQ(variables->Get(level), 50.0);
    // Removed once its time has passed 1 s (frame 5); the action sees that in frame 6.
    EXPECT_EQ(FramesUntilDone(10), 4);
    EXPECT_DOUBLE_EQ(variables->Get(level), 100.0);
    EXPECT_EQ(CountComponents<AnimationComponent>(mOwner), 0);
}

TEST_F(AnimationActionsTest, BadSettingsNeitherCrashNorHang)
{
    // A duration of 0 lands on the end value in the first frame; an unknown curve and target change
    // nothing visible; an object that is not in the scene attaches nothing.
    Handle<ActionSequence> sequence = MakeSequence();
    Handle<AnimateAction> instant = AddAnimate(sequence, 0, AnimationComponent::kLoopOnce);
    instant->GetDuration() = ValueReference(-2.0);
    instant->SetWait(true);
    Handle<AnimateAction> odd = AddAnimate(sequence, 9, AnimationComponent::kLoopOnce);
    odd->SetTarget(12);
    odd->SetWait(true);
    Handle<AnimateAction> missing = AddAnimate(sequence, 0, AnimationComponent::kLoopOnce);
    missing->GetTargetObject()->SetValue(0xDEAD);
    missing->SetWait(true);
    Start(sequence);
    Frames(1);
    EXPECT_FLOAT_EQ(BoxX(), 100.0f);
    EXPECT_GE(FramesUntilDone(12), 0);
    EXPECT_FLOAT_EQ(BoxX(), 100.0f);
    EXPECT_EQ(CountComponents<AnimationComponent>(mBox), 0);
    EXPECT_TRUE(odd->GetSummary()->Equals("Animate Box's ???? from 0 to 100 in 1 seconds (Once, ????)"));
}

TEST_F(AnimationActionsTest, ArchiveFormsAndSummaries)
{
    Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(mPool));
    // The older 113-byte record: target 6 (opacity), curve 2, loop 1, duration 3, start 0.25, end 0.75,
    // colours, the box, wait.
    uint8_t record[113] = {};
    record[0] = 6;
    record[1] = 2;
    record[2] = 1;
    const ValueReference::Info duration = ValueReference(3.0).SerializeToInfo();
    const ValueReference::Info start = ValueReference(0.25).SerializeToInfo();
    const ValueReference::Info end = ValueReference(0.75).SerializeToInfo();
    std::memcpy(record + 8, &duration, 16);
    std::memcpy(record + 40, &start, 16);
    std::memcpy(record + 56, &end, 16);
    const float colours[8] = {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.5f};
    std::memcpy(record + 72, colours, sizeof(colours));
    const uint64_t box = mBox->GetPersistentIdentifier();
    std::memcpy(record + 104, &box, 8);
    record[112] = 1;
    const int older = archive->Add(MakeTypeID("ANAC"), -1, record, sizeof(record), true);
    Handle<ActionSequence> sequence = MakeSequence();
    Handle<AnimateAction> read = sequence->AddAction<AnimateAction>();
    read->SetAnimateWhenDisabled(true);
    read->Deserialize(archive, older);
    EXPECT_EQ(read->GetTarget(), 6u);
    EXPECT_EQ(read->GetCurve(), 2u);
    EXPECT_EQ(read->GetLoopType(), 1u);
    EXPECT_EQ(read->GetTargetObject()->GetValue(), box);
    EXPECT_TRUE(read->Blocking());
    EXPECT_FALSE(read->GetAnimateWhenDisabled());
    EXPECT_EQ(read->GetMode(), AnimateAction::kModeObject);
    EXPECT_FLOAT_EQ(read->GetEndColor().a, 0.5f);
    EXPECT_TRUE(read->GetSummary()->Equals("Animate Box's Opacity from 0.25 to 0.75 in 3 seconds (Loop, Ease Out)"));

    // A short record keeps what it lacks.
    const int shortRecord = archive->Add(MakeTypeID("ANAC"), -1, record, 20, true);
    Handle<AnimateAction> partial = sequence->AddAction<AnimateAction>();
    partial->Deserialize(archive, shortRecord);
    EXPECT_EQ(partial->GetTarget(), 6u);
    EXPECT_EQ(partial->GetDuration().Get(mPool), 0.0);

    // The child form without colour children reads black, while a new action is white.
    const int children = archive->AddValue(MakeTypeID("ANAC"), -1, uint8_t(0));
    archive->AddValue(MakeTypeID("ANMO"), children, uint8_t(0));
    archive->AddValue(MakeTypeID("ANTG"), children, uint32_t(5));
    Handle<AnimateAction> tint = sequence->AddAction<AnimateAction>();
    EXPECT_FLOAT_EQ(tint->GetStartColor().r, 1.0f);
    tint->Deserialize(archive, children);
    EXPECT_FLOAT_EQ(tint->GetStartColor().r, 0.0f);
    EXPECT_FLOAT_EQ(tint->GetEndColor().a, 1.0f);
    EXPECT_TRUE(tint->GetSummary()->Equals("Animate ???"
                                           "?'s Tint Color in 0 seconds (Once, Linear)"));
}

TEST_F(AnimationActionsTest, WaitForAnimationWatchesOneOffAnimationsDownToGrandchildren)
{
    Handle<GameObject> child = AddObject("Child", mBox);
    Handle<GameObject> grandchild = AddObject("Grandchild", child);
    // A looping animation on the box never holds the wait.
    Handle<AnimationComponent> looping = mBox->AddComponent<AnimationComponent>();
    looping->SetLoopType(AnimationComponent::kLoopLoop);
    looping->GetDuration() = ValueReference(1.0);
    looping->Play();
    Handle<AnimationComponent> once = grandchild->AddComponent<AnimationComponent>();
    once->GetDuration() = ValueReference(1.0);
    once->Play();

    Handle<ActionSequence> ownOnly = MakeSequence();
    Handle<WaitForAnimation> own = ownOnly->AddAction<WaitForAnimation>();
    own->GetTarget()->SetValue(mBox->GetPersistentIdentifier());
    Start(ownOnly);
    EXPECT_TRUE(Done());
    EXPECT_TRUE(own->GetSummary()->Equals("Wait for animations in Box to complete."));

    ProbeLog().clear();
    Handle<ActionSequence> withChildren = MakeSequence();
    Handle<WaitForAnimation> all = withChildren->AddAction<WaitForAnimation>();
    all->GetTarget()->SetValue(mBox->GetPersistentIdentifier());
    all->SetIncludeChildren(true);
    Start(withChildren);
    EXPECT_FALSE(Done());
    // The animation is complete once its time has passed 1 s, in the processor's pass of frame 5; the
    // wait sees that at its check in frame 6.
    EXPECT_EQ(FramesUntilDone(10), 6);
    EXPECT_TRUE(all->GetSummary()->Equals("Wait for animations in Box and children to complete."));

    // Round trip of the child form.
    Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(mPool));
    all->Serialize(archive, -1, false);
    Handle<WaitForAnimation> read = withChildren->AddAction<WaitForAnimation>();
    read->Deserialize(archive, 0);
    EXPECT_EQ(read->GetTarget()->GetValue(), mBox->GetPersistentIdentifier());
    EXPECT_TRUE(read->GetSummary()->Equals("Wait for animations in Box and children to complete."));
}
class ControlAnimationTest : public AnimationActionsTest
{
protected:
    void SetUp() override
    {
        AnimationActionsTest::SetUp();
        // In component order: a sprite animation with "Idle" (3 frames) and "Walk" (2 frames), an
        // animation, a flipbook without frames, a particle emitter.
        mSprite = mBox->AddComponent<FrameAnimationComponent>();
        const int rect = mSprite->AddRect({0.0f, 0.0f, 0.0f, 0.0f, 8.0f, 8.0f});
        const int idle = mSprite->CreateSequence("Idle");
        const int walk = mSprite->CreateSequence("Walk");
        for (int i = 0; i < 3; ++i)
        {
            mSprite->AddFrame(idle, rect, 0.1f);
        }
        for (int i = 0; i < 2; ++i)
        {
            mSprite->AddFrame(walk, rect, 0.1f);
        }
        mAnimation = mBox->AddComponent<AnimationComponent>();
        mAnimation->GetDuration() = ValueReference(10.0);
        mFlipbook = mBox->AddComponent<FlipbookComponent>();
        mParticles = mBox->AddComponent<ParticleComponent>();
    }
    void TearDown() override
    {
        mSprite.Clear();
        mAnimation.Clear();
        mFlipbook.Clear();
        mParticles.Clear();
        AnimationActionsTest::TearDown();
    }

    Handle<SetAnimationFrameAction> Send(uint32_t command, int32_t clip = -1, double value = 0.0)
    {
        ProbeLog().clear();
        Handle<ActionSequence> sequence = MakeSequence();
        Handle<SetAnimationFrameAction> control = sequence->AddAction<SetAnimationFrameAction>();
        control->GetTarget()->SetValue(mBox->GetPersistentIdentifier());
        control->SetCommand(command);
        control->SetClip(clip);
        control->GetFrame() = ValueReference(value);
        control->GetTime() = ValueReference(value);
        Start(sequence);
        EXPECT_TRUE(Done()) << "never waits";
        return control;
    }

    Handle<FrameAnimationComponent> mSprite;
    Handle<AnimationComponent> mAnimation;
    Handle<FlipbookComponent> mFlipbook;
    Handle<ParticleComponent> mParticles;
};

TEST_F(ControlAnimationTest, PlayPauseRewindStopReachEveryKind)
{
    using Command = SetAnimationFrameAction::Command;
    Send(Command::Play);
    EXPECT_TRUE(mSprite->GetPlaying());
    EXPECT_TRUE(mAnimation->Playing());
    EXPECT_GE(mFlipbook->GetStartTime(), 0.0f);
    EXPECT_EQ(mParticles->GetPlayState(), ParticleComponent::Playing);
    Frames(2);

    Send(Command::Pause);
    EXPECT_FALSE(mSprite->GetPlaying());
    EXPECT_TRUE(mAnimation->Paused());
    EXPECT_TRUE(mFlipbook->GetPaused());
    EXPECT_EQ(mParticles->GetPlayState(), ParticleComponent::Paused);
    const float paused = mAnimation->GetTime();
    Frames(2);
    EXPECT_FLOAT_EQ(mAnimation->GetTime(), paused);

    // "Play If Not Already Playing" resumes a paused emitter.
    Send(Command::PlayIfNotAlreadyPlaying);
    EXPECT_EQ(mParticles->GetPlayState(), ParticleComponent::Playing);

    Send(Command::Rewind);
    EXPECT_EQ(mSprite->GetCurrentFrame(), 0);
    EXPECT_FLOAT_EQ(mAnimation->GetTime(), 0.0f);
    EXPECT_EQ(mFlipbook->GetCurrentFrame(), 0);
    EXPECT_TRUE(mParticles->GetReseedRequested());

    Send(Command::Stop);
    EXPECT_FALSE(mSprite->GetPlaying());
    EXPECT_FALSE(mAnimation->Playing());
    EXPECT_LT(mFlipbook->GetStartTime(), 0.0f);
    EXPECT_EQ(mParticles->GetPlayState(), ParticleComponent::Stopped);
    // ... and a stopped emitter stays stopped.
    Send(Command::PlayIfNotAlreadyPlaying);
    EXPECT_EQ(mParticles->GetPlayState(), ParticleComponent::Stopped);
    EXPECT_TRUE(mAnimation->Playing());
    Frames(2);
}

TEST_F(ControlAnimationTest, ClipsFramesAndTimes)
{
    using Command = SetAnimationFrameAction::Command;
    // A clip restarts from its first frame; "Play If Not Already Playing" leaves the current clip alone,
    // also while it is paused.
    Send(Command::Play, 1);
    EXPECT_EQ(mSprite->GetCurrentSequenceIndex(), 1);
    Frames(1);
    Send(Command::Pause);
    Send(Command::PlayIfNotAlreadyPlaying, 1);
    EXPECT_FALSE(mSprite->GetPlaying());
    Send(Command::PlayIfNotAlreadyPlaying, 0);
    EXPECT_EQ(mSprite->GetCurrentSequenceIndex(), 0);
    EXPECT_TRUE(mSprite->GetPlaying());

    // Frames are truncated towards zero; out-of-range frames are held without reading past the frames.
    struct Row
    {
        double value;
        int frame;
    };
    for (const Row& row : {Row{2.9, 2}, Row{-0.5, 0}, Row{-3.0, -3}, Row{1e6, 1000000}, Row{1e300, 2147483647}})
    {
        SCOPED_TRACE(row.value);
        Handle<SetAnimationFrameAction> set = Send(Command::SetFrame, -1, row.value);
        EXPECT_EQ(mSprite->GetCurrentFrame(), row.frame);
        Frames(2);
    }
    Handle<SetAnimationFrameAction> set = Send(Command::SetFrame, -1, 2.9);
    EXPECT_TRUE(set->GetSummary()->Equals("Set animation on Box to frame 2"));

    Handle<SetAnimationFrameAction> time = Send(Command::SetTime, -1, 0.15);
    EXPECT_FLOAT_EQ(mSprite->GetTime(), 0.15f);
    EXPECT_EQ(mSprite->GetCurrentFrame(), 1);
    EXPECT_FLOAT_EQ(mAnimation->GetTime(), 0.15f);
    EXPECT_TRUE(time->GetSummary()->Equals("Set animation on Box to time 0.15"));

    // A queued clip starts once the sprite animation is not playing.
    Send(Command::Stop);
    Send(Command::QueueNextClip, 1);
    EXPECT_EQ(mSprite->GetQueuedSequence(), 1);
    RunFrame();
    EXPECT_EQ(mSprite->GetCurrentSequenceIndex(), 1);
    EXPECT_TRUE(mSprite->GetPlaying());
    EXPECT_TRUE(Send(Command::Play)->GetSummary()->Equals("Play animation on Box"));
}

TEST_F(ControlAnimationTest, ArchiveFormsAndTheClipList)
{
    Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(mPool));
    // The older 24-byte record: the target and the frame; the command becomes "Set Frame".
    uint8_t record[24];
    const uint64_t box = mBox->GetPersistentIdentifier();
    const ValueReference::Info frame = ValueReference(1.0).SerializeToInfo();
    std::memcpy(record, &box, 8);
    std::memcpy(record + 8, &frame, 16);
    const int older = archive->Add(MakeTypeID("STAF"), -1, record, sizeof(record), true);
    const int shortRecord = archive->Add(MakeTypeID("STAF"), -1, record, 12, true);
    // The child form without a command child loads as "Set Frame".
    const int children = archive->AddValue(MakeTypeID("STAF"), -1, uint8_t(0));
    archive->AddValue(MakeTypeID("SETO"), children, box);
    Handle<ActionSequence> sequence = MakeSequence();
    Handle<SetAnimationFrameAction> fresh = sequence->AddAction<SetAnimationFrameAction>();
    EXPECT_EQ(fresh->GetCommand(), SetAnimationFrameAction::Play);
    for (int entry : {older, children})
    {
        Handle<SetAnimationFrameAction> read = sequence->AddAction<SetAnimationFrameAction>();
        read->Deserialize(archive, entry);
        EXPECT_EQ(read->GetCommand(), SetAnimationFrameAction::SetFrame);
        EXPECT_EQ(read->GetTarget()->GetValue(), box);
        EXPECT_EQ(read->GetClip(), -1);
    }
    Handle<SetAnimationFrameAction> partial = sequence->AddAction<SetAnimationFrameAction>();
    partial->Deserialize(archive, shortRecord);
    EXPECT_EQ(partial->GetCommand(), SetAnimationFrameAction::Play);
    EXPECT_EQ(partial->GetTarget()->GetValue(), 0u);

#ifdef TVR_EDITOR_BUILD
    // The clip list comes from the first sprite animation, rebuilt on each GetInfo.
    fresh->GetTarget()->SetValue(box);
    fresh->GetInfo(false);
    ASSERT_EQ(fresh->GetClipNames().size(), 2u);
    EXPECT_STREQ(fresh->GetClipNames()[0], "Idle");
    EXPECT_STREQ(fresh->GetClipNames()[1], "Walk");
#endif
}

} // namespace
} // namespace Tvr::Test
