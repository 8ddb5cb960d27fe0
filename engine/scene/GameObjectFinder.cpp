#include "engine/scene/GameObjectFinder.h"

#include "engine/scene/GameObject.h"

#include <algorithm>

namespace Tvr
{
ListGameObjectFinder::ListGameObjectFinder(const std::vector<Handle<GameObject>>& objects)
{
    mObjects.reserve(objects.size());
    for (const Handle<GameObject>& object : objects)
    {
        if (object.Get() != nullptr)
        {
            mObjects.push_back(object);
        }
    }
    std::stable_sort(mObjects.begin(), mObjects.end(), IdentifierSort);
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
