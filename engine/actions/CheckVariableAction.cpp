#include "engine/actions/CheckVariableAction.h"

#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Fields.h"
#include "engine/core/StringObject.h"
#include "engine/sequence/ActionMonitor.h"
#include "engine/sequence/ActionSequence.h"
#include "engine/sequence/ActionValues.h"

#include <cstring>
#include <string>

namespace Tvr
{
namespace
{
constexpr int32_t kType = MakeTypeID("ATCV");
constexpr int32_t kWAIT = MakeTypeID("WAIT");
constexpr int32_t kCVTV = MakeTypeID("CVTV");
constexpr int32_t kCVVL = MakeTypeID("CVVL");
constexpr int32_t kCVEQ = MakeTypeID("CVEQ");
constexpr int32_t kCLAT = MakeTypeID("CLAT");
constexpr int32_t kCELS = MakeTypeID("CELS");
constexpr int32_t kELSE = MakeTypeID("ELSE");
constexpr int32_t kATSQ = MakeTypeID("ATSQ");

const char* const kMethods[] = {
    "Equal", "Not Equal", "Greater Than", "Less Than", "Greater Than or Equal To", "Less Than or Equal To"};

const FieldInfo kFields[] = {
    MakeField(kWAIT, "", FieldType::Boolean),
    MakeField(kCVTV, "Variable", FieldType::Float),
    MakeField(kCVVL, "Value", FieldType::Float),
    MakeField(kCVEQ, "Method", FieldType::StringList, kMethods, 6),
    MakeField(kCLAT, "Action to run on match", FieldType::ActionObject),
    MakeField(kCELS, "Action to run if no match", FieldType::ActionObject),
};
const StructDescription sDescription = {kType, "Check Variable",
                                        "Compares two variables using the requested comparison method.", 6, kFields};
const ActionDescription sInfo = {0, &sDescription, 7};

// The stored record: two value references, the method and the wait flag.
struct Record
{
    ValueReference::Info variable;
    uint32_t method = 0;
    uint32_t reserved = 0;
    ValueReference::Info value;
    uint8_t wait = 0;
    uint8_t padding[7] = {};
};
static_assert(sizeof(Record) == 48);

bool Running(const Handle<ActionSequence>& sequence)
{
    return sequence.Valid() && sequence->GetCurrentIndex() >= 0;
}
} // namespace

CheckVariableAction::CheckVariableAction() : Action(kType, sInfo) {}

void CheckVariableAction::Init()
{
    mMatch = Handle<ActionSequence>(ObjectTracker::CreateObject<ActionSequence>(GetPool()));
    mNoMatch = Handle<ActionSequence>(ObjectTracker::CreateObject<ActionSequence>(GetPool()));
    mVariable = ValueReference(0.0);
    mMethod = 0;
    mValue = ValueReference(0.0);
    mWait = 0;
    MakeFields(sDescription);
    if (FieldInstance* fields = FieldsForInfo(false))
    {
        FindField(fields, sDescription, kCLAT)->value.identifier = mMatch->GetUniqueID();
        FindField(fields, sDescription, kCELS)->value.identifier = mNoMatch->GetUniqueID();
    }
}

void CheckVariableAction::Run()
{
    Handle<ActionMonitor> monitor = FindActionMonitor(GetPool());
    if (!monitor.Valid())
    {
        return;
    }
    const bool match = CompareNumbers(mVariable.Get(GetPool()), mValue.Get(GetPool()), mMethod);
    if (match)
    {
        monitor->RunActionWithCurrentContext(mMatch, "Variable Matched");
    }
    else
    {
        monitor->RunActionWithCurrentContext(mNoMatch, "Variable Not Matched");
    }
}

bool CheckVariableAction::Complete()
{
    return !Running(mMatch) && !Running(mNoMatch);
}

FieldInstance* CheckVariableAction::GetInfo(bool duplicate)
{
    FieldInstance* fields = FieldsForInfo(false);
    if (fields == nullptr)
    {
        return nullptr;
    }
    FindField(fields, sDescription, kWAIT)->value.boolean = true;
    FieldInstance* variable = FindField(fields, sDescription, kCVTV);
    mVariable.InitFieldInstance(variable, &kFields[1]);
    variable->valueMode = 2;
    mValue.InitFieldInstance(FindField(fields, sDescription, kCVVL), &kFields[2]);
    FindField(fields, sDescription, kCVEQ)->value.integer = static_cast<int32_t>(mMethod);
    FindField(fields, sDescription, kCLAT)->value.identifier = mMatch->GetUniqueID();
    FindField(fields, sDescription, kCELS)->value.identifier = mNoMatch->GetUniqueID();
    return FieldsForInfo(duplicate);
}

void CheckVariableAction::UpdateInfo(const FieldInstance* fields)
{
    if (fields == nullptr || !CheckFieldIntegrity(sDescription, fields))
    {
        return;
    }
    mVariable.UpdateByFieldInstance(FindField(fields, sDescription, kCVTV), &kFields[1], GetPool());
    mValue.UpdateByFieldInstance(FindField(fields, sDescription, kCVVL), &kFields[2], GetPool());
    mMethod = static_cast<uint32_t>(FindField(fields, sDescription, kCVEQ)->value.integer);
}

void CheckVariableAction::Serialize(const Handle<Archive>& archive, int parent, bool playerForm) const
{
    Record record;
    record.variable = mVariable.SerializeToInfo();
    record.method = mMethod;
    record.value = mValue.SerializeToInfo();
    record.wait = mWait;
    const int entry = AddActionEntry(archive, kType, parent, record);
    if (entry < 0)
    {
        return;
    }
    mMatch->Serialize(archive, entry, playerForm);
    const int otherwise = archive->AddValue(kELSE, entry, uint8_t(0));
    if (otherwise >= 0)
    {
        mNoMatch->Serialize(archive, otherwise, playerForm);
    }
}

void CheckVariableAction::Deserialize(const Handle<Archive>& archive, int entry)
{
    Record record;
    if (!archive.Valid() || entry < 0 || !archive->ReadValue(entry, record))
    {
        return;
    }
    mVariable.DeserializeFromInfo(record.variable, GetPool());
    mMethod = record.method;
    mValue.DeserializeFromInfo(record.value, GetPool());
    mWait = record.wait;
    const int match = archive->FindChildIDByType(kATSQ, entry);
    if (match >= 0)
    {
        mMatch->Deserialize(archive, match);
    }
    const int otherwise = archive->FindChildIDByType(kELSE, entry);
    const int noMatch = otherwise >= 0 ? archive->FindChildIDByType(kATSQ, otherwise) : -1;
    if (noMatch >= 0)
    {
        mNoMatch->Deserialize(archive, noMatch);
    }
}

Handle<StringObject> CheckVariableAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    const char* variableName = mVariable.GetName(GetPool());
    if (variableName == nullptr)
    {
        summary->Set("");
        return summary;
    }
    const std::string variable = variableName;
    const char* method = ComparisonName(mMethod);
    if (method == nullptr)
    {
        method = "(unknown comparison)";
    }
    const char* valueName = mValue.GetName(GetPool());
    if (valueName != nullptr)
    {
        summary->Format("'%s' Is %s '%s'?", variable.c_str(), method, valueName);
    }
    else
    {
        summary->Format("'%s' Is %s %g?", variable.c_str(), method, mValue.Get(GetPool()));
    }
    return summary;
}
} // namespace Tvr
