#include "engine/actions/WaitAction.h"

#include "engine/app/AppRoot.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Fields.h"
#include "engine/core/StringObject.h"
#include "engine/core/TimeManager.h"
#include "engine/sequence/ActionValues.h"

namespace Tvr
{
namespace
{
constexpr int32_t kType = MakeTypeID("ATWT");

const FieldInfo kFields[] = {
    MakeField(MakeTypeID("WTSC"), "Seconds to wait", FieldType::Float),
};
const StructDescription sDescription = {kType, "Wait", "Waits for the given number of seconds before continuing.", 1,
                                        kFields};
const ActionDescription sInfo = {0, &sDescription, 5};
} // namespace

WaitAction::WaitAction() : Action(kType, sInfo) {}

void WaitAction::Init()
{
    mStartTime = -1.0f;
    mSeconds = ValueReference(0.0);
    MakeFields(sDescription);
}

double WaitAction::ClockElapsed() const
{
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    Handle<TimeManager> time = root.Valid() ? root->GetTimeManager() : Handle<TimeManager>();
    return time.Valid() ? time->GetClock(GetClockID()).mElapsed : 0.0;
}

void WaitAction::Run()
{
    mStartTime = static_cast<float>(ClockElapsed());
}

bool WaitAction::Complete()
{
    return ClockElapsed() >= mSeconds.Get(GetPool()) + static_cast<double>(mStartTime);
}

FieldInstance* WaitAction::GetInfo(bool duplicate)
{
    FieldInstance* fields = FieldsForInfo(false);
    if (FieldInstance* seconds = FindField(fields, sDescription, MakeTypeID("WTSC")))
    {
        mSeconds.InitFieldInstance(seconds, &kFields[0]);
    }
    return FieldsForInfo(duplicate);
}

void WaitAction::UpdateInfo(const FieldInstance* fields)
{
    if (!CheckFieldIntegrity(sDescription, fields))
    {
        return;
    }
    if (const FieldInstance* seconds = FindField(fields, sDescription, MakeTypeID("WTSC")))
    {
        mSeconds.UpdateByFieldInstance(seconds, &kFields[0], GetPool());
    }
}

void WaitAction::Serialize(const Handle<Archive>& archive, int parent, bool) const
{
    AddActionEntry(archive, kType, parent, mSeconds.SerializeToInfo());
}

void WaitAction::Deserialize(const Handle<Archive>& archive, int entry)
{
    ValueReference::Info info;
    if (archive.Valid() && archive->ReadValue(entry, info))
    {
        mSeconds.DeserializeFromInfo(info, GetPool());
    }
}

Handle<StringObject> WaitAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    summary->Format("Wait %g seconds", mSeconds.Get(GetPool()));
    return summary;
}
} // namespace Tvr
