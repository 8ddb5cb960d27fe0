#pragma once

#include <cstdint>

namespace Tvr
{
// The in-process network that play-in-editor players talk over. One per process, made on first use
// and never destroyed. Its clock is set from outside each frame, so delivery follows game time.
class LoopbackBus
{
public:
    // A time earlier than the current one is ignored: the bus clock only moves forward.
    void SetCurrentTimeMs(uint64_t milliseconds);
    uint64_t GetCurrentTimeMs() const { return mCurrentTimeMs; }

private:
    uint64_t mCurrentTimeMs = 0;
};
} // namespace Tvr
