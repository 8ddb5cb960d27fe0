#pragma once

#include "engine/core/Color.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"

namespace Tvr
{
class ImageAsset;

// The screen fade of an engine instance.
class ScreenEffects : public Object
{
private:
    Color mStartColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color mTargetColor{1.0f, 1.0f, 1.0f, 1.0f};
    float mStartTime = 0.0f;
    float mDuration = 0.0f;
    // Empty for a plain fade.
    Handle<ImageAsset> mMask;
    bool mReversed = false;
    bool mAnimateTint = false;
};
} // namespace Tvr
