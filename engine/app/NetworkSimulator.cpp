/*
 * Draws repeatable pseudo-random numbers from one 32-bit state, so each draw shifts what later
 * callers get.
 */
#include "engine/app/NetworkSimulator.h"

#include "engine/core/Xorshift.h"

namespace Tvr
{
NetworkSimulator::NetworkSimulator(const Config& config) : mConfig(config)
{
    mRngState = config.seed != 0 ? config.seed : 1;
}

void NetworkSimulator::SetConfig(const Config& config)
{
    const bool restart = config.seed != mConfig.seed;
    mConfig = config;
    if (restart)
    {
        // xorshift never leaves 0, so a zero seed would freeze the generator.
        mRngState = config.seed != 0 ? config.seed : 1;
    }
}

uint32_t NetworkSimulator::NextU32()
{
    return NextXorshift32(mRngState);
}

float NetworkSimulator::NextFloat01()
{
    // The shift leaves 24 bits, which a float holds exactly, so the largest result is
    // 16777215/16777216 and never rounds up to 1.
    return static_cast<float>(NextU32() >> 8) * (1.0f / 16777216.0f);
}

uint32_t NetworkSimulator::NextU32InRange(uint32_t n)
{
    if (n == 0)
    {
        return 0;
    }
    return NextU32() % n;
}
} // namespace Tvr
