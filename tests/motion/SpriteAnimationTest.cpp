/*
 * Checks sprite frame animation: how a time is turned into a frame, how playback holds, stops,
 * queues and rewinds, how sequences survive an archive, and how a new frame reaches the object's
 * picture. The tests build on one small animation of three frames, whose holds add up to 0.6 s.
 * Some step it directly with AdvanceFrame or query it with SeekToFrame. Others attach a picture
 * and run whole frames, so that the engine moves the animation and writes the offsets, scales and
 * sizes that are read back. Event tests also go through a shared probe log, which has to be
 * cleared around them.
 */
#include "engine/assets/ImageAsset.h"
#include "engine/components/ActionLibraryComponent.h"
#include "engine/components/EventComponent.h"
#include "engine/components/FrameAnimationComponent.h"
#include "engine/components/RenderImageComponent.h"
#include "engine/core/Archive.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/sequence/ActionSequence.h"
#include "tests/actions/ActionFixture.h"
#include "tests/motion/MotionFixture.h"

#include <array>
#include <string>
#include <vector>

namespace Tvr::Test
{
namespace
{
using Rect = FrameAnimationComponent::FrameRect;

class SpriteAnimationTest : public MotionFixture
{
protected:
    // Three frames held 0.1, 0.2 and 0.3 s, cut side by side from a 128 x 64 sheet.
    Handle<FrameAnimationComponent> MakeAnimation(const Handle<GameObject>& object, ClipPlayMode mode)
    {
        Handle<FrameAnimationComponent> animation = object->AddComponent<FrameAnimationComponent>();
        for (int i = 0; i < 3; ++i)
        {
            // A Rect starts with its pivot (4, 2), followed by the top left and bottom right
            // corners in sheet pixels. Frame 1 thus spans x from 32 to 64. The three cover x from
            // 0 to 96, which leaves the last quarter of the sheet unused.
            animation->AddRect(Rect{4.0f, 2.0f, 32.0f * i, 0.0f, 32.0f * i + 32.0f, 64.0f});
        }
        const int sequence = animation->CreateSequence("Walk");
        animation->SetMode(sequence, mode);
        const float holds[] = {0.1f, 0.2f, 0.3f};
        for (int i = 0; i < 3; ++i)
        {
            animation->AddFrame(sequence, i, holds[i]);
        }
        return animation;
    }

    // The object's picture, showing a blank sheet of that pixel size.
    Handle<RenderImageComponent> AddPicture(const Handle<GameObject>& object, int width = 128, int height = 64)
    {
        Handle<RenderImageComponent> picture = object->AddComponent<RenderImageComponent>();
        picture->SetImage(MakeSheet(width, height));
        return picture;
    }

    // Makes a zero-filled image of four bytes per pixel. The pixel buffer is handed over with
    // SetRawData and is not freed or kept by the fixture.
    Handle<ImageAsset> MakeSheet(int width, int height) const
    {
        auto* pixels = new uint8_t[static_cast<size_t>(width * height * 4)]();
        Handle<ImageAsset> image(ObjectTracker::CreateObject<ImageAsset>(mPool));
        image->SetRawData(pixels, width, height, 4);
        return image;
    }

    // The offsets are values that have to be resolved for a pool, so the picture's own pool is
    // passed. Narrowing to float lets the result be compared with a Vector2 directly.
    static Vector2 UVOffset(const Handle<RenderImageComponent>& picture)
    {
        const int pool = picture->GetPool();
        return {static_cast<float>(picture->GetOffsetX().Get(pool)),
                static_cast<float>(picture->GetOffsetY().Get(pool))};
    }

    static Vector2 UVScale(const Handle<RenderImageComponent>& picture)
    {
        const int pool = picture->GetPool();
        return {static_cast<float>(picture->GetScaleX().Get(pool)), static_cast<float>(picture->GetScaleY().Get(pool))};
    }

    // Appends an action that leaves the line "<name> run" in the probe log when it runs, the exact
    // text Count looks for.
    static void AddProbe(const Handle<ActionSequence>& sequence, const char* name)
    {
        sequence->AddAction<ProbeAction>()->Configure(name, 0, false);
    }

