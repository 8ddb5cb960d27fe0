#pragma once

#include "engine/assets/AssetImportSettings.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Handle.h"
#include "engine/core/StringObject.h"

#include <cstdint>
#include <string>

namespace Tvr
{
class AudioSetAsset;

// The editor's window onto an audio set ('ASIS'): its fields are the set's own contents (order, volume and
// speed bounds, the sounds); edited fields go into the set, and a finished change saves the set's file.
class AudioSetAssetImportSettings : public ImportSettingsKind<AudioSetAssetImportSettings, MakeTypeID("ASIS")>
{
public:
    static constexpr int32_t kFieldOrder = MakeTypeID("ORDR");
    static constexpr int32_t kFieldMinimumVolume = MakeTypeID("MINV");
    static constexpr int32_t kFieldMaximumVolume = MakeTypeID("MAXV");
    static constexpr int32_t kFieldMinimumPitch = MakeTypeID("MINP");
    static constexpr int32_t kFieldMaximumPitch = MakeTypeID("MAXP");
    static constexpr int32_t kFieldSounds = MakeTypeID("SNDS");
    static constexpr int32_t kTagPath = MakeTypeID("ASAP");
    static constexpr int kMaximumSounds = 1000;

    void Shutdown() override;

    // Holds the set at the path, loaded at once; a null or empty path holds none.
    void SetAudioSetAssetPath(const char* path);
    void FollowFile(const char* path) override { SetAudioSetAssetPath(path); }
    Handle<AudioSetAsset> GetAudioSet() const { return mAudioSet; }

    static const StructDescription& Description();
    // The settings are the set's own: nothing to reset.
    void ResetSettings() {}
    // Filled from the set only while it is loaded.
    void ShowSettings(FieldInstance* fields);
    // Copies the fields into the set.
    void TakeSettings(const FieldInstance* fields);
    // A minimum above its maximum, of the volume or the play speed.
    std::string RefuseSettings(const FieldInstance* fields) const override;
    // Saves the set's file (asked first when the file is damaged).
    void CommitSettings() override;
    // An 'ASAP' child holding the set's path when there is one.
    void WriteSettings(const Handle<Archive>& archive, int entry) const;
    void ReadSettings(const Handle<Archive>& archive, int entry);

    bool SettingsChangeRequiresReload() const override { return false; }

private:
    Handle<StringObject> mPath;
    Handle<AudioSetAsset> mAudioSet;
};
} // namespace Tvr
