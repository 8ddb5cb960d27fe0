#include "engine/app/LoopbackBus.h"

namespace Tvr
{
void LoopbackBus::SetCurrentTimeMs(uint64_t milliseconds)
{
    if (milliseconds < mCurrentTimeMs)
    {
        return;
    }
    mCurrentTimeMs = milliseconds;
    // Queued packets whose delivery time has come are delivered here once the bus carries packets.
}
} // namespace Tvr
