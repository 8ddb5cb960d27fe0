#include "engine/actions/WaitForVariableAction.h"

#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Fields.h"
#include "engine/core/StringObject.h"
#include "engine/sequence/ActionValues.h"

#include <string>

namespace Tvr
{
namespace
{
constexpr int32_t kType = MakeTypeID("ATWV");
constexpr int32_t kWTVR = MakeTypeID("WTVR");
constexpr int32_t kWTVL = MakeTypeID("WTVL");
constexpr int32_t kWTEQ = MakeTypeID("WTEQ");

const char* const kComparisons[] = {
    "Equal", "Not Equal", "Greater Than", "Less Than", "Greater Than or Equal To", "Less Than or Equal To"};
const FieldInfo kFields[] = {
    MakeField(kWTVR, "Variable", FieldType::Float),
    MakeField(kWTVL, "Value to wait for", FieldType::Float),
    MakeField(kWTEQ, "Comparison", FieldType::StringList, kComparisons, 6),
};
const StructDescription sDescription = {
    kType, "Wait for Variable Change", "Waits until a variable equals a specific value before continuing.", 3, kFields};
const ActionDescription sInfo = {0, &sDescription, 5};

struct Record
{
    ValueReference::Info variable;
    uint32_t comparison = 0;
    uint32_t reserved = 0;
    ValueReference::Info value;
};
static_assert(sizeof(Record) == 40);
} // namespace

WaitForVariableAction::WaitForVariableAction() : Action(kType, sInfo) {}

void WaitForVariableAction::Init()
{
    mVariable = ValueReference(0.0);
    mValue = ValueReference(0.0);
    mComparison = 0;
    MakeFields(sDescription);
}

bool WaitForVariableAction::Complete()
{
    return CompareNumbers(mVariable.Get(GetPool()), mValue.Get(GetPool()), mComparison);
}

FieldInstance* WaitForVariableAction::GetInfo(bool duplicate)
{
    FieldInstance* fields = FieldsForInfo(false);
    if (fields == nullptr)
    {
        return nullptr;
    }
    FieldInstance* variable = FindField(fields, sDescription, kWTVR);
    mVariable.InitFieldInstance(variable, &kFields[0]);
    variable->valueMode = 2;
    mValue.InitFieldInstance(FindField(fields, sDescription, kWTVL), &kFields[1]);
    FindField(fields, sDescription, kWTEQ)->value.integer = static_cast<int32_t>(mComparison);
    return FieldsForInfo(duplicate);
}

void WaitForVariableAction::UpdateInfo(const FieldInstance* fields)
{
    if (fields == nullptr || !CheckFieldIntegrity(sDescription, fields))
    {
        return;
    }
    mVariable.UpdateByFieldInstance(FindField(fields, sDescription, kWTVR), &kFields[0], GetPool());
    mValue.UpdateByFieldInstance(FindField(fields, sDescription, kWTVL), &kFields[1], GetPool());
    mComparison = static_cast<uint32_t>(FindField(fields, sDescription, kWTEQ)->value.integer);
}

void WaitForVariableAction::Serialize(const Handle<Archive>& archive, int parent, bool) const
{
    Record record;
    record.variable = mVariable.SerializeToInfo();
    record.comparison = mComparison;
    record.value = mValue.SerializeToInfo();
    AddActionEntry(archive, kType, parent, record);
}

void WaitForVariableAction::Deserialize(const Handle<Archive>& archive, int entry)
{
    Record record;
    if (!archive.Valid() || entry < 0 || !archive->ReadValue(entry, record))
    {
        return;
    }
    mVariable.DeserializeFromInfo(record.variable, GetPool());
    mComparison = record.comparison;
    mValue.DeserializeFromInfo(record.value, GetPool());
}

Handle<StringObject> WaitForVariableAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    const char* name = mVariable.GetName(GetPool());
    if (name == nullptr)
    {
        summary->Set("");
        return summary;
    }
    const std::string copy = name;
    summary->Format("Wait until '%s' = %g", copy.c_str(), mValue.Get(GetPool()));
    return summary;
}
} // namespace Tvr
