#pragma once

#include "engine/core/Handle.h"
#include "engine/network/ActionRPCManager.h"

namespace Tvr
{
class GameObject;

// The remote-trigger manager of an engine instance: fires received triggers in the instance's current
// scene, through the action libraries of the target and, by scope, its parents and children.
class SceneActionRPCManager : public ActionRPCManager
{
public:
    void FireNamedTrigger(uint64_t objectIdentifier, const char* name, const double* values, int count,
                          TriggerScope scope) override;
    // Runs every sequence stored under the name (any case) in the object's action libraries that is
    // not already running.
    void FireOnObject(const Handle<GameObject>& object, const char* name, const double* values, int count);
};
} // namespace Tvr
