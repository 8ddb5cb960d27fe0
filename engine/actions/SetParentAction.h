#pragma once

#include "engine/sequence/ActionKind.h"

namespace Tvr
{
// Re-parents an object keeping its place in the world; an unresolved parent makes it a root. A parent
// inside the object's own subtree is refused.
class SetParentAction : public ActionKind<SetParentAction, MakeTypeID("ATSP")>
{
public:
    static const SettingTable<SetParentAction>& Settings();

    void Run() override;

    Handle<StringObject> GetSummary() override;

    const Handle<GameObjectReference>& GetTarget() const { return mTarget; }
    const Handle<GameObjectReference>& GetNewParent() const { return mParent; }

private:
    Handle<GameObjectReference> mTarget;
    Handle<GameObjectReference> mParent;
};
} // namespace Tvr
