#pragma once

#include "engine/sequence/ActionKind.h"

#include <cstdint>

namespace Tvr
{
// Switches an object on or off (or toggles it) and starts the "Enabled" or "Disabled" event sequences of
// the object and of its descendants that are switched on themselves.
class SetEnabledAction : public ActionKind<SetEnabledAction, MakeTypeID("STEN")>
{
public:
    static const SettingTable<SetEnabledAction>& Settings();

    enum Command : int32_t
    {
        Enable = 0,
        Disable = 1,
        Toggle = 2,
    };

    void Run() override;

    Handle<StringObject> GetSummary() override;

    // Starts the object's matching event sequences and those of its descendants; with descendant set, an
    // object whose own flag is off is skipped with its subtree.
    static void SendEventToChildren(const Handle<GameObject>& object, bool enabled, bool descendant);

    const Handle<GameObjectReference>& GetTarget() const { return mTarget; }
    int32_t GetCommand() const { return mCommand; }
    void SetCommand(int32_t command) { mCommand = command; }

private:
    Handle<GameObjectReference> mTarget;
    int32_t mCommand = Enable;
};
} // namespace Tvr
