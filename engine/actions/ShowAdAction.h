#pragma once

#include "engine/sequence/ActionKind.h"

#include <cstdint>

namespace Tvr
{
class ActionSequence;

// Asks the platform to show a video ad, then runs the reward sequence when it was watched to the end and
// the cancel sequence otherwise. The platform may answer at once or much later, possibly after the action
// is gone, so its callback carries only the action's unique identifier.
class ShowAdAction : public ActionKind<ShowAdAction, MakeTypeID("ATSA")>
{
public:
    static const SettingTable<ShowAdAction>& Settings();

    void Init() override;
    void Run() override;
    void Update() override;
    bool Blocking() override { return mWait != 0 || mShowing != 0; }
    bool Complete() override;

    Handle<StringObject> GetSummary() override;

    // The platform's ad callback; userData is a heap cell holding the action's unique identifier, freed
    // here in every case.
    static void OnAdCompleted(bool rewarded, void* userData);

    const Handle<ActionSequence>& GetRewardSequence() const { return mReward; }
    const Handle<ActionSequence>& GetCancelSequence() const { return mCancel; }
    void SetPlacement(const char* placement);
    void SetWait(bool wait) { mWait = wait ? 1 : 0; }
    bool GetWait() const { return mWait != 0; }
    bool IsShowing() const { return mShowing != 0; }

private:
    Handle<ActionSequence> mReward;
    Handle<ActionSequence> mCancel;
    Handle<StringObject> mPlacement;
    uint8_t mWait = 1;
    uint8_t mShowing = 0;
    uint8_t mResultPending = 0;
    uint8_t mRewarded = 0;
};
} // namespace Tvr
