#pragma once
// Sound fixtures for the sound tests and benchmarks: files read from tests/sound/data, WAV files built in
// memory with exact sample values, sound assets over those bytes, a device the test drives by hand, and
// the dominant frequency of a stretch of samples.

#include "engine/assets/SoundAsset.h"
#include "engine/core/Handle.h"
#include "engine/core/ObjectTracker.h"
#include "engine/sound/SoundDevice.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace Tvr::Test
{
using Bytes = std::vector<uint8_t>;

inline Bytes ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A 32-bit float WAV of the interleaved samples given.
inline Bytes MakeFloatWav(const std::vector<float>& samples, int channels, int rate)
{
    Bytes out;
    auto put32 = [&](uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
        {
            out.push_back(static_cast<uint8_t>(v >> (8 * i)));
        }
    };
    auto put16 = [&](uint16_t v)
    {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * sizeof(float));
    tag("RIFF");
    put32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    put32(16);
    put16(3);
    put16(static_cast<uint16_t>(channels));
    put32(static_cast<uint32_t>(rate));
    put32(static_cast<uint32_t>(rate * channels * 4));
    put16(static_cast<uint16_t>(channels * 4));
    put16(32);
    tag("data");
    put32(dataBytes);
    const size_t at = out.size();
    out.resize(at + dataBytes);
    std::memcpy(out.data() + at, samples.data(), dataBytes);
    return out;
}

// Stereo frames whose left sample is value(i) and right sample is -value(i).
template <class F> Bytes MakeStereoWav(int frames, F value, int rate = 48000)
{
    std::vector<float> samples;
    for (int i = 0; i < frames; ++i)
    {
        samples.push_back(static_cast<float>(value(i)));
        samples.push_back(static_cast<float>(-value(i)));
    }
    return MakeFloatWav(samples, 2, rate);
}

// A loaded sound asset over a copy of the bytes, as the asset database hands them over.
inline Handle<SoundAsset> MakeSound(int pool, const Bytes& bytes, const char* path = "test.wav")
{
    Handle<SoundAsset> sound(ObjectTracker::CreateObject<SoundAsset>(pool));
    sound->SetPath(path);
    uint8_t* copy = new uint8_t[bytes.empty() ? 1 : bytes.size()];
    if (!bytes.empty())
    {
        std::memcpy(copy, bytes.data(), bytes.size());
    }
    if (sound->DecodeRawData(copy, static_cast<int>(bytes.size())))
    {
        delete[] copy;
    }
    return sound;
}

// A device that never runs on its own: the test calls the mixer itself.
class ManualDevice : public SoundDevice
{
public:
    bool Start(int, int, MixFunction, void*) override
    {
        ++sStarts;
        mStatus = sStartSucceeds ? Status::Playing : Status::Stopped;
        return sStartSucceeds;
    }
    void Stop() override { mStatus = Status::Stopped; }
    void Pause() override
    {
        ++sPauses;
        mStatus = mStatus == Status::Stopped ? Status::Stopped : Status::Paused;
    }
    void Resume() override
    {
        ++sResumes;
        mStatus = mStatus == Status::Stopped ? Status::Stopped : Status::Playing;
    }
    Status GetStatus() const override { return mStatus; }
    Status mStatus = Status::Stopped;

    static inline bool sStartSucceeds = true;
    static inline int sStarts = 0;
    static inline int sPauses = 0;
    static inline int sResumes = 0;
};

// Sound managers made while it lives get a manual device.
class ScopedManualDevice
{
public:
    ScopedManualDevice()
    {
        ManualDevice::sStartSucceeds = true;
        ManualDevice::sStarts = ManualDevice::sPauses = ManualDevice::sResumes = 0;
        SoundDevice::SetFactory([]() -> SoundDevice* { return new ManualDevice(); });
    }
    ~ScopedManualDevice() { SoundDevice::SetFactory(nullptr); }
    ScopedManualDevice(const ScopedManualDevice&) = delete;
    ScopedManualDevice& operator=(const ScopedManualDevice&) = delete;
};

// The frequency between low and high (1 Hz steps) with the most energy in the left channel of the
// interleaved stereo samples (Goertzel at each candidate).
inline int DominantFrequency(const std::vector<float>& stereo, int rate, int low = 100, int high = 2000)
{
    const size_t frames = stereo.size() / 2;
    int best = 0;
    double bestPower = -1.0;
    for (int f = low; f <= high; ++f)
    {
        const double w = 2.0 * M_PI * f / rate;
        const double coefficient = 2.0 * std::cos(w);
        double s1 = 0.0;
        double s2 = 0.0;
        for (size_t i = 0; i < frames; ++i)
        {
            const double s0 = stereo[i * 2] + coefficient * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
        if (power > bestPower)
        {
            bestPower = power;
            best = f;
        }
    }
    return best;
}
} // namespace Tvr::Test
