#include "engine/assets/AsepriteAssetImportSettings.h"

#include "engine/assets/AsepriteAsset.h"

#include "engine/core/Archive.h"
#include "engine/core/Fields.h"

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

const StructDescription& AsepriteAssetImportSettings::Description()
{
    return kDescription;
}

void AsepriteAssetImportSettings::ResetSettings()
{
    mImportEveryTopLevelGroup = false;
}

void AsepriteAssetImportSettings::ShowSettings(FieldInstance* fields)
{
    ShowFlag(fields, kFieldImportGroups, mImportEveryTopLevelGroup);
}

void AsepriteAssetImportSettings::TakeSettings(const FieldInstance* fields)
{
    mImportEveryTopLevelGroup = TakeFlag(fields, kFieldImportGroups);
}

void AsepriteAssetImportSettings::Apply(const Handle<Asset>& asset)
{
#ifdef TVR_EDITOR_BUILD
    auto* aseprite = asset.Valid() ? dynamic_cast<AsepriteAsset*>(asset.Get()) : nullptr;
    if (aseprite != nullptr)
    {
        aseprite->SetImportEveryTopLevelGroup(mImportEveryTopLevelGroup);
    }
#endif
}

void AsepriteAssetImportSettings::WriteSettings(const Handle<Archive>& archive, int entry) const
{
    archive->AddFlag(kFieldImportGroups, entry, mImportEveryTopLevelGroup);
}

void AsepriteAssetImportSettings::ReadSettings(const Handle<Archive>& archive, int entry)
{
    mImportEveryTopLevelGroup = ReadFlagBit(*archive, entry, kFieldImportGroups);
}
} // namespace Tvr
