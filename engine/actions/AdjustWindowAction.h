#pragma once

#include "engine/sequence/ActionKind.h"

#include <cstdint>

namespace Tvr
{
// Asks the host, through the device, for full screen (0) or a window (any other value).
class AdjustWindowAction : public ActionKind<AdjustWindowAction, MakeTypeID("ATAW")>
{
public:
    static const SettingTable<AdjustWindowAction>& Settings();

    void Run() override;

    Handle<StringObject> GetSummary() override;

    int32_t GetWindowMode() const { return mWindowMode; }
    void SetWindowMode(int32_t mode) { mWindowMode = mode; }

private:
    int32_t mWindowMode = 0;
};
} // namespace Tvr
