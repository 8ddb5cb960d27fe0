#pragma once

#include "engine/core/ObjectTracker.h"
#include "engine/data/ValueReference.h"
#include "engine/sequence/Action.h"

#include <cstdint>
#include <vector>

namespace Tvr
{
class ActionSequence;

// Compares a variable with each case's value and runs the sequence of the first equal case, or the
// "Otherwise" sequence, holding its own sequence until the chosen one has finished.
class CaseStatementAction : public Action
{
public:
    CaseStatementAction();

    static constexpr int kMaxCases = 256;

    struct Case
    {
        Handle<ActionSequence> sequence;
        ValueReference value;
    };

    static Object* Factory(int pool) { return ObjectTracker::CreateObject<CaseStatementAction>(pool); }

    void Init() override;
    void Run() override;
    void Update() override {}
    bool Blocking() override { return true; }
    bool Complete() override;

    FieldInstance* GetInfo(bool duplicate) override;
    void UpdateInfo(const FieldInstance* fields) override;
    void Serialize(const Handle<Archive>& archive, int parent, bool playerForm) const override;
    void Deserialize(const Handle<Archive>& archive, int entry) override;
    Handle<StringObject> GetSummary() override;

    // Appends a case with a new empty sequence.
    Case& AddCase(double value);
    std::vector<Case>& GetCases() { return mCases; }
    const Handle<ActionSequence>& GetOtherwise() const { return mOtherwise; }
    ValueReference& GetVariable() { return mVariable; }

private:
    std::vector<Case> mCases;
    Handle<ActionSequence> mOtherwise;
    // The sequence the last run chose; empty before the first run.
    Handle<ActionSequence> mChosen;
    ValueReference mVariable;
};
} // namespace Tvr
