#include "engine/scene/GameObjectFinder.h"

#include "engine/scene/GameObject.h"

#include <algorithm>
#include <utility>

namespace Tvr
{
ListGameObjectFinder::ListGameObjectFinder(const std::vector<Handle<GameObject>>& objects)
{
    // Sorted as identifier and position pairs, so that the handles are copied once and never moved
    // about: the order is that of a stable sort by identifier.
    std::vector<std::pair<uint64_t, size_t>> order;
    order.reserve(objects.size());
    for (size_t i = 0; i < objects.size(); ++i)
    {
        if (objects[i].Get() != nullptr)
        {
            order.emplace_back(objects[i]->GetPersistentIdentifier(), i);
        }
    }
    std::sort(order.begin(), order.end());
    mObjects.reserve(order.size());
    for (const auto& [identifier, position] : order)
    {
        mObjects.push_back(objects[position]);
    }
}

Handle<GameObject> ListGameObjectFinder::FindByIdentifier(uint64_t identifier) const
{
    auto it = std::lower_bound(mObjects.begin(), mObjects.end(), identifier,
                               [](const Handle<GameObject>& object, uint64_t value)
                               { return object->GetPersistentIdentifier() < value; });
    if (it != mObjects.end() && (*it)->GetPersistentIdentifier() == identifier)
    {
        return *it;
    }
    return Handle<GameObject>();
}
} // namespace Tvr
