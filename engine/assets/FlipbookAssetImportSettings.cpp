#include "engine/assets/FlipbookAssetImportSettings.h"

#include "engine/assets/FlipbookAsset.h"
#include "engine/core/Archive.h"
#include "engine/core/Fields.h"

#include <cmath>

namespace Tvr
{
namespace
{
using Settings = FlipbookAssetImportSettings;

const FieldInfo kFields[] = {
    MakeField(Settings::kFieldFramesPerSecond, "Frames per second", FieldType::Float),
    MakeField(Settings::kFieldLoop, "Loop", FieldType::Boolean),
    MakeField(Settings::kFieldDefringe, "Remove Alpha Fringing", FieldType::Boolean),
};

const StructDescription kDescription = {static_cast<int32_t>(Settings::kTypeIdentifier), "Flipbook Import Settings",
                                        "Import settings for flipbook files.", 3, kFields};

} // namespace

const StructDescription& FlipbookAssetImportSettings::Description()
{
    return kDescription;
}

void FlipbookAssetImportSettings::ResetSettings()
{
    mFramesPerSecond = 30.0f;
    mLoop = false;
    mDefringe = false;
}

void FlipbookAssetImportSettings::ShowSettings(FieldInstance* fields)
{
    if (FieldInstance* speed = FieldOf(fields, kFieldFramesPerSecond))
    {
        speed->value.number = std::trunc(mFramesPerSecond);
    }
    ShowFlag(fields, kFieldLoop, mLoop);
    ShowFlag(fields, kFieldDefringe, mDefringe);
}

void FlipbookAssetImportSettings::TakeSettings(const FieldInstance* fields)
{
    mFramesPerSecond = FieldOf(fields, kFieldFramesPerSecond)->value.number;
    mLoop = TakeFlag(fields, kFieldLoop);
    mDefringe = TakeFlag(fields, kFieldDefringe);
}

void FlipbookAssetImportSettings::Apply(const Handle<Asset>& asset)
{
    auto* flipbook = asset.Valid() ? dynamic_cast<FlipbookAsset*>(asset.Get()) : nullptr;
    if (flipbook == nullptr)
    {
        return;
    }
    flipbook->SetFramesPerSecond(mFramesPerSecond);
    flipbook->SetLoop(mLoop);
}

void FlipbookAssetImportSettings::WriteSettings(const Handle<Archive>& archive, int entry) const
{
    archive->AddValue(kFieldFramesPerSecond, entry, mFramesPerSecond);
    archive->AddFlag(kFieldLoop, entry, mLoop);
    archive->AddFlag(kFieldDefringe, entry, mDefringe);
}

void FlipbookAssetImportSettings::ReadSettings(const Handle<Archive>& archive, int entry)
{
    const Archive& a = *archive.Get();
    mFramesPerSecond = 30.0f;
    a.ReadValue(a.FindChildIDByType(kFieldFramesPerSecond, entry), mFramesPerSecond);
    // A flag child too short for its byte counts as missing.
    mLoop = ReadFlagBit(a, entry, kFieldLoop);
    mDefringe = ReadFlagBit(a, entry, kFieldDefringe);
}
} // namespace Tvr
