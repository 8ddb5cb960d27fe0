#pragma once

#include "engine/app/HostCallbacks.h"
#include "engine/core/Object.h"
#include "engine/core/Vector2.h"

namespace Tvr
{
// Pan and zoom of the stage as the window shows it. A stage point p is shown at window-space point
// (p - (pan - c)) × zoom, c being the device's viewport centre; the host hears of every change of zoom
// or pan through the process-wide callbacks, with the pool of the instance concerned. Main thread only.
class CameraManager : public Object
{
public:
    void Init() override;
    void Shutdown() override {}

    static void SetZoomChangedCallback(Tvr_Callback_ZoomChanged callback);
    static void SetPanCenterChangedCallback(Tvr_Callback_PanCenterChanged callback);

    // A zoom of 0 is never stored.
    void SetZoom(float zoom);
    void ResetZoom();
    // Zooms about a stage point, which stays at the same window position.
    void IncrementZoom(float factor, Vector2 point);
    float GetZoom() const { return mZoom; }

    void SetPan(Vector2 pan);
    // Back to the viewport centre.
    void ResetPan();
    Vector2 GetPan() const { return mPan; }
    Vector2 GetZoomCenter() const { return mPan; }
    void SetShakeOffset(Vector2 offset);
    Vector2 GetShakeOffset() const { return mShakeOffset; }
    // Tells the host the translation of its view.
    void PanChanged();

    Vector2 StageSpaceToWindowSpace(const Vector2& p) const;
    Vector2 WindowSpaceToStageSpace(const Vector2& w) const;

private:
    Vector2 ViewportCenter() const;
    void NotifyZoom() const;

    // The stage point shown at the viewport centre.
    Vector2 mPan;
    Vector2 mShakeOffset;
    float mZoom = 1.0f;
};
} // namespace Tvr
