#pragma once

#include "engine/sequence/ActionKind.h"

#include <cstdint>

namespace Tvr
{
// Points an object channel at an object: the running script's "(current object)" or one of the scene's
// colour channels. An empty result clears the channel.
class SetCurrentObjectAction : public ActionKind<SetCurrentObjectAction, MakeTypeID("STCO")>
{
public:
    static const SettingTable<SetCurrentObjectAction>& Settings();

    void Run() override;

    Handle<StringObject> GetSummary() override;

    const Handle<GameObjectReference>& GetTarget() const { return mTarget; }
    void SetChannel(int32_t channel) { mChannel = channel; }
    int32_t GetChannel() const { return mChannel; }

private:
    Handle<GameObjectReference> mTarget;
    int32_t mChannel = 2;
};
} // namespace Tvr
