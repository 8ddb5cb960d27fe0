#include "engine/sound/SoundManager.h"
#include "tests/sound/SoundFixture.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

// Counts the heap allocations of the calling thread while armed, through the sanitizer runtime's hooks
// (every test build runs under ASan or TSan); without a sanitizer the check is skipped.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TVR_COUNT_ALLOCATIONS 1
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

namespace
{
thread_local bool tCounting = false;
thread_local int tAllocations = 0;

[[maybe_unused]] void CountAllocation(const volatile void*, size_t)
{
    if (tCounting)
    {
        ++tAllocations;
    }
}

[[maybe_unused]] void IgnoreFree(const volatile void*) {}
} // namespace

namespace Tvr
{
namespace
{
namespace Fx = ::Tvr::Test;

class SoundMixerTest : public Fx::SoundFixture
{
protected:
    // A ramp whose frame i has left i / 1000 and right -i / 1000.
    Handle<SoundAsset> Ramp(int frames)
    {
        return Sound(Fx::MakeStereoWav(frames, [](int i) { return i / 1000.0; }));
    }
    Handle<SoundAsset> Constant(int frames, double value)
    {
        return Sound(Fx::MakeStereoWav(frames, [value](int) { return value; }));
    }
};

TEST_F(SoundMixerTest, PitchOneCopiesFramesTimesTheGainAndEndsTheChannel)
{
    const int channel = mSound->Play(Ramp(300), SoundManager::SoundEffect);
    ASSERT_GE(channel, 0);
    mSound->SetVolume(channel, ValueReference(0.5));
    const std::vector<float> out = Mix();
    for (int i = 0; i < 300; ++i)
    {
        ASSERT_FLOAT_EQ(out[i * 2], 0.5f * i / 1000.0f) << i;
        ASSERT_FLOAT_EQ(out[i * 2 + 1], -0.5f * i / 1000.0f) << i;
    }
    for (int i = 300; i < 512; ++i)
    {
        ASSERT_EQ(out[i * 2], 0.0f) << i;
    }
    EXPECT_EQ(mSound->GetChannelState(channel), SoundManager::ChannelState::Finished);
    Frame();
    EXPECT_EQ(mSound->GetChannelState(channel), SoundManager::ChannelState::Free);
}

// Pitch 2 skips every second frame; pitch 0.5 gives each frame and then the midpoint to the next.
TEST_F(SoundMixerTest, PitchResamplesByLinearInterpolation)
{
    struct Case
    {
        double pitch;
        float expected[6];
    };
    const Case cases[] = {
        {2.0, {0.0f, 0.002f, 0.004f, 0.006f, 0.008f, 0.010f}},
        {0.5, {0.0f, 0.0005f, 0.001f, 0.0015f, 0.002f, 0.0025f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pitch);
        const int channel = mSound->Play(Ramp(1000), SoundManager::SoundEffect);
        mSound->SetPitch(channel, ValueReference(c.pitch));
        Frame();
        const std::vector<float> out = Mix(6);
        for (int i = 0; i < 6; ++i)
        {
            EXPECT_NEAR(out[i * 2], c.expected[i], 1e-6f) << i;
        }
        mSound->Stop(channel);
        Mix(1);
        Frame();
    }
}

// A volume change between blocks ramps over the next block instead of jumping.
TEST_F(SoundMixerTest, GainRampsLinearlyAcrossTheBlockAfterAVolumeChange)
{
    const int channel = mSound->Play(Constant(4000, 0.5), SoundManager::SoundEffect);
    Mix();
    mSound->SetVolume(channel, ValueReference(0.0));
    const std::vector<float> fading = Mix();
    for (int i = 0; i < 512; i += 51)
    {
        EXPECT_NEAR(fading[i * 2], 0.5f * (1.0f - i / 512.0f), 1e-5f) << i;
    }
    EXPECT_NEAR(fading[511 * 2], 0.5f / 512.0f, 1e-6f);
    const std::vector<float> silent = Mix();
    EXPECT_EQ(silent[0], 0.0f);
    EXPECT_EQ(silent[1023], 0.0f);
}

// A 100-frame sound and its follow-up share one block without a gap; a chain of short ones continues.
TEST_F(SoundMixerTest, ChainedSoundStartsAtTheFrameItsPredecessorEnds)
{
    const int first = mSound->Play(Constant(100, 0.1), SoundManager::SoundEffect);
    const int second = mSound->SetNextSound(Constant(150, 0.2), first, SoundManager::SoundEffect);
    const int third = mSound->SetNextSound(Constant(1000, 0.3), second, SoundManager::SoundEffect);
    ASSERT_GE(third, 0);
    EXPECT_EQ(mSound->GetChannelState(second), SoundManager::ChannelState::Queued);
    const std::vector<float> out = Mix();
    EXPECT_FLOAT_EQ(out[99 * 2], 0.1f);
    EXPECT_FLOAT_EQ(out[100 * 2], 0.2f);
    EXPECT_FLOAT_EQ(out[249 * 2], 0.2f);
    EXPECT_FLOAT_EQ(out[250 * 2], 0.3f);
    EXPECT_FLOAT_EQ(out[511 * 2], 0.3f);
    EXPECT_EQ(mSound->GetChannelState(first), SoundManager::ChannelState::Finished);
    EXPECT_EQ(mSound->GetChannelState(second), SoundManager::ChannelState::Finished);
    EXPECT_TRUE(mSound->Playing(third));
    EXPECT_EQ(mSound->GetSample(first)->nextChannel.load(), -1);
}

// Pitch 0 ends a channel at the next block; its follow-up starts at frame 0 of that block.
TEST_F(SoundMixerTest, PitchZeroEndsTheChannelAndStartsItsFollowUpAtFrameZero)
{
    const int first = mSound->Play(Constant(4000, 0.1), SoundManager::SoundEffect);
    const int second = mSound->SetNextSound(Constant(4000, 0.2), first, SoundManager::SoundEffect);
    mSound->SetPitch(first, ValueReference(-0.0));
    Frame();
    const std::vector<float> out = Mix();
    EXPECT_FLOAT_EQ(out[0], 0.2f);
    EXPECT_EQ(mSound->GetChannelState(first), SoundManager::ChannelState::Finished);
    EXPECT_TRUE(mSound->Playing(second));
}

TEST_F(SoundMixerTest, SumOfFullScaleChannelsIsClippedToOne)
{
    mSound->Play(Constant(1000, 0.8), SoundManager::SoundEffect);
    mSound->Play(Constant(1000, 0.8), SoundManager::SoundEffect);
    const std::vector<float> out = Mix();
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[1], -1.0f);
}

// A looping sound shorter than a block repeats inside the block from its first frame.
TEST_F(SoundMixerTest, LoopingSoundRepeatsWithinOneBlock)
{
    const int channel = mSound->Play(Ramp(50), SoundManager::SoundEffect);
    mSound->SetLooping(channel, true);
    const std::vector<float> out = Mix();
    for (int i = 0; i < 512; ++i)
    {
        ASSERT_FLOAT_EQ(out[i * 2], (i % 50) / 1000.0f) << i;
    }
    EXPECT_TRUE(mSound->Playing(channel));
}

TEST_F(SoundMixerTest, PausedChannelIsSilentAndResumesAtTheSameFrame)
{
    const int channel = mSound->Play(Ramp(2000), SoundManager::SoundEffect);
    Mix(10);
    mSound->Pause(channel);
    EXPECT_EQ(Mix(10)[0], 0.0f);
    EXPECT_TRUE(mSound->Playing(channel));
    mSound->Resume(channel);
    EXPECT_FLOAT_EQ(Mix(10)[0], 0.010f);
}

TEST_F(SoundMixerTest, MixingAllocatesNothing)
{
#ifndef TVR_COUNT_ALLOCATIONS
    GTEST_SKIP() << "allocations are counted through the sanitizer runtime";
#else
    static const int sInstalled = __sanitizer_install_malloc_and_free_hooks(&CountAllocation, &IgnoreFree);
    ASSERT_NE(sInstalled, 0);
    for (int i = 0; i < 8; ++i)
    {
        const int channel = mSound->Play(Ramp(700), SoundManager::SoundEffect);
        mSound->SetPitch(channel, ValueReference(0.75 + i * 0.1));
        mSound->SetLooping(channel, (i & 1) != 0);
        mSound->SetNextSound(Ramp(300), channel, SoundManager::SoundEffect);
    }
    Frame();
    std::vector<float> out(1024 * 2, 0.0f);
    tAllocations = 0;
    tCounting = true;
    for (int block = 0; block < 20; ++block)
    {
        mSound->MixAllChannels(out.data(), 1024);
    }
    tCounting = false;
    EXPECT_EQ(tAllocations, 0);
#endif
}
} // namespace
} // namespace Tvr
