#pragma once

#include "engine/actions/TargetWaitAction.h"

#include <cstdint>

namespace Tvr
{
// Holds its sequence while trigger scripts of a target (and optionally its descendants) are running:
// "Trigger" Event Receivers, or the Action Library commands of one name. Who started them does not matter.
class WaitForTrigger : public TargetWaitAction<WaitForTrigger, MakeTypeID("ATTR")>
{
public:
    static const SettingTable<WaitForTrigger>& Settings();

    bool Complete() override;

    Handle<StringObject> GetSummary() override;

    void SetIncludeChildren(bool include) { mIncludeChildren = include ? 1 : 0; }
    void SetMode(int32_t mode) { mMode = mode; }
    // Null clears the name: a never-named action has no name string at all.
    void SetName(const char* name);
    const Handle<StringObject>& GetName() const { return mName; }

private:
    uint8_t mIncludeChildren = 0;
    Handle<StringObject> mName;
    int32_t mMode = 0;
};
} // namespace Tvr
