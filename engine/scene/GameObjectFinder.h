#pragma once

#include "engine/core/Handle.h"

#include <cstdint>
#include <vector>

namespace Tvr
{
class GameObject;

// Finds a game object by persistent identifier, to reconnect parents after reading.
class GameObjectFinder
{
public:
    virtual ~GameObjectFinder() = default;
    // Empty when not found.
    virtual Handle<GameObject> FindByIdentifier(uint64_t identifier) const = 0;
};

// Searches a fixed set of objects, kept sorted by persistent identifier so that each look-up is a
// binary search: reconnecting n loaded objects costs n log n, not n squared.
class ListGameObjectFinder : public GameObjectFinder
{
public:
    // Copies the objects; empty handles are left out. Among equal identifiers the first stays first.
    explicit ListGameObjectFinder(const std::vector<Handle<GameObject>>& objects);

    Handle<GameObject> FindByIdentifier(uint64_t identifier) const override;

    const std::vector<Handle<GameObject>>& GetObjects() const { return mObjects; }

private:
    std::vector<Handle<GameObject>> mObjects;
};
} // namespace Tvr
