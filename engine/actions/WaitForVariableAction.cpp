/*
 * Compares a variable with a value and holds the sequence until the comparison is true. Complete
 * does the work without any state of its own, while Settings describes how the variable, value and
 * comparison are saved together and shown apart. A change to what is saved has to be made in both
 * the writing and the reading callback.
 */
#include "engine/actions/WaitForVariableAction.h"

#include "engine/actions/ActionKinds.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Fields.h"
#include "engine/core/StringObject.h"
#include "engine/sequence/ActionValues.h"

namespace Tvr
{
const SettingTable<WaitForVariableAction>& WaitForVariableAction::Settings()
{
    using Self = WaitForVariableAction;
    using Row = SettingRow<Self>;
    // The three settings are one record, the entry's payload; the fields only show them.
    static const Row rows[] = {
        CustomSetting<Self>(kSettingPayload)
            .Writes(
                [](const Self& kind, const Row&, const SettingIO& io, int parent, int32_t tag) -> int {
                    // Packs all three members under one tag, in the same order in which the reader
                    // below unpacks them.
                    return io.archive->AddValue(tag, parent,
                                                MakeComparisonRecord(kind.mVariable, kind.mComparison, kind.mValue));
                })
            .Reads(
                [](Self& kind, const Row&, const SettingIO& io, int index)
                {
                    ComparisonRecord record;
                    // If the record can't be read, the variable, comparison and value all keep
                    // what they had, so they never end up partly replaced.
                    if (io.archive->ReadValue(index, record))
                    {
                        ReadComparisonRecord(record, kind.mVariable, kind.mComparison, kind.mValue, io.pool);
                    }
                }),
        ResultVariableSetting<&Self::mVariable>(0).ShownAs("WTVR", "Variable", FieldType::Float),
        Setting<&Self::mValue>(0).ShownAs("WTVL", "Value to wait for", FieldType::Float),
        Setting<&Self::mComparison>(0)
            .ShownAs("WTEQ", "Comparison", FieldType::StringList)
            .ChoicesOf(kComparisonNames, kComparisonCount),
    };
    static const SettingTable<Self> table(WithPayloadEntry(ActionFacts(kType)), rows);
    return table;
}

bool WaitForVariableAction::Complete()
{
    // Both sides are fetched again on each call, so the value waited for may itself change during
    // the wait. If the comparison already holds at the first check, the wait ends there.
    return CompareNumbers(mVariable.Get(GetPool()), mValue.Get(GetPool()), mComparison);
}

Handle<StringObject> WaitForVariableAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    // The value is read at the time of the call, so the text shows its current number.
    SummarizeVariable(*summary, mVariable, GetPool(), "Wait until '%s' = %g", mValue.Get(GetPool()));
    return summary;
}
} // namespace Tvr
