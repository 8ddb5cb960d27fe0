#pragma once

#include "engine/core/ObjectTracker.h"
#include "engine/sequence/Action.h"

namespace Tvr
{
// Re-parents an object keeping its place in the world; an unresolved parent makes it a root. A parent
// inside the object's own subtree is refused.
class SetParentAction : public Action
{
public:
    SetParentAction();

    static Object* Factory(int pool) { return ObjectTracker::CreateObject<SetParentAction>(pool); }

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
    const Handle<GameObjectReference>& GetNewParent() const { return mParent; }

private:
    Handle<GameObjectReference> mTarget;
    Handle<GameObjectReference> mParent;
};
} // namespace Tvr
