#include "engine/scene/ComponentProcessor.h"

#include "engine/scene/GameComponent.h"
#include "engine/scene/GameObject.h"

namespace Tvr
{
ComponentProcessor::~ComponentProcessor() = default;

void ComponentProcessor::Add(const Handle<GameComponent>& component, const Handle<GameObject>& object)
{
    componentPairs.emplace_back(component, object);
}

void ComponentProcessor::Remove(const Handle<GameComponent>& component, const Handle<GameObject>& object)
{
    for (auto it = componentPairs.begin(); it != componentPairs.end(); ++it)
    {
        if (it->first.Equal(component) && it->second.Equal(object))
        {
            componentPairs.erase(it);
            return;
        }
    }
}

Handle<GameObject> ComponentProcessor::GetObjectAt(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= componentPairs.size())
    {
        return Handle<GameObject>();
    }
    return componentPairs[static_cast<size_t>(index)].second;
}
} // namespace Tvr
