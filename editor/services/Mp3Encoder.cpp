/*
 * Decodes a whole sound to float PCM and encodes it block by block into one MP3 held in memory.
 * Encode runs its stages in a fixed order: the decoder fills a block, LAME turns it into bytes
 * appended to the output, and after the flush the info tag overwrites the start. EncodeSound wraps
 * this for an asset and copies the result into an array the caller must delete[].
 */
#include "editor/services/Mp3Encoder.h"

#include "engine/assets/SoundAsset.h"
#include "engine/core/Log.h"
#include "engine/sound/SoundDecoder.h"

#include <lame/lame.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace Tvr
{
namespace
{
constexpr int kRate = 48000;
constexpr int kChannels = 2;
constexpr int kBitRate = 128;
// Frames decoded and encoded per pass: a whole number of MP3 frames.
constexpr uint32_t kBlockFrames = 1152 * 64;

struct LameDeleter
{
    void operator()(lame_global_flags* flags) const { lame_close(flags); }
};
} // namespace

bool Mp3Encoder::Encode(const uint8_t* bytes, size_t size, std::vector<uint8_t>& mp3)
{
    mp3.clear();
    if (bytes == nullptr || size == 0)
    {
        return false;
    }
    // Open takes a shared array while the caller only lends its bytes, so the decoder gets a copy.
    std::shared_ptr<uint8_t[]> copy(new uint8_t[size]);
    std::memcpy(copy.get(), bytes, size);
    SoundDecoder decoder;
    if (!decoder.Open(std::shared_ptr<const uint8_t[]>(copy), size))
    {
        return false;
    }
    std::unique_ptr<lame_global_flags, LameDeleter> lame(lame_init());
    if (lame == nullptr)
    {
        return false;
    }
    // These settings must be in place before lame_init_params, which applies them to the stream.
    // Equal input and output rates leave LAME nothing to resample.
    lame_set_in_samplerate(lame.get(), kRate);
    lame_set_out_samplerate(lame.get(), kRate);
    lame_set_num_channels(lame.get(), kChannels);
    lame_set_mode(lame.get(), STEREO);
    lame_set_brate(lame.get(), kBitRate);
    if (lame_init_params(lame.get()) < 0)
    {
        return false;
    }
    mp3.reserve(size);
    std::vector<float> pcm(static_cast<size_t>(kBlockFrames) * kChannels);
    // LAME's own bound for one call: 1.25 × samples + 7200 bytes.
    std::vector<unsigned char> out(kBlockFrames * 5 / 4 + 7200);
    for (;;)
    {
        const uint32_t frames = decoder.Read(pcm.data(), kBlockFrames);
        if (frames > 0)
        {
            const int written = lame_encode_buffer_interleaved_ieee_float(
                lame.get(), pcm.data(), static_cast<int>(frames), out.data(), static_cast<int>(out.size()));
            // Zero is a normal result, since LAME holds samples back until a frame is full; only a
            // negative value is an error.
            if (written < 0)
            {
                mp3.clear();
                return false;
            }
            mp3.insert(mp3.end(), out.begin(), out.begin() + written);
        }
        // A short block is taken as the end of the sound: 100,000 frames arrive as 73,728 and then
        // 26,272. An exact multiple needs one more pass, which reads 0 frames and encodes nothing.
        if (frames < kBlockFrames)
        {
            break;
        }
    }
    const int flushed = lame_encode_flush(lame.get(), out.data(), static_cast<int>(out.size()));
    if (flushed > 0)
    {
        mp3.insert(mp3.end(), out.begin(), out.begin() + flushed);
    }
    // The first frame was kept free for the stream's info tag (its length and encoder delay), which readers
    // use for the exact duration.
    unsigned char tag[2880];
    // Fetched after the flush, because the tag records totals that are final only then.
    const size_t tagSize = lame_get_lametag_frame(lame.get(), tag, sizeof(tag));
    if (tagSize > 0 && tagSize <= mp3.size())
    {
        std::memcpy(mp3.data(), tag, tagSize);
    }
    return !mp3.empty();
}

void Mp3Encoder::EncodeSound(const Handle<SoundAsset>& sound, uint8_t** data, size_t& size)
{
    if (data != nullptr)
    {
        *data = nullptr;
    }
    size = 0;
    if (!sound.Valid())
    {
        return;
    }
    std::shared_ptr<const uint8_t[]> bytes = sound->GetBytes();
    std::vector<uint8_t> mp3;
    // A negative size is clamped to 0, which Encode refuses, instead of turning into a huge
    // size_t.
    if (!Encode(bytes.get(), static_cast<size_t>(std::max(sound->GetSize(), 0)), mp3))
    {
        TVR_LOG_ERROR("The sound %s could not be encoded as MP3: the exported package holds an empty file for it",
                      sound->GetPath());
        return;
    }
    if (data != nullptr)
    {
        *data = new uint8_t[mp3.size()];
        std::memcpy(*data, mp3.data(), mp3.size());
        size = mp3.size();
    }
}
} // namespace Tvr
