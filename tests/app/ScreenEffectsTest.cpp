/*
 * Checks the colour and progress arithmetic of screen fades against a game clock that moves one
 * second per frame. The fixture fetches a player root, fixes its time step and resets the fade, so
 * a test knows the exact start time of a fade it begins. Progress and colour are then asked for at
 * explicit times, before, during or after the fade, without moving the clock. Teardown drops the
 * handles first and deletes the instance last.
 */
#include "engine/app/ScreenEffects.h"
#include "engine/app/AppRoot.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/StringObject.h"
#include "engine/core/TimeManager.h"
#include "engine/setup/AppRootSetup.h"

#include <gtest/gtest.h>

namespace Tvr
{
class ImageAsset;

namespace
{
void ExpectColor(const Color& actual, const Color& expected)
{
    EXPECT_NEAR(actual.r, expected.r, 1e-5f);
    EXPECT_NEAR(actual.g, expected.g, 1e-5f);
    EXPECT_NEAR(actual.b, expected.b, 1e-5f);
    EXPECT_NEAR(actual.a, expected.a, 1e-5f);
}

// The fade of a player instance whose game time moves in whole seconds.
class ScreenEffectsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mRoot = GetPlayerRoot(true, 0);
        ASSERT_TRUE(mRoot.Valid());
        mTime = mRoot->GetTimeManager();
        mTime->SetFixedDelta(1.0f);
        mFade = mRoot->GetScreenEffects();
        mFade->Reset();
    }

    void TearDown() override
    {
        // The pool number has to be read while the root handle still holds, because the deletion
        // below needs it after the handles are cleared. Zero means that no root was obtained, so
        // nothing is deleted.
        const int pool = mRoot.Valid() ? mRoot->GetPool() : 0;
        mFade.Clear();
        mTime.Clear();
        mRoot.Clear();
        if (pool != 0)
        {
            AppRoot::DeleteInstance(pool);
        }
    }

    // Moves the game time on to exactly `seconds`.
    void AdvanceTo(float seconds)
    {
        // The clock only moves forward in whole seconds. A fractional target is overshot and one
        // already passed runs no frame, and both then fail the check below.
        while (mTime->SecondsSinceStart() < seconds)
        {
            mTime->NextFrame();
        }
        ASSERT_FLOAT_EQ(mTime->SecondsSinceStart(), seconds);
    }

    Handle<AppRoot> mRoot;
    Handle<TimeManager> mTime;
    Handle<ScreenEffects> mFade;
};

TEST_F(ScreenEffectsTest, FreshStateIsCompleteAndTransparent)
{
    for (float t : {-5.0f, 0.0f, 3.0f, 1000.0f})
    {
        EXPECT_EQ(mFade->GetPercentComplete(t), 1.0f) << t;
        ExpectColor(mFade->GetCurrentFadeColor(t), Color::TRANSPARENT);
    }
    EXPECT_FALSE(mFade->GetCurrentFadeMask().Valid());
}

TEST_F(ScreenEffectsTest, ProgressRunsFromTheStartTimeAndSnapsAtTheEnd)
{
    AdvanceTo(10.0f);
    mFade->StartScreenFade(Color::TRANSPARENT, Color::BLACK, 2.0f, Handle<ImageAsset>(), false, false);
    struct Row
    {
        float time;
        float progress;
    };
    // Progress is (time - 10) / 2: 11.5 gives 0.75 and 9 gives -0.5, while 13 gives 1 and not 1.5.
    // The rows run out of time order, so an answer must depend on the time passed in.
    const Row rows[] = {{10.0f, 0.0f},      {11.0f, 0.5f},  {12.0f, 1.0f}, {13.0f, 1.0f},
                        {11.999995f, 1.0f}, {11.5f, 0.75f}, {9.0f, -0.5f}};
    for (const Row& row : rows)
    {
        EXPECT_NEAR(mFade->GetPercentComplete(row.time), row.progress, 1e-5f) << row.time;
    }
    // Before the start the interpolation is not clamped either.
    ExpectColor(mFade->GetCurrentFadeColor(9.0f), Color(0, 0, 0, -0.5f));

    // A negative duration is complete at once.
    mFade->StartScreenFade(Color::TRANSPARENT, Color::WHITE, -1.0f, Handle<ImageAsset>(), false, false);
    EXPECT_EQ(mFade->GetPercentComplete(10.0f), 1.0f);
    ExpectColor(mFade->GetCurrentFadeColor(10.0f), Color::WHITE);
}

