#include "engine/actions/SetEnabledAction.h"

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
constexpr int32_t kType = MakeTypeID("STEN");
constexpr int32_t kSETO = MakeTypeID("SETO");
constexpr int32_t kSEMD = MakeTypeID("SEMD");

const char* const kCommands[] = {"Enable", "Disable", "Toggle"};

const FieldInfo kFields[] = {
    MakeField(kSETO, "Target object", FieldType::ObjectReference),
    MakeField(kSEMD, "Command", FieldType::StringList, kCommands, 3),
};
const StructDescription sDescription = {kType, "Enable / Disable Action", "Enables or disables a game object.", 2,
                                        kFields};
const ActionDescription sInfo = {1, &sDescription, 5};

// The stored form: reference value, command, then padding.
struct Record
{
    uint64_t target = 0;
    int32_t command = 0;
    int32_t padding = 0;
};
static_assert(sizeof(Record) == 16);
constexpr uint64_t kRecordFields = 12;

// A damaged archive may hold any number; it runs as Enable, and shows as one.
const char* CommandName(int32_t command)
{
    return command >= 0 && command < 3 ? kCommands[command] : kCommands[0];
}
} // namespace

SetEnabledAction::SetEnabledAction() : Action(kType, sInfo) {}

void SetEnabledAction::Init()
{
    mTarget = GameObjectReference::CreateMonitoredReference(0, GetPool());
    MakeFields(sDescription);
}

void SetEnabledAction::Run()
{
    Handle<GameObject> target = ResolveGameObjectReference(mTarget);
    if (!target.Valid())
    {
        return;
    }
    const bool own = target->GetEnabledFlag();
    const bool state = mCommand == Disable ? false : mCommand == Toggle ? !own : true;
    const bool was = target->GetEnabled();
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
                     const bool isDescendant = descendant || !current.Equal(object);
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
                         Handle<ActionMonitor> monitor = FindActionMonitor(sequence->GetPool());
                         if (sequence->GetCurrentIndex() < 0 && monitor.Valid())
                         {
                             monitor->RunAction(sequence, "Enable / Disable Action", current, DebugTag::Enabled);
                         }
                     }
                     return true;
                 });
}

FieldInstance* SetEnabledAction::GetInfo(bool duplicate)
{
    FieldInstance* fields = FieldsForInfo(false);
    ShowReference(FindField(fields, sDescription, kSETO), mTarget, GetPool());
    if (FieldInstance* command = FindField(fields, sDescription, kSEMD))
    {
        command->value.integer = mCommand;
    }
    return FieldsForInfo(duplicate);
}

void SetEnabledAction::UpdateInfo(const FieldInstance* fields)
{
    if (fields == nullptr || !CheckFieldIntegrity(sDescription, fields))
    {
        return;
    }
    TakeReference(FindField(fields, sDescription, kSETO), mTarget);
    mCommand = FindField(fields, sDescription, kSEMD)->value.integer;
}

void SetEnabledAction::Serialize(const Handle<Archive>& archive, int parent, bool) const
{
    Record record;
    record.target = mTarget->GetValue();
    record.command = mCommand;
    AddActionEntry(archive, kType, parent, record);
}

void SetEnabledAction::Deserialize(const Handle<Archive>& archive, int entry)
{
    // A record too short to hold both members is damaged: nothing is taken from it.
    if (!archive.Valid() || archive->GetLength(entry) < kRecordFields)
    {
        return;
    }
    uint64_t target = 0;
    archive->ReadValue(entry, target, 0);
    archive->ReadValue(entry, mCommand, 8);
    mTarget->SetValue(target);
}

Handle<StringObject> SetEnabledAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    summary->Format("%s %s", CommandName(mCommand), GetGameObjectReferenceName(mTarget));
    return summary;
}
} // namespace Tvr
