/*
 * Runs AnimationComponent through its curves, loop types, playback states, targets and archive
 * forms, and compares the results with values worked out by hand. Most tests build a tween on an
 * object, let the fixture run frames, and read the result back from the object, its drawing
 * components or a variable. Others skip the frames and set the time directly to look at progress
 * and value alone. The scene, root and object pool come from MotionFixture, and a step changed
 * with SetStep stays in force for the rest of that test. Settings changed after a tween starts
 * must be in place before the next frame runs.
 */
#include "engine/components/AnimationComponent.h"
#include "engine/components/PathComponent.h"
#include "engine/components/RenderImageComponent.h"
#include "engine/core/Archive.h"
#include "engine/core/Fields.h"
#include "engine/data/VariableDatabase.h"
#include "engine/scene/GameObjectReference.h"
#include "tests/motion/MotionFixture.h"

#include <fstream>
#include <sstream>
#include <string>

namespace Tvr::Test
{
namespace
{
using Target = AnimationComponent::Target;

// Tests that do not call SetStep count on a frame of 0.25 seconds: two frames bring a one-second
// tween to its middle. Changing the fixture's step would shift nearly every expected number below.
class AnimationTest : public MotionFixture
{
protected:
    // A linear tween of the object from start to end over the duration, playing.
    Handle<AnimationComponent> Tween(const Handle<GameObject>& object, Target target, double start, double end,
                                     double duration, int32_t loop = AnimationComponent::kLoopOnce)
    {
        // Every call adds another component, so one object can carry several tweens at once.
        // Several tests rely on this to run two side by side.
        Handle<AnimationComponent> animation = object->AddComponent<AnimationComponent>();
        animation->SetTarget(target);
        animation->GetStartValue() = ValueReference(start);
        animation->GetEndValue() = ValueReference(end);
        animation->GetDuration() = ValueReference(duration);
        animation->SetLoopType(loop);
        animation->Play();
        return animation;
    }
};

// Each data row holds an easing type, a progress and the expected weight. The weight is checked
// twice, first on the static curve and then through a component, so an error in either the curve
// or the blending between start and end shows up.
TEST_F(AnimationTest, EasingCurvesMatchTheReferenceTable)
{
    std::ifstream file(TVR_TEST_DATA_DIR "/easing_reference.txt");
    ASSERT_TRUE(file.good());
    // The component is never played. SetTime and GetValue work on a stopped one, so no frames are
    // needed here.
    Handle<AnimationComponent> animation = AddObject("o")->AddComponent<AnimationComponent>();
    animation->GetDuration() = ValueReference(1.0);
    animation->GetStartValue() = ValueReference(10.0);
    animation->GetEndValue() = ValueReference(20.0);
    int rows = 0;
    std::string line;
    while (std::getline(file, line))
    {
        if (line.empty() || line[0] == '#')
        {
            continue;
        }
        std::istringstream fields(line);
        int type = 0;
        float p = 0.0f;
        double weight = 0.0;
        fields >> type >> p >> weight;
        SCOPED_TRACE(line);
        EXPECT_NEAR(AnimationComponent::EaseWeight(type, p), weight, 2e-5);
        // Through the component: progress p of a one-second tween at time p, eased from 10 to 20.
        animation->SetEasingType(type);
        animation->SetTime(p);
        // The range from 10 to 20 multiplies the weight by ten, and with it the error, so the
        // tolerance is ten times the one above.
        EXPECT_NEAR(animation->GetValue(), 10.0 + 10.0 * weight, 2e-4);
        ++rows;
    }
    // A truncated or empty table would pass the loop without checking much, so the number of rows
    // is pinned too. It must be changed together with the data file.
    EXPECT_EQ(rows, 80);
    // Overshooting curves leave the range: Ease In Overshoot dips below the start value.
    EXPECT_NEAR(AnimationComponent::EaseWeight(5, 0.25f), -0.0641f, 1e-4f);
    // Type 8 has no curve and gives weight 0. Through the component the value is 0 as well, not
    // the start value 10 that a weight of 0 would give in the usual blend.
    EXPECT_EQ(AnimationComponent::EaseWeight(8, 0.5f), 0.0f);
    animation->SetEasingType(8);
    EXPECT_EQ(animation->GetValue(), 0.0f);
}

TEST_F(AnimationTest, ProgressFollowsLoopTypeDelayAndCycleOffset)
{
    struct Row
    {
        const char* name;
        int32_t loop;
        double duration;
        double delay;
        double offset;
        float time;
        float progress;
    };
    // Progress is the time less the delay, divided by the duration, plus the offset, and is then
    // shaped by the loop type. With duration 4, offset 0.25 and time 3.5 that is 0.875 + 0.25 =
    // 1.125, which wraps to 0.125. Ping pong at 1.3 is on its way back, so 1 - 0.3 = 0.7.
    const Row rows[] = {
        {"ping pong forward", 2, 1.0, 0.0, 0.0, 0.3f, 0.3f},
        {"ping pong backward", 2, 1.0, 0.0, 0.0, 1.3f, 0.7f},
        {"ping pong third cycle", 2, 1.0, 0.0, 0.0, 2.25f, 0.25f},
        {"loop wraps", 1, 2.0, 0.0, 0.0, 2.5f, 0.25f},
        {"once holds the end", 0, 2.0, 0.0, 0.0, 5.0f, 1.0f},
        {"before the delay", 0, 2.0, 1.0, 0.0, 1.0f, 0.0f},
        {"after the delay", 0, 2.0, 1.0, 0.0, 2.0f, 0.5f},
        {"offset starts ahead", 1, 4.0, 0.0, 0.25, 0.0001f, 0.25f},
        {"offset wraps a second early", 1, 4.0, 0.0, 0.25, 3.5f, 0.125f},
        {"zero duration is the end", 0, 0.0, 0.0, 0.0, 0.1f, 1.0f},
        {"negative duration is the end", 1, -2.0, 0.0, 0.0, 0.1f, 1.0f},
        {"loop type 3 runs on unwrapped", 3, 1.0, 0.0, 0.0, 1.5f, 1.5f},
    };
    // One component serves all rows, so every row sets the loop type, duration, delay, offset and
    // time. A new input added to the table must be set for each row too, or it would leak into the
    // next.
    Handle<AnimationComponent> animation = AddObject("o")->AddComponent<AnimationComponent>();
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        animation->SetLoopType(row.loop);
        animation->GetDuration() = ValueReference(row.duration);
        animation->GetDelayBeforeStart() = ValueReference(row.delay);
        animation->GetCycleOffset() = ValueReference(row.offset);
        animation->SetTime(row.time);
        EXPECT_NEAR(animation->GetPercentComplete(), row.progress, 1e-4f);
    }
    // Clamped jumps from the start to the end value at progress 0.9.
    animation->SetLoopType(0);
    animation->SetEasingType(4);
    animation->GetDuration() = ValueReference(1.0);
    animation->GetDelayBeforeStart() = ValueReference(0.0);
    animation->GetCycleOffset() = ValueReference(0.0);
    animation->GetStartValue() = ValueReference(3.0);
    animation->GetEndValue() = ValueReference(7.0);
    animation->SetTime(0.89f);
    EXPECT_EQ(animation->GetValue(), 3.0f);
    // The jump includes its threshold: 0.9 itself already gives the end value. Both ends are
    // compared exactly because no blending takes place.
    animation->SetTime(0.9f);
    EXPECT_EQ(animation->GetValue(), 7.0f);
}

// Progress and completion are measured differently. Progress includes the offset, so it is full at
// time 1 (1 / 2 + 0.5), while completion compares the bare time with the duration of 2.
TEST_F(AnimationTest, OnceWithACycleOffsetHoldsItsEndUntilItsTimePassesTheDuration)
{
    // Half a pass ahead: the end value is reached after one second, but the pass counts its time alone.
    Handle<GameObject> object = AddObject("o");
    Handle<AnimationComponent> animation = Tween(object, Target::LocalXPosition, 0.0, 100.0, 2.0);
    animation->GetCycleOffset() = ValueReference(0.5);
    // Half-second steps add up exactly in binary, so the test can land precisely on time 2 and
    // tell "reached" from "passed".
    SetStep(0.5f);
    RunFrames(1); // time 0.5: progress 0.75
    EXPECT_NEAR(object->GetLocalPosition().x, 75.0f, 1e-3f);
    RunFrames(2); // time 1.5: at the end and holding it
    EXPECT_EQ(object->GetLocalPosition().x, 100.0f);
    EXPECT_FALSE(animation->Complete());
    EXPECT_TRUE(animation->Playing());
    // Completion needs a time strictly greater than the duration, so landing on 2 exactly leaves
    // the tween playing for one more frame.
    RunFrames(1); // time 2: not past the duration yet
    EXPECT_TRUE(animation->Playing());
    RunFrames(1); // time 2.5: complete, then stopped
    EXPECT_EQ(object->GetLocalPosition().x, 100.0f);
    EXPECT_FALSE(animation->Playing());
}

TEST_F(AnimationTest, PlaybackStates)
{
    Handle<AnimationComponent> animation = AddObject("o")->AddComponent<AnimationComponent>();
    // A component that was never started counts as complete and not playing, and rewinding it does
    // not start it.
    EXPECT_FALSE(animation->Playing());
    EXPECT_TRUE(animation->Complete());
    animation->Rewind();
    EXPECT_FALSE(animation->Playing());
    animation->Play();
    animation->Advance(0.5f);
    animation->Pause();
    // Advancing a paused animation changes nothing, so the time stays at 0.5. Play then resumes
    // from there instead of starting over.
    animation->Advance(1.0f);
    EXPECT_EQ(animation->GetTime(), 0.5f);
    animation->Play();
    EXPECT_EQ(animation->GetTime(), 0.5f);
    EXPECT_FALSE(animation->Paused());
    animation->Rewind();
    EXPECT_EQ(animation->GetTime(), 0.0f);
    animation->Stop();
    EXPECT_FALSE(animation->Playing());
}

// The delay is added to the duration: with 1 and 2 seconds the tween completes once its time is
// past 3. At time 2.5 the progress is (2.5 - 1) / 2 = 0.75.
TEST_F(AnimationTest, OnceWritesItsEndValueAndCompletesAfterItsDelayAndDuration)
{
    Handle<GameObject> object = AddObject("o");
    Handle<AnimationComponent> animation = Tween(object, Target::LocalXPosition, 0.0, 100.0, 2.0);
    animation->GetDelayBeforeStart() = ValueReference(1.0);
    SetStep(0.5f);
    RunFrames(2); // time 1: still waiting for the delay
    EXPECT_EQ(object->GetLocalPosition().x, 0.0f);
    RunFrames(2); // time 2: half-way
    EXPECT_NEAR(object->GetLocalPosition().x, 50.0f, 1e-3f);
    RunFrames(1); // time 2.5: the delay is added, so it keeps moving past the bare duration
    EXPECT_NEAR(object->GetLocalPosition().x, 75.0f, 1e-3f);
    EXPECT_TRUE(animation->Playing());
    RunFrames(2); // time 3.5 passes delay and duration: the end value, then stopped
    EXPECT_EQ(object->GetLocalPosition().x, 100.0f);
    EXPECT_FALSE(animation->Playing());
    // The object is moved by hand after the tween has stopped. If a finished tween still wrote its
    // end value, the next frame would pull the object back to 100.
    object->SetLocalPosition({5.0f, 0.0f});
    RunFrames(1);
    EXPECT_EQ(object->GetLocalPosition().x, 5.0f);

    // A delay as long as the duration still plays the whole tween.
    Handle<AnimationComponent> late = Tween(object, Target::LocalYPosition, 0.0, 10.0, 1.0);
    // The delay of 2 is longer than the duration of 1. A completion check that left out the delay
    // would stop this tween before it had moved at all.
    late->GetDelayBeforeStart() = ValueReference(2.0);
    RunFrames(5); // time 2.5: half-way
    EXPECT_NEAR(object->GetLocalPosition().y, 5.0f, 1e-3f);
    // Two more half-second steps bring the time to 3.5, past delay and duration together (3).
    RunFrames(2);
    EXPECT_EQ(object->GetLocalPosition().y, 10.0f);
    EXPECT_FALSE(late->Playing());
    // The next tween drives the same Y position, so the finished one is taken off the object
    // first.
    object->RemoveComponent(Handle<GameComponent>(late.Get()));

    // Without a delay the frame that passes the duration writes the end value.
    Handle<AnimationComponent> plain = Tween(object, Target::LocalYPosition, 0.0, 10.0, 1.0);
    RunFrames(2); // time 1: at the end, not yet past it
    EXPECT_EQ(object->GetLocalPosition().y, 10.0f);
    EXPECT_TRUE(plain->Playing());
    RunFrames(1);
    EXPECT_EQ(object->GetLocalPosition().y, 10.0f);
    EXPECT_FALSE(plain->Playing());
}

// World targets have to be turned into local values through the parent. With a parent turned by 30
// degrees and scaled by 2, a world rotation of 45 becomes a local 15, a world scale of 4 a local
// 2, and a world scale of 3 a local 1.5. Local targets are written as they are.
TEST_F(AnimationTest, TargetsWriteWorldValuesThroughTheParent)
{
    struct Row
    {
        const char* name;
        Target target;
        float value;
    };
    const Row rows[] = {
        {"X Position", Target::XPosition, 50.0f},
        {"Y Position", Target::YPosition, -30.0f},
        {"Rotation", Target::Rotation, 45.0f},
        {"Scale X", Target::ScaleX, 4.0f},
        {"Scale Y", Target::ScaleY, 3.0f},
        {"Local X Position", Target::LocalXPosition, 7.0f},
        {"Local Y Position", Target::LocalYPosition, 8.0f},
        {"Local Rotation", Target::LocalRotation, 15.0f},
        {"Local Scale X", Target::LocalScaleX, 0.5f},
        {"Local Scale Y", Target::LocalScaleY, 0.25f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // A new parent and child for each row keep the values written by earlier rows out of this
        // one.
        Handle<GameObject> parent = AddObject("parent");
        parent->SetLocalPosition({10.0f, 20.0f});
        parent->SetLocalRotation(30.0f);
        parent->SetLocalScale({2.0f, 2.0f});
        Handle<GameObject> child = AddObject("child", parent);
        child->SetLocalPosition({1.0f, 2.0f});
        // Taken before the tween exists, because a target for one axis must leave the other axis
        // as it was.
        const Vector2 worldBefore = child->GetPosition();
        const Vector2 localBefore = child->GetLocalPosition();
        const Vector2 localScaleBefore = child->GetLocalScale();
        // A zero duration gives the end value in the first frame.
        Tween(child, row.target, 0.0, row.value, 0.0);
        RunFrames(1);
        const Vector2 world = child->GetPosition();
        switch (row.target)
        {
        case Target::XPosition:
            EXPECT_NEAR(world.x, row.value, 1e-3f);
            // Under a turned parent, moving along world X alone changes both local coordinates.
            // Writing just the local X would shift the world Y, which this catches.
            EXPECT_NEAR(world.y, worldBefore.y, 1e-3f);
            break;
        case Target::YPosition:
            EXPECT_NEAR(world.y, row.value, 1e-3f);
            EXPECT_NEAR(world.x, worldBefore.x, 1e-3f);
            break;
        case Target::Rotation:
            EXPECT_NEAR(child->GetRotation(), row.value, 1e-3f);
            EXPECT_NEAR(child->GetLocalRotation(), 15.0f, 1e-3f);
            break;
        case Target::ScaleX:
            EXPECT_NEAR(child->GetLocalScale().x, 2.0f, 1e-5f);
            EXPECT_NEAR(child->GetScale().x, row.value, 1e-5f);
            break;
        case Target::ScaleY:
            EXPECT_NEAR(child->GetLocalScale().y, 1.5f, 1e-5f);
            break;
        case Target::LocalXPosition:
            // Local values do not pass through the parent's transform, so they can be compared
            // exactly.
            EXPECT_EQ(child->GetLocalPosition(), Vector2(row.value, localBefore.y));
            break;
        case Target::LocalYPosition:
            EXPECT_EQ(child->GetLocalPosition(), Vector2(localBefore.x, row.value));
            break;
        case Target::LocalRotation:
            EXPECT_NEAR(child->GetLocalRotation(), row.value, 1e-5f);
            break;
        case Target::LocalScaleX:
            EXPECT_EQ(child->GetLocalScale(), Vector2(row.value, localScaleBefore.y));
            break;
        case Target::LocalScaleY:
            EXPECT_EQ(child->GetLocalScale(), Vector2(localScaleBefore.x, row.value));
            break;
        default:
            break;
        }
    }
}

// Dividing the world scale by the parent's would divide by zero on X. In that case the value is
// written undivided, so 3 arrives as the local scale.
TEST_F(AnimationTest, ScaleOverAParentScaleOfZeroKeepsTheWorldValue)
{
    Handle<GameObject> parent = AddObject("parent");
    parent->SetLocalScale({0.0f, 2.0f});
    Handle<GameObject> child = AddObject("child", parent);
    Tween(child, Target::ScaleX, 0.0, 3.0, 0.0);
    RunFrames(1);
    EXPECT_EQ(child->GetLocalScale().x, 3.0f);
}

TEST_F(AnimationTest, TintAndOpacityReachTheDrawingComponents)
{
    Handle<GameObject> object = AddObject("o");
    Handle<PathComponent> path = object->AddComponent<PathComponent>();
    Handle<RenderImageComponent> image = object->AddComponent<RenderImageComponent>();
    Handle<AnimationComponent> tint = Tween(object, Target::TintColor, 0.0, 0.0, 1.0);
    tint->SetColors(Color(1.0f, 0.0f, 0.0f, 1.0f), Color(0.0f, 0.0f, 1.0f, 1.0f));
    // Two frames reach time 0.5, half-way from red to blue, and the same blend must arrive in both
    // the path and the image.
    RunFrames(2);
    EXPECT_TRUE(path->GetColor().Equal(Color(0.5f, 0.0f, 0.5f, 1.0f)));
    EXPECT_TRUE(image->GetTint().Equal(Color(0.5f, 0.0f, 0.5f, 1.0f)));
    // The tint tween is only half-way and would go on writing the colour, so it is removed before
    // another tween drives the path's alpha.
    object->RemoveComponent(Handle<GameComponent>(tint.Get()));
    Tween(object, Target::Opacity, 1.0, 0.0, 1.0);
    RunFrames(1);
    // The path takes the opacity in the alpha of its colour, the image in an opacity of its own.
    // One frame of 0.25 leads from 1 down to 0.75.
    EXPECT_NEAR(path->GetColor().a, 0.75f, 1e-5f);
    EXPECT_NEAR(image->GetOpacity(), 0.75f, 1e-5f);

    // An object without a drawing component takes neither, and nothing breaks.
    Handle<GameObject> bare = AddObject("bare");
    // There is nothing to read back here; getting through the frame without a crash is the whole
    // check.
    Tween(bare, Target::TintColor, 0.0, 0.0, 1.0);
    Tween(bare, Target::Opacity, 1.0, 0.0, 1.0);
    RunFrames(1);
}

// In Variable mode the X Position target is ignored, so the object stays at the origin although
// both tweens name it. Half of the way from 0 to 8 puts 4 into the variable.
TEST_F(AnimationTest, VariableModeWritesTheLinkedVariableOnly)
{
    Handle<VariableDatabase> variables = mScene->GetSceneVariables();
    const uint64_t health = variables->Create("Health", 0.0);
    Handle<GameObject> object = AddObject("o");
    Handle<AnimationComponent> linked = Tween(object, Target::XPosition, 0.0, 8.0, 1.0);
    linked->SetMode(AnimationComponent::Mode::Variable);
    linked->GetTargetVariable().LinkToVariable(health, Handle<GameObjectReference>());
    // This tween has no link, so there is no variable to write to. Its target must keep its
    // literal 0 instead of taking the animated value.
    Handle<AnimationComponent> literal = Tween(object, Target::XPosition, 0.0, 8.0, 1.0);
    literal->SetMode(AnimationComponent::Mode::Variable);
    RunFrames(2);
    EXPECT_EQ(variables->Get(health), 4.0);
    EXPECT_EQ(literal->GetTargetVariable().GetLiteral(), 0.0);
    EXPECT_EQ(object->GetPosition(), Vector2::ZERO);
}

// Three tweens of four seconds run for two frames and are then disabled for two. One goes back to
// time 0, one keeps its 0.5, and one carries on to 1.0, which is a quarter of the way and so 25.
TEST_F(AnimationTest, DisabledObjectsRewindOrKeepAnimating)
{
    Handle<GameObject> rewinding = AddObject("rewinding");
    Handle<AnimationComponent> rewind = Tween(rewinding, Target::LocalXPosition, 0.0, 100.0, 4.0);
    rewind->SetRewindWhenDisabled(true);
    Handle<GameObject> frozen = AddObject("frozen");
    Handle<AnimationComponent> freeze = Tween(frozen, Target::LocalXPosition, 0.0, 100.0, 4.0);
    Handle<GameObject> parent = AddObject("parent");
    Handle<GameObject> running = AddObject("running", parent);
    Handle<AnimationComponent> keep = Tween(running, Target::LocalXPosition, 0.0, 100.0, 4.0);
    keep->SetAnimateWhenDisabled(true);
    RunFrames(2);
    rewinding->SetEnabled(false);
    frozen->SetEnabled(false);
    // The running child is disabled through its parent, so the setting has to hold for an
    // inherited state as well.
    parent->SetEnabled(false);
    RunFrames(2);
    EXPECT_EQ(rewind->GetTime(), 0.0f);
    // The rewind leaves the tween playing. That is why it starts again by itself once the object
    // is enabled: one frame is 0.25 / 4 of the way to 100, or 6.25.
    EXPECT_TRUE(rewind->Playing());
    EXPECT_EQ(freeze->GetTime(), 0.5f);
    EXPECT_EQ(keep->GetTime(), 1.0f);
    EXPECT_EQ(running->GetLocalPosition().x, 25.0f);
    rewinding->SetEnabled(true);
    RunFrames(1);
    EXPECT_EQ(rewinding->GetLocalPosition().x, 6.25f);
}

TEST_F(AnimationTest, TimeScaleZeroHoldsALoopInPlace)
{
    mRoot->GetTimeManager()->RegisterClock(77);
    mRoot->GetTimeManager()->SetTimeScale(77, 0.0f);
    Handle<GameObject> object = AddObject("o");
    object->SetClockIdentifier(77);
    Handle<AnimationComponent> loop =
        Tween(object, Target::LocalXPosition, 10.0, 20.0, 1.0, AnimationComponent::kLoopLoop);
    RunFrames(3);
    EXPECT_EQ(loop->GetTime(), 0.0f);
    // No time passes, yet the tween still writes its start value: the object has moved from 0 to
    // 10.
    EXPECT_EQ(object->GetLocalPosition().x, 10.0f);
}

// The first component passes its 0.1 seconds in the first frame and is removed. The one behind it
// in the list must not miss its update in that same frame, which taking an entry out during the
// walk could cause. Its Y of 1 is one quarter of 4.
TEST_F(AnimationTest, FinishedAnimateComponentsAreRemovedAfterTheWalk)
{
    Handle<GameObject> object = AddObject("o");
    Handle<AnimationComponent> temporary = Tween(object, Target::LocalXPosition, 0.0, 1.0, 0.1);
    temporary->SetRemoveWhenFinished(true);
    Handle<AnimationComponent> after = Tween(object, Target::LocalYPosition, 0.0, 4.0, 1.0);
    RunFrames(1);
    EXPECT_EQ(object->GetComponentList().size(), 1u);
    EXPECT_EQ(object->GetLocalPosition(), Vector2(1.0f, 1.0f));
    RunFrames(1);
    EXPECT_EQ(object->GetLocalPosition().y, 2.0f);
}

TEST_F(AnimationTest, ArchiveRoundTripStartsPlayingInAPlayer)
{
    Handle<AnimationComponent> source = AddObject("o")->AddComponent<AnimationComponent>();
    source->SetMode(AnimationComponent::Mode::Variable);
    source->SetTarget(Target::ScaleY);
    // The values differ from one another, so a field read into the wrong place would show up. They
    // are also exact in binary, which allows exact comparison after the round trip.
    source->SetEasingType(6);
    source->SetLoopType(2);
    source->SetRewindWhenDisabled(true);
    source->SetAnimateWhenDisabled(true);
    source->GetDuration() = ValueReference(3.0);
    source->GetDelayBeforeStart() = ValueReference(0.5);
    source->GetStartValue() = ValueReference(-1.0);
    source->GetEndValue() = ValueReference(9.0);
    source->GetCycleOffset() = ValueReference(0.25);
    source->SetColors(Color::RED, Color::BLUE);

    Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(mPool));
    const int entry = source->Serialize(archive, -1, true);
    ASSERT_GE(entry, 0);
    // The entry itself holds a single byte, so the settings cannot be packed into it as they are
    // in the 104-byte form read further below.
    EXPECT_EQ(archive->GetLength(entry), 1u);
    Handle<AnimationComponent> copy(ObjectTracker::CreateObject<AnimationComponent>(mPool));
    copy->Deserialize(archive, entry);
    EXPECT_EQ(copy->GetMode(), AnimationComponent::Mode::Variable);
    EXPECT_EQ(copy->GetTarget(), Target::ScaleY);
    EXPECT_EQ(copy->GetEasingType(), 6);
    EXPECT_EQ(copy->GetLoopType(), 2);
    EXPECT_TRUE(copy->GetRewindWhenDisabled());
    EXPECT_TRUE(copy->GetAnimateWhenDisabled());
    EXPECT_EQ(copy->GetDuration().GetLiteral(), 3.0);
    EXPECT_EQ(copy->GetDelayBeforeStart().GetLiteral(), 0.5);
    EXPECT_EQ(copy->GetStartValue().GetLiteral(), -1.0);
    EXPECT_EQ(copy->GetEndValue().GetLiteral(), 9.0);
    EXPECT_EQ(copy->GetCycleOffset().GetLiteral(), 0.25);
    EXPECT_TRUE(copy->GetStartColor().Equal(Color::RED));
    EXPECT_TRUE(copy->GetEndColor().Equal(Color::BLUE));
    // A player starts it at once, before any frame.
    EXPECT_TRUE(copy->Playing());
    EXPECT_EQ(copy->GetTime(), 0.0f);
}

// The layout is fixed: single bytes at the front, four values in 16-byte slots from offset 8, then
// two colours of 16 bytes at 72 and 88, which end at 104. Existing data depends on these offsets,
// so the reader has to keep them.
TEST_F(AnimationTest, TheOlder104ByteFormIsRead)
{
    uint8_t packed[104] = {};
    packed[0] = 3; // Scale X
    packed[1] = 2; // Ease Out
    packed[2] = 1; // Loop
    const double duration = 2.0, delay = 0.5, start = 1.0, end = 5.0;
    const double literals[] = {duration, delay, start, end};
    for (int i = 0; i < 4; ++i)
    {
        ValueReference::Info info = ValueReference(literals[i]).SerializeToInfo();
        // The slots start at 8, 24, 40 and 56, in the order duration, delay, start, end.
        std::memcpy(packed + 8 + 16 * i, &info, sizeof(info));
    }
    const Color startColor(0.1f, 0.2f, 0.3f, 0.4f);
    const Color endColor(0.5f, 0.6f, 0.7f, 0.8f);
    std::memcpy(packed + 72, &startColor, 16);
    std::memcpy(packed + 88, &endColor, 16);
    Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(mPool));
    const int entry = archive->Add(MakeTypeID("ANIM"), -1, packed, sizeof(packed), true);

