#include "engine/assets/AsepriteAssetImportSettings.h"

#include "engine/assets/AsepriteAsset.h"

#include "engine/core/Archive.h"
#include "engine/core/Fields.h"

namespace Tvr
{
namespace
{
const FieldInfo kFields[] = {
    MakeField(AsepriteAssetImportSettings::kFieldImportGroups, "Import Every Top-Level Group", FieldType::Boolean),
};

const StructDescription kDescription = {static_cast<int32_t>(AsepriteAssetImportSettings::kTypeIdentifier),
                                        "Aseprite Import Settings", "Import settings for Aseprite files.", 1, kFields};
} // namespace

const StructDescription& AsepriteAssetImportSettings::Description()
{
    return kDescription;
}

std::span<const AsepriteAssetImportSettings::FlagOption> AsepriteAssetImportSettings::Options()
{
    static constexpr FlagOption kOptions[] = {
        {kFieldImportGroups, &AsepriteAssetImportSettings::mImportEveryTopLevelGroup, false},
    };
    return kOptions;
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
} // namespace Tvr
