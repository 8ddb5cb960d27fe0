/*
 * Works in two passes over the navigation pairs: the first replans paths and notes arrivals, the
 * second takes the finished components off their objects.
 */
#include "engine/processors/NavigationProcessor.h"

#include "engine/components/NavigationComponent.h"
#include "engine/processors/ProcessorsInternal.h"
#include "engine/scene/GameObject.h"

#include <vector>

namespace Tvr
{
void NavigationProcessor::Process()
{
    std::vector<ComponentPair> arrived;
    for (size_t i = 0; i < componentPairs.size(); ++i)
    {
        NavigationComponent* component = ComponentAs<NavigationComponent>(componentPairs[i].first);
        const Handle<GameObject>& object = componentPairs[i].second;
        if (component == nullptr || !object.Valid() || !object->GetEnabled())
        {
            continue;
        }
        component->RebuildPathIfSpaceChanged(object);
        // Asked after the rebuild, so arrival is judged against the path as it now stands.
        if (component->Arrived(object))
        {
            // The pair is copied, so the second pass does not depend on positions in a list that
            // removal reorders.
            arrived.push_back(componentPairs[i]);
        }
    }
    for (const ComponentPair& pair : arrived)
    {
        const Handle<GameComponent> component(static_cast<GameComponent*>(pair.first.Get()));
        pair.second->RemoveComponent(component);
    }
}
} // namespace Tvr
