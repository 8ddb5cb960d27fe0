#pragma once

#include "engine/assets/AssetImportSettings.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Handle.h"
#include "engine/core/StringObject.h"

#include <cstdint>

namespace Tvr
{
class AudioSetAsset;

// The editor's window onto an audio set ('ASIS'): its fields are the set's own contents (order, volume and
// speed bounds, the sounds), and taking edited fields back rewrites and saves the set's file.
class AudioSetAssetImportSettings : public AssetImportSettings
{
public:
    static constexpr uint32_t kTypeIdentifier = static_cast<uint32_t>(MakeTypeID("ASIS"));
    static constexpr int32_t kFieldOrder = MakeTypeID("ORDR");
    static constexpr int32_t kFieldMinimumVolume = MakeTypeID("MINV");
    static constexpr int32_t kFieldMaximumVolume = MakeTypeID("MAXV");
    static constexpr int32_t kFieldMinimumPitch = MakeTypeID("MINP");
    static constexpr int32_t kFieldMaximumPitch = MakeTypeID("MAXP");
    static constexpr int32_t kFieldSounds = MakeTypeID("SNDS");
    static constexpr int32_t kTagPath = MakeTypeID("ASAP");
    static constexpr int kMaximumSounds = 1000;

    ~AudioSetAssetImportSettings() override;
    static Object* Factory(int pool);

    void Init() override;
    void Shutdown() override;

    // Holds the set at the path, loaded at once; a null or empty path holds none.
    void SetAudioSetAssetPath(const char* path);
    Handle<AudioSetAsset> GetAudioSet() const { return mAudioSet; }

    // Filled from the set only while it is loaded.
    FieldInstance* GetInfo(bool duplicate) override;
    // Copies the fields into the set and saves its file.
    void UpdateInfo(const FieldInstance* fields) override;
    uint32_t GetTypeIdentifier() const override { return kTypeIdentifier; }
    bool SettingsChangeRequiresReload() const override { return false; }
    // One 'ASIS' entry holding a zero byte, with an 'ASAP' child holding the set's path when there is one.
    void Serialize(Handle<Archive> archive, int parent, bool forPlay) const override;
    void Deserialize(Handle<Archive> archive, int entry) override;
    const StructDescription* Describe() const override;

private:
    Handle<StringObject> mPath;
    Handle<AudioSetAsset> mAudioSet;
    // Made from the description in the editor build; null in the players.
    FieldInstance* mFields = nullptr;
};
} // namespace Tvr
