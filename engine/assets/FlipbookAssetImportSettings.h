#pragma once

#include "engine/assets/AssetImportSettings.h"
#include "engine/core/CoreFwd.h"

#include <cstdint>

namespace Tvr
{
// The import settings of flipbook files ('FAIS'): the playing speed and looping given to the flipbook
// before it decodes, and whether a flipbook built from images removes alpha fringing first.
class FlipbookAssetImportSettings : public ImportSettingsKind<FlipbookAssetImportSettings, MakeTypeID("FAIS")>
{
public:
    static constexpr int32_t kFieldFramesPerSecond = MakeTypeID("FBSP");
    static constexpr int32_t kFieldLoop = MakeTypeID("FBLP");
    static constexpr int32_t kFieldDefringe = MakeTypeID("DFRG");

    static const StructDescription& Description();
    void ResetSettings();
    // The inspector shows the speed as a whole number; the object keeps its fraction.
    void ShowSettings(FieldInstance* fields);
    void TakeSettings(const FieldInstance* fields);
    void WriteSettings(const Handle<Archive>& archive, int entry) const;
    // Missing children give 30 frames per second, no loop, no defringe; a child too short for its value
    // counts as missing.
    void ReadSettings(const Handle<Archive>& archive, int entry);

    // Copies the speed and looping into a flipbook at once; nothing needs decoding again.
    void Apply(const Handle<Asset>& asset) override;
    bool SettingsChangeRequiresReload() const override { return false; }

    float GetFramesPerSecond() const { return mFramesPerSecond; }
    void SetFramesPerSecond(float framesPerSecond) { mFramesPerSecond = framesPerSecond; }
    bool GetLoop() const { return mLoop; }
    void SetLoop(bool loop) { mLoop = loop; }
    bool GetDefringe() const { return mDefringe; }
    void SetDefringe(bool defringe) { mDefringe = defringe; }

private:
    float mFramesPerSecond = 30.0f;
    bool mLoop = false;
    bool mDefringe = false;
};
} // namespace Tvr
