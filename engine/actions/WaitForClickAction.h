#pragma once

#include "engine/sequence/ActionKind.h"

#include <cstdint>

namespace Tvr
{
// Holds its sequence until the mouse button is released in a frame after the one it started in; with
// block clicks, only its owner receives mouse events meanwhile.
class WaitForClickAction : public ActionKind<WaitForClickAction, MakeTypeID("ATWC")>
{
public:
    static const SettingTable<WaitForClickAction>& Settings();

    // Gives back an exclusive receiver still held: a wait abandoned midway must not keep clicks blocked.
    void Shutdown() override;
    void Run() override;
    bool Complete() override;

    Handle<StringObject> GetSummary() override;

    bool GetBlockClicks() const { return mBlockClicks != 0; }
    void SetBlockClicks(bool block) { mBlockClicks = block ? 1 : 0; }

private:
    void ReleaseReceiver();

    uint8_t mBlockClicks = 1;
    int32_t mStartFrame = 0;
    // The owner added as exclusive mouse receiver by the last Run and not yet removed; 0 for none.
    uint64_t mHeldReceiver = 0;
};
} // namespace Tvr
