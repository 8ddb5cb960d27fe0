// Mixing and decoding of sounds, each beside a baseline doing the same arithmetic in plain loops.
// Checksums are taken from a fixed run made before timing (fresh state), and must agree exactly.
//   SoundMix32: one 512-frame block of 32 looping channels at 32 different pitches (none 1.0), through
//     the sound manager's mixer (decoding in 256-frame steps, per-block gain, clipping) against a plain
//     loop that interpolates and adds the same samples from fully decoded buffers. Real time allows
//     10.7 ms per block; the target is 2 % of one core, 0.21 ms.
//   SoundDecode<Format>: the quarter-second mono 44.1 kHz test tone decoded to 48 kHz stereo through the
//     channel decoder, against libsndfile reading the whole file and a plain loop duplicating and
//     resampling it.
#include "bench/AllocationCounter.h"
#include "engine/assets/SoundAsset.h"
#include "engine/core/Handle.h"
#include "engine/core/ObjectTracker.h"
#include "engine/sound/SoundDecoder.h"
#include "engine/sound/SoundDevice.h"
#include "engine/sound/SoundManager.h"
#include "tests/sound/SoundTestSupport.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kChannels = 32;
constexpr unsigned int kBlock = 512;
constexpr int kSoundFrames = 48000;
// 200 blocks of 512 frames are 102,400 output frames. Even the slowest channel, at pitch 0.71,
// moves through about 72,700 source frames in that time, so the checksum covers each channel
// wrapping past the end of the 48,000-frame sound.
constexpr int kCheckBlocks = 200;
constexpr float kVolume = 0.05f;

int BenchPool()
{
    static const int sPool = Tvr::ObjectTracker::GetInstance()->CreatePool();
    return sPool;
}

// Channel 0 gets 0.71 and channel 31 gets 1.857; channels 7 and 8 fall on either side of 1.0 at
// 0.969 and 1.006, so each channel has to interpolate.
float PitchOf(int channel)
{
    return 0.71f + 0.037f * static_cast<float>(channel);
}

// 440 Hz at 48,000 frames per second makes exactly 440 cycles in the sound, so the last frame
// leads into the first without a jump when a channel loops. Both mixers read this one copy.
const Tvr::Test::Bytes& ToneFile()
{
    static const Tvr::Test::Bytes sFile =
        Tvr::Test::MakeStereoWav(kSoundFrames, [](int i) { return 0.8 * std::sin(i * 2.0 * M_PI * 440.0 / 48000.0); });
    return sFile;
}

// Absolute values are summed because the positive and negative halves of a wave would otherwise
// cancel and hide differences in level.
double Checksum(const std::vector<float>& block)
{
    double sum = 0.0;
    for (float v : block)
    {
        sum += std::fabs(static_cast<double>(v));
    }
    return sum;
}

// A device that never calls back: the benchmark mixes on its own thread.
class SilentDevice : public Tvr::SoundDevice
{
public:
    bool Start(int, int, MixFunction, void*) override { return true; }
    void Stop() override {}
    void Pause() override {}
    void Resume() override {}
    Status GetStatus() const override { return Status::Playing; }
};

struct Mixer
{
    Tvr::Handle<Tvr::SoundManager> manager;
    Tvr::Handle<Tvr::SoundAsset> sound;

    Mixer()
    {
        Tvr::SoundDevice::SetFactory([]() -> Tvr::SoundDevice* { return new SilentDevice(); });
        manager = Tvr::Handle<Tvr::SoundManager>(Tvr::ObjectTracker::CreateObject<Tvr::SoundManager>(BenchPool()));
        Tvr::SoundDevice::SetFactory(nullptr);
        sound = Tvr::Test::MakeSound(BenchPool(), ToneFile());
        for (int c = 0; c < kChannels; ++c)
        {
            const int channel = manager->Play(sound, Tvr::SoundManager::SoundEffect);
            manager->SetLooping(channel, true);
            manager->SetVolume(channel, Tvr::ValueReference(kVolume));
            manager->SetPitch(channel, Tvr::ValueReference(PitchOf(c)));
        }
        manager->Update();
    }

