#include "engine/processors/PhysicsProcessor.h"

#include "engine/components/PhysicsComponent.h"
#include "engine/processors/ProcessorsInternal.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/PhysicsManager.h"

namespace Tvr
{
void PhysicsProcessor::Init()
{
    const Handle<PhysicsManager> physics = PhysicsManager::GetForPool(GetPool());
    if (physics.Valid())
    {
        physics->CreateWorld();
    }
}

void PhysicsProcessor::Process()
{
    const Handle<PhysicsManager> physics = PhysicsManager::GetForPool(GetPool());
    if (!physics.Valid())
    {
        return;
    }
    const b2WorldId world = physics->GetWorld();
    mComponents.resize(componentPairs.size());
    for (size_t i = 0; i < componentPairs.size(); ++i)
    {
        PhysicsComponent* component = ComponentAs<PhysicsComponent>(componentPairs[i].first);
        mComponents[i] = component;
        const Handle<GameObject>& object = componentPairs[i].second;
        if (component == nullptr || !object.Valid())
        {
            continue;
        }
        const b2BodyId body = component->GetBodyId();
        // A body made now is left alone for the rest of this turn: it is synced from the next frame on.
        if (!b2Body_IsValid(body))
        {
            component->CreateBody(world, object);
            continue;
        }
        const bool enabled = object->GetEnabled();
        if (b2Body_IsEnabled(body) != enabled)
        {
            if (enabled)
            {
                b2Body_Enable(body);
            }
            else
            {
                b2Body_Disable(body);
            }
        }
        if (enabled)
        {
            component->SyncBody(object, *physics);
        }
    }
    physics->RunFrame();
    // Stepping touches no pairs, so the list still matches the components looked up above.
    for (size_t i = 0; i < componentPairs.size() && i < mComponents.size(); ++i)
    {
        if (mComponents[i] != nullptr && componentPairs[i].second.Valid())
        {
            mComponents[i]->UpdateTransform(componentPairs[i].second, *physics);
        }
    }
}
} // namespace Tvr
