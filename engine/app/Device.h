#pragma once

#include "engine/core/Object.h"
#include "engine/core/Vector2.h"

#include <cstdint>

namespace Tvr
{
// The host's window as the engine instance sees it.
class Device : public Object
{
public:
    void Init() override;

    Vector2 GetWindowSize() const { return mWindowSize; }
    // The time manager's frame counter when the window size last changed.
    uint32_t GetWindowSizeFrame() const { return mWindowSizeFrame; }

private:
    Vector2 mWindowSize;
    uint32_t mWindowSizeFrame = 0;
};
} // namespace Tvr
