#pragma once

#include "engine/data/ValueReference.h"
#include "engine/sequence/ActionKind.h"

#include <cstdint>

namespace Tvr
{
class ActionSequence;

// Compares a variable with a value and runs its match or no-match sequence in the running context,
// holding its own sequence until the chosen one has finished.
class CheckVariableAction : public ActionKind<CheckVariableAction, MakeTypeID("ATCV")>
{
public:
    static const SettingTable<CheckVariableAction>& Settings();

    void Init() override;
    void Run() override;
    bool Complete() override;

    Handle<StringObject> GetSummary() override;

    const Handle<ActionSequence>& GetMatchSequence() const { return mMatch; }
    const Handle<ActionSequence>& GetNoMatchSequence() const { return mNoMatch; }
    ValueReference& GetVariable() { return mVariable; }
    ValueReference& GetValue() { return mValue; }
    void SetMethod(uint32_t method) { mMethod = method; }
    uint32_t GetMethod() const { return mMethod; }

private:
    Handle<ActionSequence> mMatch;
    Handle<ActionSequence> mNoMatch;
    ValueReference mVariable;
    uint32_t mMethod = 0;
    ValueReference mValue;
    uint8_t mWait = 0;
};
} // namespace Tvr
