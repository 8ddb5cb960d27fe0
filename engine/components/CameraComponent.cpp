#include "engine/components/CameraComponent.h"

#include "engine/components/ComponentArchive.h"
#include "engine/core/Fields.h"

namespace Tvr
{
namespace
{
constexpr int32_t kTypeCZML = MakeTypeID("CZML");
constexpr int32_t kTypeCZLS = MakeTypeID("CZLS");
constexpr int32_t kTypeCAMX = MakeTypeID("CAMX");
constexpr int32_t kTypeCAMY = MakeTypeID("CAMY");
const int32_t kWhenOne[] = {1};

const FieldInfo sFields[] = {
    {kTypeCZML, "Zoom level", FieldType::Float, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
    {kTypeCZLS, "Limit camera speed", FieldType::Boolean, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
    {kTypeCAMX, "Camera speed X", FieldType::Float, nullptr, 0, kTypeCZLS, kWhenOne, 1, 0, 0.0f, 0.0f, 0.0f},
    {kTypeCAMY, "Camera speed Y", FieldType::Float, nullptr, 0, kTypeCZLS, kWhenOne, 1, 0, 0.0f, 0.0f, 0.0f},
};
const StructDescription sDescription = {static_cast<int32_t>(CameraComponent::kTypeIdentifier), "Camera",
                                        "Makes the camera follow this object.", 4, sFields};
} // namespace

CameraComponent::CameraComponent() : mFields(sDescription) {}

void CameraComponent::Init()
{
    mZoomLevel = ValueReference(1.0);
    mCameraSpeedX = ValueReference(0.0);
    mCameraSpeedY = ValueReference(0.0);
    mLimitCameraSpeed = true;
    mFields.Make();
}

void CameraComponent::Shutdown()
{
    mFields.Free();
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

FieldInstance* CameraComponent::GetInfo(bool duplicate)
{
    // Filled in the own array, then copied: a copy owns its texts, the own array borrows them.
    FieldInstance* fields = mFields.Data();
    if (fields == nullptr)
    {
        return nullptr;
    }
    mZoomLevel.InitFieldInstance(mFields.Find(fields, kTypeCZML), &sFields[0]);
    if (FieldInstance* limit = mFields.Find(fields, kTypeCZLS))
    {
        limit->value.boolean = mLimitCameraSpeed;
    }
    mCameraSpeedX.InitFieldInstance(mFields.Find(fields, kTypeCAMX), &sFields[2]);
    mCameraSpeedY.InitFieldInstance(mFields.Find(fields, kTypeCAMY), &sFields[3]);
    return mFields.Give(duplicate);
}

void CameraComponent::UpdateInfo(const FieldInstance* fields)
{
    if (!CheckFieldIntegrity(sDescription, fields))
    {
        return;
    }
    const int pool = GetPool();
    if (const FieldInstance* zoom = mFields.Find(fields, kTypeCZML))
    {
        mZoomLevel.UpdateByFieldInstance(zoom, &sFields[0], pool);
    }
    if (const FieldInstance* limit = mFields.Find(fields, kTypeCZLS))
    {
        mLimitCameraSpeed = limit->value.boolean;
    }
    if (const FieldInstance* speedX = mFields.Find(fields, kTypeCAMX))
    {
        mCameraSpeedX.UpdateByFieldInstance(speedX, &sFields[2], pool);
    }
    if (const FieldInstance* speedY = mFields.Find(fields, kTypeCAMY))
    {
        mCameraSpeedY.UpdateByFieldInstance(speedY, &sFields[3], pool);
    }
}

const StructDescription* CameraComponent::Describe()
{
    return &sDescription;
}

int CameraComponent::Serialize(Handle<Archive> archive, int parent, bool) const
{
    const int entry = AddComponentEntry(archive, kTypeIdentifier, parent);
    if (entry >= 0)
    {
        archive->AddValue(kTypeCZML, entry, mZoomLevel.SerializeToInfo());
        archive->AddValue(kTypeCAMX, entry, mCameraSpeedX.SerializeToInfo());
        archive->AddValue(kTypeCAMY, entry, mCameraSpeedY.SerializeToInfo());
        archive->AddFlag(kTypeCZLS, entry, mLimitCameraSpeed);
    }
    return entry;
}

void CameraComponent::Deserialize(Handle<Archive> archive, int entry)
{
    if (!archive.Valid() || entry < 0 || archive->FindChildIDByType(kTypeCZML, entry) < 0)
    {
        return;
    }
    const Archive& a = *archive.Get();
    const int pool = GetPool();
    ReadComponentReference(a, entry, kTypeCZML, mZoomLevel, pool);
    ReadComponentReference(a, entry, kTypeCAMX, mCameraSpeedX, pool);
    ReadComponentReference(a, entry, kTypeCAMY, mCameraSpeedY, pool);
    mLimitCameraSpeed = true;
    ReadComponentFlag(a, entry, kTypeCZLS, mLimitCameraSpeed);
}
} // namespace Tvr
