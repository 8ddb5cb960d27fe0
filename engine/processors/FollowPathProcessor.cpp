#include "engine/processors/FollowPathProcessor.h"

#include "engine/components/FollowPathComponent.h"
#include "engine/processors/ProcessorsInternal.h"
#include "engine/scene/GameObject.h"

namespace Tvr
{
void FollowPathProcessor::Process()
{
    const int count = GetPairCount();
    const int pool = GetPool();
    for (int i = 0; i < count && i < GetPairCount(); ++i)
    {
        const ComponentPair pair = componentPairs[static_cast<size_t>(i)];
        const Handle<FollowPathComponent> follower(ComponentAs<FollowPathComponent>(pair.first));
        const Handle<GameObject>& object = pair.second;
        if (!follower.Valid() || !object.Valid())
        {
            continue;
        }
        const bool enabled = object->GetEnabled();
        if (enabled && follower->Playing())
        {
            follower->Advance(GetObjectClockDelta(*object.Get(), pool));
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
