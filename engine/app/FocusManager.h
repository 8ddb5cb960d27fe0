#pragma once

#include "engine/core/Object.h"

#include <cstdint>

namespace Tvr
{
// Which game object has the keyboard and controller focus.
class FocusManager : public Object
{
public:
    // Persistent identifier of the focused game object; 0 when nothing has focus.
    uint64_t GetFocusedObject() const { return mFocusedObject; }

private:
    uint64_t mFocusedObject = 0;
};
} // namespace Tvr
