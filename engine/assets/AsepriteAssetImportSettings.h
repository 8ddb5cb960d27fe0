#pragma once

#include "engine/assets/AssetImportSettings.h"
#include "engine/core/CoreFwd.h"

#include <cstdint>

namespace Tvr
{
// The import settings of Aseprite files ('AAIS'): whether the editor's reader imports every top-level
// layer group. The players read Aseprite files as plain images, so there Apply does nothing.
class AsepriteAssetImportSettings : public AssetImportSettings
{
public:
    static constexpr uint32_t kTypeIdentifier = static_cast<uint32_t>(MakeTypeID("AAIS"));
    static constexpr int32_t kFieldImportGroups = MakeTypeID("AGRP");

    ~AsepriteAssetImportSettings() override;
    static Object* Factory(int pool);

    void Init() override;
    void Shutdown() override;

    FieldInstance* GetInfo(bool duplicate) override;
    void UpdateInfo(const FieldInstance* fields) override;
    uint32_t GetTypeIdentifier() const override { return kTypeIdentifier; }
    // The file must be read again for a change to show.
    bool SettingsChangeRequiresReload() const override { return true; }
    void Serialize(Handle<Archive> archive, int parent, bool forPlay) const override;
    void Deserialize(Handle<Archive> archive, int entry) override;
    const StructDescription* Describe() const override;

    bool GetImportEveryTopLevelGroup() const { return mImportEveryTopLevelGroup; }
    void SetImportEveryTopLevelGroup(bool import) { mImportEveryTopLevelGroup = import; }

private:
    bool mImportEveryTopLevelGroup = false;
    FieldInstance* mFields = nullptr;
};
} // namespace Tvr
