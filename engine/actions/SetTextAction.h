#pragma once

#include "engine/sequence/ActionKind.h"

#include <cstdint>
#include <string>

namespace Tvr
{
// Shows the text stored under a key of the current text database in a text box; with its wait flag the
// sequence waits until the box has typed all of it out.
class SetTextAction : public ActionKind<SetTextAction, MakeTypeID("ATST")>
{
public:
    static const SettingTable<SetTextAction>& Settings();

    void Run() override;
    bool Blocking() override { return mWait == 1; }
    bool Complete() override;

    const ActionDescription* Describe() override;
    Handle<StringObject> GetSummary() override;

    const std::string& GetKey() const { return mKey; }
    void SetKey(const std::string& key) { mKey = key; }
    const Handle<GameObjectReference>& GetTarget() const { return mTarget; }
    bool GetWait() const { return mWait == 1; }
    void SetWait(bool wait) { mWait = wait ? 1 : 0; }

private:
    std::string mKey;
    Handle<GameObjectReference> mTarget;
    uint8_t mWait = 0;
};
} // namespace Tvr
