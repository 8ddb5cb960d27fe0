#include "engine/actions/ShowAdAction.h"

#include "engine/sequence/ActionValues.h"

#include "engine/app/AppRoot.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Fields.h"
#include "engine/core/StringObject.h"
#include "engine/game/Platform.h"
#include "engine/sequence/ActionMonitor.h"
#include "engine/sequence/ActionSequence.h"

#include <cstring>
#include <string>

namespace Tvr
{
namespace
{
constexpr int32_t kType = MakeTypeID("ATSA");
constexpr int32_t kTypeWAIT = MakeTypeID("WAIT");
constexpr int32_t kTypePLMT = MakeTypeID("PLMT");
constexpr int32_t kTypeRWRD = MakeTypeID("RWRD");
constexpr int32_t kTypeELSE = MakeTypeID("ELSE");
constexpr int32_t kTypeATSQ = MakeTypeID("ATSQ");

const FieldInfo kFields[] = {
    MakeField(kTypeWAIT, "", FieldType::Boolean),
    MakeField(kTypePLMT, "Ad placement name", FieldType::String),
    MakeField(kTypeRWRD, "Action to run on reward", FieldType::ActionObject),
    MakeField(kTypeELSE, "Action to on cancel or error", FieldType::ActionObject),
};
const StructDescription sDescription = {
    kType, "Show Ad", "Shows a video ad and runs a reward action, if fully viewed by the user.", 4, kFields};
const ActionDescription sInfo = {2, &sDescription, 8};

bool Idle(const Handle<ActionSequence>& sequence)
{
    return !sequence.Valid() || sequence->GetCurrentIndex() == -1;
}
} // namespace

ShowAdAction::ShowAdAction() : Action(kType, sInfo) {}

void ShowAdAction::Init()
{
    mReward = Handle<ActionSequence>(ObjectTracker::CreateObject<ActionSequence>(GetPool()));
    mCancel = Handle<ActionSequence>(ObjectTracker::CreateObject<ActionSequence>(GetPool()));
    mPlacement = StringObject::CreateFromCString("", GetPool());
    mWait = 1;
    mShowing = 0;
    mResultPending = 0;
    mRewarded = 0;
    MakeFields(sDescription);
}

void ShowAdAction::SetPlacement(const char* placement)
{
    mPlacement->Set(placement != nullptr ? placement : "");
}

void ShowAdAction::Run()
{
    if (mShowing != 0)
    {
        return;
    }
    mShowing = 1;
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
    if (mShowing != 0 || mResultPending != 0)
    {
        return false;
    }
    return Idle(mReward) && Idle(mCancel);
}

FieldInstance* ShowAdAction::GetInfo(bool duplicate)
{
    FieldInstance* fields = FieldsForInfo(false);
    if (FieldInstance* wait = FindField(fields, sDescription, kTypeWAIT))
    {
        wait->value.boolean = mWait != 0;
    }
    if (FieldInstance* placement = FindField(fields, sDescription, kTypePLMT))
    {
        placement->value.text = mPlacement->CString();
    }
    if (FieldInstance* reward = FindField(fields, sDescription, kTypeRWRD))
    {
        reward->value.identifier = mReward.Valid() ? mReward->GetUniqueID() : 0;
    }
    if (FieldInstance* cancel = FindField(fields, sDescription, kTypeELSE))
    {
        cancel->value.identifier = mCancel.Valid() ? mCancel->GetUniqueID() : 0;
    }
    return FieldsForInfo(duplicate);
}

void ShowAdAction::UpdateInfo(const FieldInstance* fields)
{
    if (!CheckFieldIntegrity(sDescription, fields))
    {
        return;
    }
    if (const FieldInstance* wait = FindField(fields, sDescription, kTypeWAIT))
    {
        mWait = wait->value.boolean ? 1 : 0;
    }
    if (const FieldInstance* placement = FindField(fields, sDescription, kTypePLMT))
    {
        SetPlacement(placement->value.text);
    }
}

void ShowAdAction::Serialize(const Handle<Archive>& archive, int parent, bool playerForm) const
{
    const int entry = AddWaitingActionEntry(archive, kType, parent, mWait);
    if (entry < 0)
    {
        return;
    }
    const char* placement = mPlacement.Valid() ? mPlacement->CString() : "";
    if (*placement != '\0')
    {
        archive->Add(kTypePLMT, entry, placement, std::strlen(placement) + 1, true);
    }
    const int reward = archive->AddValue(kTypeRWRD, entry, uint8_t{0});
    if (reward >= 0 && mReward.Valid())
    {
        mReward->Serialize(archive, reward, playerForm);
    }
    const int cancel = archive->AddValue(kTypeELSE, entry, uint8_t{0});
    if (cancel >= 0 && mCancel.Valid())
    {
        mCancel->Serialize(archive, cancel, playerForm);
    }
}

void ShowAdAction::Deserialize(const Handle<Archive>& archive, int entry)
{
    if (!archive.Valid() || entry < 0)
    {
        return;
    }
    uint8_t wait = 0;
    mWait = archive->ReadValue(archive->FindChildIDByType(kTypeWAIT, entry), wait) ? (wait & 1) : 0;
    const int placement = archive->FindChildIDByType(kTypePLMT, entry);
    if (placement >= 0)
    {
        std::string text;
        if (archive->ReadString(placement, text))
        {
            SetPlacement(text.c_str());
        }
    }
    const int reward = archive->FindChildIDByType(kTypeRWRD, entry);
    if (reward >= 0 && mReward.Valid())
    {
        const int sequence = archive->FindChildIDByType(kTypeATSQ, reward);
        if (sequence >= 0)
        {
            mReward->Deserialize(archive, sequence);
        }
    }
    const int cancel = archive->FindChildIDByType(kTypeELSE, entry);
    if (cancel >= 0 && mCancel.Valid())
    {
        const int sequence = archive->FindChildIDByType(kTypeATSQ, cancel);
        if (sequence >= 0)
        {
            mCancel->Deserialize(archive, sequence);
        }
    }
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
