#include "engine/processors/ProcessorsInternal.h"

#include "engine/app/AppRoot.h"
#include "engine/core/TimeManager.h"
#include "engine/scene/GameObject.h"

namespace Tvr
{
Handle<TimeManager> FindTimeManager(int pool)
{
    const Handle<AppRoot> root = AppRoot::GetInstance(pool);
    return root.Valid() ? root->GetTimeManager() : Handle<TimeManager>();
}

uint64_t GetObjectClockIdentifier(const GameObject& object)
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

float GetObjectClockDelta(const GameObject& object, TimeManager& time)
{
    return static_cast<float>(time.GetClock(GetObjectClockIdentifier(object)).mDelta);
}

float GetObjectClockDelta(const GameObject& object, int pool)
{
    const Handle<TimeManager> time = FindTimeManager(pool);
    return time.Valid() ? GetObjectClockDelta(object, *time.Get()) : 0.0f;
}
} // namespace Tvr
