#pragma once
// The ten variables through which every game object shows its transform ("This/X Position" and so on).
// Their values are not stored: the variable database calls these functions with the object's owner
// reference whenever one is read or written.

#include "engine/core/Handle.h"

#include <cstdint>

namespace Tvr
{
class GameObjectReference;

enum class ProxyVariable : uint64_t
{
    XPosition = 1,
    YPosition = 2,
    XScale = 3,
    YScale = 4,
    Rotation = 5,
    LocalXPosition = 6,
    LocalYPosition = 7,
    LocalXScale = 8,
    LocalYScale = 9,
    LocalRotation = 10,
};

constexpr uint64_t kFirstProxyVariable = 1;
constexpr uint64_t kLastProxyVariable = 10;

// The variable's name, null outside 1 to 10.
const char* GetProxyVariableName(uint64_t identifier);

// 0 when the owner names no object of the pool's current scene or the identifier is no proxy variable.
double GetGameObjectProxyVariable(uint64_t identifier, Handle<GameObjectReference> owner, int pool);
// Writes through the object's transform; does nothing where the getter would find no object.
void SetGameObjectProxyVariable(double value, uint64_t identifier, Handle<GameObjectReference> owner, int pool);
} // namespace Tvr
