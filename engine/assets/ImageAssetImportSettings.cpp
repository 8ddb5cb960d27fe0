#include "engine/assets/ImageAssetImportSettings.h"

#include "engine/assets/ImageAsset.h"
#include "engine/core/Archive.h"
#include "engine/core/Fields.h"

namespace Tvr
{
namespace
{
const FieldInfo kFields[] = {
    MakeField(ImageAssetImportSettings::kFieldSmoothScaling, "Smooth Scaling", FieldType::Boolean),
    MakeField(ImageAssetImportSettings::kFieldRemoveAlphaFringing, "Remove Alpha Fringing", FieldType::Boolean),
};

const StructDescription kDescription = {static_cast<int32_t>(ImageAssetImportSettings::kTypeIdentifier),
                                        "Image Import Settings", "Import settings for image files.", 2, kFields};
} // namespace

const StructDescription& ImageAssetImportSettings::Description()
{
    return kDescription;
}

std::span<const ImageAssetImportSettings::FlagOption> ImageAssetImportSettings::Options()
{
    static constexpr FlagOption kOptions[] = {
        {kFieldSmoothScaling, &ImageAssetImportSettings::mSmoothScaling, true},
        {kFieldRemoveAlphaFringing, &ImageAssetImportSettings::mRemoveAlphaFringing, true},
    };
    return kOptions;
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
} // namespace Tvr
