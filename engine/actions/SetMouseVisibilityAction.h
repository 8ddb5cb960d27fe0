#pragma once

#include "engine/sequence/ActionKind.h"

#include <cstdint>

namespace Tvr
{
// Shows or hides the cursor over the stage through the input manager's mouse-visibility flag.
class SetMouseVisibilityAction : public ActionKind<SetMouseVisibilityAction, MakeTypeID("ATHM")>
{
public:
    static const SettingTable<SetMouseVisibilityAction>& Settings();

    void Run() override;

    Handle<StringObject> GetSummary() override;

    bool GetVisible() const { return mVisible != 0; }
    void SetVisible(bool visible) { mVisible = visible ? 1 : 0; }

private:
    uint8_t mVisible = 1;
};
} // namespace Tvr
