#include "engine/actions/SendTriggerAction.h"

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
constexpr int32_t kType = MakeTypeID("SDTG");
constexpr int32_t kWAIT = MakeTypeID("WAIT");
constexpr int32_t kSTAN = MakeTypeID("STAN");
constexpr int32_t kSETO = MakeTypeID("SETO");
constexpr int32_t kTGNM = MakeTypeID("TGNM");
constexpr int32_t kSRCH = MakeTypeID("SRCH");
constexpr int32_t kVALS = MakeTypeID("VALS");
constexpr int32_t kCNTX = MakeTypeID("CNTX");
constexpr int32_t kEROR = MakeTypeID("EROR");
constexpr int32_t kPARM = MakeTypeID("PARM");
constexpr int32_t kPARA = MakeTypeID("PARA");
constexpr int32_t kRTRN = MakeTypeID("RTRN");
constexpr int32_t kTARG = MakeTypeID("TARG");

const char* const kTypeChoices[] = {"Send Trigger", "Send Named Trigger"};
const char* const kScopeChoices[] = {"In Target Only", "In Parents", "In Children", "In Parents and Children",
                                     "Network Broadcast"};
const int32_t kNamed[] = {1};
const int32_t kOn[] = {1};

const FieldInfo kFields[] = {
    MakeField(kWAIT, nullptr, FieldType::Boolean),
    MakeField(kSTAN, "Trigger type", FieldType::StringList, kTypeChoices, 2),
    MakeField(kSETO, "Target object", FieldType::ObjectReference),
    MakeField(kTGNM, "Trigger name", FieldType::String, nullptr, 0, kSTAN, kNamed, 1),
    MakeField(kSRCH, "Search for receivers", FieldType::StringList, kScopeChoices, 5, kSTAN, kNamed, 1),
    MakeField(kVALS, "Send values to target", FieldType::Boolean),
    MakeField(kCNTX, "Send context", FieldType::Boolean, nullptr, 0, kVALS, kOn, 1),
    MakeField(kEROR, "Log error trigger fails", FieldType::Boolean, nullptr, 0, kVALS, kOn, 1),
    MakeField(kPARM, "Parameters", FieldType::Float, nullptr, 0, kVALS, kOn, 1, SendTriggerAction::kMaxParameters),
    MakeField(kRTRN, "Return value variable", FieldType::Float, nullptr, 0, kVALS, kOn, 1),
};
const StructDescription sDescription = {kType, "Send Trigger", "Sends a trigger message to a target object.",
                                        static_cast<int32_t>(sizeof(kFields) / sizeof(kFields[0])), kFields};
const ActionDescription sInfo = {2, &sDescription, 5};

const FieldInfo* Info(int32_t id)
{
    for (const FieldInfo& field : kFields)
    {
        if (field.id == id)
        {
            return &field;
        }
    }
    return nullptr;
}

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

SendTriggerAction::SendTriggerAction() : Action(kType, sInfo) {}

void SendTriggerAction::Init()
{
    mTarget = GameObjectReference::CreateMonitoredReference(0, GetPool());
    mWait = 0;
    mWaited.clear();
    mSendContext = 0;
    mSendValues = 0;
    mTriggerType = 0;
    mTriggerName = StringObject::CreateFromCString("", GetPool());
    mSearchScope = 0;
    mParameters.fill(ValueReference());
    mParameterCount = 0;
    mReturnValue = ValueReference(0.0);
    mLogError = 1;
    mReceiverFound = 0;
    mResolvedName = StringObject::CreateFromCString("", GetPool());
    mNameResolved = false;
    MakeFields(sDescription);
#if TVR_EDITOR_BUILD
    // The editor's picker for the return variable leaves out the monitor's own proxy variables.
    if (FieldInstance* ret = FindField(FieldsForInfo(false), sDescription, kRTRN))
    {
        ret->valueMode = 3;
    }
#endif
}

void SendTriggerAction::SetTriggerName(const char* name)
{
    mTriggerName->Set(name != nullptr ? name : "");
}

void SendTriggerAction::SetParameters(const std::vector<ValueReference>& parameters)
{
    mParameters.fill(ValueReference());
    mParameterCount = static_cast<int32_t>(std::min<size_t>(parameters.size(), kMaxParameters));
    std::copy_n(parameters.begin(), mParameterCount, mParameters.begin());
}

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
    if (mTriggerType == 1 && mNameResolved && mResolvedName->Length() == 0)
    {
        // A named trigger without a name has nothing to reach; that is no authoring error worth a line.
        return;
    }
    if (mReceiverFound == 0 && HasDebugLog(GetPool()))
    {
        ReportFailure("** Action '%s' triggered on %s from %s not found, skipped!",
                      "** Action triggered on %s from %s not found, skipped!", ObjectNameOrUnknown(target), owner);
    }
}