    // Compares whole lines, so one probe name may be the beginning of another without being
    // counted for it. The log is shared, so a test that counts must clear it first.
    int Count(const char* name) const
    {
        int count = 0;
        for (const std::string& line : ProbeLog())
        {
            count += line == std::string(name) + " run" ? 1 : 0;
        }
        return count;
    }
};

// The holds end at 0.1, 0.3 and 0.6 s. Loop takes 0.65 as 0.05, which is frame 0, and a negative
// time also gives frame 0. PingPong does not repeat the end frames: after 0.6 it holds frame 1
// until 0.8, frame 0 until 0.9 and frame 1 again until 1.1. That is why 0.65, 0.85 and 0.95 give
// 1, 0 and 1.
TEST_F(SpriteAnimationTest, FrameWalkFollowsThePlayMode)
{
    struct Row
    {
        ClipPlayMode mode;
        float time;
        int frame;
    };
    const Row rows[] = {
        {ClipPlayMode_Loop, 0.0f, 0},      {ClipPlayMode_Loop, -1.0f, 0},     {ClipPlayMode_Loop, 0.35f, 2},
        {ClipPlayMode_Loop, 0.65f, 0},     {ClipPlayMode_PingPong, 0.05f, 0}, {ClipPlayMode_PingPong, 0.15f, 1},
        {ClipPlayMode_PingPong, 0.35f, 2}, {ClipPlayMode_PingPong, 0.65f, 1}, {ClipPlayMode_PingPong, 0.85f, 0},
        {ClipPlayMode_PingPong, 0.95f, 1}, {ClipPlayMode_Once, 5.0f, 2},      {ClipPlayMode_Clamp, 5.0f, 2},
    };
    Handle<FrameAnimationComponent> animation = MakeAnimation(AddObject("o"), ClipPlayMode_Loop);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.mode << " at " << row.time);
        // One animation serves every row. That works because SeekToFrame is given its time and the
        // sequence is never played here, so only the mode has to change between rows.
        animation->SetMode(0, row.mode);
        EXPECT_EQ(animation->SeekToFrame(0, row.time), row.frame);
    }
}

// A repeating walk gets closer to its target time only through the holds. With 0 + 0, or 0.5 -
// 0.5, a full pass gains nothing, so a loop that waits for the time to be used up would run
// forever.
TEST_F(SpriteAnimationTest, HoldsThatAddUpToNothingEndTheWalk)
{
    Handle<FrameAnimationComponent> animation = AddObject("o")->AddComponent<FrameAnimationComponent>();
    animation->AddRect(Rect{});
    const int zero = animation->CreateSequence("zero");
    animation->AddFrame(zero, 0, 0.0f);
    animation->AddFrame(zero, 0, 0.0f);
    const int negative = animation->CreateSequence("negative");
    animation->AddFrame(negative, 0, 0.5f);
    animation->AddFrame(negative, 0, -0.5f);
    // The checks ask only that the walk returns and gives no negative index. Which of the two
    // frames it picks is left open, also for the cast mode value.
    for (ClipPlayMode mode : {ClipPlayMode_Loop, ClipPlayMode_PingPong, static_cast<ClipPlayMode>(7)})
    {
        animation->SetMode(zero, mode);
        animation->SetMode(negative, mode);
        EXPECT_GE(animation->SeekToFrame(zero, 1.0f), 0);
        EXPECT_GE(animation->SeekToFrame(negative, 1.0f), 0);
    }
    // With one frame there is no neighbour to turn back to. At 0.55 the walk has passed the 0.1 s
    // hold several times, and the index must still be 0 rather than step below it.
    const int single = animation->CreateSequence("single");
    animation->AddFrame(single, 0, 0.1f);
    animation->SetMode(single, ClipPlayMode_PingPong);
    EXPECT_EQ(animation->SeekToFrame(single, 0.55f), 0);
}

