#pragma once

#include "engine/data/ValueReference.h"
#include "engine/sequence/ActionKind.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tvr
{
// Copies the current value of one of the project's virtual axes into a variable, once, when it runs.
class ControllerAxisAction : public ActionKind<ControllerAxisAction, MakeTypeID("ACAX")>
{
public:
    static const SettingTable<ControllerAxisAction>& Settings();

    void Init() override;
    // Takes its names back from the shared description, which would point at freed text otherwise.
    void Shutdown() override;
    void Run() override;
    bool Blocking() override { return false; }

    // Offers the project's virtual axes by name.
    const ActionDescription* Describe() override;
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
