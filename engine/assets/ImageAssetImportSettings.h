#pragma once

#include "engine/assets/AssetImportSettings.h"
#include "engine/core/CoreFwd.h"

#include <cstdint>

namespace Tvr
{
// The import settings of image files ('IAIS'): mip levels ("Smooth Scaling") and alpha dilation
// ("Remove Alpha Fringing"), both off by default.
class ImageAssetImportSettings : public FlagImportSettingsKind<ImageAssetImportSettings, MakeTypeID("IAIS")>
{
public:
    static constexpr int32_t kFieldSmoothScaling = MakeTypeID("SCAL");
    static constexpr int32_t kFieldRemoveAlphaFringing = MakeTypeID("DIAL");

    static const StructDescription& Description();
    // A 'SCAL' and a 'DIAL' child of one byte each; a child too short for its byte leaves the option as it is.
    static std::span<const FlagOption> Options();

    // An image whose mip option changes gets its mip levels marked dirty.
    void Apply(const Handle<Asset>& asset) override;

    bool GetSmoothScaling() const { return mSmoothScaling; }
    void SetSmoothScaling(bool smooth) { mSmoothScaling = smooth; }
    bool GetRemoveAlphaFringing() const { return mRemoveAlphaFringing; }
    void SetRemoveAlphaFringing(bool remove) { mRemoveAlphaFringing = remove; }

private:
    bool mSmoothScaling = false;
    bool mRemoveAlphaFringing = false;
};
} // namespace Tvr