    Handle<AnimationComponent> animation(ObjectTracker::CreateObject<AnimationComponent>(mPool));
    // This form has no place for these two settings. They get other values first to prove that
    // reading resets them instead of leaving what the component held before.
    animation->SetAnimateWhenDisabled(true);
    animation->GetCycleOffset() = ValueReference(0.5);
    animation->Deserialize(archive, entry);
    EXPECT_EQ(animation->GetTarget(), Target::ScaleX);
    EXPECT_EQ(animation->GetEasingType(), 2);
    EXPECT_EQ(animation->GetLoopType(), 1);
    EXPECT_EQ(animation->GetDuration().GetLiteral(), 2.0);
    EXPECT_EQ(animation->GetDelayBeforeStart().GetLiteral(), 0.5);
    EXPECT_EQ(animation->GetStartValue().GetLiteral(), 1.0);
    EXPECT_EQ(animation->GetEndValue().GetLiteral(), 5.0);
    EXPECT_TRUE(animation->GetStartColor().Equal(startColor));
    EXPECT_TRUE(animation->GetEndColor().Equal(endColor));
    EXPECT_FALSE(animation->GetAnimateWhenDisabled());
    EXPECT_EQ(animation->GetCycleOffset().GetLiteral(), 0.0);

    // A payload cut short reads what it holds whole and never past its end.
    Handle<Archive> shortArchive(ObjectTracker::CreateObject<Archive>(mPool));
    // Thirty bytes hold the duration whole (8 to 24) but only six bytes of the delay (24 to 40),
    // and nothing of the start value, which therefore stays 0.
    const int shortEntry = shortArchive->Add(MakeTypeID("ANIM"), -1, packed, 30, true);
    Handle<AnimationComponent> partial(ObjectTracker::CreateObject<AnimationComponent>(mPool));
    partial->Deserialize(shortArchive, shortEntry);
    EXPECT_EQ(partial->GetDuration().GetLiteral(), 2.0);
    EXPECT_EQ(partial->GetStartValue().GetLiteral(), 0.0);
}