void SendTriggerAction::SendTriggerLocally(const Handle<GameObject>& target, const Handle<GameObject>& owner)
{
    if (mTriggerType == 0)
    {
        std::vector<Handle<GameComponent>> receivers;
        CollectComponentInterfaces<EventReceiverScript>(*target.Get(), receivers);
        for (const Handle<GameComponent>& component : receivers)
        {
            const auto* receiver = dynamic_cast<const EventReceiverScript*>(component.Get());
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
    const std::string resolved = ResolveAddressableString(mTriggerName->CString(), owner, GetPool(), nullptr);
    mResolvedName->Set(resolved);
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
            others.insert(others.end(), subtree.begin() + 1, subtree.end());
        }
    }
    SendNamedTriggerToMultiple(others, resolved.c_str());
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
        values[static_cast<size_t>(i)] = mParameters[static_cast<size_t>(i)].Get(GetPool());
    }
    rpc->QueueTriggerForNextUpdate(target->GetPersistentIdentifier(), name, count > 0 ? values.data() : nullptr, count,
                                   TriggerScope::TargetOnly);
}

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

void SendTriggerAction::RunAction(const Handle<ActionSequence>& sequence, const Handle<GameObject>& receiver,
                                  const char* runName)
{
    const int pool = GetPool();
    if (!sequence.Valid() || sequence->GetCurrentIndex() >= 0)
    {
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
    mReceiverFound = 1;
    Handle<ActionMonitor> monitor = FindActionMonitor(pool);
    if (!monitor.Valid() || !receiver.Valid())
    {
        return;
    }
    if (mSendValues == 1 && (mParameterCount > 0 || mSendContext != 0 || mReturnValue.GetVariableIdentifier() != 0))
    {
        ActionMonitor::ActionContext context;
        const ActionMonitor::ActionContext* running = monitor->GetRunningContext();
        if (mSendContext != 0 && running != nullptr)
        {
            context = *running;
        }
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
    if (mWait != 0 && sequence->GetCurrentIndex() >= 0)
    {
        mWaited.push_back(sequence);
    }
}

void SendTriggerAction::Update()
{
    mWaited.erase(std::remove_if(mWaited.begin(), mWaited.end(),
                                 [](const Handle<ActionSequence>& sequence)
                                 { return !sequence.Valid() || sequence->GetCurrentIndex() < 0; }),
                  mWaited.end());
}

FieldInstance* SendTriggerAction::GetInfo(bool duplicate)
{
    FieldInstance* fields = FieldsForInfo(false);
    if (fields == nullptr)
    {
        return nullptr;
    }
    FindField(fields, sDescription, kWAIT)->value.boolean = mWait != 0;
    FindField(fields, sDescription, kSTAN)->value.integer = mTriggerType;
    FindField(fields, sDescription, kSETO)->value.objectID = GetObjectIDFromReference(mTarget, GetPool());
    FindField(fields, sDescription, kTGNM)->value.text = mTriggerName->CString();
    FindField(fields, sDescription, kSRCH)->value.integer = mSearchScope;
    FindField(fields, sDescription, kVALS)->value.boolean = mSendValues != 0;
    FindField(fields, sDescription, kCNTX)->value.boolean = mSendContext != 0;
    FindField(fields, sDescription, kEROR)->value.boolean = mLogError != 0;
    FieldInstance* parameters = FindField(fields, sDescription, kPARM);
    if (parameters->value.entries != nullptr)
    {
        parameters->entryCount = std::min(mParameterCount, parameters->entryCapacity);
        for (int i = 0; i < parameters->entryCount; ++i)
        {
            mParameters[static_cast<size_t>(i)].InitFieldInstance(&parameters->value.entries[i], Info(kPARM));
        }
    }
    FieldInstance* ret = FindField(fields, sDescription, kRTRN);
    mReturnValue.InitFieldInstance(ret, Info(kRTRN));
    ret->valueMode = 3;
    return FieldsForInfo(duplicate);
}

void SendTriggerAction::UpdateInfo(const FieldInstance* fields)
{
    if (fields == nullptr || !CheckFieldIntegrity(sDescription, fields))
    {
        return;
    }
    const int pool = GetPool();
    mWait = FindField(fields, sDescription, kWAIT)->value.boolean ? 1 : 0;
    mTriggerType = FindField(fields, sDescription, kSTAN)->value.integer;
    SetGameObjectReferenceFromObjectID(mTarget, FindField(fields, sDescription, kSETO)->value.objectID);
    SetTriggerName(FindField(fields, sDescription, kTGNM)->value.text);
    mSearchScope = FindField(fields, sDescription, kSRCH)->value.integer;
    mSendValues = FindField(fields, sDescription, kVALS)->value.boolean ? 1 : 0;
    mSendContext = FindField(fields, sDescription, kCNTX)->value.boolean ? 1 : 0;
    mLogError = FindField(fields, sDescription, kEROR)->value.boolean ? 1 : 0;
    const FieldInstance* parameters = FindField(fields, sDescription, kPARM);
    const int count = parameters->value.entries != nullptr ? std::clamp(parameters->entryCount, 0, kMaxParameters) : 0;
    for (int i = 0; i < count; ++i)
    {
        mParameters[static_cast<size_t>(i)].UpdateByFieldInstance(&parameters->value.entries[i], Info(kPARM), pool);
    }
    for (int i = count; i < kMaxParameters; ++i)
    {
        mParameters[static_cast<size_t>(i)] = ValueReference();
    }
    mParameterCount = count;
    mReturnValue.UpdateByFieldInstance(FindField(fields, sDescription, kRTRN), Info(kRTRN), pool);
}

void SendTriggerAction::Serialize(const Handle<Archive>& archive, int parent, bool) const
{
    const int entry = AddActionEntry(archive, kType, parent);
    if (entry < 0)
    {
        return;
    }
    archive->AddValue(kTARG, entry, mTarget.Valid() ? mTarget->GetValue() : uint64_t(0));
    archive->AddValue(kWAIT, entry, mWait);
    archive->AddValue(kCNTX, entry, mSendContext);
    archive->AddValue(kVALS, entry, mSendValues);
    archive->AddValue(kSTAN, entry, mTriggerType);
    archive->AddValue(kSRCH, entry, mSearchScope);
    archive->AddValue(kRTRN, entry, mReturnValue.SerializeToInfo());
    archive->AddValue(kEROR, entry, mLogError);
    const int parameters = archive->AddValue(kPARM, entry, mParameterCount);
    for (int i = 0; i < mParameterCount && parameters >= 0; ++i)
    {
        archive->AddValue(kPARA, parameters, mParameters[static_cast<size_t>(i)].SerializeToInfo());
    }
    if (mTriggerName.Valid() && mTriggerName->Length() > 0)
    {
        archive->Add(kTGNM, entry, mTriggerName->CString(), static_cast<size_t>(mTriggerName->Length()) + 1, true);
    }
}

void SendTriggerAction::Deserialize(const Handle<Archive>& archive, int entry)
{
    if (!archive.Valid() || entry < 0)
    {
        return;
    }
    const int pool = GetPool();
    auto child = [&](int32_t type) { return archive->FindChildIDByType(type, entry); };
    auto bit = [&](int32_t type, uint8_t fallback)
    {
        uint8_t value = fallback;
        archive->ReadValue(child(type), value);
        return static_cast<uint8_t>(value & 1u);
    };
    mParameters.fill(ValueReference());
    mTriggerName->Set("");
    const int target = child(kTARG);
    if (target < 0 && archive->GetChildCount(entry) == 0)
    {
        // The older layout: no children, the target's reference value is the entry's own payload.
        uint64_t value = 0;
        archive->ReadValue(entry, value);
        mTarget->SetValue(value);
        mWait = 0;
        mSendContext = 0;
        mSendValues = 0;
        mTriggerType = 0;
        mSearchScope = 0;
        mParameterCount = 0;
        return;
    }
    uint64_t value = 0;
    archive->ReadValue(target, value);
    mTarget->SetValue(value);
    mWait = bit(kWAIT, 0);
    mSendContext = bit(kCNTX, 0);
    mLogError = bit(kEROR, 1);
    uint8_t values = mSendContext;
    archive->ReadValue(child(kVALS), values);
    mSendValues = values;
    mTriggerType = 0;
    archive->ReadValue(child(kSTAN), mTriggerType);
    mSearchScope = 0;
    archive->ReadValue(child(kSRCH), mSearchScope);
    ValueReference::Info info;
    if (archive->ReadValue(child(kRTRN), info))
    {
        mReturnValue.DeserializeFromInfo(info, pool);
    }
    else
    {
        mReturnValue = ValueReference(0.0);
    }
    int32_t count = 0;
    const int parameters = child(kPARM);
    archive->ReadValue(parameters, count);
    count = std::clamp(count, 0, static_cast<int32_t>(kMaxParameters));
    const int stored = parameters >= 0 ? archive->GetChildCount(parameters) : 0;
    count = std::min(count, stored);
    for (int i = 0; i < count; ++i)
    {
        ValueReference::Info parameter;
        if (archive->ReadValue(archive->GetChildID(parameters, i), parameter))
        {
            mParameters[static_cast<size_t>(i)].DeserializeFromInfo(parameter, pool);
        }
    }
    mParameterCount = count;
    const int name = child(kTGNM);
    if (name >= 0)
    {
        archive->ReadString(name, mTriggerName);
    }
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
    const std::string resolved = ResolveAddressableString(mTriggerName->CString(), owner, GetPool(), nullptr);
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
