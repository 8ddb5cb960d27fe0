#pragma once

#include "engine/assets/AssetImportSettings.h"
#include "engine/core/CoreFwd.h"

#include <cstdint>

namespace Tvr
{
// The import settings of flipbook files ('FAIS'): the playing speed and looping given to the flipbook
// before it decodes, and whether a flipbook built from images removes alpha fringing first.
class FlipbookAssetImportSettings : public AssetImportSettings
{
public:
    static constexpr uint32_t kTypeIdentifier = static_cast<uint32_t>(MakeTypeID("FAIS"));
    static constexpr int32_t kFieldFramesPerSecond = MakeTypeID("FBSP");
    static constexpr int32_t kFieldLoop = MakeTypeID("FBLP");
    static constexpr int32_t kFieldDefringe = MakeTypeID("DFRG");

    ~FlipbookAssetImportSettings() override;
    static Object* Factory(int pool);

    void Init() override;
    void Shutdown() override;

    // The inspector shows the speed as a whole number; the object keeps its fraction.
    FieldInstance* GetInfo(bool duplicate) override;
    void UpdateInfo(const FieldInstance* fields) override;
    uint32_t GetTypeIdentifier() const override { return kTypeIdentifier; }
    // Copies the speed and looping into a flipbook at once; nothing needs decoding again.
    void Apply(const Handle<Asset>& asset) override;
    bool SettingsChangeRequiresReload() const override { return false; }
    void Serialize(Handle<Archive> archive, int parent, bool forPlay) const override;
    // Missing children give 30 frames per second, no loop, no defringe; a child too short for its value
    // counts as missing.
    void Deserialize(Handle<Archive> archive, int entry) override;
    const StructDescription* Describe() const override;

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
    // Made from the description in the editor build; null in the players.
    FieldInstance* mFields = nullptr;
};
} // namespace Tvr
