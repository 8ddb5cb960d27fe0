#include "engine/actions/CameraAction.h"
#include "engine/actions/FadeScreenAction.h"
#include "engine/actions/ScreenShakeAction.h"
#include "engine/app/ScreenEffects.h"
#include "engine/core/Archive.h"
#include "engine/core/Fields.h"
#include "engine/core/TypeMap.h"
#include "engine/game/CameraManager.h"
#include "engine/scene/Scene.h"
#include "tests/actions/MotionActionSamples.h"
#include "tests/actions/MotionActionsFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace Tvr::Test
{
namespace
{
constexpr uint64_t kSlowClock = 0x51C0;
const Color kBlack(0.0f, 0.0f, 0.0f, 1.0f);

class ScreenActionsTest : public MotionActionsFixture
{
protected:
    Handle<FadeScreenAction> AddFade(const Handle<ActionSequence>& sequence, int32_t type, double duration,
                                     double hold = 0.0, Color color = kBlack)
    {
        Handle<FadeScreenAction> fade = sequence->AddAction<FadeScreenAction>();
        fade->SetFadeType(type);
        fade->GetDuration() = ValueReference(duration);
        fade->GetHoldTime() = ValueReference(hold);
        fade->SetTargetColor(color);
        return fade;
    }

    // The colour the screen fade shows now.
    Color Shown() const
    {
        return mRoot->GetScreenEffects()->GetCurrentFadeColor(mRoot->GetTimeManager()->SecondsSinceStart());
    }

    Handle<GameObject> FindShakeObject() const
    {
        for (const Handle<GameObject>& object : mScene->GetObjects())
        {
            if (object->GetName()->Equals("Camera Shake Effect"))
            {
                return object;
            }
        }
        return Handle<GameObject>();
    }
};

void ExpectColor(const Color& actual, const Color& expected)
{
    EXPECT_NEAR(actual.r, expected.r, 1e-3f);
    EXPECT_NEAR(actual.g, expected.g, 1e-3f);
    EXPECT_NEAR(actual.b, expected.b, 1e-3f);
    EXPECT_NEAR(actual.a, expected.a, 1e-3f);
}

TEST_F(ScreenActionsTest, FadeOutInToColourAndOutThenIn)
{
    // Out to black over one second, then in: from black back to clear.
    Handle<ActionSequence> sequence = MakeSequence();
    AddFade(sequence, FadeScreenAction::FadeOut, 1.0);
    Start(sequence);
    Frames(2);
    ExpectColor(Shown(), Color(0.0f, 0.0f, 0.0f, 0.5f));
    EXPECT_EQ(FramesUntilDone(8), 2);
    ExpectColor(Shown(), kBlack);

    ProbeLog().clear();
    Handle<ActionSequence> in = MakeSequence();
    Handle<FadeScreenAction> fadeIn = AddFade(in, FadeScreenAction::FadeIn, 1.0, 0.0, Color(1.0f, 0.0f, 0.0f, 1.0f));
    Start(in);
    Frames(2);
    ExpectColor(Shown(), Color(0.0f, 0.0f, 0.0f, 0.5f));
    Frames(2);
    EXPECT_FLOAT_EQ(Shown().a, 0.0f);
    EXPECT_TRUE(fadeIn->GetSummary()->Equals("Fade In in 1 seconds"));

    // Fade In on a clear screen starts from the last colour, opaque.
    ProbeLog().clear();
    Handle<ActionSequence> again = MakeSequence();
    AddFade(again, FadeScreenAction::FadeIn, 1.0);
    Start(again);
    ExpectColor(Shown(), kBlack);

    // Fade to Color with duration 0 lands at once and completes in the run.
    ProbeLog().clear();
    Handle<ActionSequence> instant = MakeSequence();
    AddFade(instant, FadeScreenAction::FadeToColor, 0.0, 0.0, Color(0.0f, 1.0f, 0.0f, 0.5f));
    Start(instant);
    EXPECT_TRUE(Done());
    ExpectColor(Shown(), Color(0.0f, 1.0f, 0.0f, 0.5f));
}

TEST_F(ScreenActionsTest, FadeOutHoldFadeInTimeline)
{
    // Duration 1, hold 2: covered by 1 s, held to 3 s, the fade back starts after 3 s, done at 4 s.
    Handle<ActionSequence> sequence = MakeSequence();
    Handle<FadeScreenAction> fade = AddFade(sequence, FadeScreenAction::FadeOutFadeIn, 1.0, 2.0);
    fade->SetWait(true);
    const float start = mRoot->GetTimeManager()->SecondsSinceStart();
    Start(sequence);
    Frames(4);
    ExpectColor(Shown(), kBlack);
    Frames(8);
    ExpectColor(Shown(), kBlack);
    // 3.25 s: more than 3 s have passed and the first fade is complete.
    Frames(1);
    EXPECT_EQ(mRoot->GetScreenEffects()->GetTargetFadeColor().a, 0.0f);
    EXPECT_FALSE(Done());
    EXPECT_EQ(FramesUntilDone(8), 3);
    EXPECT_FLOAT_EQ(mRoot->GetTimeManager()->SecondsSinceStart() - start, 4.0f);
    EXPECT_TRUE(fade->GetSummary()->Equals("Fade Out, Fade In in 1 seconds"));
}

TEST_F(ScreenActionsTest, FadeBackStartsOnASlowClockAndAfterNoTimeAtAll)
{
    // On a clock at half speed the action's times run half as fast as the screen fade's game time; the
    // fade back still starts once the action's own hold is over.
    mOwner->SetClockIdentifier(kSlowClock);
    mRoot->GetTimeManager()->SetTimeScale(kSlowClock, 0.5f);
    Handle<ActionSequence> slow = MakeSequence();
    AddFade(slow, FadeScreenAction::FadeOutFadeIn, 1.0, 1.0)->SetWait(true);
    Start(slow);
    EXPECT_EQ(FramesUntilDone(40), 24);
    EXPECT_FLOAT_EQ(Shown().a, 0.0f);

    // A fade out and in with no positive total time would never be updated: it fades back at once.
    ProbeLog().clear();
    Handle<ActionSequence> none = MakeSequence();
    AddFade(none, FadeScreenAction::FadeOutFadeIn, 0.0, 0.0)->SetWait(true);
    Start(none);
    EXPECT_TRUE(Done());
    EXPECT_FLOAT_EQ(Shown().a, 0.0f);
}

TEST_F(ScreenActionsTest, FadeArchiveForms)
{
    Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(mPool));
    Handle<ActionSequence> sequence = MakeSequence();
    // Older records: an opaque colour reads as Fade Out, a transparent one as Fade In.
    for (float alpha : {1.0f, 0.0f})
    {
        uint8_t record[42] = {};
        record[0] = 0;
        const ValueReference::Info duration = ValueReference(2.0).SerializeToInfo();
        std::memcpy(record + 8, &duration, 16);
        const float colour[4] = {0.5f, 0.5f, 0.5f, alpha};
        std::memcpy(record + 24, colour, 16);
        record[41] = 1;
        const int entry = archive->Add(MakeTypeID("FDSC"), -1, record, sizeof(record), true);
        Handle<FadeScreenAction> read = sequence->AddAction<FadeScreenAction>();
        read->Deserialize(archive, entry);
        EXPECT_EQ(read->GetFadeType(), alpha != 0.0f ? FadeScreenAction::FadeOut : FadeScreenAction::FadeIn);
        EXPECT_FALSE(read->GetWait());
        EXPECT_EQ(read->GetDuration().Get(mPool), 2.0);
        EXPECT_FALSE(read->GetUseMask());
    }
    // A short older record keeps its defaults past its end.
    const uint8_t shortRecord[4] = {1, 0, 0, 0};
    const int shortEntry = archive->Add(MakeTypeID("FDSC"), -1, shortRecord, sizeof(shortRecord), true);
    Handle<FadeScreenAction> partial = sequence->AddAction<FadeScreenAction>();
    partial->Deserialize(archive, shortEntry);
    EXPECT_EQ(partial->GetFadeType(), FadeScreenAction::FadeOutFadeIn);

    // The current layout without a colour fades to opaque black; the wait flag defaults on.
    const int current = archive->AddValue(MakeTypeID("FDSC"), -1, uint8_t(0));
    archive->AddValue(MakeTypeID("FDTP"), current, int32_t(0));
    Handle<FadeScreenAction> noColour = sequence->AddAction<FadeScreenAction>();
    noColour->Deserialize(archive, current);
    ExpectColor(noColour->GetTargetColor(), kBlack);
    EXPECT_TRUE(noColour->GetWait());
    EXPECT_FALSE(noColour->GetAnimateTint());

    // Written: the mask child names "none".
    Handle<Archive> written(ObjectTracker::CreateObject<Archive>(mPool));
    noColour->Serialize(written, -1, false);
    EXPECT_STREQ(written->GetString(written->FindChildIDByType(MakeTypeID("FDAI"), 0)), "none");
}

TEST_F(ScreenActionsTest, ShakeMovesTheCameraThenRemovesItsObject)
{
    Handle<ActionSequence> sequence = MakeSequence();
    Handle<ScreenShakeAction> shake = sequence->AddAction<ScreenShakeAction>();
    shake->SetWait(true);
    shake->GetDuration() = ValueReference(1.0);
    shake->GetHorizontalAmplitude() = ValueReference(10.0);
    shake->GetHorizontalFrequency() = ValueReference(3.14159265 / 0.5);
    EXPECT_TRUE(shake->GetSummary()->Equals("Shake for 1 seconds"));
    Start(sequence);
    Handle<CameraManager> camera = mRoot->GetCameraManager();
    float widest = 0.0f;
    int frames = 0;
    while (!Done() && frames < 12)
    {
        RunFrame();
        ++frames;
        widest = std::max(widest, std::fabs(camera->GetShakeOffset().x));
        EXPECT_FLOAT_EQ(camera->GetShakeOffset().y, 0.0f);
        if (!Done())
        {
            EXPECT_TRUE(FindShakeObject().Valid()) << frames;
        }
    }
    // Quarter-second frames at a frequency of one swing per second: 10 at 0.25 s and 0.75 s.
    EXPECT_NEAR(widest, 10.0f, 1e-3f);
    EXPECT_TRUE(Done());
    EXPECT_LE(frames, 6);
    RunFrame();
    EXPECT_FALSE(FindShakeObject().Valid());
    EXPECT_EQ(camera->GetShakeOffset(), Vector2::ZERO);
}

TEST_F(ScreenActionsTest, ShakeArchiveFormsAndTheOlderAngle)
{
    Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(mPool));
    const int older = archive->AddValue(MakeTypeID("CSSA"), -1, uint8_t(0));
    archive->AddValue(MakeTypeID("CSDR"), older, ValueReference(2.0).SerializeToInfo());
    archive->AddValue(MakeTypeID("CSAM"), older, ValueReference(5.0).SerializeToInfo());
    archive->AddValue(MakeTypeID("CSFQ"), older, ValueReference(2.0).SerializeToInfo());
    archive->AddValue(MakeTypeID("CSAN"), older, ValueReference(90.0).SerializeToInfo());
    Handle<ActionSequence> sequence = MakeSequence();
    Handle<ScreenShakeAction> read = sequence->AddAction<ScreenShakeAction>();
    read->Deserialize(archive, older);
    EXPECT_NEAR(read->GetHorizontalAmplitude().Get(mPool), 5.0, 1e-5);
    EXPECT_NEAR(read->GetHorizontalFrequency().Get(mPool), 2.0, 1e-5);
    EXPECT_NEAR(read->GetVerticalAmplitude().Get(mPool), 0.0, 1e-5);
    EXPECT_NEAR(read->GetVerticalFrequency().Get(mPool), 0.0, 1e-5);
    EXPECT_EQ(read->GetDuration().Get(mPool), 2.0);
    EXPECT_FALSE(read->GetWait());

    // The random switch draws a frequency in (0, 1).
    archive->AddValue(MakeTypeID("CSRN"), older, ValueReference(1.0).SerializeToInfo());
    read->Deserialize(archive, older);
    const double h = read->GetHorizontalFrequency().Get(mPool);
    const double v = read->GetVerticalFrequency().Get(mPool);
    EXPECT_GT(std::sqrt(h * h + v * v), 0.0);
    EXPECT_LT(std::sqrt(h * h + v * v), 1.0 + 1e-6);

    // The wait flag survives a round trip.
    read->SetWait(true);
    Handle<Archive> written(ObjectTracker::CreateObject<Archive>(mPool));
    read->Serialize(written, -1, false);
    Handle<ScreenShakeAction> back = sequence->AddAction<ScreenShakeAction>();
    back->Deserialize(written, 0);
    EXPECT_TRUE(back->GetWait());
}

