#pragma once

#include "engine/components/ComponentKind.h"
#include "engine/core/Color.h"
#include "engine/data/ValueReference.h"

#include <cstdint>

namespace Tvr
{
// A tween: one number (or one colour) eased from a start to an end value over a duration, after a delay
// and shifted by a cycle offset, played once, looped or ping-ponged. It drives a property of its object
// (position, rotation, scale, tint, opacity) or a variable; the animation processor applies it.
class AnimationComponent : public ComponentKind<AnimationComponent, MakeTypeID("ANIM")>
{
public:
    enum class Target : int32_t
    {
        XPosition = 0,
        YPosition = 1,
        Rotation = 2,
        ScaleX = 3,
        ScaleY = 4,
        TintColor = 5,
        Opacity = 6,
        LocalXPosition = 7,
        LocalYPosition = 8,
        LocalRotation = 9,
        LocalScaleX = 10,
        LocalScaleY = 11,
    };
    enum class Mode : uint8_t
    {
        Object = 0,
        Variable = 1,
    };
    static constexpr int32_t kLoopOnce = 0;
    static constexpr int32_t kLoopLoop = 1;
    static constexpr int32_t kLoopPingPong = 2;

    // What the fields of the component and of the animate action offer, in the order of the values.
    static constexpr const char* kModeChoices[] = {"Object", "Variable"};
    static constexpr const char* kTargetChoices[] = {
        "X Position", "Y Position",       "Rotation",         "Scale X",        "Scale Y",       "Tint Color",
        "Opacity",    "Local X Position", "Local Y Position", "Local Rotation", "Local Scale X", "Local Scale Y"};
    static constexpr const char* kCurveChoices[] = {
        "Linear",  "Ease In",           "Ease Out",           "Ease In and Out",
        "Clamped", "Ease In Overshoot", "East Out Overshoot", "Ease In and Out Overshoot"};
    static constexpr const char* kLoopChoices[] = {"Once", "Loop", "Ping Pong"};

    /* Creation */
    // Reading, the current form, or the older 104-byte record packed in the entry's payload; a player's
    // instance starts the animation at once.
    static const SettingTable<AnimationComponent>& Settings();
    void Init() override;

    /* Playback */
    void Play();
    void Pause() { mPaused = true; }
    void Stop() { Reset(); }
    void Reset();
    // Back to 0 when playing or paused; a stopped animation stays stopped.
    void Rewind();
    // Unless paused. Callers advance only a playing animation.
    void Advance(float seconds);
    void SetTime(float seconds) { mTime = seconds; }
    float GetTime() const { return mTime; }
    bool Playing() const { return mTime >= 0.0f; }
    bool Paused() const { return mPaused; }
    // Stopped, or a "Once" animation that has moved for longer than its duration (its time less the delay;
    // the cycle offset is not counted). Looping animations never complete.
    bool Complete() const;

    /* Values */
    float GetPercentComplete() const;
    float GetValue() const;
    Color GetColor() const;
    // The eased weight of progress p for an easing type; 0 for a type outside 0 to 7.
    static float EaseWeight(int32_t type, float p);

    /* Settings */
    Target GetTarget() const { return static_cast<Target>(mTarget); }
    void SetTarget(Target target) { mTarget = static_cast<int32_t>(target); }
    int32_t GetEasingType() const { return mType; }
    void SetEasingType(int32_t type) { mType = type; }
    int32_t GetLoopType() const { return mLoopType; }
    void SetLoopType(int32_t loopType) { mLoopType = loopType; }
    ValueReference& GetDuration() { return mDuration; }
    ValueReference& GetDelayBeforeStart() { return mDelayBeforeStart; }
    ValueReference& GetStartValue() { return mStartValue; }
    ValueReference& GetEndValue() { return mEndValue; }
    ValueReference& GetCycleOffset() { return mCycleOffset; }
    ValueReference& GetTargetVariable() { return mTargetVariable; }
    const ValueReference& GetTargetVariable() const { return mTargetVariable; }
    Color GetStartColor() const { return mStartColor; }
    Color GetEndColor() const { return mEndColor; }
    void SetColors(const Color& start, const Color& end)
    {
        mStartColor = start;
        mEndColor = end;
    }
    Mode GetMode() const { return static_cast<Mode>(mMode & 1); }
    void SetMode(Mode mode) { mMode = static_cast<uint8_t>(mode); }
    bool GetRewindWhenDisabled() const { return mRewindWhenDisabled; }
    void SetRewindWhenDisabled(bool rewind) { mRewindWhenDisabled = rewind; }
    bool GetAnimateWhenDisabled() const { return mAnimateWhenDisabled; }
    void SetAnimateWhenDisabled(bool animate) { mAnimateWhenDisabled = animate; }
    // Set by the Animate action on the components it adds: the processor removes them once stopped.
    bool GetRemoveWhenFinished() const { return mRemoveWhenFinished; }
    void SetRemoveWhenFinished(bool remove) { mRemoveWhenFinished = remove; }

private:
    // The weight of the easing curve at progress p, with the clamped type's step.
    float Weight(float p) const;

    int32_t mTarget = 0;
    int32_t mType = 0;
    int32_t mLoopType = 0;
    ValueReference mDuration;
    ValueReference mDelayBeforeStart;
    ValueReference mStartValue;
    ValueReference mEndValue;
    ValueReference mCycleOffset;
    Color mStartColor = Color::WHITE;
    Color mEndColor = Color::WHITE;
    float mTime = -1.0f;
    bool mRewindWhenDisabled = false;
    bool mPaused = false;
    uint8_t mMode = 0;
    ValueReference mTargetVariable;
    bool mAnimateWhenDisabled = false;
    bool mRemoveWhenFinished = false;
};
} // namespace Tvr
