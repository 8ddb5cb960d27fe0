#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct sf_private_tag;

namespace Tvr
{
// Reads a sound file held in memory (WAV, FLAC, MP3, Ogg Vorbis) as interleaved stereo floats at 48000 Hz:
// mono is duplicated, more channels are folded into two, and other rates pass a linear resampler. The
// decoder shares the bytes, so an asset that drops or replaces its bytes never pulls them from under a
// playing channel.
//
// Open and Close belong to the main thread; Read and SeekToStart to the audio thread while the channel is
// handed over. The object must not move while open: the file reader points back into it.
class SoundDecoder
{
public:
    SoundDecoder() = default;
    ~SoundDecoder();
    SoundDecoder(const SoundDecoder&) = delete;
    SoundDecoder& operator=(const SoundDecoder&) = delete;

    // False for bytes no reader accepts, or none; the decoder then stays closed.
    bool Open(std::shared_ptr<const uint8_t[]> bytes, size_t size);
    void Close();
    bool IsOpen() const { return mFile != nullptr; }

    // Up to frames stereo frames into out; fewer only at the end of the sound.
    uint32_t Read(float* out, uint32_t frames);
    // Back to the first frame; false when the reader cannot get there.
    bool SeekToStart();

    int GetSourceRate() const { return mRate; }
    int GetSourceChannels() const { return mChannels; }

    // How many times any decoder has tried to open bytes since the process started (diagnostics).
    static uint64_t GetOpenAttempts();

    // The reader's view of the bytes (public for the reader's C callbacks).
    struct Source
    {
        std::shared_ptr<const uint8_t[]> bytes;
        int64_t size = 0;
        int64_t position = 0;
    };

private:
    bool OpenReader();
    bool NextSourceFrame(float frame[2]);
    uint32_t ReadAtOutputRate(float* out, uint32_t frames);
    void ResetResampler();

    Source mSource;
    sf_private_tag* mFile = nullptr;
    int mChannels = 0;
    int mRate = 0;
    // Source frames per output frame.
    double mStep = 1.0;
    std::vector<float> mChunk;
    uint32_t mChunkFrames = 0;
    uint32_t mChunkIndex = 0;
    // The resampler sits between source frames a and b, at fraction t.
    float mA[2] = {0.0f, 0.0f};
    float mB[2] = {0.0f, 0.0f};
    double mT = 0.0;
    bool mPrimed = false;
    bool mHaveB = false;
    bool mEnded = false;
};
} // namespace Tvr
