#pragma once

#include "engine/core/Color.h"
#include "engine/data/ValueReference.h"
#include "engine/sequence/ActionKind.h"

#include <cstdint>

namespace Tvr
{
class AnimationComponent;

// Tweens one property of an object (or a variable, through the owner object) by attaching a temporary
// animation component filled with the values evaluated now; the animation processor plays and removes
// it. The action waits for the pass to end, or ends a loop after a number of game seconds.
class AnimateAction : public ActionKind<AnimateAction, MakeTypeID("ANAC")>
{
public:
    static constexpr uint8_t kModeObject = 0;
    static constexpr uint8_t kModeVariable = 1;

    static const SettingTable<AnimateAction>& Settings();

    void Run() override;
    void Update() override;
    bool Blocking() override { return mWait != 0; }
    bool Complete() override;

    Handle<StringObject> GetSummary() override;

    /* Settings */
    void SetTarget(uint32_t target) { mTarget = target; }
    uint32_t GetTarget() const { return mTarget; }
    void SetCurve(uint32_t curve) { mCurve = curve; }
    uint32_t GetCurve() const { return mCurve; }
    void SetLoopType(uint32_t loopType) { mLoopType = loopType; }
    uint32_t GetLoopType() const { return mLoopType; }
    ValueReference& GetDuration() { return mDuration; }
    ValueReference& GetDelayBeforeStart() { return mDelay; }
    ValueReference& GetStartValue() { return mStartValue; }
    ValueReference& GetEndValue() { return mEndValue; }
    ValueReference& GetEndAfterTime() { return mEndAfterTime; }
    ValueReference& GetCycleOffset() { return mCycleOffset; }
    ValueReference& GetTargetVariable() { return mTargetVariable; }
    void SetColors(const Color& start, const Color& end)
    {
        mStartColor = start;
        mEndColor = end;
    }
    Color GetStartColor() const { return mStartColor; }
    Color GetEndColor() const { return mEndColor; }
    void SetWait(bool wait) { mWait = wait ? 1 : 0; }
    const Handle<GameObjectReference>& GetTargetObject() const { return mTargetObject; }
    void SetMode(uint8_t mode) { mMode = mode; }
    uint8_t GetMode() const { return mMode; }
    void SetAnimateWhenDisabled(bool animate) { mAnimateWhenDisabled = animate ? 1 : 0; }
    bool GetAnimateWhenDisabled() const { return mAnimateWhenDisabled != 0; }

private:
    // The object the running animation sits on: the target, or the owner in mode Variable.
    Handle<GameObject> FindAnimatedObject();

    uint32_t mTarget = 0;
    uint32_t mCurve = 0;
    uint32_t mLoopType = 0;
    ValueReference mDuration;
    ValueReference mDelay;
    ValueReference mStartValue;
    ValueReference mEndValue;
    Color mStartColor = Color::WHITE;
    Color mEndColor = Color::WHITE;
    uint8_t mWait = 0;
    Handle<GameObjectReference> mTargetObject;
    Handle<AnimationComponent> mComponent;
    ValueReference mTargetVariable;
    uint8_t mMode = kModeObject;
    uint8_t mAnimateWhenDisabled = 0;
    ValueReference mEndAfterTime;
    ValueReference mCycleOffset;
    float mStartTime = 0.0f;
};
} // namespace Tvr
