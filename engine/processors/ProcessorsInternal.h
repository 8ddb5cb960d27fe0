#pragma once
// Helpers shared by the processors of this folder.

#include "engine/core/Handle.h"
#include "engine/scene/GameComponent.h"

#include <cstdint>

namespace Tvr
{
class GameObject;
class TimeManager;

// The time manager of the pool's engine instance; empty without one. Processors take it once per pass.
Handle<TimeManager> FindTimeManager(int pool);

// The first non-zero clock identifier from the object up through its ancestors; 0 (the default clock)
// when none has one.
uint64_t GetObjectClockIdentifier(const GameObject& object);

// The last frame's delta, in seconds scaled by its time scale, of the object's clock: the first non-zero
// clock identifier from the object up through its ancestors, or the default clock 0 when none has one.
float GetObjectClockDelta(const GameObject& object, TimeManager& time);
// As above through the pool's time manager; 0 without one.
float GetObjectClockDelta(const GameObject& object, int pool);

// The pair's component as the processor's kind; null when another class was registered under its type.
template <class Kind> Kind* ComponentAs(const HandleBase& component)
{
    return component.Valid() ? dynamic_cast<Kind*>(static_cast<GameComponent*>(component.Get())) : nullptr;
}
} // namespace Tvr
