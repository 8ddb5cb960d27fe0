#pragma once

#include "engine/sequence/ActionKind.h"

namespace Tvr
{
// Removes an object and its subtree from the current scene; while the scene runs a frame the removal
// takes effect at the frame's end.
class DestroyObjectAction : public ActionKind<DestroyObjectAction, MakeTypeID("KILO")>
{
public:
    static const SettingTable<DestroyObjectAction>& Settings();

    void Run() override;

    Handle<StringObject> GetSummary() override;

    const Handle<GameObjectReference>& GetTarget() const { return mTarget; }

private:
    Handle<GameObjectReference> mTarget;
};
} // namespace Tvr
