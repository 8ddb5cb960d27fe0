#pragma once

#include "engine/sequence/ActionKind.h"

#include <cstdint>

namespace Tvr
{
// A breakpoint in a sequence: in an instance with a debug manager (the editor's) it pauses the action
// monitor and the player, and holds the sequence until a later frame. Elsewhere it does nothing.
class DebugBreakAction : public ActionKind<DebugBreakAction, MakeTypeID("DBBK")>
{
public:
    static const SettingTable<DebugBreakAction>& Settings();

    void Run() override;
    void Update() override;
    bool Complete() override { return mBreakFrame == 0; }

    Handle<StringObject> GetSummary() override;

private:
    // The frame the pending break was taken in; 0 when none is pending.
    int32_t mBreakFrame = 0;
};
} // namespace Tvr