    void Mix(std::vector<float>& block)
    {
        std::fill(block.begin(), block.end(), 0.0f);
        manager->MixAllChannels(block.data(), kBlock);
    }
};

// The same arithmetic as the mixer, over whole decoded buffers.
struct PlainMixer
{
    std::vector<float> frames;
    // Each channel's read point is a whole frame index plus a fraction that stays in [0, 1), so
    // the fraction loses no float precision as the index grows.
    uint32_t position[kChannels] = {};
    float fraction[kChannels] = {};

    PlainMixer()
    {
        Tvr::SoundDecoder decoder;
        const Tvr::Test::Bytes& file = ToneFile();
        std::shared_ptr<uint8_t[]> bytes(new uint8_t[file.size()]);
        std::memcpy(bytes.get(), file.data(), file.size());
        decoder.Open(bytes, file.size());
        // The buffer is sized for the most frames that can be read, then cut to the number Read
        // returned. Mix takes its loop length from this size, so channels wrap at the real end of
        // the sound.
        frames.resize(static_cast<size_t>(kSoundFrames) * 2);
        frames.resize(decoder.Read(frames.data(), kSoundFrames) * 2);
    }

    void Mix(std::vector<float>& block)
    {
        std::fill(block.begin(), block.end(), 0.0f);
        const uint32_t length = static_cast<uint32_t>(frames.size() / 2);
        for (int c = 0; c < kChannels; ++c)
        {
            const float pitch = PitchOf(c);
            const float gain = kVolume;
            uint32_t p = position[c];
            float f = fraction[c];
            for (unsigned int i = 0; i < kBlock; ++i)
            {
                const float* a = frames.data() + static_cast<size_t>(p) * 2;
                // The frame after the last one is frame 0, so interpolation runs across the loop
                // point. For a length of 48,000, p = 47,999 blends with frame 0.
                const float* b = frames.data() + static_cast<size_t>(p + 1 < length ? p + 1 : 0) * 2;
                block[i * 2] += (a[0] + (b[0] - a[0]) * f) * gain;
                block[i * 2 + 1] += (a[1] + (b[1] - a[1]) * f) * gain;
                // Whole steps move the index and the rest stays in the fraction: at pitch 1.857
                // and f = 0.5, next is 2.357, so p moves by 2 and f becomes 0.357.
                const float next = f + pitch;
                const uint32_t step = static_cast<uint32_t>(next);
                f = next - static_cast<float>(step);
                p += step;
                while (p >= length)
                {
                    p -= length;
                }
            }
            // Saved so the next block continues where this one stopped; starting over would break
            // the wave at every block edge.
            position[c] = p;
            fraction[c] = f;
        }
        // Clipping waits until all channels are added, since a sum above 1.0 can still be brought
        // back by a later channel of opposite sign.
        for (float& v : block)
        {
            v = v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v);
        }
    }
};

template <class M> void MixCase(benchmark::State& state)
{
    std::vector<float> block(kBlock * 2);
    double checksum = 0.0;
    {
        // The checksum comes from its own mixer, destroyed before the timed one is built, so it
        // does not depend on how many iterations the benchmark library chooses.
        M fresh;
        for (int i = 0; i < kCheckBlocks; ++i)
        {
            fresh.Mix(block);
            checksum += Checksum(block);
        }
    }
    M mixer;
    // Taken after the mixer is built, so allocations during set-up are left out of the per-block
    // figure.
    const uint64_t allocations = Tvr::Bench::AllocationCount();
    for (auto _ : state)
    {
        mixer.Mix(block);
        benchmark::DoNotOptimize(block.data());
    }
    // Scaling by 1000 before rounding keeps three decimals: 12.3456 is reported as 12346.
    state.counters["checksum"] = std::round(checksum * 1000.0);
    state.counters["allocs_per_block"] =
        double(Tvr::Bench::AllocationCount() - allocations) / double(state.iterations());
    // One item is one channel mixed for one block, so 100 iterations count as 3,200 items.
    state.SetItemsProcessed(int64_t(state.iterations()) * kChannels);
}

