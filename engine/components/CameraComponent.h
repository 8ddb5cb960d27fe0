#pragma once

#include "engine/components/ComponentFields.h"
#include "engine/components/GameComponentKind.h"
#include "engine/core/Vector2.h"
#include "engine/data/ValueReference.h"

namespace Tvr
{
// Makes its object the camera target: the camera processor pans the view to the last enabled object that
// carries one (at most at the camera speed per axis while the limit is on) and applies its zoom.
class CameraComponent : public GameComponentKind<CameraComponent, MakeTypeID("CNIM")>
{
public:
    CameraComponent();
    // Zoom 1, speeds 0, limit on.
    void Init() override;
    void Shutdown() override;

    float GetZoomAmount() const;
    // The limit flag is not consulted here: the processor reads it.
    Vector2 GetCameraSpeed() const;
    bool GetLimitCameraSpeed() const { return mLimitCameraSpeed; }
    void SetLimitCameraSpeed(bool limit) { mLimitCameraSpeed = limit; }
    ValueReference& GetZoomLevel() { return mZoomLevel; }
    ValueReference& GetCameraSpeedX() { return mCameraSpeedX; }
    ValueReference& GetCameraSpeedY() { return mCameraSpeedY; }

    FieldInstance* GetInfo(bool duplicate) override;
    void UpdateInfo(const FieldInstance* fields) override;
    const StructDescription* Describe() override;
    int Serialize(Handle<Archive> archive, int parent, bool forPlay) const override;
    // An entry without a zoom level reads nothing.
    void Deserialize(Handle<Archive> archive, int entry) override;

private:
    ValueReference mZoomLevel;
    ValueReference mCameraSpeedX;
    ValueReference mCameraSpeedY;
    bool mLimitCameraSpeed = true;
    ComponentFields mFields;
};
} // namespace Tvr
