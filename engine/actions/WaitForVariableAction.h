#pragma once

#include "engine/data/ValueReference.h"
#include "engine/sequence/ActionKind.h"

#include <cstdint>

namespace Tvr
{
// Holds its sequence until a variable compares with a value in the chosen way, checked every frame.
class WaitForVariableAction : public ActionKind<WaitForVariableAction, MakeTypeID("ATWV")>
{
public:
    static const SettingTable<WaitForVariableAction>& Settings();

    bool Complete() override;

    Handle<StringObject> GetSummary() override;

    ValueReference& GetVariable() { return mVariable; }
    ValueReference& GetValue() { return mValue; }
    void SetComparison(uint32_t comparison) { mComparison = comparison; }

private:
    ValueReference mVariable;
    ValueReference mValue;
    uint32_t mComparison = 0;
};
} // namespace Tvr