// GetFrameEnd counts from the time of the step that entered the frame, not from the frame's place
// in the sequence. A step to 0.35 enters frame 2, and adding its 0.3 s hold gives 0.65, although
// the sequence itself is only 0.6 s long.
TEST_F(SpriteAnimationTest, AFrameIsHeldItsFullTimeFromTheStepThatEnteredIt)
{
    Handle<FrameAnimationComponent> animation = MakeAnimation(AddObject("o"), ClipPlayMode_Loop);
    animation->Play(0);
    EXPECT_TRUE(animation->AdvanceFrame(0.35f, false));
    EXPECT_EQ(animation->GetCurrentFrame(), 2);
    EXPECT_NEAR(animation->GetFrameEnd(), 0.65f, 1e-6f);

    animation->Play(0);
    // The first step, at 0.06, enters frame 0 and holds it until 0.16, so 0.12 still shows frame 0
    // although the plain walk would give 1. The step at 0.18 is past that end and enters frame 1,
    // which stays for 0.24, 0.30 and 0.36.
    const int expected[] = {0, 0, 1, 1, 1, 1};
    for (int step = 0; step < 6; ++step)
    {
        SCOPED_TRACE(step);
        animation->AdvanceFrame(0.06f, false);
        EXPECT_EQ(animation->GetCurrentFrame(), expected[step]);
    }
    // The walk for 0.36 gives frame 2, but frame 1 entered at 0.18 is held until 0.38.
    EXPECT_EQ(animation->SeekToFrame(0, animation->GetTime()), 2);
}

// In both halves the first step enters frame 2 at 0.35, to be held until 0.65. The second step
// goes to 0.85, past the hold and past the sequence, which is where the two modes part.
TEST_F(SpriteAnimationTest, OnceStopsOnItsLastFrameClampKeepsPlaying)
{
    Handle<FrameAnimationComponent> once = MakeAnimation(AddObject("once"), ClipPlayMode_Once);
    once->Play(0);
    once->AdvanceFrame(0.35f, false);
    EXPECT_EQ(once->GetCurrentFrame(), 2);
    EXPECT_FALSE(once->AdvanceFrame(0.5f, false));
    EXPECT_FALSE(once->GetPlaying());
    // Stopping resets the time but keeps the picture on the last frame. After "Once" has ended,
    // the time and the current frame therefore no longer agree: a walk for 0 would give frame 0,
    // not 2.
    EXPECT_EQ(once->GetTime(), 0.0f);
    EXPECT_EQ(once->GetCurrentFrame(), 2);

    Handle<FrameAnimationComponent> clamp = MakeAnimation(AddObject("clamp"), ClipPlayMode_Clamp);
    clamp->Play(0);
    clamp->AdvanceFrame(0.35f, false);
    EXPECT_TRUE(clamp->AdvanceFrame(0.5f, false));
    EXPECT_TRUE(clamp->GetPlaying());
    EXPECT_EQ(clamp->GetCurrentFrame(), 2);
}

// AdvanceFrame also reports changes made from outside, not only those made by time. Choosing a
// sequence leaves a mark while nothing is playing, Stop does not take it away, and the next call
// returns true and uses it up.
TEST_F(SpriteAnimationTest, TheFrameChangedMarkIsReportedOnce)
{
    Handle<FrameAnimationComponent> animation = MakeAnimation(AddObject("o"), ClipPlayMode_Loop);
    animation->SetCurrentSequence(0);
    EXPECT_FALSE(animation->GetPlaying());
    animation->Stop();
    EXPECT_TRUE(animation->AdvanceFrame(0.1f, false));
    EXPECT_FALSE(animation->AdvanceFrame(0.1f, false));
    // The index is accepted although the sequence has only three frames. A step of 0 is used so
    // that the true result can come only from the mark and not from time passing.
    animation->SetCurrentFrameIndex(9);
    EXPECT_TRUE(animation->AdvanceFrame(0.0f, false));
    EXPECT_FALSE(animation->AdvanceFrame(0.0f, false));
    // A frame out of range shows the first frame of the first sequence.
    const Rect frame = animation->GetFrame(9, {128.0f, 64.0f});
    // The right edge of the first rectangle is 32 of 128 pixels, which gives 0.25.
    EXPECT_EQ(frame.bottomRightX, 0.25f);
}

