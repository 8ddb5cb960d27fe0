#include "engine/components/CameraComponent.h"

namespace Tvr
{
namespace
{
constexpr int32_t kTypeCZML = MakeTypeID("CZML");
const int32_t kWhenOne[] = {1};

using Row = SettingRow<CameraComponent>;

} // namespace

const SettingTable<CameraComponent>& CameraComponent::Settings()
{
    // A record without a zoom level is not read at all: every setting keeps its value.
    static const Row rows[] = {
        Setting<&CameraComponent::mZoomLevel>(kTypeCZML, 1.0)
            .Shown("Zoom level", FieldType::Float)
            .Reads(ReadInCurrentForm<kTypeCZML, &Setting<&CameraComponent::mZoomLevel>>),
        LowBitFlagSetting<&CameraComponent::mLimitCameraSpeed>("CZLS", true)
            .Shown("Limit camera speed", FieldType::Boolean)
            .WrittenAt(1)
            .Reads(ReadInCurrentForm<kTypeCZML, &Setting<&CameraComponent::mLimitCameraSpeed>>),
        Setting<&CameraComponent::mCameraSpeedX>("CAMX")
            .Shown("Camera speed X", FieldType::Float)
            .When("CZLS", kWhenOne)
            .Reads(ReadInCurrentForm<kTypeCZML, &Setting<&CameraComponent::mCameraSpeedX>>),
        Setting<&CameraComponent::mCameraSpeedY>("CAMY")
            .Shown("Camera speed Y", FieldType::Float)
            .When("CZLS", kWhenOne)
            .Reads(ReadInCurrentForm<kTypeCZML, &Setting<&CameraComponent::mCameraSpeedY>>),
    };
    static const SettingTable<CameraComponent> table(
        ComponentFacts(static_cast<int32_t>(kTypeIdentifier), "Camera", "Makes the camera follow this object."), rows);
    return table;
}

float CameraComponent::GetZoomAmount() const
{
    return static_cast<float>(mZoomLevel.Get(GetPool()));
}

Vector2 CameraComponent::GetCameraSpeed() const
{
    const int pool = GetPool();
    return {static_cast<float>(mCameraSpeedX.Get(pool)), static_cast<float>(mCameraSpeedY.Get(pool))};
}
} // namespace Tvr
