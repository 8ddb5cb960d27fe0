#pragma once

#include <cstdint>

namespace Tvr
{
// Which objects receive a named trigger, as the send-trigger action's "Search for receivers" offers
// it; one byte on the wire of remote triggers.
enum class TriggerScope : uint8_t
{
    TargetOnly = 0,
    Parents = 1,
    Children = 2,
    ParentsAndChildren = 3,
    NetworkBroadcast = 4,
};
} // namespace Tvr
