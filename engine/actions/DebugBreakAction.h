#pragma once

#include "engine/core/ObjectTracker.h"
#include "engine/sequence/Action.h"

#include <cstdint>

namespace Tvr
{
// A breakpoint in a sequence: in an instance with a debug manager (the editor's) it pauses the action
// monitor and the player, and holds the sequence until a later frame. Elsewhere it does nothing.
class DebugBreakAction : public Action
{
public:
    DebugBreakAction();

    static Object* Factory(int pool) { return ObjectTracker::CreateObject<DebugBreakAction>(pool); }

    void Init() override;
    void Run() override;
    void Update() override;
    bool Blocking() override { return true; }
    bool Complete() override { return mBreakFrame == 0; }

    FieldInstance* GetInfo(bool duplicate) override;
    void UpdateInfo(const FieldInstance*) override {}
    void Serialize(const Handle<Archive>& archive, int parent, bool playerForm) const override;
    void Deserialize(const Handle<Archive>&, int) override {}
    Handle<StringObject> GetSummary() override;

private:
    // The frame the pending break was taken in; 0 when none is pending.
    int32_t mBreakFrame = 0;
};
} // namespace Tvr
