#pragma once

#include "engine/assets/AssetImportSettings.h"
#include "engine/core/CoreFwd.h"

#include <cstdint>

namespace Tvr
{
// The import settings of Aseprite files ('AAIS'): whether the editor's reader imports every top-level
// layer group. The players read Aseprite files as plain images, so there Apply does nothing.
class AsepriteAssetImportSettings : public FlagImportSettingsKind<AsepriteAssetImportSettings, MakeTypeID("AAIS")>
{
public:
    static constexpr int32_t kFieldImportGroups = MakeTypeID("AGRP");

    static const StructDescription& Description();
    // An 'AGRP' child of one byte; one too short for its byte reads as off.
    static std::span<const FlagOption> Options();

    // Editor build: an Aseprite asset's import option becomes the setting; nothing for other assets.
    void Apply(const Handle<Asset>& asset) override;
    // The file must be read again for a change to show.
    bool SettingsChangeRequiresReload() const override { return true; }

    bool GetImportEveryTopLevelGroup() const { return mImportEveryTopLevelGroup; }
    void SetImportEveryTopLevelGroup(bool import) { mImportEveryTopLevelGroup = import; }

private:
    bool mImportEveryTopLevelGroup = false;
};
} // namespace Tvr
