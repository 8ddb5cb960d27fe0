#include "engine/processors/ProcessorsInternal.h"

#include "engine/app/AppRoot.h"
#include "engine/core/TimeManager.h"
#include "engine/scene/GameObject.h"

namespace Tvr
{
float GetObjectClockDelta(const GameObject& object, int pool)
{
    uint64_t clock = object.GetClockIdentifier();
    for (Handle<GameObject> walk = object.GetParent(); clock == 0 && walk.Valid(); walk = walk->GetParent())
    {
        clock = walk->GetClockIdentifier();
    }
    const Handle<AppRoot> root = AppRoot::GetInstance(pool);
    const Handle<TimeManager> time = root.Valid() ? root->GetTimeManager() : Handle<TimeManager>();
    return time.Valid() ? static_cast<float>(time->GetClock(clock).mDelta) : 0.0f;
}
} // namespace Tvr