TEST_F(SpriteAnimationTest, RectanglesAreNormalisedAndRangesChecked)
{
    Handle<FrameAnimationComponent> animation = MakeAnimation(AddObject("o"), ClipPlayMode_Loop);
    animation->SetCurrentFrameIndex(1);
    // Dividing by the sheet size turns x from 32 to 64 into 0.25 to 0.5 and the bottom edge 64
    // into 1.
    const Rect normalised = animation->GetFrame(1, {128.0f, 64.0f});
    EXPECT_EQ(normalised.topLeftX, 0.25f);
    EXPECT_EQ(normalised.bottomRightX, 0.5f);
    EXPECT_EQ(normalised.bottomRightY, 1.0f);
    // A sheet size of zero cannot be divided by, so the rectangle comes back in pixels.
    const Rect pixels = animation->GetFrame(1, Vector2::ZERO);
    EXPECT_EQ(pixels.topLeftX, 32.0f);
    EXPECT_EQ(animation->GetFrameRectSize(0, 2), Vector2(32.0f, 64.0f));
    // The arguments are sequence and frame. Only sequence 0 exists, so this asks for an unknown
    // sequence and gets a zero size.
    EXPECT_EQ(animation->GetFrameRectSize(1, 0), Vector2::ZERO);
    // A frame naming a rectangle that does not exist falls back instead of reading past the list.
    animation->AddFrame(0, 99, 0.1f);
    EXPECT_EQ(animation->GetFrameRectSize(0, 3), Vector2::ZERO);
    // Frame 3 exists in the sequence, but its rectangle 99 does not. The answer is the first
    // frame's rectangle, with its right edge at 32 / 128.
    EXPECT_EQ(animation->GetFrame(3, {128.0f, 64.0f}).bottomRightX, 0.25f);
    // With no rectangles at all there is no first frame to fall back on. The result is then the
    // whole image with a centred pivot, already normalised.
    Handle<FrameAnimationComponent> empty = AddObject("empty")->AddComponent<FrameAnimationComponent>();
    const Rect whole = empty->GetFrame(0, {128.0f, 64.0f});
    EXPECT_EQ(whole.pivotX, 0.5f);
    EXPECT_EQ(whole.bottomRightY, 1.0f);
}

// The source holds "Walk", "Empty" and "Idle" as 0, 1 and 2. Writing leaves out "Empty", so "Idle"
// moves to 1, and an index stored beside the sequences has to fit the numbering after that move.
TEST_F(SpriteAnimationTest, ArchiveDropsSequencesWithoutFramesAndStartsThePlayOnStartSequence)
{
    Handle<FrameAnimationComponent> source = MakeAnimation(AddObject("o"), ClipPlayMode_PingPong);
    source->CreateSequence("Empty");
    const int idle = source->CreateSequence("Idle");
    source->AddFrame(idle, 2, 0.5f);
    source->AddEvent(idle, ClipFrameEventType_ActionLibrary, 0.25f, 1234, "Open Door");
    source->SetPlayOnStart(1); // "Idle" once "Empty" is gone
    source->SetRewindWhenDisabled(true);
    source->SetAuthoredImageSize({256.0f, 128.0f});
    source->SetSpriteLibrary({Rect{1, 2, 3, 4, 5, 6}});

    // The same source is written in both forms. They must agree on everything checked here except
    // the sprite library, which the play form leaves out.
    for (bool forPlay : {false, true})
    {
        SCOPED_TRACE(forPlay);
        Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(mPool));
        const int entry = source->Serialize(archive, -1, forPlay);
        Handle<FrameAnimationComponent> copy(ObjectTracker::CreateObject<FrameAnimationComponent>(mPool));
        copy->Deserialize(archive, entry);
        ASSERT_EQ(copy->GetSequenceCount(), 2);
        EXPECT_EQ(copy->GetSequenceIndex("Idle"), 1);
        EXPECT_EQ(copy->GetSequenceIndex("Empty"), -1);
        EXPECT_EQ(copy->GetSequences()[0].mode, ClipPlayMode_PingPong);
        // The length is the sum of the holds, 0.1 + 0.2 + 0.3. Adding floats may round, hence the
        // tolerance, whereas the event time 0.25 is stored exactly.
        EXPECT_NEAR(copy->GetSequences()[0].length, 0.6f, 1e-6f);
        ASSERT_EQ(copy->GetSequences()[1].events.size(), 1u);
        const FrameAnimationComponent::FrameEvent& event = copy->GetSequences()[1].events[0];
        EXPECT_EQ(event.type, ClipFrameEventType_ActionLibrary);
        EXPECT_EQ(event.target, 1234u);
        EXPECT_STREQ(event.name->CString(), "Open Door");
        EXPECT_EQ(event.time, 0.25f);
        // GetFrames returns the rectangles, not the frames of the sequences: three were added,
        // while the two remaining sequences hold four frames between them.
        EXPECT_EQ(copy->GetFrames().size(), 3u);
        EXPECT_EQ(copy->GetAuthoredImageSize(), Vector2(256.0f, 128.0f));
        EXPECT_TRUE(copy->GetRewindWhenDisabled());
        EXPECT_EQ(copy->GetSpriteLibrary().size(), forPlay ? 0u : 1u);
        // A player starts the play-on-start sequence at once.
        EXPECT_TRUE(copy->GetPlaying());
        EXPECT_EQ(copy->GetCurrentSequenceIndex(), 1);
    }
}

