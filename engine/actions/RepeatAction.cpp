/*
 * Runs a sub-sequence through the ActionMonitor until a counter reaches the count. Run resets the
 * counter and enters Loop, which starts iterations until one keeps running, the count is reached
 * or the cap per call is hit; Update resumes from there. The count is read again at each check, so
 * a change to it takes effect in mid-loop.
 */
#include "engine/actions/RepeatAction.h"

#include "engine/actions/ActionKinds.h"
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
const SettingTable<RepeatAction>& RepeatAction::Settings()
{
    static const SettingRow<RepeatAction> rows[] = {
        Setting<&RepeatAction::mWait>("WAIT", 1).Shown("", FieldType::Boolean).Flags(kSettingLowBit),
        SequenceField<&RepeatAction::mSequence>("RPAT", "Action to run:"),
        ZeroWhenMissingSetting<&RepeatAction::mCount>("RCNT", 1.0)
            .ShownAs("RPCT", "Number of times to run:", FieldType::Float),
        // A record without the sequence keeps it.
        ActionSequencesSetting<RepeatAction, &RepeatAction::mSequence>("ACTN").Flags(kSettingKeepWhenMissing),
    };
    static const SettingTable<RepeatAction> table(ActionFacts(kType), rows);
    return table;
}

void RepeatAction::Init()
{
    mSequence = ActionSequence::Create(GetPool());
    mCounter = 0;
    ActionKind::Init();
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

// The count is tested after an iteration starts, so Run starts one even for a count of 0. A count
// of 2.5 gives three, as 2.5 is still greater than 2.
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
        // Widened before the addition, so the label cannot overflow at the largest counter.
        std::snprintf(label, sizeof(label), "Repeat: %lld", static_cast<long long>(mCounter) + 1);
        monitor->RunActionWithCurrentContext(mSequence, label);
        // The counter stops at its maximum instead of overflowing; a larger count is then never
        // reached.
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

// Loop starts before it tests, so without the count check here a finished loop would run once
// more.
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

Handle<StringObject> RepeatAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    summary->Format("Repeat %d times...", TruncateToInt32(mCount.Get(GetPool())));
    return summary;
}
} // namespace Tvr
