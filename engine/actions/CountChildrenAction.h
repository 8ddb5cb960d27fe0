#pragma once

#include "engine/data/ValueReference.h"
#include "engine/sequence/ActionKind.h"

#include <cstdint>

namespace Tvr
{
// Stores the number of an object's direct children in a variable.
class CountChildrenAction : public ActionKind<CountChildrenAction, MakeTypeID("ATCC")>
{
public:
    static const SettingTable<CountChildrenAction>& Settings();

    void Run() override;

    Handle<StringObject> GetSummary() override;

    ValueReference& GetCountTarget() { return mCountTarget; }
    const Handle<GameObjectReference>& GetObject() const { return mObject; }

private:
    ValueReference mCountTarget;
    Handle<GameObjectReference> mObject;
};
} // namespace Tvr