TEST_F(ScreenEffectsTest, FadeFromAClearScreenChangesOnlyTheOpacity)
{
    struct Row
    {
        const char* name;
        Color to;
        Color expectedStart;
        Color halfway;
    };
    // Without a start colour, a fade from a clear screen borrows the target's red, green and blue
    // and takes the opposite opacity. Opaque blue therefore starts as blue with alpha 0, and
    // transparent red starts as solid red.
    const Row rows[] = {
        {"to opaque black", Color::BLACK, Color(0, 0, 0, 0), Color(0, 0, 0, 0.5f)},
        {"to opaque blue", Color::BLUE, Color(0, 0, 1, 0), Color(0, 0, 1, 0.5f)},
        {"to transparent red", Color(1, 0, 0, 0), Color(1, 0, 0, 1), Color(1, 0, 0, 0.5f)},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Without this, a row would start from the colour the previous row left instead of from a
        // clear screen.
        mFade->Reset();
        const float now = mTime->SecondsSinceStart();
        mFade->StartScreenFade(row.to, 2.0f, Handle<ImageAsset>(), false, false);
        ExpectColor(mFade->GetStartFadeColor(), row.expectedStart);
        ExpectColor(mFade->GetCurrentFadeColor(now), row.expectedStart);
        ExpectColor(mFade->GetCurrentFadeColor(now + 1.0f), row.halfway);
        ExpectColor(mFade->GetCurrentFadeColor(now + 2.0f), row.to);
        ExpectColor(mFade->GetTargetFadeColor(), row.to);
    }
}

TEST_F(ScreenEffectsTest, NewFadeContinuesFromTheColourShownNow)
{
    AdvanceTo(4.0f);
    mFade->StartScreenFade(Color::BLACK, 2.0f, Handle<ImageAsset>(), false, false);
    AdvanceTo(5.0f);
    mFade->StartScreenFade(Color::WHITE, 4.0f, Handle<ImageAsset>(), true, true);
    ExpectColor(mFade->GetStartFadeColor(), Color(0, 0, 0, 0.5f));
    // Two of the four seconds have passed at time 7, so this is the midpoint of (0, 0, 0, 0.5) and
    // (1, 1, 1, 1).
    ExpectColor(mFade->GetCurrentFadeColor(7.0f), Color(0.5f, 0.5f, 0.5f, 0.75f));
    EXPECT_TRUE(mFade->GetReversed());
    EXPECT_TRUE(mFade->GetAnimateTint());

    // A finished fade to black stays black, and the next fade starts from there.
    AdvanceTo(20.0f);
    // The fade to white ran from 5 to 9, so at 20 its target is the colour shown and becomes the
    // new start.
    mFade->StartScreenFade(Color::BLACK, 1.0f, Handle<ImageAsset>(), false, false);
    ExpectColor(mFade->GetStartFadeColor(), Color::WHITE);
}

TEST_F(ScreenEffectsTest, ResetDropsTheMaskAndFlags)
{
    // Any engine object stands in for the mask image: the fade only keeps the handle, never looks in.
    Handle<StringObject> image = StringObject::CreateFromCString("mask", mRoot->GetPool());
    Handle<ImageAsset> mask;
    // Assigning through the untyped base class lets a handle to a string object be stored in an
    // image handle.
    static_cast<HandleBase&>(mask) = HandleBase(image.Get());
    ASSERT_TRUE(mask.Valid());
    mFade->StartScreenFade(Color::RED, Color::BLUE, 3.0f, mask, true, true);
    EXPECT_TRUE(mFade->GetCurrentFadeMask().Equal(mask));
    mFade->Reset();
    EXPECT_FALSE(mFade->GetCurrentFadeMask().Valid());
    EXPECT_FALSE(mFade->GetReversed());
    EXPECT_FALSE(mFade->GetAnimateTint());
    ExpectColor(mFade->GetTargetFadeColor(), Color::TRANSPARENT);
    ExpectColor(mFade->GetCurrentFadeColor(0.0f), Color::TRANSPARENT);
}
} // namespace
} // namespace Tvr
