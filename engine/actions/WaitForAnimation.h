#pragma once

#include "engine/sequence/ActionKind.h"

#include <cstdint>

namespace Tvr
{
// Holds its sequence while a one-pass animation component plays on the target (and, when asked, on any
// object below it). Looks afresh at every check, so animations started meanwhile hold it too.
class WaitForAnimation : public ActionKind<WaitForAnimation, MakeTypeID("ATWA")>
{
public:
    static const SettingTable<WaitForAnimation>& Settings();

    void Init() override;
    void Run() override {}
    void Update() override {}
    bool Blocking() override { return true; }
    bool Complete() override;

    Handle<StringObject> GetSummary() override;

    const Handle<GameObjectReference>& GetTarget() const { return mTarget; }
    void SetIncludeChildren(bool include) { mIncludeChildren = include ? 1 : 0; }

private:
    Handle<GameObjectReference> mTarget;
    uint8_t mIncludeChildren = 0;
};
} // namespace Tvr
