#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/core/StringObject.h"
#include "engine/data/ValueReference.h"
#include "engine/sound/SoundDecoder.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace Tvr
{
class SoundAsset;
class SoundDevice;

// Plays sounds for one engine instance: 32 channels, each a sound asset read by its own decoder with a
// volume, a pitch and looping; three categories with a volume each and a master volume; fades and
// cross-fades; a follow-up sound that starts at the exact frame its predecessor ends; exclusive slots in
// which one sound plays at a time (slot 0 music and voice, slot 1 the text voice line, named slots after).
//
// Threads: every operation but the Mix functions runs on the main thread. The audio thread mixes. The two
// meet only in the atomic channel fields: the main thread fills a free channel and hands it over by
// storing its state last; the mixer hands it back by storing finished. No lock is taken, and the mixer
// allocates nothing.
class SoundManager : public Object
{
public:
    enum SampleType : int32_t
    {
        SoundEffect = 0,
        Music = 1,
        Voice = 2,
    };
    static constexpr int kSampleTypeCount = 3;
    // "Sound Effect", "Music", "Voice": the names scripts offer the sample types under, by value.
    static const char* const kSampleTypeNames[kSampleTypeCount];
    static constexpr int kChannelCount = 32;
    static constexpr uint32_t kBufferFrames = 256;

    enum class ChannelState : uint32_t
    {
        Free = 0,
        Queued = 1,
        Playing = 2,
        Finished = 3,
    };

    // One channel. The main thread owns the plain fields above the mixer's while the channel is free; the
    // mixer owns its fields while the channel is playing.
    struct Sample
    {
        Handle<SoundAsset> sound;
        SoundDecoder decoder;
        ValueReference volume;
        ValueReference targetVolume;
        float fadeRate = 0.0f;
        SampleType sampleType = SoundEffect;
        ValueReference pitch;
        bool stopWhenSilent = false;
        // The mixer's.
        float lastGain = -1.0f;
        float fraction = 0.0f;
        bool sourceEnded = false;
        uint32_t framesAvailable = 0;
        uint32_t cursor = 0;
        float buffer[kBufferFrames * 2] = {};
        // Shared.
        std::atomic<uint32_t> state{0};
        std::atomic<bool> stopRequested{false};
        std::atomic<bool> paused{false};
        std::atomic<bool> looping{false};
        std::atomic<int32_t> nextChannel{-1};
        std::atomic<float> currentVolume{1.0f};
        std::atomic<float> currentPitch{1.0f};
    };

    ~SoundManager() override;

    /* Life */
    // Opens the output device (48000 Hz stereo floats, MixCallback). Without one (it does not start),
    // sounds still start and Update mixes them into nothing as time passes, so a sound ends, and the
    // game waiting for it goes on, when it would have been heard ending.
    void Init() override;
    bool IsDeviceRunning() const { return mDeviceRunning; }
    // Stops every channel, closes the device, then frees the decoders.
    void Shutdown() override;

    /* Playing */
    // The channel now playing the sound, or -1 (no free channel, no sound, bytes no decoder reads: those
    // are tried once, and not again until the sound is reloaded).
    int Play(const Handle<SoundAsset>& sound, SampleType type);
    // A channel queued to start the moment channel ends; -1 as Play, or for a channel outside 0 to 31.
    int SetNextSound(const Handle<SoundAsset>& sound, int channel, SampleType type);
    void Stop(int channel);
    void StopAll();
    bool Playing(int channel) const;
    void Pause(int channel);
    void Resume(int channel);
    bool Paused(int channel) const;
    void SetLooping(int channel, bool looping);

    /* Volumes and pitch (0 to 1, clamped; pitch a speed factor) */
    void SetVolume(int channel, const ValueReference& volume);
    void SetTargetVolume(int channel, const ValueReference& volume);
    void SetPitch(int channel, const ValueReference& pitch);
    void FadeToVolume(int channel, const ValueReference& volume, float seconds);
    void CrossFade(int from, int to, const ValueReference& volume, float seconds);
    void SetMasterVolume(const ValueReference& volume);
    void SetSampleTypeVolume(SampleType type, const ValueReference& volume);
    float GetMasterVolume() const { return mMasterVolume.load(); }
    float GetSampleTypeVolume(SampleType type) const;

    /* Exclusive slots */
    int GetExclusiveChannel(const char* name);
    int PlayExclusive(const Handle<SoundAsset>& sound, SampleType type, int slot, float seconds);
    void StopExclusive(int slot, float seconds);
    void ClearExclusiveChannel(int channel);
    // The channel in the slot, -1 when empty or for a slot that does not exist.
    int GetExclusiveSlotChannel(int slot) const;

    /* The host: pauses and resumes the whole output (an unfocused player, a minimised editor). */
    void PauseAllSound();
    void ResumeAllSound();

    // The editor's package export re-encodes sounds as MP3; no build has that export yet, so this leaves
    // the output empty.
    void EncodeAsMP3(const Handle<SoundAsset>& sound, uint8_t** data, size_t* size);

    /* Per frame (the sound processor): releases finished channels, moves fades, re-reads volumes. */
    void Update();

    /* Queries */
    const Sample* GetSample(int channel) const;
    ChannelState GetChannelState(int channel) const;
    float GetCurrentVolume(int channel) const;
    float GetCurrentPitch(int channel) const;

    /* The audio thread */
    static void MixCallback(void* user, float* output, unsigned int frames);
    void MixAllChannels(float* output, unsigned int frames);
    unsigned int MixChannel(Sample& sample, float* output, unsigned int frames, float masterVolume);
    unsigned int MixPCMFrames(Sample& sample, float* output, unsigned int frames, float startGain, float endGain);
    bool AdvanceSource(Sample& sample, unsigned int frames);

private:
    int AllocateChannel(const Handle<SoundAsset>& sound, SampleType type);
    // Mixes the seconds' worth of output frames into a scratch buffer that nobody hears.
    void MixSilently(float seconds);
    void ReleaseChannel(int channel);
    void RetireFinishedSamples();
    // Stop requested, paused cleared, its exclusive slot emptied.
    void RequestStop(Sample& sample, int channel);
    float GainOf(const Sample& sample, float masterVolume) const;
    static bool IsChannel(int channel) { return channel >= 0 && channel < kChannelCount; }

    std::array<Sample, kChannelCount> mSamples;
    SoundDevice* mDevice = nullptr;
    bool mDeviceRunning = false;
    // Output frames owed to the silent mix of a manager without a device: the part of a frame's time
    // that does not make a whole frame, carried to the next Update.
    double mSilentFrames = 0.0;
    std::vector<int32_t> mExclusiveSlots;
    std::map<Handle<StringObject>, int, StringObject::Comparator> mSlotNames;
    std::atomic<float> mSampleTypeVolumes[kSampleTypeCount] = {1.0f, 1.0f, 1.0f};
    std::atomic<float> mMasterVolume{1.0f};
    Handle<StringObject> mLookupString;
    ValueReference mMasterVolumeReference{1.0};
    ValueReference mSampleTypeVolumeReferences[kSampleTypeCount] = {ValueReference(1.0), ValueReference(1.0),
                                                                    ValueReference(1.0)};
};
} // namespace Tvr