TEST_F(AnimationTest, AnArchiveReadOutsideAPlayerStaysStopped)
{
    Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(mPool));
    Handle<AnimationComponent> source = AddObject("o")->AddComponent<AnimationComponent>();
    const int entry = source->Serialize(archive, -1, false);
    Handle<AppRoot> editor = GetEditorRoot(true);
    ASSERT_TRUE(editor.Valid());
    // Creating the copy in the editor's pool ties it to that instance instead of the player, and
    // this decides whether reading starts it.
    Handle<AnimationComponent> copy(ObjectTracker::CreateObject<AnimationComponent>(editor->GetPool()));
    copy->Deserialize(archive, entry);
    EXPECT_FALSE(copy->Playing());
    // The copy lives in the editor's pool, so its handle is dropped before that instance is
    // released.
    copy.Clear();
    ReleaseInstance(editor);
}

#ifdef TVR_EDITOR_BUILD
TEST_F(AnimationTest, FieldsCarryTheSettingsBothWays)
{
    Handle<AnimationComponent> animation = AddObject("o")->AddComponent<AnimationComponent>();
    animation->SetTarget(Target::TintColor);
    animation->GetDuration() = ValueReference(2.5);
    const StructDescription* description = animation->Describe();
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->fieldCount, 15);
    // With true the caller receives its own copy of the fields and has to release it, as the end
    // of this test does with the matching description.
    FieldInstance* fields = animation->GetInfo(true);
    ASSERT_NE(fields, nullptr);
    // Fields are looked up by their type ID rather than by position, so inserting another one
    // breaks just the count above.
    const int colorSwitch = GetFieldIndex(*description, MakeTypeID("HCOL"));
    const int duration = GetFieldIndex(*description, MakeTypeID("ANDR"));
    const int loop = GetFieldIndex(*description, MakeTypeID("ANLP"));
    // The colour switch follows from the target: it is on because the target is the tint.
    EXPECT_TRUE(fields[colorSwitch].value.boolean);
    EXPECT_EQ(fields[duration].value.number, 2.5f);
    fields[duration].value.number = 4.0f;
    fields[loop].value.integer = 2;
    // Edits to the copied fields have no effect on the component until UpdateInfo reads them back.
    animation->UpdateInfo(fields);
    EXPECT_EQ(animation->GetDuration().Get(mPool), 4.0);
    EXPECT_EQ(animation->GetLoopType(), 2);
    FreeDuplicatedFields(fields, *description);
}
#endif
} // namespace
} // namespace Tvr::Test
