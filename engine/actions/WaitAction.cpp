/*
 * Waits by comparing two readings of the same clock. Run stores the elapsed time of the clock
 * chosen by GetClockID, and Complete reads that clock again and compares it with the stored start
 * plus the configured seconds. Run therefore has to come before the first meaningful Complete.
 */
#include "engine/actions/WaitAction.h"

#include "engine/actions/ActionKinds.h"
#include "engine/app/AppRoot.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Fields.h"
#include "engine/core/StringObject.h"
#include "engine/core/TimeManager.h"
#include "engine/sequence/ActionValues.h"

namespace Tvr
{
const SettingTable<WaitAction>& WaitAction::Settings()
{
    static const SettingRow<WaitAction> rows[] = {
        Setting<&WaitAction::mSeconds>(kSettingPayload)
            .ShownAs("WTSC", "Seconds to wait", FieldType::Float)
            .Flags(kSettingKeepWhenMissing),
    };
    static const SettingTable<WaitAction> table(WithPayloadEntry(ActionFacts(kType)), rows);
    return table;
}

void WaitAction::Init()
{
    ActionKind::Init();
    // Until Run stores a reading, GetStartTime returns -1.
    mStartTime = -1.0f;
}

double WaitAction::ClockElapsed() const
{
    // Without an instance or a time manager the reading is 0, so a wait started that way ends only
    // if its seconds are zero or less.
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
    // Started at 12.5 with 2 seconds set, this turns true once the clock reaches 14.5.
    return ClockElapsed() >= mSeconds.Get(GetPool()) + static_cast<double>(mStartTime);
}

Handle<StringObject> WaitAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    summary->Format("Wait %g seconds", mSeconds.Get(GetPool()));
    return summary;
}
} // namespace Tvr
