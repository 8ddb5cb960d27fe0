#include "engine/actions/RepeatForEachAction.h"

#include "engine/sequence/ActionValues.h"

#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Fields.h"
#include "engine/core/StringObject.h"
#include "engine/data/ListDatabase.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/sequence/ActionMonitor.h"
#include "engine/sequence/ActionSequence.h"

namespace Tvr
{
namespace
{
constexpr int32_t kType = MakeTypeID("ATRL");
constexpr int32_t kWAIT = MakeTypeID("WAIT");
constexpr int32_t kMODE = MakeTypeID("MODE");
constexpr int32_t kRPLT = MakeTypeID("RPLT");
constexpr int32_t kRPOB = MakeTypeID("RPOB");
constexpr int32_t kRPVA = MakeTypeID("RPVA");
constexpr int32_t kRPAT = MakeTypeID("RPAT");
constexpr int32_t kACTN = MakeTypeID("ACTN");
constexpr const char* kLabel = "Repeat For Each";

const char* const kModes[] = {"Repeat for each item in a list", "Repeat for each child under an object"};
const int32_t kListMode[] = {0};
const int32_t kChildMode[] = {1};

const FieldInfo kFields[] = {
    MakeField(kWAIT, "", FieldType::Boolean),
    MakeField(kMODE, "Mode", FieldType::StringList, kModes, 2),
    MakeField(kRPLT, "List to run on", FieldType::ListReference, nullptr, 0, kMODE, kListMode, 1),
    MakeField(kRPOB, "Parent object", FieldType::ObjectReference, nullptr, 0, kMODE, kChildMode, 1),
    MakeField(kRPVA, "Variable to store current index", FieldType::Float),
    MakeField(kRPAT, "Actions to run", FieldType::ActionObject),
};
const StructDescription sDescription = {
    kType, "Repeat For Each", "Repeats an action on every element of a list or child of an object.", 6, kFields};
const ActionDescription sInfo = {0, &sDescription, 7};
} // namespace

RepeatForEachAction::RepeatForEachAction() : Action(kType, sInfo) {}

void RepeatForEachAction::Init()
{
    mSequence = Handle<ActionSequence>(ObjectTracker::CreateObject<ActionSequence>(GetPool()));
    mList = ListReference();
    mParentObject = GameObjectReference::CreateMonitoredReference(0, GetPool());
    mIndexVariable = ValueReference(0.0);
    mWait = 1;
    mMode = 0;
    mPosition = -1;
    MakeFields(sDescription);
    if (FieldInstance* fields = FieldsForInfo(false))
    {
        FindField(fields, sDescription, kRPVA)->valueMode = 2;
        FindField(fields, sDescription, kRPAT)->value.identifier = mSequence->GetUniqueID();
    }
}

bool RepeatForEachAction::SubSequenceRunning() const
{
    return mSequence.Valid() && mSequence->GetCurrentIndex() != -1;
}

void RepeatForEachAction::Run()
{
    mPosition = -1;
    Handle<ActionMonitor> monitor = FindActionMonitor(GetPool());
    if (monitor.Valid() && mMode == 1)
    {
        const Handle<GameObject> parent = ResolveGameObjectReference(mParentObject);
        if (parent.Valid() && parent->GetChildCount() > 0 && parent->GetChildren()[0].Valid())
        {
            mPosition = 0;
            mIndexVariable.Set(1.0, GetPool());
            const ActionMonitor::ActionContext* running = monitor->GetRunningContext();
            ActionMonitor::ActionContext context = running != nullptr ? *running : ActionMonitor::ActionContext();
            context.currentObject = parent->GetChildren()[0]->GetPersistentIdentifier();
            monitor->RunActionWithCustomContext(mSequence, kLabel, context);
        }
    }
    else if (monitor.Valid() && mMode == 0)
    {
        Handle<ListDatabase> database = mList.GetSourceDatabase(GetPool());
        if (database.Valid() && database->GetListRowCount(mList.mList) > 0)
        {
            mPosition = 0;
            mIndexVariable.Set(1.0, GetPool());
            monitor->RunActionWithCurrentContext(mSequence, kLabel);
        }
    }
    Update();
}

void RepeatForEachAction::Update()
{
    if (SubSequenceRunning() || mPosition < 0)
    {
        return;
    }
    Handle<ActionMonitor> monitor = FindActionMonitor(GetPool());
    if (!monitor.Valid())
    {
        mPosition = -1;
        return;
    }
    if (mMode == 0)
    {
        Handle<ListDatabase> database = mList.GetSourceDatabase(GetPool());
        const int rows = database.Valid() ? database->GetListRowCount(mList.mList) : 0;
        while (!SubSequenceRunning() && mPosition >= 0)
        {
            ++mPosition;
            if (mPosition >= rows)
            {
                mPosition = -1;
                continue;
            }
            mIndexVariable.Set(static_cast<double>(mPosition) + 1.0, GetPool());
            monitor->RunActionWithCurrentContext(mSequence, kLabel);
        }
        return;
    }
    if (mMode != 1)
    {
        mPosition = -1;
        return;
    }
    const Handle<GameObject> parent = ResolveGameObjectReference(mParentObject);
    const ActionMonitor::ActionContext* running = monitor->GetRunningContext();
    ActionMonitor::ActionContext context = running != nullptr ? *running : ActionMonitor::ActionContext();
    while (!SubSequenceRunning() && mPosition >= 0)
    {
        ++mPosition;
        // The child list is read anew each time: the sub-sequence may add or remove children.
        if (parent.Valid() && mPosition < parent->GetChildCount())
        {
            const Handle<GameObject> child = parent->GetChildren()[static_cast<size_t>(mPosition)];
            mIndexVariable.Set(static_cast<double>(mPosition) + 1.0, GetPool());
            context.currentObject = child.Valid() ? child->GetPersistentIdentifier() : 0;
            monitor->RunActionWithCustomContext(mSequence, kLabel, context);
        }
        else
        {
            mPosition = -1;
        }
    }
}

bool RepeatForEachAction::Complete()
{
    return !SubSequenceRunning() && mPosition == -1;
}

FieldInstance* RepeatForEachAction::GetInfo(bool duplicate)
{
    FieldInstance* fields = FieldsForInfo(false);
    if (fields == nullptr)
    {
        return nullptr;
    }
    FindField(fields, sDescription, kWAIT)->value.boolean = mWait != 0;
    FindField(fields, sDescription, kMODE)->value.integer = mMode;
    FieldInstance* index = FindField(fields, sDescription, kRPVA);
    mIndexVariable.InitFieldInstance(index, &kFields[4]);
    index->valueMode = 2;
    FindField(fields, sDescription, kRPOB)->value.objectID = GetObjectIDFromReference(mParentObject, GetPool());
    mList.InitFieldInstance(FindField(fields, sDescription, kRPLT), &kFields[2]);
    FindField(fields, sDescription, kRPAT)->value.identifier = mSequence->GetUniqueID();
    return FieldsForInfo(duplicate);
}

void RepeatForEachAction::UpdateInfo(const FieldInstance* fields)
{
    if (fields == nullptr || !CheckFieldIntegrity(sDescription, fields))
    {
        return;
    }
    mWait = FindField(fields, sDescription, kWAIT)->value.boolean ? 1 : 0;
    mMode = FindField(fields, sDescription, kMODE)->value.integer;
    mIndexVariable.UpdateByFieldInstance(FindField(fields, sDescription, kRPVA), &kFields[4], GetPool());
    SetGameObjectReferenceFromObjectID(mParentObject, FindField(fields, sDescription, kRPOB)->value.objectID);
    mList.UpdateByFieldInstance(FindField(fields, sDescription, kRPLT), &kFields[2], GetPool());
}

void RepeatForEachAction::Serialize(const Handle<Archive>& archive, int parent, bool playerForm) const
{
    const int entry = AddWaitingActionEntry(archive, kType, parent, mWait);
    if (entry < 0)
    {
        return;
    }
    archive->AddValue(kRPVA, entry, mIndexVariable.SerializeToInfo());
    archive->AddValue(kRPLT, entry, mList.SerializeToInfo());
    archive->AddValue(kMODE, entry, mMode);
    archive->AddValue(kRPOB, entry, mParentObject->GetValue());
    const int actions = archive->AddValue(kACTN, entry, uint8_t(0));
    if (actions >= 0)
    {
        mSequence->Serialize(archive, actions, playerForm);
    }
}

void RepeatForEachAction::Deserialize(const Handle<Archive>& archive, int entry)
{
    if (!archive.Valid() || entry < 0)
    {
        return;
    }
    const int pool = GetPool();
    uint8_t wait = 1;
    archive->ReadValue(archive->FindChildIDByType(kWAIT, entry), wait);
    mWait = wait & 1u;
    mMode = 0;
    archive->ReadValue(archive->FindChildIDByType(kMODE, entry), mMode);
    uint64_t parent = 0;
    archive->ReadValue(archive->FindChildIDByType(kRPOB, entry), parent);
    mParentObject->SetValue(parent);
    ValueReference::Info info;
    const bool found = archive->ReadValue(archive->FindChildIDByType(kRPVA, entry), info);
    mIndexVariable.DeserializeFromInfo(found ? &info : nullptr, pool);
    ListReference::Info list{};
    const bool listFound = archive->ReadValue(archive->FindChildIDByType(kRPLT, entry), list);
    mList.DeserializeFromInfo(listFound ? &list : nullptr, pool);
    const int actions = archive->FindChildIDByType(kACTN, entry);
    const int sequence = actions >= 0 ? archive->GetChildID(actions, 0) : -1;
    if (sequence >= 0)
    {
        mSequence->Deserialize(archive, sequence);
    }
}

Handle<StringObject> RepeatForEachAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    if (!mSummaryMade)
    {
        mSummaryMade = true;
        summary->Set("Repeat for each list element or object child");
    }
    if (mMode == 0)
    {
        Handle<ListDatabase> database = mList.mList != 0 ? mList.GetSourceDatabase(GetPool()) : Handle<ListDatabase>();
        const char* name = database.Valid() ? database->GetListName(mList.mList) : nullptr;
        if (name != nullptr)
        {
            summary->Format("Repeat for each element in %s", name);
        }
        return summary;
    }
    const Handle<GameObject> parent = ResolveGameObjectReference(mParentObject);
    if (parent.Valid())
    {
        summary->Format("Repeat for each child in %s", parent->GetName()->CString());
    }
    return summary;
}
} // namespace Tvr
