#include "engine/components/CameraComponent.h"

#include "engine/components/ComponentsInternal.h"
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

void CameraComponent::Init()
{
    mZoomLevel = ValueReference(1.0);
    mCameraSpeedX = ValueReference(0.0);
    mCameraSpeedY = ValueReference(0.0);
    mLimitCameraSpeed = true;
    mFields.Make(sDescription);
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
    FieldInstance* fields = mFields.Get();
    if (fields == nullptr)
    {
        return nullptr;
    }
    mZoomLevel.InitFieldInstance(ComponentFields::Find(fields, sDescription, kTypeCZML), &sFields[0]);
    if (FieldInstance* limit = ComponentFields::Find(fields, sDescription, kTypeCZLS))
    {
        limit->value.boolean = mLimitCameraSpeed;
    }
    mCameraSpeedX.InitFieldInstance(ComponentFields::Find(fields, sDescription, kTypeCAMX), &sFields[2]);
    mCameraSpeedY.InitFieldInstance(ComponentFields::Find(fields, sDescription, kTypeCAMY), &sFields[3]);
    return mFields.ForInfo(duplicate);
}

void CameraComponent::UpdateInfo(const FieldInstance* fields)
{
    if (!CheckFieldIntegrity(sDescription, fields))
    {
        return;
    }
    const int pool = GetPool();
    if (const FieldInstance* zoom = ComponentFields::Find(fields, sDescription, kTypeCZML))
    {
        mZoomLevel.UpdateByFieldInstance(zoom, &sFields[0], pool);
    }
    if (const FieldInstance* limit = ComponentFields::Find(fields, sDescription, kTypeCZLS))
    {
        mLimitCameraSpeed = limit->value.boolean;
    }
    if (const FieldInstance* speedX = ComponentFields::Find(fields, sDescription, kTypeCAMX))
    {
        mCameraSpeedX.UpdateByFieldInstance(speedX, &sFields[2], pool);
    }
    if (const FieldInstance* speedY = ComponentFields::Find(fields, sDescription, kTypeCAMY))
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
    ReadReferenceChildOrZero(a, entry, kTypeCZML, mZoomLevel, pool);
    ReadReferenceChildOrZero(a, entry, kTypeCAMX, mCameraSpeedX, pool);
    ReadReferenceChildOrZero(a, entry, kTypeCAMY, mCameraSpeedY, pool);
    mLimitCameraSpeed = ReadFlagChild(a, entry, kTypeCZLS, true);
}
} // namespace Tvr