TEST_F(SpriteAnimationTest, DamagedArchivesReadWithoutOverrun)
{
    // A rectangle count of 0 yields no sequences even when sequences are present.
    Handle<Archive> noRects(ObjectTracker::CreateObject<Archive>(mPool));
    const int entry = noRects->AddValue(MakeTypeID("FRAN"), -1, uint8_t{0});
    noRects->AddValue(MakeTypeID("RECT"), entry, uint64_t{0});
    noRects->AddValue(MakeTypeID("FRSQ"), entry, std::array<int32_t, 3>{1, 0, 0});
    Handle<FrameAnimationComponent> animation(ObjectTracker::CreateObject<FrameAnimationComponent>(mPool));
    // The same component reads both archives in turn, so the second read starts from the empty
    // state that this one leaves.
    animation->Deserialize(noRects, entry);
    EXPECT_EQ(animation->GetSequenceCount(), 0);

    // Counts that promise more than the blobs hold: only what is there is read.
    Handle<Archive> shortBlobs(ObjectTracker::CreateObject<Archive>(mPool));
    const int root = shortBlobs->AddValue(MakeTypeID("FRAN"), -1, uint8_t{0});
    shortBlobs->AddValue(MakeTypeID("RECT"), root, uint64_t{5});
    shortBlobs->AddValue(MakeTypeID("FRRI"), root, Rect{0, 0, 0, 0, 8, 8});
    const int sequence = shortBlobs->AddValue(MakeTypeID("FRSQ"), root, std::array<int32_t, 3>{4, 1, 0});
    // Three indices are stored here but only two holds below. A frame needs one of each, so the
    // shorter list decides and two frames are expected. In the same way only one rectangle is read
    // although five are announced.
    shortBlobs->AddValue(MakeTypeID("FRSI"), sequence, std::array<int32_t, 3>{0, 0, 0});
    shortBlobs->AddValue(MakeTypeID("FRST"), sequence, std::array<float, 2>{0.1f, 0.1f});
    animation->Deserialize(shortBlobs, root);
    EXPECT_EQ(animation->GetFrames().size(), 1u);
    ASSERT_EQ(animation->GetSequenceCount(), 1);
    EXPECT_EQ(animation->GetSequences()[0].frames.size(), 2u);
    EXPECT_EQ(animation->GetSequences()[0].mode, ClipPlayMode_Loop);
    EXPECT_EQ(animation->GetCurrentSequenceIndex(), 0);
}

// Covers the whole way from a frame step to the picture. Rectangle 1 begins at 32 of 128 and is 32
// by 64 pixels, giving the offset 0.25 and the scale 0.25 by 1. Its size in pixels becomes the
// picture's size and its pivot the draw offset.
TEST_F(SpriteAnimationTest, TheProcessorShowsEachNewFrameInThePicture)
{
    Handle<GameObject> object = AddObject("o");
    Handle<RenderImageComponent> picture = AddPicture(object);
    Handle<FrameAnimationComponent> animation = MakeAnimation(object, ClipPlayMode_Loop);
    animation->Play(0);
    SetStep(0.15f);
    RunFrames(1); // walk(0.15): frame 1
    EXPECT_EQ(animation->GetCurrentFrame(), 1);
    EXPECT_EQ(UVOffset(picture), Vector2(0.25f, 0.0f));
    EXPECT_EQ(UVScale(picture), Vector2(0.25f, 1.0f));
    EXPECT_EQ(picture->GetSize(), Vector2(32.0f, 64.0f));
    EXPECT_EQ(picture->GetDrawOffset(), Vector2(4.0f, 2.0f));
    EXPECT_EQ(picture->GetCurrentCell().GetLiteral(), -1.0) << "the frame takes over from cell mapping";

    // A frame whose second corner lies above its first still gets a positive scale in y.
    animation->AddRect(Rect{0.0f, 0.0f, 0.0f, 64.0f, 32.0f, 0.0f});
    // The rectangle just added has index 3. Its y runs from 64 to 0, a difference of -64, yet the
    // scale must come out as 64 / 64 = 1.
    const int flipped = animation->CreateSequence("Flipped");
    animation->AddFrame(flipped, 3, 1.0f);
    animation->Play(flipped);
    RunFrames(1);
    EXPECT_EQ(UVScale(picture), Vector2(0.25f, 1.0f));

    // Without a loaded image the animation stays frozen.
    picture->SetImage(Handle<ImageAsset>());
    // Play is still on at this point, so an unchanged time shows that the missing image, and not a
    // stopped animation, holds it.
    const float time = animation->GetTime();
    RunFrames(2);
    EXPECT_EQ(animation->GetTime(), time);
}