/* Decoding */

Tvr::Test::Bytes FixtureFile(const char* name)
{
    return Tvr::Test::ReadFileBytes(std::string(TVR_SOUND_DATA_DIR) + "/" + name);
}

// The state behind the libsndfile callbacks below, passed to them as user. It does not own the
// bytes, which must outlive the open libsndfile handle.
struct MemoryFile
{
    const Tvr::Test::Bytes* bytes;
    sf_count_t position;
};

sf_count_t Length(void* user)
{
    return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes->size());
}

sf_count_t Seek(sf_count_t offset, int whence, void* user)
{
    auto* file = static_cast<MemoryFile*>(user);
    // Anything other than SEEK_SET and SEEK_CUR counts from the end: in a 1,000-byte file, an
    // offset of -128 gives position 872.
    const sf_count_t base = whence == SEEK_SET ? 0 : (whence == SEEK_CUR ? file->position : Length(user));
    file->position = base + offset;
    return file->position;
}

sf_count_t Read(void* out, sf_count_t count, void* user)
{
    auto* file = static_cast<MemoryFile*>(user);
    // Limits the read to what is left: at position 990 of 1,000 bytes, a request for 100 gets 10.
    // Past the end the difference is negative and becomes 0.
    const sf_count_t n = std::max<sf_count_t>(0, std::min(count, Length(user) - file->position));
    std::memcpy(out, file->bytes->data() + file->position, static_cast<size_t>(n));
    file->position += n;
    return n;
}

sf_count_t Write(const void*, sf_count_t, void*)
{
    return 0;
}

sf_count_t Tell(void* user)
{
    return static_cast<MemoryFile*>(user)->position;
}

double DecodeChecksum(const std::vector<float>& out, size_t frames)
{
    double sum = static_cast<double>(frames);
    // The odd stride alternates between the two channels: indices 0, 7, 14 and 21 are left, right,
    // left, right.
    for (size_t i = 0; i < frames * 2; i += 7)
    {
        sum += std::fabs(static_cast<double>(out[i]));
    }
    return std::round(sum * 1000.0);
}

// libsndfile reads the whole file; a plain loop doubles the mono samples and resamples them linearly.
size_t DecodePlain(const Tvr::Test::Bytes& bytes, std::vector<float>& out)
{
    SF_VIRTUAL_IO io = {&Length, &Seek, &Read, &Write, &Tell};
    MemoryFile file{&bytes, 0};
    SF_INFO info;
    // libsndfile expects the format field to be zero when a file is opened for reading, except for
    // raw data.
    std::memset(&info, 0, sizeof(info));
    SNDFILE* sf = sf_open_virtual(&io, SFM_READ, &info, &file);
    std::vector<float> source(static_cast<size_t>(info.frames > 0 ? info.frames : 48000) * info.channels);
    sf_count_t n = 0;
    for (;;)
    {
        if (static_cast<size_t>(n + 1024) * info.channels > source.size())
        {
            source.resize(source.size() * 2);
        }
        const sf_count_t got = sf_readf_float(sf, source.data() + n * info.channels, 1024);
        if (got <= 0)
        {
            break;
        }
        n += got;
    }
    sf_close(sf);
    // For 44.1 kHz input the step is 0.91875 source frames per output frame, so a quarter second
    // of 11,025 frames becomes about 12,000.
    const double step = double(info.samplerate) / 48000.0;
    size_t produced = 0;
    size_t i = 0;
    double t = 0.0;
    while (n > 0)
    {
        const float a = source[i * info.channels];
        const float b = i + 1 < size_t(n) ? source[(i + 1) * info.channels] : a;
        const float v = a + (b - a) * static_cast<float>(t);
        if (produced * 2 + 2 > out.size())
        {
            out.resize(out.size() * 2 + 2);
        }
        out[produced * 2] = out[produced * 2 + 1] = v;
        ++produced;
        t += step;
        bool ended = false;
        // A step above 1.0 can pass several source frames at once, hence a loop. The flag carries
        // the end of the source out of it, as break leaves only the inner loop.
        while (t >= 1.0)
        {
            t -= 1.0;
            if (i + 1 >= size_t(n))
            {
                ended = true;
                break;
            }
            ++i;
        }
        if (ended)
        {
            break;
        }
    }
    return produced;
}

