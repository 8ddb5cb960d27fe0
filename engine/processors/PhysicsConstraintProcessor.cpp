#include "engine/processors/PhysicsConstraintProcessor.h"

#include "engine/app/AppRoot.h"
#include "engine/components/PhysicsConstraintComponent.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/PhysicsManager.h"

namespace Tvr
{
void PhysicsConstraintProcessor::Process()
{
    const Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    const Handle<PhysicsManager> physics = root.Valid() ? root->GetPhysicsManager() : Handle<PhysicsManager>();
    if (!physics.Valid())
    {
        return;
    }
    const b2WorldId world = physics->GetWorld();
    for (size_t i = 0; i < componentPairs.size(); ++i)
    {
        PhysicsConstraintComponent* component =
            dynamic_cast<PhysicsConstraintComponent*>(componentPairs[i].first.Get());
        const Handle<GameObject>& object = componentPairs[i].second;
        if (component != nullptr && object.Valid() && !component->JointValid() && object->GetEnabled())
        {
            component->CreateJoint(object, world);
        }
    }
}
} // namespace Tvr
