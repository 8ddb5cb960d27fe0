/*
 * Compares two numbers and hands one of two owned sequences to the action monitor, then reports
 * itself incomplete while either sequence has a current index of zero or more. Init creates both
 * sequences, so it has to come before the settings are read or written, because those steps use
 * the handles without testing them. In the archive the comparison is one binary record in the
 * entry's own data, with the match sequence beneath the entry and the no-match sequence beneath a
 * marker, while the editor sees the same members as separate fields.
 */
#include "engine/actions/CheckVariableAction.h"

#include "engine/actions/ActionKinds.h"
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
constexpr int32_t kCLAT = MakeTypeID("CLAT");
constexpr int32_t kCELS = MakeTypeID("CELS");
constexpr int32_t kATSQ = MakeTypeID("ATSQ");

// The stored record: the comparison and the wait flag.
struct Record
{
    ComparisonRecord comparison;
    uint8_t wait = 0;
    // Zeroed explicitly, so the bytes after the flag reach the archive with known values.
    uint8_t padding[7] = {};
};
// The struct is stored as it stands, so a member change that alters its size stops the build here.
// Swapping members without changing the size would pass unnoticed.
static_assert(sizeof(Record) == 48);

// Whether the entry's own data holds the whole record: a record without it is not read at all, its
// sequences included.
bool HoldsRecord(const SettingIO& io)
{
    // Only a probe: the contents are dropped and the result alone counts. It reads io.entry, the
    // action's own entry, because the index given to a sequence row belongs to a child.
    Record record;
    return io.archive->ReadValue(io.entry, record);
}

// A missing sequence counts as not running, so Complete can be asked before Init. Index 0 already
// counts as running; only a negative index is idle.
bool Running(const Handle<ActionSequence>& sequence)
{
    return sequence.Valid() && sequence->GetCurrentIndex() >= 0;
}
} // namespace

const SettingTable<CheckVariableAction>& CheckVariableAction::Settings()
{
    using Kind = CheckVariableAction;
    using Row = SettingRow<Kind>;
    // Built once, on the first call, and shared by all instances. The row functions therefore
    // capture nothing and receive the instance as their first argument.
    static const Row rows[] = {
        // The two values, the method and the wait flag are one record, the entry's own data.
        CustomSetting<Kind>(kSettingPayload)
            .Writes(
                [](const Kind& kind, const Row&, const SettingIO& io, int parent, int32_t tag) -> int
                {
                    Record record;
                    record.comparison = MakeComparisonRecord(kind.mVariable, kind.mMethod, kind.mValue);
                    record.wait = kind.mWait;
                    return io.archive->AddValue(tag, parent, record);
                })
            .Reads(
                [](Kind& kind, const Row&, const SettingIO& io, int index)
                {
                    Record record;
                    // When the record can't be read, the variable, method, value and wait flag all
                    // keep what they had.
                    if (io.archive->ReadValue(index, record))
                    {
                        ReadComparisonRecord(record.comparison, kind.mVariable, kind.mMethod, kind.mValue, io.pool);
                        kind.mWait = record.wait;
                    }
                }),
        // The action always holds its sequence: the flag shows as set and is never taken from the field.
        Setting<&Kind::mWait>(0).ShownAs("WAIT", "", FieldType::Boolean).ShownSet(),
        ResultVariableSetting<&Kind::mVariable>(0).ShownAs("CVTV", "Variable", FieldType::Float),
        Setting<&Kind::mValue>(0).ShownAs("CVVL", "Value", FieldType::Float),
        Setting<&Kind::mMethod>(0)
            .ShownAs("CVEQ", "Method", FieldType::StringList)
            .ChoicesOf(kComparisonNames, kComparisonCount),
        SequenceField<&Kind::mMatch>(kCLAT, "Action to run on match"),
        SequenceField<&Kind::mNoMatch>(kCELS, "Action to run if no match"),
        // The match sequence is the entry's own child, the other one sits under an ELSE marker; a record
        // without either keeps that sequence.
        CustomSetting<Kind>(kATSQ)
            .Writes(
                [](const Kind& kind, const Row&, const SettingIO& io, int parent, int32_t) -> int
                {
                    kind.mMatch->Serialize(io.archive, parent, io.forPlay);
                    // The row adds no entry of its own, so it answers with the parent it was
                    // given.
                    return parent;
                })
            .Reads(
                [](Kind& kind, const Row&, const SettingIO& io, int index)
                {
                    // A negative index means the entry has no such child, and the sequence then
                    // stays as it is.
                    if (index >= 0 && HoldsRecord(io))
                    {
                        kind.mMatch->Deserialize(io.archive, index);
                    }
                }),
        CustomSetting<Kind>("ELSE")
            .Writes(
                [](const Kind& kind, const Row&, const SettingIO& io, int parent, int32_t tag) -> int
                {
                    // The marker's byte carries nothing and is not read back. It gives the second
                    // sequence a parent of its own, as both sequences are found by the same type
                    // and could not be told apart as siblings.
                    const int marker = io.archive->AddValue(tag, parent, uint8_t{0});
                    if (marker >= 0)
                    {
                        kind.mNoMatch->Serialize(io.archive, marker, io.forPlay);
                    }
                    return marker;
                })
            .Reads(
                [](Kind& kind, const Row&, const SettingIO& io, int index)
                {
                    // Two lookups in a row: the marker first, then the sequence inside it. If
                    // either is missing the result is -1 and nothing is read.
                    const int sequence = index >= 0 ? io.archive->FindChildIDByType(kATSQ, index) : -1;
                    if (sequence >= 0 && HoldsRecord(io))
                    {
                        kind.mNoMatch->Deserialize(io.archive, sequence);
                    }
                }),
    };
    static const SettingTable<Kind> table(WithPayloadEntry(ActionFacts(kType)), rows);
    return table;
}

