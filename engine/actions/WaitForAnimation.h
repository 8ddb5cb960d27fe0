#pragma once

#include "engine/core/ObjectTracker.h"
#include "engine/sequence/Action.h"

#include <cstdint>

namespace Tvr
{
// Holds its sequence while a one-pass animation component plays on the target (and, when asked, on any
// object below it). Looks afresh at every check, so animations started meanwhile hold it too.
class WaitForAnimation : public Action
{
public:
    WaitForAnimation();

    static Object* Factory(int pool) { return ObjectTracker::CreateObject<WaitForAnimation>(pool); }

    void Init() override;
    void Run() override {}
    void Update() override {}
    bool Blocking() override { return true; }
    bool Complete() override;

    FieldInstance* GetInfo(bool duplicate) override;
    void UpdateInfo(const FieldInstance* fields) override;
    void Serialize(const Handle<Archive>& archive, int parent, bool playerForm) const override;
    void Deserialize(const Handle<Archive>& archive, int entry) override;
    Handle<StringObject> GetSummary() override;

    const Handle<GameObjectReference>& GetTarget() const { return mTarget; }
    void SetIncludeChildren(bool include) { mIncludeChildren = include ? 1 : 0; }

private:
    Handle<GameObjectReference> mTarget;
    uint8_t mIncludeChildren = 0;
};
} // namespace Tvr
