#pragma once

#include "engine/core/Color.h"
#include "engine/data/ValueReference.h"
#include "engine/sequence/ActionKind.h"

#include <cstdint>

namespace Tvr
{
class ImageAsset;

// The fade type names, in type order.
extern const char* const sFadeTypeNames[4];

// Fades the whole screen through the instance's screen effects: out to a colour, in to clear, to a
// colour, or out, hold and back in. The fade state outlives the action.
class FadeScreenAction : public ActionKind<FadeScreenAction, MakeTypeID("FDSC")>
{
public:
    static const SettingTable<FadeScreenAction>& Settings();

    enum FadeType : int32_t
    {
        FadeOut = 0,
        FadeIn = 1,
        FadeToColor = 2,
        FadeOutFadeIn = 3,
    };

    void Run() override;
    void Update() override;
    bool Blocking() override { return mWait != 0; }
    bool Complete() override;

    Handle<StringObject> GetSummary() override;

    void SetFadeType(int32_t type) { mFadeType = type; }
    int32_t GetFadeType() const { return mFadeType; }
    ValueReference& GetDuration() { return mDuration; }
    ValueReference& GetHoldTime() { return mHoldTime; }
    void SetTargetColor(const Color& color) { mTargetColor = color; }
    Color GetTargetColor() const { return mTargetColor; }
    void SetWait(bool wait) { mWait = wait ? 1 : 0; }
    bool GetWait() const { return mWait != 0; }
    const Handle<ImageAsset>& GetMask() const { return mMask; }
    bool GetUseMask() const { return mUseMask != 0; }
    bool GetReverse() const { return mReverse != 0; }
    bool GetAnimateTint() const { return mAnimateTint != 0; }

private:
    float ClockNow() const;
    // The start of the fade back to clear, once per run.
    void StartSecondFade();

    float mStartTime = -1.0f;
    ValueReference mDuration;
    Color mTargetColor = Color::WHITE;
    uint8_t mWait = 1;
    Handle<ImageAsset> mMask;
    uint8_t mReverse = 0;
    uint8_t mAnimateTint = 1;
    int32_t mFadeType = FadeOutFadeIn;
    ValueReference mHoldTime;
    uint8_t mUseMask = 0;
    uint8_t mSecondFadeStarted = 0;
};
} // namespace Tvr
