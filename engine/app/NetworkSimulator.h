#pragma once

#include <cstdint>

namespace Tvr
{
// Decides, from a seeded xorshift32 generator, how late each packet of the loopback bus arrives and
// whether an unreliable one is lost. The same seed gives the same decisions, so tests can replay them.
class NetworkSimulator
{
public:
    struct Profile
    {
        uint32_t latencyMs = 0;
        uint32_t jitterMs = 0;
        float dropChance = 0.0f;
        bool allowReorder = false;
    };

    // Reliable packets use only the latency and jitter of their profile: they are never lost or reordered.
    struct Config
    {
        Profile reliable;
        Profile unreliable;
        uint32_t seed = 1;
    };

    NetworkSimulator() : NetworkSimulator(Config()) {}
    explicit NetworkSimulator(const Config& config);

    // Restarts the generator only when the seed changes.
    void SetConfig(const Config& config);
    Config GetConfig() const { return mConfig; }

    uint32_t NextU32();
    // In [0, 1): the top 24 bits of the next state.
    float NextFloat01();
    // 0 without advancing for n 0.
    uint32_t NextU32InRange(uint32_t n);

private:
    Config mConfig;
    uint32_t mRngState = 1;
};
} // namespace Tvr
