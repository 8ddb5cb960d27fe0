#pragma once

#include "engine/core/ObjectTracker.h"
#include "engine/data/ValueReference.h"
#include "engine/sequence/Action.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tvr
{
// Copies the current value of one of the project's virtual axes into a variable, once, when it runs.
class ControllerAxisAction : public Action
{
public:
    ControllerAxisAction();

    static Object* Factory(int pool) { return ObjectTracker::CreateObject<ControllerAxisAction>(pool); }

    void Init() override;
    // Takes its names back from the shared description, which would point at freed text otherwise.
    void Shutdown() override;
    void Run() override;
    void Update() override {}
    bool Blocking() override { return false; }
    bool Complete() override { return true; }

    FieldInstance* GetInfo(bool duplicate) override;
    void UpdateInfo(const FieldInstance* fields) override;
    // Offers the project's virtual axes by name.
    const ActionDescription* Describe() override;
    void Serialize(const Handle<Archive>& archive, int parent, bool playerForm) const override;
    void Deserialize(const Handle<Archive>& archive, int entry) override;
    Handle<StringObject> GetSummary() override;

    uint64_t GetAxis() const { return mAxis; }
    void SetAxis(uint64_t axis) { mAxis = axis; }
    ValueReference& GetTarget() { return mTarget; }
    const std::vector<std::string>& GetAxisNames() const { return mAxisNames; }

private:
    uint64_t mAxis = 0;
    ValueReference mTarget;
    // What the last Describe offered; the shared description points into it.
    std::vector<std::string> mAxisNames;
    std::vector<const char*> mAxisNamePointers;
};
} // namespace Tvr
