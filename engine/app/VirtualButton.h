#pragma once

#include "engine/core/Handle.h"
#include "engine/core/StringObject.h"

#include <cstdint>

namespace Tvr
{
// A named game input bound to controller buttons, keys and mouse buttons, one bit each; it is held when
// any bound input is down, or all of them when requireAll is 1.
struct VirtualButton
{
    Handle<StringObject> name;
    uint64_t identifier = 0;
    // 0 ... 3; users see 1 ... 4.
    uint32_t controllerIndex = 0;
    uint64_t controllerButtons = 0;
    uint64_t keys = 0;
    uint64_t mouseButtons = 0;
    uint32_t requireAll = 0;
};
} // namespace Tvr
