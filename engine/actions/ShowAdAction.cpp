/*
 * Requests an ad and turns the platform's answer into one of two sequences. Run marks the action
 * as showing and passes its identifier along with the callback; OnAdCompleted only records the
 * outcome, and Update later starts the matching sequence. Complete reports true once no answer is
 * awaited or pending and both sequences are idle. The showing and pending flags carry the state
 * between these calls.
 */
#include "engine/actions/ShowAdAction.h"

#include "engine/actions/ActionKinds.h"
#include "engine/app/AppRoot.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Fields.h"
#include "engine/core/StringObject.h"
#include "engine/game/Platform.h"
#include "engine/sequence/ActionMonitor.h"
#include "engine/sequence/ActionSequence.h"

namespace Tvr
{
namespace
{

// A missing sequence counts as idle, so it cannot hold up Complete.
bool Idle(const Handle<ActionSequence>& sequence)
{
    return !sequence.Valid() || sequence->GetCurrentIndex() == -1;
}
} // namespace

const SettingTable<ShowAdAction>& ShowAdAction::Settings()
{
    static const SettingRow<ShowAdAction> rows[] = {
        // A record without the flag does not wait.
        SettingMissingAs<&ShowAdAction::mWait, 0>("WAIT", 1).Shown("", FieldType::Boolean).Flags(kSettingLowBit),
        NonEmptyTextSetting<&ShowAdAction::mPlacement>("PLMT")
            .Shown("Ad placement name", FieldType::String)
            .Flags(kSettingKeepWhenMissing),
        MarkedSequenceSetting<&ShowAdAction::mReward>("RWRD").Shown("Action to run on reward", FieldType::ActionObject),
        MarkedSequenceSetting<&ShowAdAction::mCancel>("ELSE").Shown("Action to on cancel or error",
                                                                    FieldType::ActionObject),
    };
    static const SettingTable<ShowAdAction> table(ActionFacts(kType), rows);
    return table;
}

void ShowAdAction::Init()
{
    // Made before the base Init, so whatever that reaches finds valid handles; the state flags are
    // cleared after it.
    mReward = ActionSequence::Create(GetPool());
    mCancel = ActionSequence::Create(GetPool());
    mPlacement = StringObject::CreateFromCString("", GetPool());
    ActionKind::Init();
    mShowing = 0;
    mResultPending = 0;
    mRewarded = 0;
}

void ShowAdAction::SetPlacement(const char* placement)
{
    mPlacement->Set(placement != nullptr ? placement : "");
}

void ShowAdAction::Run()
{
    // A run while an ad is still showing is ignored, so an action has one request open at a time.
    if (mShowing != 0)
    {
        return;
    }
    // Set before the platform is asked: the answer may come from inside ShowAd, and setting the
    // flag afterwards would undo the callback's reset and leave the action showing for ever.
    mShowing = 1;
    // Ownership passes to the callback, which deletes the cell, so each cell is good for exactly
    // one answer.
    auto* cell = new uint64_t(GetUniqueID());
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    Handle<Platform> platform = root.Valid() ? root->GetPlatform() : Handle<Platform>();
    if (platform.Valid())
    {
        platform->ShowAd(mPlacement->CString(), cell, &ShowAdAction::OnAdCompleted);
    }
    else
    {
        // No platform shows ads: the same answer as the base platform's.
        OnAdCompleted(false, cell);
    }
}

void ShowAdAction::OnAdCompleted(bool rewarded, void* userData)
{
    if (userData == nullptr)
    {
        return;
    }
    auto* cell = static_cast<uint64_t*>(userData);
    const uint64_t identifier = *cell;
    delete cell;
    ObjectTracker* tracker = ObjectTracker::GetInstance();
    // The low half of the identifier is the slot and the high half the pool: 0x0000000200000005 is
    // slot 5 of pool 2.
    const int slot = static_cast<int>(static_cast<int32_t>(identifier & 0xFFFFFFFFu));
    const int pool = static_cast<int>(identifier >> 32);
    // Under the tracker's lock: the action may be destroyed on another path at any time.
    tracker->GetMutex().Lock();
    if (tracker->IsValidLocked(slot, pool))
    {
        if (auto* action = dynamic_cast<ShowAdAction*>(tracker->GetObjectLocked(slot, pool)); action != nullptr)
        {
            action->mRewarded = rewarded ? 1 : 0;
            action->mShowing = 0;
            // Only a flag is left for Update, so no sequence is started while the tracker's lock
            // is held.
            action->mResultPending = 1;
        }
    }
    tracker->GetMutex().Unlock();
}

void ShowAdAction::Update()
{
    if (mResultPending == 0)
    {
        return;
    }
    // Cleared before the sequence starts, so one answer runs one sequence. Without a monitor the
    // answer is dropped, and Complete does not go on waiting for it.
    mResultPending = 0;
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    Handle<ActionMonitor> monitor = root.Valid() ? root->GetActionMonitor() : Handle<ActionMonitor>();
    if (monitor.Valid())
    {
        monitor->RunActionWithCurrentContext(mRewarded != 0 ? mReward : mCancel, "Show Ad");
    }
}

bool ShowAdAction::Complete()
{
    // The pending flag matters between the callback and the next Update: no ad is showing and both
    // sequences are still idle, so without this test the action would look complete before its
    // reward had run.
    if (mShowing != 0 || mResultPending != 0)
    {
        return false;
    }
    return Idle(mReward) && Idle(mCancel);
}

Handle<StringObject> ShowAdAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    const char* placement = mPlacement.Valid() ? mPlacement->CString() : "";
    if (*placement == '\0')
    {
        summary->Set("????");
    }
    else
    {
        summary->Format("Show Ad on '%s'", placement);
    }
    return summary;
}
} // namespace Tvr
