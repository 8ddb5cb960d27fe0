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
    ShowFlag(fields, kFieldSmoothScaling, mSmoothScaling);
    ShowFlag(fields, kFieldRemoveAlphaFringing, mRemoveAlphaFringing);
}

void ImageAssetImportSettings::TakeSettings(const FieldInstance* fields)
{
    mSmoothScaling = TakeFlag(fields, kFieldSmoothScaling);
    mRemoveAlphaFringing = TakeFlag(fields, kFieldRemoveAlphaFringing);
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
    archive->AddFlag(kFieldSmoothScaling, entry, mSmoothScaling);
    archive->AddFlag(kFieldRemoveAlphaFringing, entry, mRemoveAlphaFringing);
}

void ImageAssetImportSettings::ReadSettings(const Handle<Archive>& archive, int entry)
{
    // A child too short for its byte leaves the option as it is.
    mSmoothScaling = ReadFlagBit(*archive, entry, kFieldSmoothScaling, mSmoothScaling);
    mRemoveAlphaFringing = ReadFlagBit(*archive, entry, kFieldRemoveAlphaFringing, mRemoveAlphaFringing);
}
} // namespace Tvr
