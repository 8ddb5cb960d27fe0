#include "engine/actions/CaseStatementAction.h"

#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Fields.h"
#include "engine/core/StringObject.h"
#include "engine/sequence/ActionMonitor.h"
#include "engine/sequence/ActionSequence.h"
#include "engine/sequence/ActionValues.h"

#include <algorithm>
#include <string>

namespace Tvr
{
namespace
{
constexpr int32_t kType = MakeTypeID("ATSW");
constexpr int32_t kCSTV = MakeTypeID("CSTV");
constexpr int32_t kCSVR = MakeTypeID("CSVR");
constexpr int32_t kCSAN = MakeTypeID("CSAN");
constexpr int32_t kCSOW = MakeTypeID("CSOW");
constexpr int32_t kCASE = MakeTypeID("CASE");
constexpr int32_t kCAVR = MakeTypeID("CAVR");

const FieldInfo kFields[] = {
    MakeField(kCSTV, "Variable", FieldType::Float),
    MakeField(kCSVR, "Values", FieldType::Float, nullptr, 0, 0, nullptr, 0, CaseStatementAction::kMaxCases),
    MakeField(kCSAN, "Actions", FieldType::ActionObject, nullptr, 0, 0, nullptr, 0, CaseStatementAction::kMaxCases),
    MakeField(kCSOW, "Otherwise", FieldType::ActionObject),
};
const StructDescription sDescription = {kType, "Case Statement", "Checks a variable against several possible values.",
                                        4, kFields};
const ActionDescription sInfo = {0, &sDescription, 7};

Handle<ActionSequence> NewSequence(int pool)
{
    return Handle<ActionSequence>(ObjectTracker::CreateObject<ActionSequence>(pool));
}
} // namespace

CaseStatementAction::CaseStatementAction() : Action(kType, sInfo) {}

void CaseStatementAction::Init()
{
    mCases.clear();
    mOtherwise = NewSequence(GetPool());
    mChosen = Handle<ActionSequence>();
    mVariable = ValueReference(0.0);
    MakeFields(sDescription);
}

CaseStatementAction::Case& CaseStatementAction::AddCase(double value)
{
    mCases.push_back(Case{NewSequence(GetPool()), ValueReference(value)});
    return mCases.back();
}

void CaseStatementAction::Run()
{
    mChosen = Handle<ActionSequence>();
    const double value = mVariable.Get(GetPool());
    for (const Case& entry : mCases)
    {
        if (NumbersEqual(value, entry.value.Get(GetPool())))
        {
            mChosen = entry.sequence;
            break;
        }
    }
    if (!mChosen.Valid())
    {
        mChosen = mOtherwise;
    }
    Handle<ActionMonitor> monitor = FindActionMonitor(GetPool());
    if (monitor.Valid() && mChosen.Valid())
    {
        monitor->RunActionWithCurrentContext(mChosen, "Case Check");
    }
}

bool CaseStatementAction::Complete()
{
    return mChosen.Valid() && mChosen->GetCurrentIndex() < 0;
}

FieldInstance* CaseStatementAction::GetInfo(bool duplicate)
{
    FieldInstance* fields = FieldsForInfo(false);
    if (fields == nullptr)
    {
        return nullptr;
    }
    FieldInstance* variable = FindField(fields, sDescription, kCSTV);
    mVariable.InitFieldInstance(variable, &kFields[0]);
    variable->valueMode = 2;
    FieldInstance* values = FindField(fields, sDescription, kCSVR);
    FieldInstance* actions = FindField(fields, sDescription, kCSAN);
    const int count = std::min({static_cast<int>(mCases.size()), actions->entryCapacity, values->entryCapacity});
    actions->entryCount = count;
    values->entryCount = count;
    for (int i = 0; i < count && actions->value.entries != nullptr && values->value.entries != nullptr; ++i)
    {
        const Case& entry = mCases[static_cast<size_t>(i)];
        actions->value.entries[i].value.identifier = entry.sequence.Valid() ? entry.sequence->GetUniqueID() : 0;
        entry.value.InitFieldInstance(&values->value.entries[i], &kFields[1]);
    }
    FindField(fields, sDescription, kCSOW)->value.identifier = mOtherwise->GetUniqueID();
    return FieldsForInfo(duplicate);
}

void CaseStatementAction::UpdateInfo(const FieldInstance* fields)
{
    if (fields == nullptr || !CheckFieldIntegrity(sDescription, fields))
    {
        return;
    }
    const int pool = GetPool();
    mVariable.UpdateByFieldInstance(FindField(fields, sDescription, kCSTV), &kFields[0], pool);
    const FieldInstance* values = FindField(fields, sDescription, kCSVR);
    const FieldInstance* actions = FindField(fields, sDescription, kCSAN);
    if (actions->value.entries == nullptr)
    {
        return;
    }
    const size_t wanted = static_cast<size_t>(std::clamp(actions->entryCount, 0, actions->entryCapacity));
    while (mCases.size() < wanted)
    {
        AddCase(0.0);
    }
    if (wanted < mCases.size())
    {
        // Cases were deleted: each remaining entry names the sequence it keeps. Only this action's own
        // sequences may be taken, so an identifier that names anything else gets a fresh empty sequence
        // rather than another action's script.
        const std::vector<Case> before = mCases;
        for (size_t i = 0; i < wanted; ++i)
        {
            const uint64_t identifier = actions->value.entries[i].value.identifier;
            if (mCases[i].sequence.Valid() && mCases[i].sequence->GetUniqueID() == identifier)
            {
                continue;
            }
            auto owned = std::find_if(before.begin(), before.end(),
                                      [identifier](const Case& entry) {
                                          return entry.sequence.Valid() && entry.sequence->GetUniqueID() == identifier;
                                      });
            mCases[i].sequence = owned != before.end() ? owned->sequence : NewSequence(pool);
        }
        mCases.resize(wanted);
    }
    const int valueCount = values->value.entries != nullptr ? values->entryCount : 0;
    for (size_t i = 0; i < mCases.size() && static_cast<int>(i) < valueCount; ++i)
    {
        mCases[i].value.UpdateByFieldInstance(&values->value.entries[i], &kFields[1], pool);
    }
}

void CaseStatementAction::Serialize(const Handle<Archive>& archive, int parent, bool playerForm) const
{
    const int entry = AddActionEntry(archive, kType, parent);
    if (entry < 0)
    {
        return;
    }
    archive->AddValue(kCSTV, entry, mVariable.SerializeToInfo());
    const int otherwise = archive->AddValue(kCSOW, entry, uint8_t(0));
    if (otherwise >= 0)
    {
        mOtherwise->Serialize(archive, otherwise, playerForm);
    }
    const int cases = archive->AddValue(kCASE, entry, uint8_t(0));
    for (const Case& item : mCases)
    {
        const int value = cases >= 0 ? archive->AddValue(kCAVR, cases, item.value.SerializeToInfo()) : -1;
        if (value >= 0 && item.sequence.Valid())
        {
            item.sequence->Serialize(archive, value, playerForm);
        }
    }
}

void CaseStatementAction::Deserialize(const Handle<Archive>& archive, int entry)
{
    if (!archive.Valid() || entry < 0)
    {
        return;
    }
    const int pool = GetPool();
    ValueReference::Info info;
    const int variable = archive->FindChildIDByType(kCSTV, entry);
    mVariable.DeserializeFromInfo(archive->ReadValue(variable, info) ? &info : nullptr, pool);
    const int otherwise = archive->FindChildIDByType(kCSOW, entry);
    const int otherwiseSequence = otherwise >= 0 ? archive->GetChildID(otherwise, 0) : -1;
    if (otherwiseSequence >= 0)
    {
        mOtherwise->Deserialize(archive, otherwiseSequence);
    }
    mCases.clear();
    const int cases = archive->FindChildIDByType(kCASE, entry);
    const int count = cases >= 0 ? archive->GetChildCount(cases) : 0;
    for (int i = 0; i < count; ++i)
    {
        const int child = archive->GetChildID(cases, i);
        Case item{NewSequence(pool), ValueReference(0.0)};
        item.value.DeserializeFromInfo(archive->ReadValue(child, info) ? &info : nullptr, pool);
        const int sequence = archive->GetChildID(child, 0);
        if (sequence >= 0)
        {
            item.sequence->Deserialize(archive, sequence);
        }
        mCases.push_back(item);
    }
}

Handle<StringObject> CaseStatementAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    const char* name = mVariable.GetName(GetPool());
    if (name == nullptr)
    {
        summary->Set("");
        return summary;
    }
    const std::string copy = name;
    summary->Format("Case Check '%s' (%g)", copy.c_str(), mVariable.Get(GetPool()));
    return summary;
}
} // namespace Tvr