// Rectangles are measured in pixels of the authored sheet. Dividing 32 by the authored width 128
// gives 0.25, the right place in a sheet of any scale. Dividing by the loaded width 64 would give
// 0.5 and show the wrong frame.
TEST_F(SpriteAnimationTest, APlayerKeepsTheAuthoredSheetSizeWhenTheImageWasResized)
{
    Handle<GameObject> object = AddObject("o");
    Handle<RenderImageComponent> picture = AddPicture(object, 64, 32); // exported at half size
    Handle<FrameAnimationComponent> animation = MakeAnimation(object, ClipPlayMode_Loop);
    animation->SetAuthoredImageSize({128.0f, 64.0f});
    animation->Play(0);
    SetStep(0.15f);
    RunFrames(1);
    EXPECT_EQ(UVOffset(picture), Vector2(0.25f, 0.0f));
    EXPECT_EQ(picture->GetDrawOffset(), Vector2(4.0f, 2.0f));
    EXPECT_EQ(animation->GetAuthoredImageSize(), Vector2(128.0f, 64.0f));
}

#ifdef TVR_EDITOR_BUILD
// The opposite of the player's rule: running a frame replaces the authored size with the loaded
// one, 64 by 32. The offset of rectangle 1 then becomes 32 / 64 = 0.5.
TEST_F(SpriteAnimationTest, TheEditorKeepsTheAuthoredSheetSizeEqualToTheImage)
{
    Handle<AppRoot> editor = GetEditorRoot(true);
    ASSERT_TRUE(editor.Valid());
    // The editor root has its own time manager and pool, so the step is set there, and the objects
    // below are created from its pool rather than the fixture's.
    editor->GetTimeManager()->SetFixedDelta(0.15f);
    Handle<Scene> scene = MakeCurrentScene(editor);
    Handle<GameObject> object(ObjectTracker::CreateObject<GameObject>(editor->GetPool()));
    scene->AddObject(object);
    Handle<RenderImageComponent> picture = object->AddComponent<RenderImageComponent>();
    Handle<ImageAsset> sheet(ObjectTracker::CreateObject<ImageAsset>(editor->GetPool()));
    sheet->SetRawData(new uint8_t[64 * 32 * 4](), 64, 32, 4);
    picture->SetImage(sheet);
    Handle<FrameAnimationComponent> animation = MakeAnimation(object, ClipPlayMode_Loop);
    animation->SetAuthoredImageSize({128.0f, 64.0f});
    animation->Play(0);
    scene->RunFrame();
    EXPECT_EQ(animation->GetAuthoredImageSize(), Vector2(64.0f, 32.0f));
    EXPECT_EQ(UVOffset(picture), Vector2(0.5f, 0.0f));
    // These handles are dropped before the instance is released, so the test no longer refers to
    // objects created from the editor's pool.
    animation.Clear();
    picture.Clear();
    sheet.Clear();
    object.Clear();
    scene.Clear();
    ReleaseInstance(editor);
}
#endif

