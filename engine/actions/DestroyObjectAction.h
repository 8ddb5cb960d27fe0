#pragma once

#include "engine/core/ObjectTracker.h"
#include "engine/sequence/Action.h"

namespace Tvr
{
// Removes an object and its subtree from the current scene; while the scene runs a frame the removal
// takes effect at the frame's end.
class DestroyObjectAction : public Action
{
public:
    DestroyObjectAction();

    static Object* Factory(int pool) { return ObjectTracker::CreateObject<DestroyObjectAction>(pool); }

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

private:
    Handle<GameObjectReference> mTarget;
};
} // namespace Tvr
