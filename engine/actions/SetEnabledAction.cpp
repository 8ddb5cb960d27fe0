/*
 * Switches an object's own enabled flag and starts the matching event scripts on it and its
 * descendants. Run works out the wanted state, applies it, and compares the effective state before
 * and after to decide whether an event is due. SendEventToChildren then walks the subtree and
 * hands the sequences to the action monitor. Both settings are stored together in one fixed
 * record.
 */
#include "engine/actions/SetEnabledAction.h"

#include "engine/actions/ActionKinds.h"
#include "engine/actions/ObjectActionSupport.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/StringObject.h"
#include "engine/scene/ComponentInterfaces.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/sequence/ActionMonitor.h"
#include "engine/sequence/ActionSequence.h"

#include <vector>

namespace Tvr
{
namespace
{

// The position is the command value: 0, 1 and 2 in this order, for the editor's choices as well as
// the summary.
const char* const kCommands[] = {"Enable", "Disable", "Toggle"};

// The stored form: reference value, command, then padding.
struct Record
{
    uint64_t target = 0;
    int32_t command = 0;
    int32_t padding = 0;
};
// The struct is written to the archive as a whole, so its size is part of the stored format: 8 + 4
// + 4 bytes.
static_assert(sizeof(Record) == 16);
// Target and command end at byte 12; the padding is not needed for reading. An entry of 12 bytes
// is accepted, one of 11 is not.
constexpr uint64_t kRecordFields = 12;

// A damaged archive may hold any number; it runs as Enable, and shows as one.
const char* CommandName(int32_t command)
{
    // Values such as -1 or 3 would index outside the table, so they take the first name.
    return command >= 0 && command < 3 ? kCommands[command] : kCommands[0];
}
} // namespace

const SettingTable<SetEnabledAction>& SetEnabledAction::Settings()
{
    using Row = SettingRow<SetEnabledAction>;
    static const Row rows[] = {
        // The entry's own record holds both settings; one too short to hold both is damaged and changes
        // nothing.
        CustomSetting<SetEnabledAction>(kSettingPayload)
            .Writes(
                [](const SetEnabledAction& kind, const Row&, const SettingIO& io, int parent, int32_t tag) -> int
                {
                    Record record;
                    record.target = kind.mTarget->GetValue();
                    record.command = kind.mCommand;
                    // The padding was set to 0 by its initializer, so the same settings give the
                    // same 16 bytes.
                    return io.archive->AddValue(tag, parent, record);
                })
            .Reads(
                [](SetEnabledAction& kind, const Row&, const SettingIO& io, int index)
                {
                    if (io.archive->GetLength(index) < kRecordFields)
                    {
                        return;
                    }
                    uint64_t target = 0;
                    io.archive->ReadValue(index, target, 0);
                    io.archive->ReadValue(index, kind.mCommand, 8);
                    kind.mTarget->SetValue(target);
                }),
        Setting<&SetEnabledAction::mTarget>(0).ShownAs("SETO", "Target object", FieldType::ObjectReference),
        Setting<&SetEnabledAction::mCommand>(0, Enable)
            .ShownAs("SEMD", "Command", FieldType::StringList)
            .ChoicesOf(kCommands, 3),
    };
    static const SettingTable<SetEnabledAction> table(WithPayloadEntry(ActionFacts(kType)), rows);
    return table;
}

void SetEnabledAction::Run()
{
    Handle<GameObject> target = ResolveGameObjectReference(mTarget);
    if (!target.Valid())
    {
        return;
    }
    // The object's own flag, as opposed to the effective state from GetEnabled below, which also
    // depends on its ancestors.
    const bool own = target->GetEnabledFlag();
    // Toggle reverses the own flag, not the effective state: an object that is on but sits under a
    // disabled parent is switched off.
    const bool state = mCommand == Disable ? false : mCommand == Toggle ? !own : true;
    // Must be read before SetEnabled, or the state before the change is lost.
    const bool was = target->GetEnabled();
    // Enabling an object whose flag is already on changes nothing and starts no scripts.
    if (state == own)
    {
        return;
    }
    target->SetEnabled(state);
    const bool now = target->GetEnabled();
    // Under a disabled ancestor the object was and stays off: no event.
    if (now || was)
    {
        SendEventToChildren(target, state, false);
    }
}

void SetEnabledAction::SendEventToChildren(const Handle<GameObject>& object, bool enabled, bool descendant)
{
    const uint32_t wanted = enabled ? EventReceiverScript::kEnabledEvent : EventReceiverScript::kDisabledEvent;
    std::vector<EventReceiverScript*> handlers;
    VisitSubtree(object,
                 [&](const Handle<GameObject>& current)
                 {
                     // The starting object is exempt from the flag test: after Disable its own
                     // flag is already off, and testing it would drop its event. Passing true for
                     // descendant subjects it to the test as well.
                     const bool isDescendant = descendant || !current.Equal(object);
                     // A descendant switched off by its own flag is off before and after the
                     // change, so its scripts are not started.
                     if (isDescendant && !current->GetEnabledFlag())
                     {
                         return false;
                     }
                     FindComponentInterfaces(*current.Get(), handlers);
                     for (EventReceiverScript* handler : handlers)
                     {
                         const Handle<ActionSequence>& sequence = handler->GetActions();
                         if (handler->GetEventType() != wanted || !sequence.Valid())
                         {
                             continue;
                         }
                         // The event processor must not start the same event again.
                         handler->SetEnabledLastSeen(enabled);
                         // The monitor comes from the sequence's own pool, which need not be the
                         // pool of this action.
                         Handle<ActionMonitor> monitor = FindActionMonitor(sequence->GetPool());
                         // A current index below 0 means the sequence is not running. One in
                         // progress is not started a second time, though its last seen state has
                         // been updated above.
                         if (sequence->GetCurrentIndex() < 0 && monitor.Valid())
                         {
                             monitor->RunAction(sequence, "Enable / Disable Action", current, DebugTag::Enabled);
                         }
                     }
                     return true;
                 });
}

Handle<StringObject> SetEnabledAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    // Command 2 on an object named Door reads "Toggle Door".
    summary->Format("%s %s", CommandName(mCommand), GetGameObjectReferenceName(mTarget));
    return summary;
}
} // namespace Tvr
