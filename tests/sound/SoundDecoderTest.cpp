#include "engine/sound/SoundDecoder.h"
#include "tests/sound/SoundTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace Tvr
{
namespace
{
namespace Fx = ::Tvr::Test;

std::shared_ptr<const uint8_t[]> Share(const Fx::Bytes& bytes)
{
    std::shared_ptr<uint8_t[]> copy(new uint8_t[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), copy.get());
    return copy;
}

std::vector<float> DecodeAll(SoundDecoder& decoder)
{
    std::vector<float> out;
    float block[300 * 2];
    for (;;)
    {
        const uint32_t got = decoder.Read(block, 300);
        out.insert(out.end(), block, block + got * 2);
        if (got < 300)
        {
            return out;
        }
    }
}

struct FixtureCase
{
    const char* file;
    int rate;
    int channels;
    // Frames at 48 kHz, and how far the coder may pad or trim (MP3 adds its encoder delay).
    size_t frames;
    size_t tolerance;
};

// Every format the engine plays, mono 44.1 kHz ones included: each comes out as 48 kHz stereo of the
// right length and pitch, so nothing plays too fast or too slow.
TEST(SoundDecoderTest, FixturesDecodeTo48kStereoAtTheirOwnSpeed)
{
    const FixtureCase cases[] = {
        {"tone-48k-stereo.wav", 48000, 2, 12000, 0},  {"tone-44k-mono.wav", 44100, 1, 12000, 2},
        {"tone-44k-mono.flac", 44100, 1, 12000, 2},   {"tone-44k-mono.ogg", 44100, 1, 12000, 2},
        {"tone-44k-mono.mp3", 44100, 1, 12000, 2400},
    };
    for (const FixtureCase& c : cases)
    {
        SCOPED_TRACE(c.file);
        const Fx::Bytes bytes = Fx::ReadFileBytes(std::string(TVR_TEST_DATA_DIR) + "/" + c.file);
        ASSERT_FALSE(bytes.empty());
        SoundDecoder decoder;
        ASSERT_TRUE(decoder.Open(Share(bytes), bytes.size()));
        EXPECT_EQ(decoder.GetSourceRate(), c.rate);
        EXPECT_EQ(decoder.GetSourceChannels(), c.channels);
        const std::vector<float> out = DecodeAll(decoder);
        const size_t frames = out.size() / 2;
        EXPECT_LE(frames, c.frames + c.tolerance);
        EXPECT_GE(frames + c.tolerance, c.frames);
        EXPECT_NEAR(Fx::DominantFrequency(out, 48000, 300, 700), 440, 2);
        if (c.channels == 1)
        {
            for (size_t i = 0; i < frames; i += 97)
            {
                ASSERT_EQ(out[i * 2], out[i * 2 + 1]) << "frame " << i;
            }
        }
        // Back at the start, the same frames come again.
        ASSERT_TRUE(decoder.SeekToStart());
        float again[64 * 2];
        ASSERT_EQ(decoder.Read(again, 64), 64u);
        for (int i = 0; i < 128; ++i)
        {
            // MP3's synthesis filter keeps state across a seek, so its samples may differ in the last bits.
            ASSERT_NEAR(again[i], out[i], 1e-5f) << i;
        }
    }
}

// The resampler interpolates linearly between neighbouring source frames: output frame k lies at source
// position k × 24000 ÷ 48000, and the last source frame fills the half step after it.
TEST(SoundDecoderTest, ResamplerInterpolatesBetweenSourceFrames)
{
    const Fx::Bytes bytes = Fx::MakeStereoWav(
        8, [](int i) { return i * 0.1; }, 24000);
    SoundDecoder decoder;
    ASSERT_TRUE(decoder.Open(Share(bytes), bytes.size()));
    const std::vector<float> out = DecodeAll(decoder);
    ASSERT_EQ(out.size() / 2, 16u);
    for (size_t k = 0; k < 16; ++k)
    {
        const float expected = 0.05f * static_cast<float>(std::min<size_t>(k, 14));
        EXPECT_NEAR(out[k * 2], expected, 1e-6f) << k;
        EXPECT_NEAR(out[k * 2 + 1], -expected, 1e-6f) << k;
    }
}

// Four channels fold into two by parity, at the same level.
TEST(SoundDecoderTest, MoreThanTwoChannelsFoldIntoStereo)
{
    const std::vector<float> samples = {0.2f, 0.4f, 0.6f, 0.8f};
    const Fx::Bytes bytes = Fx::MakeFloatWav(samples, 4, 48000);
    SoundDecoder decoder;
    ASSERT_TRUE(decoder.Open(Share(bytes), bytes.size()));
    float frame[2];
    ASSERT_EQ(decoder.Read(frame, 1), 1u);
    EXPECT_FLOAT_EQ(frame[0], 0.4f);
    EXPECT_FLOAT_EQ(frame[1], 0.6f);
}

// A WAV of 64-bit float samples, made by sox from the 16-bit tone's first 20 ms, plays as that tone does.
TEST(SoundDecoderTest, SixtyFourBitFloatWavPlaysAsItsSixteenBitSource)
{
    const std::string data = TVR_TEST_DATA_DIR;
    const Fx::Bytes wide = Fx::ReadFileBytes(data + "/tone-44k-mono-f64.wav");
    const Fx::Bytes source = Fx::ReadFileBytes(data + "/tone-44k-mono.wav");
    SoundDecoder decoder;
    ASSERT_TRUE(decoder.Open(Share(wide), wide.size()));
    EXPECT_EQ(decoder.GetSourceRate(), 44100);
    EXPECT_EQ(decoder.GetSourceChannels(), 1);
    const std::vector<float> out = DecodeAll(decoder);
    SoundDecoder reference;
    ASSERT_TRUE(reference.Open(Share(source), source.size()));
    const std::vector<float> expected = DecodeAll(reference);
    // 882 frames at 44.1 kHz play as 961 at 48 kHz; the last two fall past the shorter file's last frame.
    ASSERT_EQ(out.size() / 2, 961u);
    for (size_t i = 0; i + 4 < out.size(); ++i)
    {
        ASSERT_FLOAT_EQ(out[i], expected[i]) << i;
    }
}

TEST(SoundDecoderTest, BytesNoReaderAcceptsLeaveTheDecoderClosed)
{
    const Fx::Bytes garbage = Fx::ReadFileBytes(std::string(TVR_TEST_DATA_DIR) + "/garbage.wav");
    Fx::Bytes truncated = Fx::ReadFileBytes(std::string(TVR_TEST_DATA_DIR) + "/tone-44k-mono.wav");
    truncated.resize(20);
    for (const Fx::Bytes* bytes : {&garbage, static_cast<const Fx::Bytes*>(&truncated)})
    {
        SoundDecoder decoder;
        EXPECT_FALSE(decoder.Open(Share(*bytes), bytes->size()));
        EXPECT_FALSE(decoder.IsOpen());
        float frame[2];
        EXPECT_EQ(decoder.Read(frame, 1), 0u);
    }
    SoundDecoder empty;
    EXPECT_FALSE(empty.Open(nullptr, 0));
}
} // namespace
} // namespace Tvr