size_t DecodeTavrel(const Tvr::Test::Bytes& bytes, std::vector<float>& out)
{
    Tvr::SoundDecoder decoder;
    std::shared_ptr<uint8_t[]> shared(new uint8_t[bytes.size()]);
    std::memcpy(shared.get(), bytes.data(), bytes.size());
    decoder.Open(shared, bytes.size());
    size_t produced = 0;
    for (;;)
    {
        // Room for 256 stereo frames is 512 floats. The extra 512 in the new size makes one growth
        // enough even when out is empty.
        if (produced * 2 + 512 > out.size())
        {
            out.resize(out.size() * 2 + 512);
        }
        const uint32_t got = decoder.Read(out.data() + produced * 2, 256);
        produced += got;
        if (got < 256)
        {
            return produced;
        }
    }
}

template <size_t (*Decode)(const Tvr::Test::Bytes&, std::vector<float>&)>
void DecodeCase(benchmark::State& state, const char* name)
{
    const Tvr::Test::Bytes bytes = FixtureFile(name);
    std::vector<float> out(48000 * 2);
    size_t frames = 0;
    for (auto _ : state)
    {
        // out keeps its size between iterations, so later ones reuse any room gained earlier. Its
        // size says nothing about the result; only the returned frame count does.
        frames = Decode(bytes, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["checksum"] = DecodeChecksum(out, frames);
    state.counters["frames"] = double(frames);
}

// Each use defines two functions, such as DecodeWavBaseline and DecodeWavTavrel, whose names must
// match the registrations at the end.
#define TVR_SOUND_DECODE_CASES(Format, file)                                                                           \
    void Decode##Format##Baseline(benchmark::State& state)                                                             \
    {                                                                                                                  \
        DecodeCase<&DecodePlain>(state, file);                                                                         \
    }                                                                                                                  \
    void Decode##Format##Tavrel(benchmark::State& state)                                                               \
    {                                                                                                                  \
        DecodeCase<&DecodeTavrel>(state, file);                                                                        \
    }

TVR_SOUND_DECODE_CASES(Wav, "tone-44k-mono.wav")
TVR_SOUND_DECODE_CASES(Flac, "tone-44k-mono.flac")
TVR_SOUND_DECODE_CASES(Mp3, "tone-44k-mono.mp3")
TVR_SOUND_DECODE_CASES(Ogg, "tone-44k-mono.ogg")
} // namespace

BENCHMARK(MixCase<PlainMixer>)->Name("SoundMix32/Baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(MixCase<Mixer>)->Name("SoundMix32/Tavrel")->Unit(benchmark::kMicrosecond);
BENCHMARK(DecodeWavBaseline)->Name("SoundDecodeWav/Baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(DecodeWavTavrel)->Name("SoundDecodeWav/Tavrel")->Unit(benchmark::kMicrosecond);
BENCHMARK(DecodeFlacBaseline)->Name("SoundDecodeFlac/Baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(DecodeFlacTavrel)->Name("SoundDecodeFlac/Tavrel")->Unit(benchmark::kMicrosecond);
BENCHMARK(DecodeMp3Baseline)->Name("SoundDecodeMp3/Baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(DecodeMp3Tavrel)->Name("SoundDecodeMp3/Tavrel")->Unit(benchmark::kMicrosecond);
BENCHMARK(DecodeOggBaseline)->Name("SoundDecodeOgg/Baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(DecodeOggTavrel)->Name("SoundDecodeOgg/Tavrel")->Unit(benchmark::kMicrosecond);
