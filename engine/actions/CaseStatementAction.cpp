/*
 * Picks one of several action sequences by comparing a variable with a list of values, and hands
 * it to the action monitor. Each case owns a sequence and a value, and the two are shown as
 * separate parallel lists, written as one nested record and taken back from the editor in a single
 * step. A run stores its choice in a handle that the completion test then polls, so the result of
 * that test belongs to the latest run.
 */
#include "engine/actions/CaseStatementAction.h"

#include "engine/actions/ActionKinds.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Fields.h"
#include "engine/core/StringObject.h"
#include "engine/sequence/ActionMonitor.h"
#include "engine/sequence/ActionSequence.h"
#include "engine/sequence/ActionValues.h"

#include <algorithm>

namespace Tvr
{
namespace
{
constexpr int32_t kCSVR = MakeTypeID("CSVR");
constexpr int32_t kCAVR = MakeTypeID("CAVR");
} // namespace

const SettingTable<CaseStatementAction>& CaseStatementAction::Settings()
{
    using Kind = CaseStatementAction;
    using Row = SettingRow<Kind>;
    static const Row rows[] = {
        ResultVariableSetting<&Kind::mVariable>("CSTV").Shown("Variable", FieldType::Float),
        CustomSetting<Kind>(0)
            .ShownAs(kCSVR, "Values", FieldType::Float)
            .ArraySize(kMaxCases)
            .Shows(
                [](const Kind& kind, const Row& self, FieldInstance& field, int)
                {
                    // The number shown never exceeds the room in the field. When no entry array is
                    // supplied, the count is still reported and the loop is skipped.
                    field.entryCount = std::min(static_cast<int>(kind.mCases.size()), field.entryCapacity);
                    for (int i = 0; i < field.entryCount && field.value.entries != nullptr; ++i)
                    {
                        kind.mCases[static_cast<size_t>(i)].value.InitFieldInstance(&field.value.entries[i],
                                                                                    &self.field);
                    }
                }),
        // Taken in together with the values beside it.
        CustomSetting<Kind>(0)
            .ShownAs("CSAN", "Actions", FieldType::ActionObject)
            .ArraySize(kMaxCases)
            .Shows(
                [](const Kind& kind, const Row&, FieldInstance& field, int)
                {
                    field.entryCount = std::min(static_cast<int>(kind.mCases.size()), field.entryCapacity);
                    for (int i = 0; i < field.entryCount && field.value.entries != nullptr; ++i)
                    {
                        const Handle<ActionSequence>& sequence = kind.mCases[static_cast<size_t>(i)].sequence;
                        // Identifier 0 stands for a case without a sequence; otherwise this is the
                        // identity by which an edited entry finds its sequence again.
                        field.value.entries[i].value.identifier = sequence.Valid() ? sequence->GetUniqueID() : 0;
                    }
                })
            .Applies([](Kind& kind, const Row& self, const FieldInstance& field, int)
                     { kind.ApplyCases(*SiblingField(self, field, kCSVR), field); }),
        SequenceField<&Kind::mOtherwise>("CSOW", "Otherwise"),
        // A record without the otherwise sequence keeps it.
        ActionSequencesSetting<Kind, &Kind::mOtherwise>("CSOW").Flags(kSettingKeepWhenMissing),
        // Each case is a value entry under one marker, with its sequence below it; a record without the
        // marker has no cases.
        CustomSetting<Kind>("CASE")
            .Resets([](Kind& kind, const Row&) { kind.mCases.clear(); })
            .Writes(
                [](const Kind& kind, const Row&, const SettingIO& io, int parent, int32_t tag) -> int
                {
                    // The marker is written even when there are no cases. If it cannot be added,
                    // the negative index makes every value index -1 below, so no case or sequence
                    // is attached to a wrong parent.
                    const int cases = io.archive->AddValue(tag, parent, uint8_t{0});
                    for (const Case& item : kind.mCases)
                    {
                        const int value =
                            cases >= 0 ? io.archive->AddValue(kCAVR, cases, item.value.SerializeToInfo()) : -1;
                        if (value >= 0 && item.sequence.Valid())
                        {
                            item.sequence->Serialize(io.archive, value, io.forPlay);
                        }
                    }
                    return cases;
                })
            .Reads(
                [](Kind& kind, const Row&, const SettingIO& io, int index)
                {
                    const Archive& archive = *io.archive;
                    // Clearing first keeps a second read from appending to the earlier cases; a
                    // negative index gives a count of zero and leaves the list empty.
                    kind.mCases.clear();
                    const int count = index >= 0 ? archive.GetChildCount(index) : 0;
                    for (int i = 0; i < count; ++i)
                    {
                        const int child = archive.GetChildID(index, i);
                        // The case starts with a fresh empty sequence, so it stays usable when its
                        // record holds no sequence entry. That entry is looked up as the first
                        // child of the value.
                        Case item{ActionSequence::Create(io.pool), ValueReference(0.0)};
                        ValueReference::Info info;
                        item.value.DeserializeFromInfo(archive.ReadValue(child, info) ? &info : nullptr, io.pool);
                        const int sequence = archive.GetChildID(child, 0);
                        if (sequence >= 0)
                        {
                            item.sequence->Deserialize(io.archive, sequence);
                        }
                        kind.mCases.push_back(item);
                    }
                }),
    };
    static const SettingTable<Kind> table(

        ActionFacts(kType), rows);
    return table;
}

void CaseStatementAction::Init()
{
    mOtherwise = ActionSequence::Create(GetPool());
    ActionKind::Init();
    // With no choice stored, Complete returns false until a run has picked a sequence.
    mChosen = Handle<ActionSequence>();
}

CaseStatementAction::Case& CaseStatementAction::AddCase(double value)
{
    // The returned reference points into the vector, so another call that makes it grow can leave
    // the reference dangling; use it before adding the next case.
    mCases.push_back(Case{ActionSequence::Create(GetPool()), ValueReference(value)});
    return mCases.back();
}

void CaseStatementAction::Run()
{
    // The variable is read once, before the loop, and the first match wins. With case values 1, 2,
    // 2 and a variable of 2, the second case's sequence runs and the third is not looked at.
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
    // This is reached when no value matched, and also when the matching case has an empty sequence
    // handle.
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
    // A negative current index is taken as the sequence having finished.
    return mChosen.Valid() && mChosen->GetCurrentIndex() < 0;
}

// Works in three steps: bring the number of cases into line, settle which sequence each case
// keeps, then take over the values. A missing actions array ends it before anything changes.
void CaseStatementAction::ApplyCases(const FieldInstance& values, const FieldInstance& actions)
{
    const int pool = GetPool();
    if (actions.value.entries == nullptr)
    {
        return;
    }
    // The clamp keeps the index within the entry array: with a capacity of 256, a count of 300
    // becomes 256 and -1 becomes 0.
    const size_t wanted = static_cast<size_t>(std::clamp(actions.entryCount, 0, actions.entryCapacity));
    // New cases go at the end with value 0, and the existing ones keep their sequences;
    // identifiers matter only when the list shrinks.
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
            const uint64_t identifier = actions.value.entries[i].value.identifier;
            if (mCases[i].sequence.Valid() && mCases[i].sequence->GetUniqueID() == identifier)
            {
                continue;
            }
            // The search uses the copy because the loop overwrites sequences as it goes. If A, B,
            // C becomes C, A, the first slot already holds C when the second looks for A, and only
            // the copy still has it.
            auto owned = std::find_if(before.begin(), before.end(),
                                      [identifier](const Case& entry) {
                                          return entry.sequence.Valid() && entry.sequence->GetUniqueID() == identifier;
                                      });
            mCases[i].sequence = owned != before.end() ? owned->sequence : ActionSequence::Create(pool);
        }
        mCases.resize(wanted);
    }
    const FieldInfo* valuesInfo = &Settings().Find(kCSVR)->field;
    // The loop above moved sequences only, so values must follow by position: after deleting the
    // first of 1, 2, 3 the cases still hold 1, 2 until the entries 2, 3 replace them. Without a
    // values array the old ones stay.
    const int valueCount = values.value.entries != nullptr ? values.entryCount : 0;
    for (size_t i = 0; i < mCases.size() && static_cast<int>(i) < valueCount; ++i)
    {
        mCases[i].value.UpdateByFieldInstance(&values.value.entries[i], valuesInfo, pool);
    }
}

Handle<StringObject> CaseStatementAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    // The variable is evaluated on each call, so the number shown is its value now, not the one
    // the last run compared.
    SummarizeVariable(*summary, mVariable, GetPool(), "Case Check '%s' (%g)", mVariable.Get(GetPool()));
    return summary;
}
} // namespace Tvr
