#pragma once

#include "engine/components/ComponentKind.h"
#include "engine/core/Vector2.h"
#include "engine/data/ValueReference.h"

namespace Tvr
{
// Makes its object the camera target: the camera processor pans the view to the last enabled object that
// carries one (at most at the camera speed per axis while the limit is on) and applies its zoom.
class CameraComponent : public ComponentKind<CameraComponent, MakeTypeID("CNIM")>
{
public:
    // Zoom 1, speeds 0, limit on. An entry without a zoom level reads nothing.
    static const SettingTable<CameraComponent>& Settings();

    float GetZoomAmount() const;
    // The limit flag is not consulted here: the processor reads it.
    Vector2 GetCameraSpeed() const;
    bool GetLimitCameraSpeed() const { return mLimitCameraSpeed; }
    void SetLimitCameraSpeed(bool limit) { mLimitCameraSpeed = limit; }
    ValueReference& GetZoomLevel() { return mZoomLevel; }
    ValueReference& GetCameraSpeedX() { return mCameraSpeedX; }
    ValueReference& GetCameraSpeedY() { return mCameraSpeedY; }

private:
    ValueReference mZoomLevel;
    ValueReference mCameraSpeedX;
    ValueReference mCameraSpeedY;
    bool mLimitCameraSpeed = true;
};
} // namespace Tvr
