/*
 * Rebuilds the camera's shake offset from zero each frame. Process advances each playing shake by
 * its object's clock delta, adds its offset to the one held by the camera manager, and rewinds it
 * when complete. Without a time manager the offset stays at zero.
 */
#include "engine/processors/ScreenShakeProcessor.h"

#include "engine/app/AppRoot.h"
#include "engine/components/ScreenShakeComponent.h"
#include "engine/core/TimeManager.h"
#include "engine/game/CameraManager.h"
#include "engine/processors/ProcessorsInternal.h"
#include "engine/scene/GameObject.h"

namespace Tvr
{
void ScreenShakeProcessor::Process()
{
    const Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    const Handle<CameraManager> manager = root.Valid() ? root->GetCameraManager() : Handle<CameraManager>();
    if (!manager.Valid())
    {
        return;
    }
    // Every frame starts from rest, so the offset returns to zero once no shake plays.
    manager->SetShakeOffset(Vector2::ZERO);
    const int count = GetPairCount();
    const Handle<TimeManager> time = FindTimeManager(GetPool());
    for (int i = 0; time.Valid() && i < count && i < GetPairCount(); ++i)
    {
        const ComponentPair& pair = componentPairs[static_cast<size_t>(i)];
        ScreenShakeComponent* shake = ComponentAs<ScreenShakeComponent>(pair.first);
        if (shake == nullptr || !pair.second.Valid() || !pair.second->GetEnabled() || !shake->Playing())
        {
            continue;
        }
        shake->Advance(GetObjectClockDelta(*pair.second.Get(), *time.Get()));
        // Added, not assigned, so that shakes overlap: offsets of 3 and -1 leave 2.
        manager->SetShakeOffset(manager->GetShakeOffset() + shake->GetShakeOffset());
        // Rewound only after its offset was added, so the last step still counts.
        if (shake->Complete())
        {
            shake->Rewind();
        }
    }
}
} // namespace Tvr
