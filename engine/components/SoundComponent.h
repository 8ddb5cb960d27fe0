#pragma once

#include "engine/components/ComponentKind.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Handle.h"
#include "engine/core/StringObject.h"
#include "engine/data/ValueReference.h"

#include <cstdint>

namespace Tvr
{
class AudioSetAsset;
class SoundAsset;
class SoundManager;

// Plays a sound for as long as its object is enabled ("Looping Sound"): one sound file, looped, or an
// audio set whose sounds follow one another without a gap, each with its own pitch and volume from the
// set. Music and voice go through the sound manager's exclusive slot 0 with a half-second cross-fade. The
// sound processor drives it every frame; the component starts nothing by itself.
class SoundComponent : public ComponentKind<SoundComponent, MakeTypeID("SNDC")>
{
public:
    static constexpr int32_t kFieldSoundFile = MakeTypeID("SNDP");
    static constexpr int32_t kFieldVolume = MakeTypeID("VOLM");
    static constexpr int32_t kFieldPlayAs = MakeTypeID("SNDM");
    static constexpr int32_t kTagVolume = MakeTypeID("VOLM");
    static constexpr int32_t kTagPlayAs = MakeTypeID("SMPL");
    static constexpr int32_t kTagMusic = MakeTypeID("MUSC");
    static constexpr int32_t kTagPath = MakeTypeID("SNDI");
    static constexpr float kExclusiveFadeSeconds = 0.5f;

    static const SettingTable<SoundComponent>& Settings();
    void Init() override;
    // Stops both channels while the engine instance still exists.
    void Shutdown() override;

    /* The sound */
    void SetSound(const Handle<SoundAsset>& sound);
    void SetAudioSet(const Handle<AudioSetAsset>& set);
    Handle<SoundAsset> GetSound() const { return mSound; }
    Handle<AudioSetAsset> GetAudioSet() const { return mAudioSet; }
    const char* GetPath() const { return mPath.Valid() ? mPath->CString() : ""; }
    void SetVolume(const ValueReference& volume) { mVolume = volume; }
    const ValueReference& GetVolume() const { return mVolume; }
    uint32_t GetPlayAs() const { return mPlayAs; }
    void SetPlayAs(uint32_t playAs) { mPlayAs = playAs; }

    /* Playing (the sound processor) */
    void Play();
    bool Playing() const;
    void Stop();
    void Pause();
    void Resume();
    // Links the audio set's next sound behind the playing one.
    void QueueNext();
    // Makes the queued channel the playing one once its predecessor has ended and it has started.
    void AdvanceQueue();
    int GetChannel() const { return mChannel; }
    int GetQueuedChannel() const { return mQueuedChannel; }

private:
    Handle<SoundManager> FindSoundManager() const;
    // Loads the path as an audio set or a sound; synchronous applies to sounds only.
    void LoadPath(const char* path, bool synchronousSound, bool keepEmpty);

    Handle<SoundAsset> mSound;
    Handle<AudioSetAsset> mAudioSet;
    int32_t mChannel = -1;
    int32_t mQueuedChannel = -1;
    ValueReference mVolume{1.0};
    uint32_t mPlayAs = 0;
    Handle<StringObject> mPath;
};
} // namespace Tvr
