#pragma once

#include "engine/assets/Asset.h"
#include "engine/core/Handle.h"
#include "engine/core/Job.h"
#include "engine/core/StringObject.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Tvr
{
class SoundAsset;

// A small file ('.aset') listing sound files and how to pick among them: in list order or shuffled, each
// with a random pitch and volume between two bounds. A looping sound component asks it for its next sound,
// pitch and volume whenever it plays or queues one, so that a repeated effect varies. Everything but
// decoding runs on the main thread; rand() is called only there.
class AudioSetAsset : public Asset
{
public:
    enum PlayMode : uint32_t
    {
        PlaySequentially = 0,
        Randomize = 1,
    };

    // Loads the listed sounds on the main thread once the set is decoded.
    class SoundLoaderJob : public Job
    {
    public:
        void Setup(const Handle<AudioSetAsset>& set);
        void ProcessSingleItem() override;
        bool Done() const override { return mFinished || IsAborted(); }
        float PrecentComplete() const override { return mFinished ? 1.0f : 0.0f; }

    private:
        Handle<AudioSetAsset> mSet;
        bool mFinished = false;
    };

    // Each sound's path is one root entry of this tag, in list order.
    static constexpr int kTagSoundPath = MakeTypeID("SND!");
    // The meaningful ranges of the bounds: a play speed is a factor of the sound's own, a volume a gain.
    static constexpr float kLowestPlaySpeed = 0.1f;
    static constexpr float kHighestPlaySpeed = 10.0f;
    static constexpr float kLowestVolume = 0.0f;
    static constexpr float kHighestVolume = 1.0f;

    void Init() override;
    // Reads the entries that can be read (the rest keep their defaults) and marks the set loaded; no data
    // marks the load as failed. Never keeps the buffer in the asset (the archive takes it over). A file cut
    // short or with entries the set never writes is damaged: what could be read is used, and CompleteDecode
    // notes the file (NoteDamagedFile), so that nothing writes it over without the author's word.
    bool DecodeRawData(const uint8_t* data, int size) override;
    void CompleteDecode() override;
    void Discard() override;
    bool Loaded() const override { return mLoaded; }
    // The file in a new buffer that the caller frees (false).
    bool GetRawData(uint8_t** data, size_t& size, bool encode) override;
    Handle<Asset> CreateDecodeTarget() override { return MakeDecodeTarget(*this); }
    void TakeDecodedData(Asset& decoded) override;
    // Empties the set and marks it loaded: the editor's new set, whatever its file held.
    void Reset();

    /* The list */
    void LoadSounds();
    // An index equal to the count appends; a smaller one replaces. Other indexes change nothing.
    void SetSoundPath(int index, const char* path);
    void RemoveSoundPath(int index);
    // Cuts the path and sound lists to count entries, or pads them with empty ones.
    void ResizeSoundList(int count);
    int GetSoundCount() const { return static_cast<int>(mSoundPaths.size()); }
    const char* GetSoundPath(int index) const;
    Handle<SoundAsset> GetSound(int index) const;

    /* Picking */
    void CalculateSoundOrder();
    // Empty with no paths; the sound may still be loading.
    Handle<SoundAsset> GetNextSound();
    // 1.0 unless the maximum lies above the minimum; else strictly between the bounds.
    float GetNextPitch() const;
    float GetNextVolume() const;
    static bool IsFileAnAudioSet(const char* path);

    /* Settings */
    uint32_t GetPlayMode() const { return mPlayMode; }
    void SetPlayMode(uint32_t mode) { mPlayMode = mode; }
    float GetMinimumPitch() const { return mMinimumPitch; }
    float GetMaximumPitch() const { return mMaximumPitch; }
    float GetMinimumVolume() const { return mMinimumVolume; }
    float GetMaximumVolume() const { return mMaximumVolume; }
    // Each bound is kept within its meaningful range (kLowestPlaySpeed … kHighestVolume).
    void SetPitchBounds(float minimum, float maximum);
    void SetVolumeBounds(float minimum, float maximum);
    const std::vector<int32_t>& GetOrder() const { return mOrder; }
    uint32_t GetPosition() const { return mPosition; }

private:
    void Clear();
    Handle<SoundAsset> RequestSound(const char* path) const;

    std::vector<Handle<StringObject>> mSoundPaths;
    std::vector<Handle<SoundAsset>> mSounds;
    std::vector<int32_t> mOrder;
    uint32_t mPlayMode = PlaySequentially;
    float mMinimumPitch = 1.0f;
    float mMaximumPitch = 1.0f;
    float mMinimumVolume = 1.0f;
    float mMaximumVolume = 1.0f;
    uint32_t mPosition = 0;
    bool mLoaded = false;
    // What was wrong with the file last decoded; empty for a whole one.
    std::string mDamage;
};
} // namespace Tvr
