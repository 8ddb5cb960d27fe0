#pragma once

#include "engine/data/ValueReference.h"
#include "engine/sequence/ActionKind.h"

#include <cstdint>
#include <vector>

namespace Tvr
{
// Applies one function (shuffle, sort, fill, randomize) to the values of a list of variables or to the
// world positions of a list of objects.
class ManipulateVariablesAction : public ActionKind<ManipulateVariablesAction, MakeTypeID("ATMV")>
{
public:
    static constexpr int kMaxEntries = 256;

    static const SettingTable<ManipulateVariablesAction>& Settings();

    void Init() override;
    void Run() override;

    Handle<StringObject> GetSummary() override;

    void RunVariableManipulation();
    void RunObjectManipulation();

    std::vector<ValueReference>& GetVariables() { return mVariables; }
    // Appends a monitored reference holding the value.
    void AddObject(uint64_t referenceValue);
    const std::vector<Handle<GameObjectReference>>& GetObjects() const { return mObjects; }
    void SetMethod(uint32_t method) { mMethod = method; }
    void SetOperation(uint32_t operation) { mOperation = operation; }
    void SetAxis(uint32_t axis) { mAxis = axis; }
    ValueReference& GetStart() { return mStart; }
    ValueReference& GetIncrement() { return mIncrement; }
    ValueReference& GetRandomMin() { return mRandomMin; }
    ValueReference& GetRandomMax() { return mRandomMax; }

private:
    std::vector<ValueReference> mVariables;
    std::vector<Handle<GameObjectReference>> mObjects;
    uint32_t mMethod = 0;
    uint32_t mOperation = 0;
    uint32_t mAxis = 2;
    ValueReference mStart;
    ValueReference mIncrement;
    ValueReference mRandomMin;
    ValueReference mRandomMax;
};
} // namespace Tvr
