/*
 * Starts action sequences that belong to other objects, picked either by event type or by name.
 * Run resolves the target and hands over to SendTriggerLocally, which finds the receivers; each
 * local start goes through RunAction, while a broadcast is queued for the other players. RunAction
 * records in mReceiverFound that something answered, which decides whether Run logs a failure, and
 * in mWaited which sequences are still going, a list Update thins out. The settings table ties the
 * same members to the archive, in a current and an older form, and to the editor fields. Init has
 * to come first, because the name strings it creates are used without a check.
 */
#include "engine/actions/SendTriggerAction.h"

#include "engine/actions/ActionKinds.h"
#include "engine/app/AppRoot.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Fields.h"
#include "engine/core/StringObject.h"
#include "engine/data/AddressableStrings.h"
#include "engine/network/ActionRPCManager.h"
#include "engine/network/TriggerScope.h"
#include "engine/scene/ComponentInterfaces.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/sequence/ActionSequence.h"
#include "engine/sequence/ActionValues.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace Tvr
{
namespace
{
// The context tag has two users: its own row and the fallback read of VALS. Both have to look up
// the same entry.
constexpr int32_t kCNTX = MakeTypeID("CNTX");
constexpr int32_t kPARA = MakeTypeID("PARA");
constexpr int32_t kRTRN = MakeTypeID("RTRN");

// The order matches the numbers the code tests in mTriggerType: 0 is the plain trigger, 1 the
// named one.
const char* const kTypeChoices[] = {"Send Trigger", "Send Named Trigger"};
// The order matches mSearchScope as SendTriggerLocally and ScopeText test it: 0 target only, 1
// parents, 2 children, 3 both, 4 network. Reordering the texts would change what saved numbers
// mean.
const char* const kScopeChoices[] = {"In Target Only", "In Parents", "In Children", "In Parents and Children",
                                     "Network Broadcast"};
const int32_t kNamed[] = {1};
const int32_t kOn[] = {1};

// The current record keeps its settings as child entries; the older one had none, its data being the
// target's reference value.
bool CurrentForm(const SettingIO& io)
{
    return io.archive->GetChildCount(io.entry) > 0;
}

// Each text ends in a space because the summary format has none between it and "with". Scope 2
// gives "Trigger Door (and children) with 'open'"; scope 0 or an unknown number adds nothing and
// gives "Trigger Door with 'open'".
const char* ScopeText(int32_t scope)
{
    switch (scope)
    {
    case 1:
        return "(and parents) ";
    case 2:
        return "(and children) ";
    case 3:
        return "(and parents + children) ";
    case 4:
        return "(network) ";
    default:
        return "";
    }
}
} // namespace

const SettingTable<SendTriggerAction>& SendTriggerAction::Settings()
{
    using Self = SendTriggerAction;
    using Row = SettingRow<Self>;
    // The rows and the table are function statics, built on the first call and shared by all
    // actions of this kind, so the lambdas get the action passed in and capture nothing. The
    // WrittenAt numbers don't follow the row order: context is 2 and values 3, though the values
    // row stands first.
    static const Row rows[] = {
        SettingOfForm<&CurrentForm, &Self::mWait>("WAIT")
            .Shown(nullptr, FieldType::Boolean)
            .Flags(kSettingLowBit)
            .WrittenAt(1),
        SettingOfForm<&CurrentForm, &Self::mTriggerType>("STAN").Choices("Trigger type", kTypeChoices).WrittenAt(4),
        SettingOfForm<&CurrentForm, &Self::mTarget>("TARG").ShownAs("SETO", "Target object",
                                                                    FieldType::ObjectReference),
        // Written only when named; read in either form, a record without it having none.
        NonEmptyTextSetting<&Self::mTriggerName>("TGNM")
            .Shown("Trigger name", FieldType::String)
            .When("STAN", kNamed)
            .WrittenAt(9),
        SettingOfForm<&CurrentForm, &Self::mSearchScope>("SRCH")
            .Choices("Search for receivers", kScopeChoices)
            .When("STAN", kNamed)
            .WrittenAt(5),
        // Its whole byte counts; a record without it sends values as it sends the context.
        SettingOfForm<&CurrentForm, &Self::mSendValues>("VALS")
            .Shown("Send values to target", FieldType::Boolean)
            .WrittenAt(3)
            .Reads(
                [](Self& action, const Row&, const SettingIO& io, int index)
                {
                    if (!CurrentForm(io))
                    {
                        // For an older record the payload row at the end sets this member instead.
                        return;
                    }
                    uint8_t context = 0;
                    io.archive->ReadValue(io.archive->FindChildIDByType(kCNTX, io.entry), context);
                    // The fallback is put in place before the entry's own read, so a VALS entry
                    // overrides it. With a context byte of 3 and no VALS entry, 3 & 1 leaves
                    // values at 1.
                    uint8_t values = static_cast<uint8_t>(context & 1u);
                    io.archive->ReadValue(index, values);
                    action.mSendValues = values;
                }),
        SettingOfForm<&CurrentForm, &Self::mSendContext>(kCNTX)
            .Shown("Send context", FieldType::Boolean)
            .When("VALS", kOn)
            .Flags(kSettingLowBit)
            .WrittenAt(2),
        SettingOfForm<&CurrentForm, &Self::mLogError>("EROR", 1)
            .Shown("Log error trigger fails", FieldType::Boolean)
            .When("VALS", kOn)
            .Flags(kSettingLowBit)
            .WrittenAt(7),
        // The count, then each parameter's record as a child; read in either form: at most the ten, and no more
        // than the records there, the rest cleared.
        CustomSetting<Self>("PARM")
            .Shown("Parameters", FieldType::Float)
            .When("VALS", kOn)
            .ArraySize(kMaxParameters)
            .WrittenAt(8)
            .Resets(
                [](Self& action, const Row&)
                {
                    action.mParameters.fill(ValueReference());
                    action.mParameterCount = 0;
                })
            .Writes(
                [](const Self& action, const Row&, const SettingIO& io, int parent, int32_t tag) -> int
                {
                    // The entry's own value is the count and the parameter records hang below it.
                    // If the entry can't be added the index is negative, and the loop condition
                    // then keeps any child from being written.
                    const int parameters = io.archive->AddValue(tag, parent, action.mParameterCount);
                    for (int i = 0; i < action.mParameterCount && parameters >= 0; ++i)
                    {
                        io.archive->AddValue(kPARA, parameters,
                                             action.mParameters[static_cast<size_t>(i)].SerializeToInfo());
                    }
                    return parameters;
                })
            .Reads(
                [](Self& action, const Row&, const SettingIO& io, int index)
                {
                    // Cleared before reading, so slots past the new count hold no reference from
                    // an earlier state.
                    action.mParameters.fill(ValueReference());
                    int32_t count = 0;
                    io.archive->ReadValue(index, count);
                    count = std::clamp(count, 0, static_cast<int32_t>(kMaxParameters));
                    // A stored count is not taken at its word. A count of 12 with 4 child records
                    // is clamped to 10 and then cut to 4; a negative count becomes 0, and so does
                    // any count when the entry is missing (negative index).
                    const int stored = index >= 0 ? io.archive->GetChildCount(index) : 0;
                    count = std::min(count, stored);
                    for (int i = 0; i < count; ++i)
                    {
                        ValueReference::Info parameter;
                        // A record that can't be read leaves its slot at the default but still
                        // counts, so the parameters after it keep their positions.
                        if (io.archive->ReadValue(io.archive->GetChildID(index, i), parameter))
                        {
                            action.mParameters[static_cast<size_t>(i)].DeserializeFromInfo(parameter, io.pool);
                        }
                    }
                    action.mParameterCount = count;
                })
            .Shows(
                [](const Self& action, const Row& self, FieldInstance& field, int)
                {
                    // Without an entry buffer there is nowhere to put the parameters, and the
                    // field's count stays untouched.
                    if (field.value.entries == nullptr)
                    {
                        return;
                    }
                    // Bounded by the buffer the caller supplied, so the loop can't write past its
                    // end.
                    field.entryCount = std::min(action.mParameterCount, field.entryCapacity);
                    for (int i = 0; i < field.entryCount; ++i)
                    {
                        action.mParameters[static_cast<size_t>(i)].InitFieldInstance(&field.value.entries[i],
                                                                                     &self.field);
                    }
                })
            .Applies(
                [](Self& action, const Row& self, const FieldInstance& field, int pool)
                {
                    // A field without entries counts as zero parameters, which clears the whole
                    // array below.
                    const int count =
                        field.value.entries != nullptr ? std::clamp(field.entryCount, 0, kMaxParameters) : 0;
                    for (int i = 0; i < count; ++i)
                    {
                        action.mParameters[static_cast<size_t>(i)].UpdateByFieldInstance(&field.value.entries[i],
                                                                                         &self.field, pool);
                    }
                    // Slots beyond the new count go back to default. Going from ten parameters to
                    // three resets slots 3 to 9.
                    for (int i = count; i < kMaxParameters; ++i)
                    {
                        action.mParameters[static_cast<size_t>(i)] = ValueReference();
                    }
                    action.mParameterCount = count;
                }),
        // Offered without the monitor's own proxy variables (value mode 3).
        SettingOfForm<&CurrentForm, &Self::mReturnValue>(kRTRN)
            .Shown("Return value variable", FieldType::Float)
            .When("VALS", kOn)
            .WrittenAt(6)
            .Shows(
                [](const Self& action, const Row& self, FieldInstance& field, int)
                {
                    action.mReturnValue.InitFieldInstance(&field, &self.field);
                    // Set after InitFieldInstance, so this mode is the one that stands. Init puts
                    // the same mode on the cached field in editor builds; the two have to agree.
                    field.valueMode = 3;
                }),
        // The older record: the target's reference value as the entry's data and nothing else; it neither
        // waited nor sent values. The return variable and the error flag stay as they are.
        CustomSetting<Self>(kSettingPayload)
            .Reads(
                [](Self& action, const Row&, const SettingIO& io, int entry)
                {
                    // A current record was already handled by the rows above; going on would
                    // overwrite what they read.
                    if (CurrentForm(io))
                    {
                        return;
                    }
                    uint64_t value = 0;
                    io.archive->ReadValue(entry, value);
                    // Written through the existing reference object, so mTarget must already be
                    // there when a record is loaded.
                    action.mTarget->SetValue(value);
                    action.mWait = 0;
                    action.mSendContext = 0;
                    action.mSendValues = 0;
                    action.mTriggerType = 0;
                    action.mSearchScope = 0;
                    action.mParameterCount = 0;
                }),
    };
    static const SettingTable<Self> table(ActionFacts(kType), rows);
    return table;
}

void SendTriggerAction::Init()
{
    // Both strings exist before the base Init runs. SetTriggerName and SendTriggerLocally later
    // write into them in place instead of replacing them.
    mTriggerName = StringObject::CreateFromCString("", GetPool());
    mResolvedName = StringObject::CreateFromCString("", GetPool());
    ActionKind::Init();
    mWaited.clear();
    mReceiverFound = 0;
    mNameResolved = false;
#if TVR_EDITOR_BUILD
    // The editor's picker for the return variable leaves out the monitor's own proxy variables.
    if (FieldInstance* ret = FindField(FieldsForInfo(false), *Settings().Description(), kRTRN))
    {
        ret->valueMode = 3;
    }
#endif
}

void SendTriggerAction::SetTriggerName(const char* name)
{
    // Null is stored as an empty name. A named trigger whose name resolves to nothing reaches no
    // receiver.
    mTriggerName->Set(name != nullptr ? name : "");
}

void SendTriggerAction::SetParameters(const std::vector<ValueReference>& parameters)
{
    mParameters.fill(ValueReference());
    // Anything past kMaxParameters is dropped: of twelve values the first ten are kept. The copy
    // below uses this clamped count, so it stays inside both the vector and the array.
    mParameterCount = static_cast<int32_t>(std::min<size_t>(parameters.size(), kMaxParameters));
    std::copy_n(parameters.begin(), mParameterCount, mParameters.begin());
}

// Picks the tag for a failure line: Error if the action asks for it, otherwise the tag of the
// context now running, so the line is filed with whatever started this action. Without a monitor
// or a running context it is None.
DebugTag SendTriggerAction::FailureTag() const
{
    if (mLogError != 0)
    {
        return DebugTag::Error;
    }
    Handle<ActionMonitor> monitor = FindActionMonitor(GetPool());
    const ActionMonitor::ActionContext* context = monitor.Valid() ? monitor->GetRunningContext() : nullptr;
    return context != nullptr ? context->debugTag : DebugTag::None;
}

// The arguments depend on the trigger type and on objectName, and the formats must match them in
// number and order: name (named triggers only), object (only when objectName is not null), then
// owner. A "%s" too many would read an argument that was not passed.
void SendTriggerAction::ReportFailure(const char* namedFormat, const char* plainFormat, const char* objectName,
                                      const Handle<GameObject>& owner)
{
    char line[256];
    const char* ownerName = ObjectNameOrUnknown(owner);
    const char* name = mNameResolved ? mResolvedName->CString() : "????";
    if (mTriggerType == 1)
    {
        if (objectName != nullptr)
        {
            std::snprintf(line, sizeof(line), namedFormat, name, objectName, ownerName);
        }
        else
        {
            std::snprintf(line, sizeof(line), namedFormat, name, ownerName);
        }
    }
    else if (objectName != nullptr)
    {
        std::snprintf(line, sizeof(line), plainFormat, objectName, ownerName);
    }
    else
    {
        std::snprintf(line, sizeof(line), plainFormat, ownerName);
    }
    LogActionLine(GetPool(), line, FailureTag());
}

void SendTriggerAction::Run()
{
    // The results of the previous run are dropped first. A leftover mReceiverFound would suppress
    // the "not found" line, and leftover handles in mWaited would make this run wait for old
    // sequences.
    mReceiverFound = 0;
    mNameResolved = false;
    mWaited.clear();

    const Handle<GameObject> owner = FindSceneObject(GetPool(), GetOwnerObjectID());
    const Handle<GameObject> target = ResolveGameObjectReference(mTarget);
    if (!target.Valid())
    {
        if (HasDebugLog(GetPool()))
        {
            ReportFailure("** Action '%s' triggered from %s doesn't have a valid target, skipped!",
                          "** Action triggered from %s doesn't have a valid target, skipped!", nullptr, owner);
        }
        return;
    }
    SendTriggerLocally(target, owner);
    // The flag is tested before the length because mResolvedName keeps its text between runs and
    // only counts once this run has set it.
    if (mTriggerType == 1 && mNameResolved && mResolvedName->Length() == 0)
    {
        // A named trigger without a name has nothing to reach; that is no authoring error worth a line.
        return;
    }
    // A receiver that was found but already running has set mReceiverFound and logged its own
    // line, so it doesn't get a second one here.
    if (mReceiverFound == 0 && HasDebugLog(GetPool()))
    {
        ReportFailure("** Action '%s' triggered on %s from %s not found, skipped!",
                      "** Action triggered on %s from %s not found, skipped!", ObjectNameOrUnknown(target), owner);
    }
}

// A plain trigger looks only at the target's own event receivers and ignores the search scope. A
// named one goes to the target first, then to its parents, then to its children. The target must
// be valid, which Run has checked.
void SendTriggerAction::SendTriggerLocally(const Handle<GameObject>& target, const Handle<GameObject>& owner)
{
    if (mTriggerType == 0)
    {
        std::vector<Handle<GameComponent>> receivers;
        CollectComponentInterfaces<EventReceiverScript>(*target.Get(), receivers);
        for (const Handle<GameComponent>& component : receivers)
        {
            const auto* receiver = dynamic_cast<const EventReceiverScript*>(component.Get());
            // An object can carry receivers for other events; only those listening for the trigger
            // event are started, and several of them may be.
            if (receiver != nullptr && receiver->GetEventType() == EventReceiverScript::kTriggerEvent)
            {
                const Handle<ActionSequence> sequence = receiver->GetActions();
                RunAction(sequence, target, "");
            }
        }
        return;
    }
    if (mTriggerType != 1)
    {
        return;
    }
    // The name is resolved for the object that owns this action, not for the target.
    const std::string resolved = ResolveAddressableString(mTriggerName->CString(), owner, GetPool(), nullptr);
    mResolvedName->Set(resolved);
    // Set before the empty check, so Run can tell a name that resolved to nothing from one that
    // was never resolved.
    mNameResolved = true;
    if (resolved.empty())
    {
        return;
    }
    SendNamedTrigger(target, resolved.c_str());
    std::vector<Handle<GameObject>> others;
    if (mSearchScope == 1 || mSearchScope == 3)
    {
        CollectParents(target, others);
    }
    if (mSearchScope == 2 || mSearchScope == 3)
    {
        std::vector<Handle<GameObject>> subtree;
        CollectChildrenRecursive(target, subtree);
        if (!subtree.empty())
        {
            // The first entry is left out because it stands for the target itself, which was
            // triggered above and would otherwise be triggered twice. The empty check is needed
            // since begin() + 1 is not valid on an empty vector.
            others.insert(others.end(), subtree.begin() + 1, subtree.end());
        }
    }
    // For scopes 0 and 4 the list is empty and this does nothing.
    SendNamedTriggerToMultiple(others, resolved.c_str());
    // A broadcast comes on top of the local trigger: the target here has already been served by
    // the call above.
    if (mSearchScope == 4)
    {
        BroadcastNamedTrigger(target, resolved.c_str());
    }
}

void SendTriggerAction::BroadcastNamedTrigger(const Handle<GameObject>& target, const char* name)
{
    // The other players fire the trigger on their copy of the target; outside a session nothing is sent.
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    Handle<ActionRPCManager> rpc = root.Valid() ? root->GetActionRPCManager() : Handle<ActionRPCManager>();
    if (!rpc.Valid())
    {
        return;
    }
    // Values travel only when the trigger passes them on at home too.
    std::array<double, kMaxParameters> values{};
    const int count = mSendValues != 0 ? std::clamp(mParameterCount, 0, kMaxParameters) : 0;
    for (int i = 0; i < count; ++i)
    {
        // The parameters are evaluated here and sent as plain numbers, so the other players get
        // the values as they are on this side at the time of sending.
        values[static_cast<size_t>(i)] = mParameters[static_cast<size_t>(i)].Get(GetPool());
    }
    // The target travels by its persistent identifier. With no values to send the pointer is null
    // and the count 0.
    rpc->QueueTriggerForNextUpdate(target->GetPersistentIdentifier(), name, count > 0 ? values.data() : nullptr, count,
                                   TriggerScope::TargetOnly);
}

// Asks each action library on the object for the name, so one object can start several sequences.
// A library that yields no valid sequence is passed over by RunAction without a log line.
void SendTriggerAction::SendNamedTrigger(const Handle<GameObject>& object, const char* name)
{
    if (!object.Valid())
    {
        return;
    }
    std::vector<Handle<GameComponent>> libraries;
    CollectComponentInterfaces<NamedActionLibrary>(*object.Get(), libraries);
    for (const Handle<GameComponent>& component : libraries)
    {
        const auto* library = dynamic_cast<const NamedActionLibrary*>(component.Get());
        if (library != nullptr)
        {
            RunAction(library->GetAction(name), object, name);
        }
    }
}

void SendTriggerAction::SendNamedTriggerToMultiple(const std::vector<Handle<GameObject>>& objects, const char* name)
{
    for (const Handle<GameObject>& object : objects)
    {
        SendNamedTrigger(object, name);
    }
}

// Starts one sequence for one receiver, unless it is already running; a current index of 0 or more
// means running. Both trigger types end up here, the plain one with an empty run name.
void SendTriggerAction::RunAction(const Handle<ActionSequence>& sequence, const Handle<GameObject>& receiver,
                                  const char* runName)
{
    const int pool = GetPool();
    if (!sequence.Valid() || sequence->GetCurrentIndex() >= 0)
    {
        // An invalid sequence just means nothing was found here, so it stays silent and unmarked.
        // For a running one mReceiverFound is only set when there is a debug log, which is enough
        // because Run reads it only for logging.
        if (!HasDebugLog(pool) || !sequence.Valid())
        {
            return;
        }
        mReceiverFound = 1;
        ReportFailure("** Action '%s' triggered on %s from %s is already running, skipped!",
                      "** Action triggered on %s from %s is already running, skipped!", ObjectNameOrUnknown(receiver),
                      FindSceneObject(pool, GetOwnerObjectID()));
        return;
    }
    // Marked before the monitor is looked up: the receiver exists even if it can't be started, so
    // Run won't report it as not found.
    mReceiverFound = 1;
    Handle<ActionMonitor> monitor = FindActionMonitor(pool);
    if (!monitor.Valid() || !receiver.Valid())
    {
        return;
    }
    // A custom context is built only if it has something to carry: a parameter, the running
    // context or a return variable. With values switched on but none of these, the plain start
    // below is used.
    if (mSendValues == 1 && (mParameterCount > 0 || mSendContext != 0 || mReturnValue.GetVariableIdentifier() != 0))
    {
        ActionMonitor::ActionContext context;
        const ActionMonitor::ActionContext* running = monitor->GetRunningContext();
        if (mSendContext != 0 && running != nullptr)
        {
            // The copy has to come first, as the lines below replace parameters, owner, tag and
            // return variable. Whatever else the context holds is passed on from the running one.
            context = *running;
        }
        // Zeroed so that no parameter of the copied context leaks through. With two parameters
        // set, the slots from 2 on read 0.0.
        context.parameters.fill(0.0);
        context.ownerObject = receiver->GetPersistentIdentifier();
        context.debugTag = DebugTag::Trigger;
        context.returnValue = mReturnValue;
        for (int i = 0; i < mParameterCount && i < kMaxParameters; ++i)
        {
            context.parameters[static_cast<size_t>(i)] = mParameters[static_cast<size_t>(i)].Get(pool);
        }
        monitor->RunActionWithCustomContext(sequence, runName, context);
    }
    else
    {
        monitor->RunAction(sequence, runName, receiver, DebugTag::Trigger);
    }
    // Tested after the start: a sequence that has already finished, or never got going, has a
    // negative index and is not waited for.
    if (mWait != 0 && sequence->GetCurrentIndex() >= 0)
    {
        mWaited.push_back(sequence);
    }
}

// Drops each sequence that has ended or no longer exists. Validity is tested first because an
// invalid handle must not be followed to read the index.
void SendTriggerAction::Update()
{
    mWaited.erase(std::remove_if(mWaited.begin(), mWaited.end(),
                                 [](const Handle<ActionSequence>& sequence)
                                 { return !sequence.Valid() || sequence->GetCurrentIndex() < 0; }),
                  mWaited.end());
}

Handle<StringObject> SendTriggerAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    const char* target = GetGameObjectReferenceName(mTarget);
    if (mTriggerType == 0)
    {
        summary->Format("Trigger %s", target);
        return summary;
    }
    const Handle<GameObject> owner = FindSceneObject(GetPool(), GetOwnerObjectID());
    // Resolved afresh into a local string, so building a summary leaves mResolvedName and
    // mNameResolved of a run alone.
    const std::string resolved = ResolveAddressableString(mTriggerName->CString(), owner, GetPool(), nullptr);
    // The resolved text is added only when it differs from the typed one. A name "open" that
    // resolves to itself shows as 'open'; one that resolves to something else shows both, the
    // result in brackets.
    if (resolved == mTriggerName->CString())
    {
        summary->Format("Trigger %s %swith '%s'", target, ScopeText(mSearchScope), mTriggerName->CString());
    }
    else
    {
        summary->Format("Trigger %s %swith '%s' (%s)", target, ScopeText(mSearchScope), mTriggerName->CString(),
                        resolved.c_str());
    }
    return summary;
}
} // namespace Tvr
