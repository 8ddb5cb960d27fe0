#pragma once
// The clock an object runs on, for the processors and the action monitor alike.

#include <cstdint>

namespace Tvr
{
class GameObject;

// The first non-zero clock identifier from the object up through its ancestors, or the default clock 0
// when none has one.
uint64_t ResolveObjectClock(const GameObject& object);
} // namespace Tvr
