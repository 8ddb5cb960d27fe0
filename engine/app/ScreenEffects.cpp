#include "engine/app/ScreenEffects.h"

#include "engine/app/AppRoot.h"
#include "engine/core/TimeManager.h"

#include <cmath>

namespace Tvr
{
namespace
{
constexpr float kCompleteTolerance = 0.00001f;
} // namespace

void ScreenEffects::Init()
{
    Reset();
}

void ScreenEffects::Reset()
{
    mStartColor = Color::TRANSPARENT;
    mTargetColor = Color::TRANSPARENT;
    mStartTime = 0.0f;
    mDuration = 0.0f;
    mMask.Clear();
    mReversed = false;
    mAnimateTint = false;
}

float ScreenEffects::CurrentGameTime() const
{
    const Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    if (!root.Valid())
    {
        return 0.0f;
    }
    const Handle<TimeManager> time = root->GetTimeManager();
    return time.Valid() ? time->SecondsSinceStart() : 0.0f;
}

void ScreenEffects::StartScreenFade(Color from, Color to, float duration, Handle<ImageAsset> mask, bool reversed,
                                    bool animateTint)
{
    mStartColor = from;
    mTargetColor = to;
    mStartTime = CurrentGameTime();
    mDuration = duration;
    mMask = mask;
    mReversed = reversed;
    mAnimateTint = animateTint;
}

void ScreenEffects::StartScreenFade(Color to, float duration, Handle<ImageAsset> mask, bool reversed, bool animateTint)
{
    // The game time is the frame's: the fade starts at the moment its start colour is taken.
    Color start = GetCurrentFadeColor(CurrentGameTime());
    if (start.a == 0.0f)
    {
        // Nothing covers the stage yet: fade only the opacity of the target colour, so the fade does not
        // pass through whatever colour the clear screen last had.
        start = Color(to.r, to.g, to.b, to.a == 0.0f ? 1.0f : 0.0f);
    }
    StartScreenFade(start, to, duration, mask, reversed, animateTint);
}

float ScreenEffects::GetPercentComplete(float time) const
{
    const float elapsed = time - mStartTime;
    if (elapsed >= mDuration || mDuration == 0.0f || std::fabs(elapsed - mDuration) < kCompleteTolerance)
    {
        return 1.0f;
    }
    return elapsed / mDuration;
}

Color ScreenEffects::GetCurrentFadeColor(float time) const
{
    return Color::Lerp(mStartColor, mTargetColor, GetPercentComplete(time));
}
} // namespace Tvr
