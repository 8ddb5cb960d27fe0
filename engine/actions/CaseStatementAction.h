#pragma once

#include "engine/data/ValueReference.h"
#include "engine/sequence/ActionKind.h"

#include <cstdint>
#include <vector>

namespace Tvr
{
class ActionSequence;

// Compares a variable with each case's value and runs the sequence of the first equal case, or the
// "Otherwise" sequence, holding its own sequence until the chosen one has finished.
class CaseStatementAction : public ActionKind<CaseStatementAction, MakeTypeID("ATSW")>
{
public:
    static constexpr int kMaxCases = 256;

    struct Case
    {
        Handle<ActionSequence> sequence;
        ValueReference value;
    };

    static const SettingTable<CaseStatementAction>& Settings();

    void Init() override;
    void Run() override;
    bool Complete() override;

    Handle<StringObject> GetSummary() override;

    // Appends a case with a new empty sequence.
    Case& AddCase(double value);
    std::vector<Case>& GetCases() { return mCases; }
    const Handle<ActionSequence>& GetOtherwise() const { return mOtherwise; }
    ValueReference& GetVariable() { return mVariable; }

private:
    // The cases as edited: the actions list gives their number and which sequence each keeps, the values
    // list their values.
    void ApplyCases(const FieldInstance& values, const FieldInstance& actions);

    std::vector<Case> mCases;
    Handle<ActionSequence> mOtherwise;
    // The sequence the last run chose; empty before the first run.
    Handle<ActionSequence> mChosen;
    ValueReference mVariable;
};
} // namespace Tvr