TEST_F(ScreenActionsTest, MoveCameraIsKeptAsANoOp)
{
    Handle<ActionSequence> sequence = MakeSequence();
    Handle<CameraAction> camera = sequence->AddAction<CameraAction>();
    EXPECT_TRUE(camera->GetSummary()->Equals("Does nothing. Use Camera component instead."));
    EXPECT_FALSE(camera->Blocking());
    Start(sequence);
    EXPECT_TRUE(Done());
#ifdef TVR_EDITOR_BUILD
    FieldInstance* fields = camera->GetInfo(false);
    ASSERT_NE(fields, nullptr);
    EXPECT_STREQ(fields[0].value.text,
                 "This action is no longer used.  Use the Camera component to animate the camera instead.");
#endif
}
#ifdef TVR_EDITOR_BUILD
// What the inspector shows of a kind, written back unchanged, leaves its archive entry as it was.
TEST_F(ScreenActionsTest, EditorFieldsRoundTripEveryKindOfTheGroup)
{
    const uint64_t snapshot = mScene->CaptureSnapshot(0);
    // The objects the samples name: the inspector shows references by the objects they find.
    for (uint64_t identifier : {0x1234, 0x42, 0x77, 0x10, 0x11, 0x20, 0x21, 0x22})
    {
        Handle<GameObject> named(ObjectTracker::CreateObject<GameObject>(mPool));
        named->SetPersistentIdentifier(identifier);
        mScene->AddObject(named);
    }
    for (const char* kind : {"ANAC", "SLSP", "STAF", "ATWA", "FPAC", "NAVA", "FDSC", "CSSA", "ATCM"})
    {
        SCOPED_TRACE(kind);
        const int32_t type =
            static_cast<int32_t>(static_cast<uint32_t>(kind[0]) << 24 | static_cast<uint32_t>(kind[1]) << 16 |
                                 static_cast<uint32_t>(kind[2]) << 8 | static_cast<uint32_t>(kind[3]));
        Handle<Action> action(dynamic_cast<Action*>(TypeMap::CreateByType(type, mPool)));
        ASSERT_TRUE(action.Valid());
        SetMotionSample(action, type);
        if (type == MakeTypeID("SLSP"))
        {
            HandleCast<Action, SelectSnapshotAction>(action)->SetSnapshotIdentifier(snapshot);
        }
        if (type == MakeTypeID("STAF"))
        {
            // The target has no sprite animation, so the inspector offers no clip.
            HandleCast<Action, SetAnimationFrameAction>(action)->SetClip(-1);
        }
        Handle<Archive> before(ObjectTracker::CreateObject<Archive>(mPool));
        action->Serialize(before, -1, false);
        ASSERT_NE(action->Describe(), nullptr);
        FieldInstance* fields = action->GetInfo(true);
        ASSERT_NE(fields, nullptr);
        action->UpdateInfo(fields);
        FreeDuplicatedFields(fields, *action->Describe()->description);
        Handle<Archive> after(ObjectTracker::CreateObject<Archive>(mPool));
        action->Serialize(after, -1, false);
        EXPECT_EQ(EncodeArchive(after), EncodeArchive(before));
        EXPECT_NE(action->GetSummary()->CString()[0], '\0');
    }
}
#endif
} // namespace
} // namespace Tvr::Test
