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

// Searches a fixed set of objects through a table of their identifiers sorted beside their positions, so
// that each look-up is a binary search over plain numbers: reconnecting n loaded objects costs n log n,
// not n squared, and touches no object but the one found.
class ListGameObjectFinder : public GameObjectFinder
{
public:
    // Copies the objects in the order given; empty handles are left out. Among equal identifiers the
    // first stays first.
    explicit ListGameObjectFinder(const std::vector<Handle<GameObject>>& objects);

    Handle<GameObject> FindByIdentifier(uint64_t identifier) const override;

    // The copied objects, in the order given: a loader walks this one copy instead of taking another.
    const std::vector<Handle<GameObject>>& GetObjects() const { return mObjects; }

private:
    struct Key
    {
        uint64_t identifier;
        size_t position;
        bool operator<(const Key& other) const
        {
            return identifier != other.identifier ? identifier < other.identifier : position < other.position;
        }
    };

    std::vector<Handle<GameObject>> mObjects;
    std::vector<Key> mKeys;
};
} // namespace Tvr
