#include "engine/processors/FollowPathProcessor.h"

#include "engine/components/FollowPathComponent.h"
#include "engine/core/TimeManager.h"
#include "engine/processors/ProcessorsInternal.h"
#include "engine/scene/GameObject.h"

namespace Tvr
{
void FollowPathProcessor::Process()
{
    const int count = GetPairCount();
    const Handle<TimeManager> time = FindTimeManager(GetPool());
    if (count < 1 || !time.Valid())
    {
        return;
    }
    for (int i = 0; i < count && i < GetPairCount(); ++i)
    {
        // Moving objects adds and removes no pairs: the pair is read in place.
        const ComponentPair& pair = componentPairs[static_cast<size_t>(i)];
        FollowPathComponent* follower = ComponentAs<FollowPathComponent>(pair.first);
        GameObject* object = pair.second.Valid() ? pair.second.Get() : nullptr;
        if (follower == nullptr || object == nullptr)
        {
            continue;
        }
        const bool enabled = object->GetEnabled();
        if (enabled && follower->Playing())
        {
            follower->Advance(GetObjectClockDelta(*object, *time.Get()));
            object->SetLocalPosition(object->WorldToLocalSpace(follower->GetValue()));
            if (follower->Complete())
            {
                follower->Reset();
            }
        }
        else if (!enabled && follower->GetRewindWhenDisabled())
        {
            // Every frame while disabled, so that the follow starts over once the object is enabled.
            follower->Rewind();
            follower->Play();
        }
    }
}
} // namespace Tvr
