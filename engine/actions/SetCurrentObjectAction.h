#pragma once

#include "engine/core/ObjectTracker.h"
#include "engine/sequence/Action.h"

#include <cstdint>

namespace Tvr
{
// Points an object channel at an object: the running script's "(current object)" or one of the scene's
// colour channels. An empty result clears the channel.
class SetCurrentObjectAction : public Action
{
public:
    SetCurrentObjectAction();

    static Object* Factory(int pool) { return ObjectTracker::CreateObject<SetCurrentObjectAction>(pool); }

    void Init() override;
    void Run() override;
    void Update() override {}
    bool Blocking() override { return false; }
    bool Complete() override { return true; }

    FieldInstance* GetInfo(bool duplicate) override;
    void UpdateInfo(const FieldInstance* fields) override;
    void Serialize(const Handle<Archive>& archive, int parent, bool playerForm) const override;
    void Deserialize(const Handle<Archive>& archive, int entry) override;
    Handle<StringObject> GetSummary() override;

    const Handle<GameObjectReference>& GetTarget() const { return mTarget; }
    void SetChannel(int32_t channel) { mChannel = channel; }
    int32_t GetChannel() const { return mChannel; }

private:
    Handle<GameObjectReference> mTarget;
    int32_t mChannel = 2;
};
} // namespace Tvr
