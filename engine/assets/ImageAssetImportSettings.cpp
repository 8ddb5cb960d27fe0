#include "engine/assets/ImageAssetImportSettings.h"

#include "engine/assets/ImageAsset.h"
#include "engine/core/Archive.h"
#include "engine/core/Fields.h"
#include "engine/core/ObjectTracker.h"

namespace Tvr
{
namespace
{
const FieldInfo kFields[] = {
    {ImageAssetImportSettings::kFieldSmoothScaling, "Smooth Scaling", FieldType::Boolean, nullptr, 0, 0, nullptr, 0, 0,
     0.0f, 0.0f, 0.0f},
    {ImageAssetImportSettings::kFieldRemoveAlphaFringing, "Remove Alpha Fringing", FieldType::Boolean, nullptr, 0, 0,
     nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
};

const StructDescription kDescription = {static_cast<int32_t>(ImageAssetImportSettings::kTypeIdentifier),
                                        "Image Import Settings", "Import settings for image files.", 2, kFields};

// The option as the low bit of the child's first byte: false without the child, unchanged when the child
// is too short to hold its byte.
void ReadOption(const Handle<Archive>& archive, int entry, int type, bool& option)
{
    const int child = archive->FindChildIDByType(type, entry);
    if (child < 0)
    {
        option = false;
        return;
    }
    uint8_t value = 0;
    if (archive->ReadValue(child, value))
    {
        option = (value & 1) != 0;
    }
}

void SetBoolean(FieldInstance* fields, int32_t id, bool value)
{
    const int index = GetFieldIndex(kDescription, id);
    if (fields != nullptr && index >= 0)
    {
        fields[index].value.boolean = value;
    }
}
} // namespace

ImageAssetImportSettings::~ImageAssetImportSettings()
{
    FreeFields(mFields, kDescription);
}

Object* ImageAssetImportSettings::Factory(int pool)
{
    return ObjectTracker::CreateObject<ImageAssetImportSettings>(pool);
}

void ImageAssetImportSettings::Init()
{
    mSmoothScaling = false;
    mRemoveAlphaFringing = false;
    if (mFields == nullptr)
    {
        mFields = InitializeFields(kDescription);
    }
}

void ImageAssetImportSettings::Shutdown()
{
    FreeFields(mFields, kDescription);
    mFields = nullptr;
}

const StructDescription* ImageAssetImportSettings::Describe() const
{
    return &kDescription;
}

FieldInstance* ImageAssetImportSettings::GetInfo(bool duplicate)
{
    SetBoolean(mFields, kFieldSmoothScaling, mSmoothScaling);
    SetBoolean(mFields, kFieldRemoveAlphaFringing, mRemoveAlphaFringing);
    if (duplicate)
    {
        return mFields != nullptr ? DuplicateFields(mFields, kDescription) : nullptr;
    }
    return mFields;
}

void ImageAssetImportSettings::UpdateInfo(const FieldInstance* fields)
{
    if (fields == nullptr || !CheckFieldIntegrity(kDescription, fields))
    {
        return;
    }
    const int smooth = GetFieldIndex(kDescription, kFieldSmoothScaling);
    const int fringing = GetFieldIndex(kDescription, kFieldRemoveAlphaFringing);
    mSmoothScaling = fields[smooth].value.boolean;
    mRemoveAlphaFringing = fields[fringing].value.boolean;
}

void ImageAssetImportSettings::Apply(const Handle<Asset>& asset)
{
    auto* image = asset.Valid() ? dynamic_cast<ImageAsset*>(asset.Get()) : nullptr;
    if (image == nullptr)
    {
        return;
    }
    const uint8_t generate = mSmoothScaling ? 1 : 0;
    if (image->GetGenerateMipMaps() != generate)
    {
        image->SetGenerateMipMaps(generate);
        image->SetMipsDirty(true);
    }
    image->SetDilateAlpha(mRemoveAlphaFringing ? 1 : 0);
}

void ImageAssetImportSettings::Serialize(Handle<Archive> archive, int parent, bool forPlay) const
{
    if (!archive.Valid())
    {
        return;
    }
    const int entry = archive->AddValue(static_cast<int>(kTypeIdentifier), parent, uint8_t{0});
    archive->AddValue(kFieldSmoothScaling, entry, static_cast<uint8_t>(mSmoothScaling ? 1 : 0));
    archive->AddValue(kFieldRemoveAlphaFringing, entry, static_cast<uint8_t>(mRemoveAlphaFringing ? 1 : 0));
}

void ImageAssetImportSettings::Deserialize(Handle<Archive> archive, int entry)
{
    if (!archive.Valid() || entry < 0)
    {
        return;
    }
    ReadOption(archive, entry, kFieldSmoothScaling, mSmoothScaling);
    ReadOption(archive, entry, kFieldRemoveAlphaFringing, mRemoveAlphaFringing);
}
} // namespace Tvr
