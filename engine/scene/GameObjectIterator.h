#pragma once

#include "engine/core/Handle.h"

#include <cstdint>
#include <set>

namespace Tvr
{
class GameObject;

// Orders game-object handles by engine identifier.
struct GameObjectHandleLess
{
    bool operator()(const Handle<GameObject>& a, const Handle<GameObject>& b) const
    {
        return a.GetUniqueID() < b.GetUniqueID();
    }
};

using GameObjectSet = std::set<Handle<GameObject>, GameObjectHandleLess>;

// A pre-order walk over the trees of a set of objects: an object, then each child with its whole
// subtree, then the next sibling. Members of the set that have a parent are reached through it and not
// started from again. The set must outlive the iterator and stay unchanged while it walks.
class GameObjectIterator
{
public:
    explicit GameObjectIterator(const GameObjectSet* roots);

    // The next object, or an empty handle once the walk is over (and on every call after that).
    Handle<GameObject> GetNext();

private:
    void AdvanceRoot();

    const GameObjectSet* mRoots = nullptr;
    Handle<GameObject> mCurrent;
    int32_t mChildCursor = -1;
    GameObjectSet::const_iterator mRootPosition;
    bool mStarted = false;
};
} // namespace Tvr
