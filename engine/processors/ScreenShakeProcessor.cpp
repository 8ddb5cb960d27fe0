#include "engine/processors/ScreenShakeProcessor.h"

#include "engine/app/AppRoot.h"
#include "engine/components/ScreenShakeComponent.h"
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
    for (int i = 0; i < count && i < GetPairCount(); ++i)
    {
        const ComponentPair pair = componentPairs[static_cast<size_t>(i)];
        const Handle<ScreenShakeComponent> shake(ComponentAs<ScreenShakeComponent>(pair.first));
        if (!shake.Valid() || !pair.second.Valid() || !pair.second->GetEnabled() || !shake->Playing())
        {
            continue;
        }
        shake->Advance(GetObjectClockDelta(*pair.second.Get(), GetPool()));
        manager->SetShakeOffset(manager->GetShakeOffset() + shake->GetShakeOffset());
        if (shake->Complete())
        {
            shake->Rewind();
        }
    }
}
} // namespace Tvr
