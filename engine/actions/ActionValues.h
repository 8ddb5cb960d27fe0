#pragma once
// Small readers shared by the action kinds: the running instance's scene and clocks, a guarded
// number-to-int conversion, and the child-entry fields of the kinds' archive entries with their
// fallbacks.

#include "engine/core/Color.h"
#include "engine/core/Handle.h"

#include <cstdint>

namespace Tvr
{
class Archive;
class GameObjectReference;
class Scene;
class ValueReference;

// The scene manager's current scene of the pool's engine instance; empty without one.
Handle<Scene> FindCurrentScene(int pool);
// Scaled seconds of one of the instance's clocks; 0 without a time manager.
double ClockElapsed(int pool, uint64_t clock);
// Scaled game seconds since the instance started; 0 without a time manager.
float GameSecondsSinceStart(int pool);

// Truncation towards zero, clamped to the int32 range; 0 for NaN.
int32_t TruncateToInt32(double value);

/* Children of an action's entry: the fallback when the child is missing or too short */
// Only bit 0 of the byte counts.
uint8_t ReadChildBit(const Archive& archive, int entry, int32_t tag, uint8_t fallback);
int32_t ReadChildInt32(const Archive& archive, int entry, int32_t tag, int32_t fallback);
// Fallback: the literal 0.
void ReadChildValueReference(const Archive& archive, int entry, int32_t tag, ValueReference& out, int pool);
// Fallback: 0 (not set).
void ReadChildObjectReference(const Archive& archive, int entry, int32_t tag,
                              const Handle<GameObjectReference>& reference);
// Four f32, red, green, blue, alpha; fallback opaque black.
Color ReadChildColor(const Archive& archive, int entry, int32_t tag);

void AddChildValueReference(Archive& archive, int entry, int32_t tag, const ValueReference& value);
void AddChildObjectReference(Archive& archive, int entry, int32_t tag, const Handle<GameObjectReference>& reference);
} // namespace Tvr

namespace Tvr
{
class GameObject;
class GameComponent;
// Whether the component is still on the object's component list (a handle alone keeps a removed
// component alive).
bool ObjectHoldsComponent(const Handle<GameObject>& object, const HandleBase& component);
} // namespace Tvr
