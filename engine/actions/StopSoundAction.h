#pragma once

#include "engine/sequence/ActionKind.h"

#include <cstdint>

namespace Tvr
{
// Fades out and stops what plays in a category's exclusive slot: music (slot 0), voice (slot 1) or the
// named slot of a custom sound-effect category. With wait, its sequence waits out the fade time on the
// running context's clock.
class StopSoundAction : public ActionKind<StopSoundAction, MakeTypeID("ATSM")>
{
public:
    static const SettingTable<StopSoundAction>& Settings();

    void Init() override;
    void Run() override;
    bool Blocking() override { return mWait != 0; }
    bool Complete() override;

    Handle<StringObject> GetSummary() override;

    bool GetWait() const { return mWait != 0; }
    void SetWait(bool wait) { mWait = wait ? 1 : 0; }
    float GetFadeOutTime() const { return mFadeOutTime; }
    void SetFadeOutTime(float seconds) { mFadeOutTime = seconds; }
    int32_t GetStopCategory() const { return mStopCategory; }
    void SetStopCategory(int32_t category) { mStopCategory = category; }
    const char* GetCategoryName() const;
    void SetCategoryName(const char* name);

private:
    uint8_t mWait = 1;
    float mFadeOutTime = 0.5f;
    float mEndTime = 0.0f;
    int32_t mStopCategory = 1;
    Handle<StringObject> mCategoryName;
};
} // namespace Tvr
