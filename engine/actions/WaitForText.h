#pragma once

#include "engine/actions/TargetWaitAction.h"

namespace Tvr
{
// Holds its sequence until a text box has finished typing its current page.
class WaitForText : public TargetWaitAction<WaitForText, MakeTypeID("ATWX")>
{
public:
    static const SettingTable<WaitForText>& Settings();

    // Asked afresh on every call; true at once without a resolvable text box.
    bool Complete() override;

    Handle<StringObject> GetSummary() override;
};
} // namespace Tvr
