#pragma once

#include "engine/sequence/ActionKind.h"

#include <cstdint>

namespace Tvr
{
// Holds its sequence until a text box has finished typing its current page.
class WaitForText : public ActionKind<WaitForText, MakeTypeID("ATWX")>
{
public:
    static const SettingTable<WaitForText>& Settings();

    void Init() override;
    void Run() override {}
    void Update() override {}
    bool Blocking() override { return true; }
    // Asked afresh on every call; true at once without a resolvable text box.
    bool Complete() override;

    Handle<StringObject> GetSummary() override;

    const Handle<GameObjectReference>& GetTarget() const { return mTarget; }

private:
    Handle<GameObjectReference> mTarget;
};
} // namespace Tvr