// An event belongs to a frame step if its time lies after the old time and not after the new one,
// both taken round the 0.6 s loop. Leaving the lower end out keeps an event on the border of two
// steps from firing twice.
TEST_F(SpriteAnimationTest, EventsFireInsideTheWrappedWindow)
{
    ProbeLog().clear();
    Handle<GameObject> object = AddObject("o");
    // Needed although the picture is never read: without a loaded image the animation does not
    // advance, and no event would be reached.
    AddPicture(object);
    Handle<GameObject> target = AddObject("target");
    Handle<EventComponent> receiver = target->AddComponent<EventComponent>();
    receiver->SetEventType(static_cast<uint32_t>(EventComponent::EventType::Trigger));
    AddProbe(receiver->GetActions(), "trigger");
    // A receiver of another event, one that never happens here, runs nothing.
    Handle<EventComponent> other = target->AddComponent<EventComponent>();
    other->SetEventType(static_cast<uint32_t>(EventComponent::EventType::NetworkSessionEnded));
    AddProbe(other->GetActions(), "other");
    Handle<ActionLibraryComponent> library = target->AddComponent<ActionLibraryComponent>();
    ASSERT_TRUE(library->AddAction("Open Door"));
    AddProbe(library->GetAction("Open Door"), "library");

    Handle<FrameAnimationComponent> animation = MakeAnimation(object, ClipPlayMode_Loop);
    const uint64_t id = target->GetPersistentIdentifier();
    animation->AddEvent(0, ClipFrameEventType_Trigger, 0.0f, id, "");  // never: the window is open below
    animation->AddEvent(0, ClipFrameEventType_Trigger, 0.25f, id, ""); // once per pass
    animation->AddEvent(0, ClipFrameEventType_ActionLibrary, 0.45f, id, "Open Door");
    // The target exists but its library has no action of this name. The event falls in the second
    // step together with "Open Door", and the count below must still be 1.
    animation->AddEvent(0, ClipFrameEventType_ActionLibrary, 0.5f, id, "Missing");
    animation->AddEvent(0, ClipFrameEventType_Trigger, 0.3f, ~0ull, ""); // no target
    animation->Play(0);
    SetStep(0.25f);
    RunFrames(1); // (0, 0.25]: the event exactly at the new time fires
    EXPECT_EQ(Count("trigger"), 1);
    EXPECT_EQ(Count("other"), 0);
    RunFrames(2); // (0.25, 0.5], (0.5, 0.75]
    EXPECT_EQ(Count("library"), 1);
    EXPECT_EQ(Count("trigger"), 1);
    RunFrames(1); // (0.75 mod 0.6 = 0.15, 0.4]: the next pass fires it again
    EXPECT_EQ(Count("trigger"), 2);
    EXPECT_EQ(Count("library"), 1);
    ProbeLog().clear();
}

// Two steps of 0.35 bring the first sequence to 0.70, past the end of frame 2's hold at 0.65. The
// queue is looked at only once playing has stopped, and taking an entry from it sets it back to
// -1.
TEST_F(SpriteAnimationTest, QueuedSequencesStartOnceStoppedAndDisabledObjectsRewind)
{
    Handle<GameObject> object = AddObject("o");
    Handle<RenderImageComponent> picture = AddPicture(object);
    Handle<FrameAnimationComponent> animation = MakeAnimation(object, ClipPlayMode_Once);
    const int next = animation->CreateSequence("Next");
    animation->AddFrame(next, 0, 1.0f);
    animation->Play(0);
    animation->SetQueuedSequence(next);
    SetStep(0.35f);
    RunFrames(2); // frame 2 shown, then its hold runs out and "Once" stops: the queue starts
    EXPECT_EQ(animation->GetCurrentSequenceIndex(), next);
    EXPECT_TRUE(animation->GetPlaying());
    EXPECT_EQ(animation->GetQueuedSequence(), -1);

    // No sequence 42 exists. Pausing lets the queue be looked at, and the entry must be thrown
    // away without starting anything.
    animation->SetQueuedSequence(42);
    animation->Pause();
    RunFrames(1);
    EXPECT_EQ(animation->GetQueuedSequence(), -1);
    EXPECT_FALSE(animation->GetPlaying());

    animation->Play(0);
    animation->SetRewindWhenDisabled(true);
    RunFrames(1);
    EXPECT_EQ(animation->GetCurrentFrame(), 2);
    // The rewind happens while the object is disabled, so the frame index is 0 before the object
    // is enabled again.
    object->SetEnabled(false);
    RunFrames(2);
    EXPECT_EQ(animation->GetCurrentFrame(), 0);
    object->SetEnabled(true);
    // An offset that no frame produces is planted in the picture, so the later (0, 0) proves that
    // the rewound frame was written again. The tiny step keeps time from reaching another frame.
    picture->SetUVOffset({-1.0f, -1.0f});
    SetStep(0.001f);
    RunFrames(1);
    EXPECT_EQ(UVOffset(picture), Vector2(0.0f, 0.0f));
}
} // namespace
} // namespace Tvr::Test
