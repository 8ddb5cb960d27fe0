/*
 * Drives the camera manager's pan and zoom from one enabled camera object per frame. The object's
 * world position is the pan target; with the speed limit on, each axis closes in on it by speed
 * times the object's clock delta. Zoom is applied at once, without a limit.
 */
#include "engine/processors/CameraProcessor.h"

#include "engine/app/AppRoot.h"
#include "engine/components/CameraComponent.h"
#include "engine/game/CameraManager.h"
#include "engine/processors/ProcessorsInternal.h"
#include "engine/scene/GameObject.h"

#include <algorithm>

namespace Tvr
{
namespace
{
// One axis moved toward the target by at most the step, never past it.
float Approach(float from, float to, float step)
{
    if (from > to)
    {
        // The clamp stops an overshoot: from 10 to 4 with step 5 gives 5, then 4 rather than 0.
        return std::max(from - step, to);
    }
    if (from < to)
    {
        return std::min(from + step, to);
    }
    return from;
}
} // namespace

void CameraProcessor::Process()
{
    // The last enabled camera wins: the walk goes from the last pair to the first.
    for (int i = GetPairCount() - 1; i >= 0; --i)
    {
        const ComponentPair& pair = componentPairs[static_cast<size_t>(i)];
        const Handle<CameraComponent> camera(ComponentAs<CameraComponent>(pair.first));
        if (!camera.Valid() || !pair.second.Valid() || !pair.second->GetEnabled())
        {
            continue;
        }
        const Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
        const Handle<CameraManager> manager = root.Valid() ? root->GetCameraManager() : Handle<CameraManager>();
        if (!manager.Valid())
        {
            return;
        }
        Vector2 target = pair.second->LocalToWorldSpace(Vector2::ZERO);
        if (camera->GetLimitCameraSpeed())
        {
            const Vector2 speed = camera->GetCameraSpeed();
            const float delta = GetObjectClockDelta(*pair.second.Get(), GetPool());
            // The step starts from the manager's current pan, so progress carries over between
            // frames without state kept here.
            const Vector2 pan = manager->GetPan();
            target = {Approach(pan.x, target.x, speed.x * delta), Approach(pan.y, target.y, speed.y * delta)};
        }
        manager->SetPan(target);
        manager->SetZoom(camera->GetZoomAmount());
        // Ends the walk at the first usable camera, so earlier pairs cannot overwrite its pan and
        // zoom.
        return;
    }
}
} // namespace Tvr
