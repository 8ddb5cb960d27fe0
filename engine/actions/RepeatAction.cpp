#include "engine/actions/RepeatAction.h"

#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Fields.h"
#include "engine/core/StringObject.h"
#include "engine/sequence/ActionMonitor.h"
#include "engine/sequence/ActionSequence.h"
#include "engine/sequence/ActionValues.h"

#include <cstdio>
#include <limits>

namespace Tvr
{
namespace
{
constexpr int32_t kType = MakeTypeID("ATRP");
constexpr int32_t kWAIT = MakeTypeID("WAIT");
constexpr int32_t kRPAT = MakeTypeID("RPAT");
constexpr int32_t kRPCT = MakeTypeID("RPCT");
constexpr int32_t kRCNT = MakeTypeID("RCNT");
constexpr int32_t kACTN = MakeTypeID("ACTN");

const FieldInfo kFields[] = {
    MakeField(kWAIT, "", FieldType::Boolean),
    MakeField(kRPAT, "Action to run:", FieldType::ActionObject),
    MakeField(kRPCT, "Number of times to run:", FieldType::Float),
};
const StructDescription sDescription = {kType, "Repeat", "Repeatedly runs an action.", 3, kFields};
const ActionDescription sInfo = {0, &sDescription, 7};
} // namespace

RepeatAction::RepeatAction() : Action(kType, sInfo) {}

void RepeatAction::Init()
{
    mSequence = Handle<ActionSequence>(ObjectTracker::CreateObject<ActionSequence>(GetPool()));
    mCount = ValueReference(1.0);
    mWait = 1;
    mCounter = 0;
    MakeFields(sDescription);
    if (FieldInstance* fields = FieldsForInfo(false))
    {
        FindField(fields, sDescription, kRPAT)->value.identifier = mSequence->GetUniqueID();
    }
}

bool RepeatAction::SubSequenceRunning() const
{
    return mSequence.Valid() && mSequence->GetCurrentIndex() != -1;
}

bool RepeatAction::CountReached() const
{
    // Not "count > counter": a count that is not a number ends the loop rather than running it for ever.
    return !(mCount.Get(GetPool()) > static_cast<double>(mCounter));
}

void RepeatAction::Loop()
{
    Handle<ActionMonitor> monitor = FindActionMonitor(GetPool());
    if (!monitor.Valid())
    {
        return;
    }
    for (int32_t started = 0; started < kMaxIterationsPerCall; ++started)
    {
        char label[256];
        std::snprintf(label, sizeof(label), "Repeat: %lld", static_cast<long long>(mCounter) + 1);
        monitor->RunActionWithCurrentContext(mSequence, label);
        if (mCounter < std::numeric_limits<int32_t>::max())
        {
            ++mCounter;
        }
        if (CountReached() || SubSequenceRunning())
        {
            return;
        }
    }
}

void RepeatAction::Run()
{
    mCounter = 0;
    Loop();
}

void RepeatAction::Update()
{
    if (SubSequenceRunning() || CountReached())
    {
        return;
    }
    Loop();
}

bool RepeatAction::Complete()
{
    return !SubSequenceRunning() && CountReached();
}

FieldInstance* RepeatAction::GetInfo(bool duplicate)
{
    FieldInstance* fields = FieldsForInfo(false);
    if (fields == nullptr)
    {
        return nullptr;
    }
    FindField(fields, sDescription, kWAIT)->value.boolean = mWait != 0;
    FindField(fields, sDescription, kRPAT)->value.identifier = mSequence->GetUniqueID();
    mCount.InitFieldInstance(FindField(fields, sDescription, kRPCT), &kFields[2]);
    return FieldsForInfo(duplicate);
}

void RepeatAction::UpdateInfo(const FieldInstance* fields)
{
    if (fields == nullptr || !CheckFieldIntegrity(sDescription, fields))
    {
        return;
    }
    mWait = FindField(fields, sDescription, kWAIT)->value.boolean ? 1 : 0;
    mCount.UpdateByFieldInstance(FindField(fields, sDescription, kRPCT), &kFields[2], GetPool());
}

void RepeatAction::Serialize(const Handle<Archive>& archive, int parent, bool playerForm) const
{
    const int entry = AddWaitingActionEntry(archive, kType, parent, mWait);
    if (entry < 0)
    {
        return;
    }
    archive->AddValue(kRCNT, entry, mCount.SerializeToInfo());
    const int actions = archive->AddValue(kACTN, entry, uint8_t(0));
    if (actions >= 0)
    {
        mSequence->Serialize(archive, actions, playerForm);
    }
}

void RepeatAction::Deserialize(const Handle<Archive>& archive, int entry)
{
    if (!archive.Valid() || entry < 0)
    {
        return;
    }
    uint8_t wait = 1;
    archive->ReadValue(archive->FindChildIDByType(kWAIT, entry), wait);
    mWait = wait & 1u;
    ValueReference::Info info;
    const bool found = archive->ReadValue(archive->FindChildIDByType(kRCNT, entry), info);
    mCount.DeserializeFromInfo(found ? &info : nullptr, GetPool());
    const int actions = archive->FindChildIDByType(kACTN, entry);
    const int sequence = actions >= 0 ? archive->GetChildID(actions, 0) : -1;
    if (sequence >= 0)
    {
        mSequence->Deserialize(archive, sequence);
    }
}

Handle<StringObject> RepeatAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    summary->Format("Repeat %d times...", TruncateToInt32(mCount.Get(GetPool())));
    return summary;
}
} // namespace Tvr
