#pragma once
// Small conversions, lookups and archive readers the action kinds share.

#include "engine/core/Color.h"
#include "engine/core/DebugManager.h"
#include "engine/core/Handle.h"
#include "engine/core/NumberConversion.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace Tvr
{
class Archive;
class GameObject;
class GameObjectReference;
class HandleBase;
class Scene;
class ValueReference;

// The comparison methods of the logic actions: 0 "Equal", 1 "Not Equal", 2 "Greater Than", 3 "Less Than",
// 4 "Greater Than or Equal To", 5 "Less Than or Equal To". Both numbers are taken in single precision;
// equal means closer than 1e-5, and greater and less use no tolerance. Any other method never holds.
bool NumbersEqual(double a, double b);
bool CompareNumbers(double a, double b, uint32_t method);
// "Equal" ... "Less Than or Equal To"; null outside 0 ... 5.
const char* ComparisonName(uint32_t method);

// The scene manager's current scene of the pool's engine instance; empty when there is none.
Handle<Scene> FindCurrentScene(int pool);
// The current scene's object with that persistent identifier; empty for 0 or when it is not there.
Handle<GameObject> FindSceneObject(int pool, uint64_t persistentIdentifier);
// The object's name, or "????" for an empty handle or a nameless object.
const char* ObjectNameOrUnknown(const Handle<GameObject>& object);

// Writes one line to the debug log of the pool's engine instance; nothing where it keeps none.
void LogActionLine(int pool, const char* text, DebugTag tag);
// Whether the pool's engine instance keeps a debug log.
bool HasDebugLog(int pool);

// Scaled seconds of one of the instance's clocks; 0 without a time manager.
double ClockElapsed(int pool, uint64_t clock);
// Scaled game seconds since the instance started; 0 without a time manager.
float GameSecondsSinceStart(int pool);

/* An action's own entry, typed by its kind under the parent: the new entry, or -1 for an invalid archive
   or an entry that could not be added */
int AddActionEntry(const Handle<Archive>& archive, int32_t type, int parent, const void* value, size_t size);
template <class T> int AddActionEntry(const Handle<Archive>& archive, int32_t type, int parent, const T& value)
{
    static_assert(std::is_trivially_copyable_v<T>, "an entry holds a plain value");
    return AddActionEntry(archive, type, parent, &value, sizeof(T));
}
// The children form: one zero byte, the values in children.
int AddActionEntry(const Handle<Archive>& archive, int32_t type, int parent);
// The children form with the 'WAIT' flag as its first child.
int AddWaitingActionEntry(const Handle<Archive>& archive, int32_t type, int parent, uint8_t wait);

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
// Whether the component is still on the object's component list (a handle alone keeps a removed
// component alive).
bool ObjectHoldsComponent(const Handle<GameObject>& object, const HandleBase& component);
} // namespace Tvr