void CheckVariableAction::Init()
{
    // The identifiers are copied into the fields below, so both sequences have to exist by then.
    mMatch = ActionSequence::Create(GetPool());
    mNoMatch = ActionSequence::Create(GetPool());
    ActionKind::Init();
    // The sequence fields name their sequences from the start.
    if (FieldInstance* fields = FieldsForInfo(false))
    {
        const StructDescription& description = *Settings().Description();
        // The result of FindField is used directly here and on the next line, so the rows for
        // kCLAT and kCELS must stay in the settings table.
        FindField(fields, description, kCLAT)->value.identifier = mMatch->GetUniqueID();
        FindField(fields, description, kCELS)->value.identifier = mNoMatch->GetUniqueID();
    }
}

void CheckVariableAction::Run()
{
    Handle<ActionMonitor> monitor = FindActionMonitor(GetPool());
    if (!monitor.Valid())
    {
        // Nothing has been started at this point, so the action does not hold its sequence on
        // account of this run.
        return;
    }
    // Both sides are read once, here. A variable that changes while the chosen sequence runs does
    // not change the branch.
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
    // Run does not note which branch it took, so both sequences are asked. The one that was not
    // started is idle and does not hold the result back.
    return !Running(mMatch) && !Running(mNoMatch);
}

Handle<StringObject> CheckVariableAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    const char* method = ComparisonName(mMethod);
    if (method == nullptr)
    {
        // A method number without a name still needs text, as it is formatted through %s below.
        method = "(unknown comparison)";
    }
    if (const char* valueName = mValue.GetName(GetPool()))
    {
        // Copied so that the text does not depend on how long the returned pointer stays good
        // during the next call.
        const std::string value = valueName;
        SummarizeVariable(*summary, mVariable, GetPool(), "'%s' Is %s '%s'?", method, value.c_str());
    }
    else
    {
        // An unnamed value is printed as a number in short form: 2.50 ends the line as 2.5?,
        // without quotes.
        SummarizeVariable(*summary, mVariable, GetPool(), "'%s' Is %s %g?", method, mValue.Get(GetPool()));
    }
    return summary;
}
} // namespace Tvr
