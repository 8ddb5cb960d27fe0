#pragma once

#include "engine/data/ValueReference.h"
#include "engine/sequence/ActionKind.h"

#include <cstdint>

namespace Tvr
{
class AudioSetAsset;
class SoundAsset;

// Plays a sound file, or the next sound of an audio set, as a sound effect (optionally in the exclusive
// slot of a named category, cross-fading from what plays there), as music or as voice (both in slot 0).
// Until a channel is free it tries again every frame. The sound stops when the action is destroyed.
class PlaySoundAction : public ActionKind<PlaySoundAction, MakeTypeID("ATPS")>
{
public:
    static const SettingTable<PlaySoundAction>& Settings();

    void Init() override;
    // Stops the channel it started while the engine instance still exists.
    void Shutdown() override;
    void Run() override;
    void Update() override { PlayTheSound(); }
    bool Blocking() override { return mWait != 0; }
    bool Complete() override;

    Handle<StringObject> GetSummary() override;

    void PlayTheSound();

    // Sets the path and loads what it names, as the editor's field does ("" clears both).
    void SetSoundPath(const char* path);
    const char* GetSoundPath() const;
    bool GetWait() const { return mWait != 0; }
    void SetWait(bool wait) { mWait = wait ? 1 : 0; }
    int32_t GetPlayAs() const { return mPlayAs; }
    void SetPlayAs(int32_t type) { mPlayAs = type; }
    const char* GetCategoryName() const;
    void SetCategoryName(const char* name);
    float GetCrossFade() const { return mCrossFade; }
    void SetCrossFade(float seconds) { mCrossFade = seconds; }
    ValueReference& GetVolume() { return mVolume; }
    int32_t GetChannel() const { return mChannel; }
    bool GetStarted() const { return mStarted != 0; }
    const Handle<SoundAsset>& GetSound() const { return mSound; }
    const Handle<AudioSetAsset>& GetAudioSet() const { return mAudioSet; }

private:
    // Loads the sound or audio set the text names into the handles (which the caller emptied).
    void LoadNamedAsset(const char* path, bool synchronousSound, bool synchronousSet);

    Handle<SoundAsset> mSound;
    Handle<AudioSetAsset> mAudioSet;
    int32_t mChannel = -1;
    uint8_t mWait = 0;
    int32_t mPlayAs = 0;
    Handle<StringObject> mCategoryName;
    float mCrossFade = 0.0f;
    ValueReference mVolume;
    Handle<StringObject> mSoundPath;
    uint8_t mStarted = 0;
};
} // namespace Tvr
