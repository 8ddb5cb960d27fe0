#include "engine/assets/AsepriteAssetImportSettings.h"

#include "engine/core/Archive.h"
#include "engine/core/Fields.h"
#include "engine/core/ObjectTracker.h"

namespace Tvr
{
namespace
{
const FieldInfo kFields[] = {
    {AsepriteAssetImportSettings::kFieldImportGroups, "Import Every Top-Level Group", FieldType::Boolean, nullptr, 0, 0,
     nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
};

const StructDescription kDescription = {static_cast<int32_t>(AsepriteAssetImportSettings::kTypeIdentifier),
                                        "Aseprite Import Settings", "Import settings for Aseprite files.", 1, kFields};
} // namespace

AsepriteAssetImportSettings::~AsepriteAssetImportSettings()
{
    FreeFields(mFields, kDescription);
}

Object* AsepriteAssetImportSettings::Factory(int pool)
{
    return ObjectTracker::CreateObject<AsepriteAssetImportSettings>(pool);
}

void AsepriteAssetImportSettings::Init()
{
    mImportEveryTopLevelGroup = false;
    if (mFields == nullptr)
    {
        mFields = InitializeFields(kDescription);
    }
}

void AsepriteAssetImportSettings::Shutdown()
{
    FreeFields(mFields, kDescription);
    mFields = nullptr;
}

const StructDescription* AsepriteAssetImportSettings::Describe() const
{
    return &kDescription;
}

FieldInstance* AsepriteAssetImportSettings::GetInfo(bool duplicate)
{
    if (mFields != nullptr)
    {
        mFields[GetFieldIndex(kDescription, kFieldImportGroups)].value.boolean = mImportEveryTopLevelGroup;
    }
    if (duplicate)
    {
        return mFields != nullptr ? DuplicateFields(mFields, kDescription) : nullptr;
    }
    return mFields;
}

void AsepriteAssetImportSettings::UpdateInfo(const FieldInstance* fields)
{
    if (fields == nullptr || !CheckFieldIntegrity(kDescription, fields))
    {
        return;
    }
    mImportEveryTopLevelGroup = fields[GetFieldIndex(kDescription, kFieldImportGroups)].value.boolean;
}

void AsepriteAssetImportSettings::Serialize(Handle<Archive> archive, int parent, bool) const
{
    if (!archive.Valid())
    {
        return;
    }
    const int entry = archive->AddValue(static_cast<int>(kTypeIdentifier), parent, uint8_t{0});
    archive->AddValue(kFieldImportGroups, entry, static_cast<uint8_t>(mImportEveryTopLevelGroup ? 1 : 0));
}

void AsepriteAssetImportSettings::Deserialize(Handle<Archive> archive, int entry)
{
    if (!archive.Valid() || entry < 0)
    {
        return;
    }
    uint8_t value = 0;
    mImportEveryTopLevelGroup =
        archive->ReadValue(archive->FindChildIDByType(kFieldImportGroups, entry), value) && (value & 1) != 0;
}
} // namespace Tvr
