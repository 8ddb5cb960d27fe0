#include "engine/scene/ObjectClock.h"

#include "engine/scene/GameObject.h"

namespace Tvr
{
uint64_t ResolveObjectClock(const GameObject& object)
{
    uint64_t clock = object.GetClockIdentifier();
    // Most objects are roots: no handle to a parent is taken for them.
    if (clock == 0 && object.GetParentID() != 0)
    {
        for (Handle<GameObject> walk = object.GetParent(); clock == 0 && walk.Valid(); walk = walk->GetParent())
        {
            clock = walk->GetClockIdentifier();
        }
    }
    return clock;
}
} // namespace Tvr
