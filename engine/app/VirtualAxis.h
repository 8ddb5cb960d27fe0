#pragma once

#include "engine/core/Handle.h"
#include "engine/core/StringObject.h"

#include <cstdint>

namespace Tvr
{
// A named game input read from controller axes, one bit each; invert reverses the sign of its value.
struct VirtualAxis
{
    Handle<StringObject> name;
    uint64_t identifier = 0;
    // 0 ... 3; users see 1 ... 4.
    uint32_t controllerIndex = 0;
    uint64_t controllerAxes = 0;
    bool invert = false;
};
} // namespace Tvr
