/*
 * Holds a pan and zoom and turns them into what the host needs to draw the stage: a zoom factor
 * and a translation. The setters store first and then notify, so a callback that reads the value
 * back sees the new one. The conversions between stage and window space are inverses of each other
 * and leave the shake offset out; it reaches the host only through PanChanged.
 */
#include "engine/game/CameraManager.h"

#include "engine/app/AppRoot.h"
#include "engine/game/Device.h"

namespace Tvr
{
void CameraManager::Init()
{
    mZoom = 1.0f;
    NotifyZoom();
    ResetPan();
}

void CameraManager::SetZoomChangedCallback(Tvr_Callback_ZoomChanged callback)
{
    HostCallbacks::Set(&HostCallbacks::mZoomChanged, callback);
}

void CameraManager::SetPanCenterChangedCallback(Tvr_Callback_PanCenterChanged callback)
{
    HostCallbacks::Set(&HostCallbacks::mPanCenterChanged, callback);
}

void CameraManager::NotifyZoom() const
{
    if (const Tvr_Callback_ZoomChanged callback = HostCallbacks::Get().mZoomChanged; callback != nullptr)
    {
        callback(GetPool(), mZoom);
    }
}

Vector2 CameraManager::ViewportCenter() const
{
    const Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    if (!root.Valid())
    {
        return Vector2::ZERO;
    }
    const Handle<Device> device = root->GetDevice();
    return device.Valid() ? device->GetViewportCenter() : Vector2::ZERO;
}

void CameraManager::SetZoom(float zoom)
{
    if (zoom == 0.0f)
    {
        return;
    }
    mZoom = zoom;
    NotifyZoom();
}

void CameraManager::ResetZoom()
{
    mZoom = 1.0f;
    NotifyZoom();
}

void CameraManager::IncrementZoom(float factor, Vector2 point)
{
    const float zoom = factor * mZoom;
    // Taken under the old zoom, so it must come before mZoom changes. With centre and pan at 0,
    // zoom 1, factor 2 and point (100, 0), shown is (100, 0) and now is (50, 0); the pan moves to
    // (50, 0) and the point shows at (100 - 50) × 2 = 100 again.
    const Vector2 shown = StageSpaceToWindowSpace(point);
    if (zoom != 0.0f)
    {
        mZoom = zoom;
        NotifyZoom();
    }
    const Vector2 now = WindowSpaceToStageSpace(shown);
    mPan = mPan - (now - point);
    PanChanged();
}

void CameraManager::SetPan(Vector2 pan)
{
    mPan = pan;
    PanChanged();
}

void CameraManager::ResetPan()
{
    mPan = ViewportCenter();
    PanChanged();
}

void CameraManager::SetShakeOffset(Vector2 offset)
{
    mShakeOffset = offset;
    PanChanged();
}

void CameraManager::PanChanged()
{
    const Tvr_Callback_PanCenterChanged callback = HostCallbacks::Get().mPanCenterChanged;
    if (callback == nullptr)
    {
        return;
    }
    const Vector2 center = ViewportCenter();
    callback(GetPool(), mShakeOffset.x - (mPan.x - center.x), mShakeOffset.y - (mPan.y - center.y));
}

Vector2 CameraManager::StageSpaceToWindowSpace(const Vector2& p) const
{
    return (p - (mPan - ViewportCenter())) * mZoom;
}

Vector2 CameraManager::WindowSpaceToStageSpace(const Vector2& w) const
{
    // The division relies on SetZoom and IncrementZoom refusing 0.
    return (mPan - ViewportCenter()) + w / mZoom;
}
} // namespace Tvr
