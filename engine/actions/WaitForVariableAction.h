#pragma once

#include "engine/core/ObjectTracker.h"
#include "engine/data/ValueReference.h"
#include "engine/sequence/Action.h"

#include <cstdint>

namespace Tvr
{
// Holds its sequence until a variable compares with a value in the chosen way, checked every frame.
class WaitForVariableAction : public Action
{
public:
    WaitForVariableAction();

    static Object* Factory(int pool) { return ObjectTracker::CreateObject<WaitForVariableAction>(pool); }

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

    ValueReference& GetVariable() { return mVariable; }
    ValueReference& GetValue() { return mValue; }
    void SetComparison(uint32_t comparison) { mComparison = comparison; }

private:
    ValueReference mVariable;
    ValueReference mValue;
    uint32_t mComparison = 0;
};
} // namespace Tvr
