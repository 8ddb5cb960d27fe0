#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Object.h"

namespace Tvr
{
class VariableDatabase;

// Runs the action sequences of an engine instance.
class ActionMonitor : public Object
{
private:
    // The proxy variables of the running action's parameters and return value.
    Handle<VariableDatabase> mParameterDatabase;
};
} // namespace Tvr
