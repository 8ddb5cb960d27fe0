/*
 * Turns a sound file in memory into stereo floats at the output rate, using libsndfile over a set
 * of in-memory callbacks. Open hands the reader a pointer to mSource, so every seek and read of
 * the file goes through that member's position. Read then either copies frames straight through,
 * when the rates match, or interpolates between two neighbouring source frames held in mA and mB.
 * Both the resampler and the non-stereo layouts take their frames from mChunk, which is refilled a
 * block at a time. SeekToStart must clear that buffered state as well as move the reader.
 */
#include "engine/sound/SoundDecoder.h"

#include "engine/sound/SoundFwd.h"

#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

namespace Tvr
{
namespace
{
// Source frames read per step: small enough for the audio thread, large enough to keep calls few.
constexpr uint32_t kChunkFrames = 256;

Tvr::SoundDecoder::Source& SourceOf(void* user)
{
    return *static_cast<Tvr::SoundDecoder::Source*>(user);
}

sf_count_t SourceLength(void* user)
{
    return SourceOf(user).size;
}

// Any whence other than SEEK_CUR and SEEK_END counts from the start. In 1000 bytes, SEEK_END with
// -128 lands on 872; landing exactly on 1000 is allowed, while 1001 returns -1 and leaves the
// position as it was.
sf_count_t SourceSeek(sf_count_t offset, int whence, void* user)
{
    SoundDecoder::Source& source = SourceOf(user);
    sf_count_t target = offset;
    if (whence == SEEK_CUR)
    {
        target = source.position + offset;
    }
    else if (whence == SEEK_END)
    {
        target = source.size + offset;
    }
    if (target < 0 || target > source.size)
    {
        return -1;
    }
    source.position = target;
    return target;
}

sf_count_t SourceRead(void* out, sf_count_t count, void* user)
{
    SoundDecoder::Source& source = SourceOf(user);
    const sf_count_t left = source.size - source.position;
    // Cut to what is left: with 10 bytes remaining, a request for 64 copies 10, and the next one
    // returns 0, which the reader takes as the end.
    const sf_count_t n = std::max<sf_count_t>(0, std::min(count, left));
    if (n > 0)
    {
        std::memcpy(out, source.bytes.get() + source.position, static_cast<size_t>(n));
        source.position += n;
    }
    return n;
}

// Fills the write slot of the callback table; the reader is opened with SFM_READ, so there is
// nothing to store.
sf_count_t SourceWrite(const void*, sf_count_t, void*)
{
    return 0;
}

sf_count_t SourceTell(void* user)
{
    return SourceOf(user).position;
}

// The order of the entries is fixed by libsndfile: length, seek, read, write, tell.
SF_VIRTUAL_IO gVirtualIO = {&SourceLength, &SourceSeek, &SourceRead, &SourceWrite, &SourceTell};

std::atomic<uint64_t> sOpenAttempts{0};
} // namespace

uint64_t SoundDecoder::GetOpenAttempts()
{
    return sOpenAttempts.load();
}

SoundDecoder::~SoundDecoder()
{
    Close();
}

bool SoundDecoder::Open(std::shared_ptr<const uint8_t[]> bytes, size_t size)
{
    Close();
    if (!bytes || size == 0)
    {
        return false;
    }
    // Counted after the empty check, so missing bytes are no attempt while rejected bytes are.
    sOpenAttempts.fetch_add(1);
    // The source must be filled before OpenReader, since libsndfile already reads through the
    // callbacks while opening.
    mSource.bytes = std::move(bytes);
    mSource.size = static_cast<int64_t>(size);
    if (!OpenReader())
    {
        mSource = Source();
        return false;
    }
    // Sized once the channel count is known: six channels need 256 × 6 = 1536 floats. Allocating
    // here means Read never has to grow the buffer.
    mChunk.assign(static_cast<size_t>(kChunkFrames) * static_cast<size_t>(mChannels), 0.0f);
    ResetResampler();
    return true;
}

bool SoundDecoder::OpenReader()
{
    mSource.position = 0;
    SF_INFO info;
    std::memset(&info, 0, sizeof(info));
    SNDFILE* file = sf_open_virtual(&gVirtualIO, SFM_READ, &info, &mSource);
    if (file == nullptr)
    {
        return false;
    }
    // Later code divides by the channel counts and steps by the rate, so neither may be zero.
    if (info.channels < 1 || info.samplerate < 1)
    {
        sf_close(file);
        return false;
    }
    mFile = file;
    mChannels = info.channels;
    mRate = info.samplerate;
    // A 44100 Hz file gives 0.91875 source frames per output frame, a 96000 Hz file gives 2.
    mStep = static_cast<double>(mRate) / static_cast<double>(kSoundOutputRate);
    return true;
}

void SoundDecoder::Close()
{
    if (mFile != nullptr)
    {
        // The reader goes before the source is reset, because it holds a pointer to mSource until
        // it is closed.
        sf_close(mFile);
        mFile = nullptr;
    }
    mSource = Source();
    mChannels = 0;
    mRate = 0;
}

void SoundDecoder::ResetResampler()
{
    mChunkFrames = 0;
    mChunkIndex = 0;
    mT = 0.0;
    mPrimed = false;
    mHaveB = false;
    mEnded = false;
}

// One source frame as stereo: mono doubled, a third and further channels folded in by parity (even
// channels to the left, odd to the right), averaged so that the level stays.
bool SoundDecoder::NextSourceFrame(float frame[2])
{
    // Refills only when the chunk is used up; a read of zero or fewer frames is reported as the
    // end.
    if (mChunkIndex >= mChunkFrames)
    {
        const sf_count_t read = sf_readf_float(mFile, mChunk.data(), kChunkFrames);
        mChunkFrames = read > 0 ? static_cast<uint32_t>(read) : 0;
        mChunkIndex = 0;
        if (mChunkFrames == 0)
        {
            return false;
        }
    }
    const float* in = mChunk.data() + static_cast<size_t>(mChunkIndex) * static_cast<size_t>(mChannels);
    ++mChunkIndex;
    if (mChannels == 1)
    {
        frame[0] = frame[1] = in[0];
        return true;
    }
    if (mChannels == 2)
    {
        frame[0] = in[0];
        frame[1] = in[1];
        return true;
    }
    float sums[2] = {0.0f, 0.0f};
    int counts[2] = {0, 0};
    for (int c = 0; c < mChannels; ++c)
    {
        // With six channels, 0, 2 and 4 are averaged into the left and 1, 3 and 5 into the right.
        // At least three channels get here, so neither count is zero.
        sums[c & 1] += in[c];
        ++counts[c & 1];
    }
    frame[0] = sums[0] / static_cast<float>(counts[0]);
    frame[1] = sums[1] / static_cast<float>(counts[1]);
    return true;
}

// Linear interpolation between neighbouring source frames: output frame k sits at source position
// k × source rate ÷ 48000. The last source frame is the last one played.
uint32_t SoundDecoder::Read(float* out, uint32_t frames)
{
    if (mFile == nullptr || out == nullptr)
    {
        return 0;
    }
    if (mRate == kSoundOutputRate)
    {
        return ReadAtOutputRate(out, frames);
    }
    if (!mPrimed)
    {
        mPrimed = true;
        if (!NextSourceFrame(mA))
        {
            mEnded = true;
            return 0;
        }
        // A sound of a single frame has no neighbour, so b repeats a and interpolation yields a
        // steady value.
        mHaveB = NextSourceFrame(mB);
        if (!mHaveB)
        {
            mB[0] = mA[0];
            mB[1] = mA[1];
        }
    }
    uint32_t produced = 0;
    while (produced < frames && !mEnded)
    {
        const float t = static_cast<float>(mT);
        out[produced * 2] = mA[0] + (mB[0] - mA[0]) * t;
        out[produced * 2 + 1] = mA[1] + (mB[1] - mA[1]) * t;
        ++produced;
        mT += mStep;
        // Steps over as many source frames as the position has passed: two per output frame at
        // 96000 Hz, one every second output frame at 24000 Hz. The sound ends only when the
        // position moves past the last frame, so three frames at 24000 Hz give six.
        while (mT >= 1.0)
        {
            mT -= 1.0;
            if (!mHaveB)
            {
                mEnded = true;
                break;
            }
            mA[0] = mB[0];
            mA[1] = mB[1];
            mHaveB = NextSourceFrame(mB);
            if (!mHaveB)
            {
                mB[0] = mA[0];
                mB[1] = mA[1];
            }
        }
    }
    return produced;
}

// A file at the output rate needs no resampling: stereo is read straight into the output, other layouts
// go through the chunk to be doubled or folded.
uint32_t SoundDecoder::ReadAtOutputRate(float* out, uint32_t frames)
{
    uint32_t produced = 0;
    while (produced < frames)
    {
        const uint32_t wanted = frames - produced;
        if (mChannels == 2)
        {
            const sf_count_t read = sf_readf_float(mFile, out + static_cast<size_t>(produced) * 2, wanted);
            if (read <= 0)
            {
                break;
            }
            produced += static_cast<uint32_t>(read);
            continue;
        }
        if (!NextSourceFrame(out + static_cast<size_t>(produced) * 2))
        {
            break;
        }
        ++produced;
    }
    return produced;
}

bool SoundDecoder::SeekToStart()
{
    if (mFile == nullptr)
    {
        return false;
    }
    // Drops frames still buffered from the old position, which would otherwise play before the
    // first frame.
    ResetResampler();
    if (sf_seek(mFile, 0, SEEK_SET) == 0)
    {
        return true;
    }
    // Some readers cannot seek back: open the bytes afresh.
    sf_close(mFile);
    // Cleared first so that a failed reopen leaves the decoder closed instead of holding a freed
    // reader. mSource still has the bytes, and mChunk still fits because they are the same.
    mFile = nullptr;
    return OpenReader();
}
} // namespace Tvr
