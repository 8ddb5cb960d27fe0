#pragma once

#include "engine/core/Color.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"

namespace Tvr
{
class ImageAsset;

// The screen fade of an engine instance: a colour over the stage moving from a start colour to a target
// colour over a duration, optionally drawn through a mask image. It only stores and interpolates; times
// are the instance's game time in seconds, and a finished fade keeps its target colour in place.
class ScreenEffects : public Object
{
public:
    void Init() override;
    // Idle again: both colours transparent, no mask, flags clear.
    void Reset();

    void StartScreenFade(Color from, Color to, float duration, Handle<ImageAsset> mask, bool reversed,
                         bool animateTint);
    // Continues from the colour shown now; from a clear screen only the opacity changes.
    void StartScreenFade(Color to, float duration, Handle<ImageAsset> mask, bool reversed, bool animateTint);

    // Not clamped below: a time before the start gives a negative progress.
    float GetPercentComplete(float time) const;
    Color GetCurrentFadeColor(float time) const;
    Color GetTargetFadeColor() const { return mTargetColor; }
    Color GetStartFadeColor() const { return mStartColor; }
    Handle<ImageAsset> GetCurrentFadeMask() const { return mMask; }
    bool GetReversed() const { return mReversed; }
    bool GetAnimateTint() const { return mAnimateTint; }

private:
    float CurrentGameTime() const;

    Color mStartColor;
    Color mTargetColor;
    float mStartTime = 0.0f;
    float mDuration = 0.0f;
    // Empty for a plain fade.
    Handle<ImageAsset> mMask;
    bool mReversed = false;
    bool mAnimateTint = false;
};
} // namespace Tvr
