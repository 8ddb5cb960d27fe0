#pragma once

#include "engine/core/ObjectTracker.h"
#include "engine/data/ValueReference.h"
#include "engine/sequence/Action.h"

#include <cstdint>

namespace Tvr
{
// Stores the number of an object's direct children in a variable.
class CountChildrenAction : public Action
{
public:
    CountChildrenAction();

    static Object* Factory(int pool) { return ObjectTracker::CreateObject<CountChildrenAction>(pool); }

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

    ValueReference& GetCountTarget() { return mCountTarget; }
    const Handle<GameObjectReference>& GetObject() const { return mObject; }

private:
    ValueReference mCountTarget;
    Handle<GameObjectReference> mObject;
};
} // namespace Tvr
