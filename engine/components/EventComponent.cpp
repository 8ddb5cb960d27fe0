#include "engine/components/EventComponent.h"

#include "engine/core/CoreFwd.h"
#include "engine/core/ObjectTracker.h"
#include "engine/sequence/ActionSequence.h"

namespace Tvr
{
namespace
{
constexpr int kTagSequence = MakeTypeID("ATSQ");

const char* const kEventTypes[] = {"Start",
                                   "Idle",
                                   "Trigger",
                                   "Enabled",
                                   "Disabled",
                                   "Network Session Started",
                                   "Network Session Ended",
                                   "Network Player Joined",
                                   "Network Player Left",
                                   "Network Invite Received"};
} // namespace

const SettingTable<EventComponent>& EventComponent::Settings()
{
    static const SettingRow<EventComponent> rows[] = {
        Setting<&EventComponent::mEventType>(kSettingPayload)
            .ShownAs("ENTP", "Event Type", FieldType::StringList)
            .ChoicesOf(kEventTypes, 10)
            .Flags(kSettingKeepWhenMissing),
        ChildSequenceSetting<&EventComponent::mActions>(kTagSequence)
            .ShownAs("ENAT", "Actions", FieldType::ActionObject),
    };
    static const SettingTable<EventComponent> table(
        ComponentFacts(MakeTypeID("EVNT"), "Event Receiver",
                       "Runs an action sequence when a chosen event happens to the object: start, idle, trigger, "
                       "enabled, disabled or a network event.",
                       SettingEntryForm::Payload),
        rows);
    return table;
}

void EventComponent::Init()
{
    ComponentKind::Init();
    mActions = ActionSequence::Create(GetPool());
    mStartDone = false;
    mTriggerPending = false;
    mEnabledLastSeen = false;
}
} // namespace Tvr
