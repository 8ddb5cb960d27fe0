#pragma once

#include "engine/core/ObjectTracker.h"
#include "engine/sequence/Action.h"

#include <cstdint>

namespace Tvr
{
// Holds its sequence until a text box has finished typing its current page.
class WaitForText : public Action
{
public:
    WaitForText();

    static Object* Factory(int pool) { return ObjectTracker::CreateObject<WaitForText>(pool); }

    void Init() override;
    void Run() override {}
    void Update() override {}
    bool Blocking() override { return true; }
    // Asked afresh on every call; true at once without a resolvable text box.
    bool Complete() override;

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
