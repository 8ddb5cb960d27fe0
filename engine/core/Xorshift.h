#pragma once

#include <cstdint>

namespace Tvr
{
// One step of the 32-bit xorshift generator (shifts 13, 17, 5): the state moves on and is returned. A state
// of 0 never moves, so seeds must not be 0.
constexpr uint32_t NextXorshift32(uint32_t& state)
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}
} // namespace Tvr
