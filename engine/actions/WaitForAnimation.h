#pragma once

#include "engine/actions/TargetWaitAction.h"

#include <cstdint>

namespace Tvr
{
// Holds its sequence while a one-pass animation component plays on the target (and, when asked, on any
// object below it). Looks afresh at every check, so animations started meanwhile hold it too.
class WaitForAnimation : public TargetWaitAction<WaitForAnimation, MakeTypeID("ATWA")>
{
public:
    static const SettingTable<WaitForAnimation>& Settings();

    bool Complete() override;

    Handle<StringObject> GetSummary() override;

    void SetIncludeChildren(bool include) { mIncludeChildren = include ? 1 : 0; }

private:
    uint8_t mIncludeChildren = 0;
};
} // namespace Tvr
