#include "engine/assets/ImageAssetImportSettings.h"

#include "engine/assets/ImageAsset.h"
#include "engine/core/Archive.h"
#include "engine/core/Fields.h"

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

const StructDescription& ImageAssetImportSettings::Description()
{
    return kDescription;
}

void ImageAssetImportSettings::ResetSettings()
{
    mSmoothScaling = false;
    mRemoveAlphaFringing = false;
}

void ImageAssetImportSettings::ShowSettings(FieldInstance* fields)
{
    SetBoolean(fields, kFieldSmoothScaling, mSmoothScaling);
    SetBoolean(fields, kFieldRemoveAlphaFringing, mRemoveAlphaFringing);
}

void ImageAssetImportSettings::TakeSettings(const FieldInstance* fields)
{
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

void ImageAssetImportSettings::WriteSettings(const Handle<Archive>& archive, int entry) const
{
    archive->AddValue(kFieldSmoothScaling, entry, static_cast<uint8_t>(mSmoothScaling ? 1 : 0));
    archive->AddValue(kFieldRemoveAlphaFringing, entry, static_cast<uint8_t>(mRemoveAlphaFringing ? 1 : 0));
}

void ImageAssetImportSettings::ReadSettings(const Handle<Archive>& archive, int entry)
{
    ReadOption(archive, entry, kFieldSmoothScaling, mSmoothScaling);
    ReadOption(archive, entry, kFieldRemoveAlphaFringing, mRemoveAlphaFringing);
}
} // namespace Tvr
