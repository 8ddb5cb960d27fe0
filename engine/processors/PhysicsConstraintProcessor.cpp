#include "engine/processors/PhysicsConstraintProcessor.h"

#include "engine/components/PhysicsConstraintComponent.h"
#include "engine/processors/ProcessorsInternal.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/PhysicsManager.h"

namespace Tvr
{
void PhysicsConstraintProcessor::Process()
{
    const Handle<PhysicsManager> physics = PhysicsManager::GetForPool(GetPool());
    if (!physics.Valid())
    {
        return;
    }
    const b2WorldId world = physics->GetWorld();
    for (size_t i = 0; i < componentPairs.size(); ++i)
    {
        PhysicsConstraintComponent* component = ComponentAs<PhysicsConstraintComponent>(componentPairs[i].first);
        const Handle<GameObject>& object = componentPairs[i].second;
        if (component != nullptr && object.Valid() && !component->JointValid() && object->GetEnabled())
        {
            component->CreateJoint(object, world);
        }
    }
}
} // namespace Tvr
