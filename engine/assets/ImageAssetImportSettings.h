#pragma once

#include "engine/assets/AssetImportSettings.h"
#include "engine/core/CoreFwd.h"

#include <cstdint>

namespace Tvr
{
// The import settings of image files ('IAIS'): mip levels ("Smooth Scaling") and alpha dilation
// ("Remove Alpha Fringing"), both off by default.
class ImageAssetImportSettings : public AssetImportSettings
{
public:
    static constexpr uint32_t kTypeIdentifier = static_cast<uint32_t>(MakeTypeID("IAIS"));
    static constexpr int32_t kFieldSmoothScaling = MakeTypeID("SCAL");
    static constexpr int32_t kFieldRemoveAlphaFringing = MakeTypeID("DIAL");

    ~ImageAssetImportSettings() override;
    static Object* Factory(int pool);

    void Init() override;
    void Shutdown() override;

    FieldInstance* GetInfo(bool duplicate) override;
    void UpdateInfo(const FieldInstance* fields) override;
    uint32_t GetTypeIdentifier() const override { return kTypeIdentifier; }
    // An image whose mip option changes gets its mip levels marked dirty.
    void Apply(const Handle<Asset>& asset) override;
    // One 'IAIS' entry holding a zero byte, with a 'SCAL' and a 'DIAL' child of one byte each.
    void Serialize(Handle<Archive> archive, int parent, bool forPlay) const override;
    // A missing child reads as off; a child too short for its byte leaves the option as it is.
    void Deserialize(Handle<Archive> archive, int entry) override;
    const StructDescription* Describe() const override;

    bool GetSmoothScaling() const { return mSmoothScaling; }
    void SetSmoothScaling(bool smooth) { mSmoothScaling = smooth; }
    bool GetRemoveAlphaFringing() const { return mRemoveAlphaFringing; }
    void SetRemoveAlphaFringing(bool remove) { mRemoveAlphaFringing = remove; }

private:
    bool mSmoothScaling = false;
    bool mRemoveAlphaFringing = false;
    // Made from the description in the editor build; null in the players.
    FieldInstance* mFields = nullptr;
};
} // namespace Tvr
