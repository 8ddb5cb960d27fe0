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
    {Settings::kFieldFramesPerSecond, "Frames per second", FieldType::Float, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f,
     0.0f},
    {Settings::kFieldLoop, "Loop", FieldType::Boolean, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
    {Settings::kFieldDefringe, "Remove Alpha Fringing", FieldType::Boolean, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f,
     0.0f},
};

const StructDescription kDescription = {static_cast<int32_t>(Settings::kTypeIdentifier), "Flipbook Import Settings",
                                        "Import settings for flipbook files.", 3, kFields};

FieldInstance* FieldOf(FieldInstance* fields, int32_t id)
{
    const int index = GetFieldIndex(kDescription, id);
    return fields != nullptr && index >= 0 ? &fields[index] : nullptr;
}

// Bit 0 of the child's byte; false without the child or with one too short for its byte.
bool ReadBit(const Archive& archive, int entry, int type)
{
    uint8_t value = 0;
    return archive.ReadValue(archive.FindChildIDByType(type, entry), value) && (value & 1) != 0;
}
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
    if (FieldInstance* loop = FieldOf(fields, kFieldLoop))
    {
        loop->value.boolean = mLoop;
    }
    if (FieldInstance* defringe = FieldOf(fields, kFieldDefringe))
    {
        defringe->value.boolean = mDefringe;
    }
}

void FlipbookAssetImportSettings::TakeSettings(const FieldInstance* fields)
{
    mFramesPerSecond = fields[GetFieldIndex(kDescription, kFieldFramesPerSecond)].value.number;
    mLoop = fields[GetFieldIndex(kDescription, kFieldLoop)].value.boolean;
    mDefringe = fields[GetFieldIndex(kDescription, kFieldDefringe)].value.boolean;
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
    archive->AddValue(kFieldLoop, entry, static_cast<uint8_t>(mLoop ? 1 : 0));
    archive->AddValue(kFieldDefringe, entry, static_cast<uint8_t>(mDefringe ? 1 : 0));
}

void FlipbookAssetImportSettings::ReadSettings(const Handle<Archive>& archive, int entry)
{
    const Archive& a = *archive.Get();
    mFramesPerSecond = 30.0f;
    a.ReadValue(a.FindChildIDByType(kFieldFramesPerSecond, entry), mFramesPerSecond);
    mLoop = ReadBit(a, entry, kFieldLoop);
    mDefringe = ReadBit(a, entry, kFieldDefringe);
}
} // namespace Tvr
