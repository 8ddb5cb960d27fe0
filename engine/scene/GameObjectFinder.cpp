/*
 * Finds objects by persistent identifier with a binary search over keys sorted once, at
 * construction. Identifiers are copied then, so an object renumbered later is still found under
 * its old one.
 */
#include "engine/scene/GameObjectFinder.h"

#include "engine/scene/GameObject.h"

#include <algorithm>
#include <utility>

namespace Tvr
{
ListGameObjectFinder::ListGameObjectFinder(const std::vector<Handle<GameObject>>& objects)
{
    // One walk over the objects copies each handle and reads its identifier together.
    mObjects.reserve(objects.size());
    mKeys.reserve(objects.size());
    for (const Handle<GameObject>& object : objects)
    {
        if (object.Get() != nullptr)
        {
            // Must precede the push: the size is then the index the handle is about to take. For
            // {a, null, b}, b gets 1.
            mKeys.push_back({object->GetPersistentIdentifier(), mObjects.size()});
            mObjects.push_back(object);
        }
    }
    std::sort(mKeys.begin(), mKeys.end());
}

Handle<GameObject> ListGameObjectFinder::FindByIdentifier(uint64_t identifier) const
{
    const auto it = std::lower_bound(mKeys.begin(), mKeys.end(), identifier,
                                     [](const Key& key, uint64_t value) { return key.identifier < value; });
    // The search may stop at a larger key: with 3 and 7 stored, 5 lands on 7 and yields an empty
    // handle.
    if (it != mKeys.end() && it->identifier == identifier)
    {
        return mObjects[it->position];
    }
    return Handle<GameObject>();
}
} // namespace Tvr
