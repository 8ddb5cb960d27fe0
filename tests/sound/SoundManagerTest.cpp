#include "engine/sound/SoundManager.h"
#include "engine/core/ObjectTracker.h"
#include "engine/data/VariableDatabase.h"
#include "engine/game/Project.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/setup/HostInterface.h"
#include "tests/sound/SoundFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Tvr
{
namespace
{
namespace Fx = ::Tvr::Test;
using State = SoundManager::ChannelState;

class SoundManagerTest : public Fx::SoundFixture
{
protected:
    Handle<SoundAsset> Long()
    {
        return Sound(Fx::MakeStereoWav(48000, [](int) { return 0.1; }));
    }
    Handle<SoundAsset> Short()
    {
        return Sound(Fx::MakeStereoWav(64, [](int) { return 0.1; }));
    }
};

TEST_F(SoundManagerTest, ThirtyTwoChannelsThenNoneAndBadSoundsGetNone)
{
    Handle<SoundAsset> sound = Long();
    for (int i = 0; i < SoundManager::kChannelCount; ++i)
    {
        ASSERT_EQ(mSound->Play(sound, SoundManager::SoundEffect), i);
    }
    EXPECT_EQ(mSound->Play(sound, SoundManager::SoundEffect), -1);
    for (int i = 0; i < SoundManager::kChannelCount; ++i)
    {
        EXPECT_TRUE(mSound->Playing(i));
    }
    mSound->StopAll();
    Mix();
    Frame();

    const Fx::Bytes garbage = Fx::ReadFileBytes(std::string(TVR_TEST_DATA_DIR) + "/garbage.wav");
    EXPECT_EQ(mSound->Play(Sound(garbage), SoundManager::SoundEffect), -1);
    EXPECT_EQ(mSound->Play(Handle<SoundAsset>(), SoundManager::Music), -1);
    EXPECT_EQ(mSound->Play(Sound(Fx::Bytes()), SoundManager::Music), -1);
    EXPECT_EQ(mSound->SetNextSound(sound, 40, SoundManager::SoundEffect), -1);
    EXPECT_EQ(mSound->SetNextSound(sound, -1, SoundManager::SoundEffect), -1);
    for (int i = 0; i < SoundManager::kChannelCount; ++i)
    {
        EXPECT_EQ(mSound->GetChannelState(i), State::Free) << i;
    }
}

TEST_F(SoundManagerTest, StopFreesAQueuedChannelAtOnceAndAPlayingOneAfterTheMixer)
{
    const int playing = mSound->Play(Long(), SoundManager::SoundEffect);
    const int queued = mSound->SetNextSound(Long(), playing, SoundManager::SoundEffect);
    mSound->Stop(queued);
    EXPECT_EQ(mSound->GetChannelState(queued), State::Free);
    mSound->Stop(playing);
    EXPECT_FALSE(mSound->Playing(playing));
    Frame();
    EXPECT_EQ(mSound->GetChannelState(playing), State::Playing);
    Mix();
    Frame();
    EXPECT_EQ(mSound->GetChannelState(playing), State::Free);
}

// Stopping a queued channel cuts the link to it, so its predecessor ending starts nothing, not even a
// channel later refilled at the same index.
TEST_F(SoundManagerTest, StoppedQueuedChannelIsNeverStartedByItsPredecessor)
{
    const int first = mSound->Play(Short(), SoundManager::SoundEffect);
    const int second = mSound->SetNextSound(Long(), first, SoundManager::SoundEffect);
    mSound->Stop(second);
    EXPECT_EQ(mSound->GetSample(first)->nextChannel.load(), -1);
    const int other = mSound->Play(Long(), SoundManager::SoundEffect);
    ASSERT_EQ(other, second);
    mSound->Pause(other);
    Mix();
    EXPECT_EQ(mSound->GetChannelState(first), State::Finished);
    EXPECT_TRUE(mSound->Paused(other));
    EXPECT_EQ(Mix()[0], 0.0f);
}

// A playing channel keeps its sound's bytes even when the asset lets go of them.
TEST_F(SoundManagerTest, DiscardedSoundKeepsPlayingFromItsSharedBytes)
{
    Handle<SoundAsset> sound = Long();
    const int channel = mSound->Play(sound, SoundManager::SoundEffect);
    sound->Discard();
    EXPECT_FALSE(sound->Loaded());
    for (int i = 0; i < 20; ++i)
    {
        EXPECT_FLOAT_EQ(Mix()[0], 0.1f);
    }
    EXPECT_TRUE(mSound->Playing(channel));
    EXPECT_EQ(mSound->Play(sound, SoundManager::SoundEffect), -1);
}

TEST_F(SoundManagerTest, FadeMovesByRatePerFrameAndStopsExactlyAtTheTarget)
{
    const int channel = mSound->Play(Long(), SoundManager::SoundEffect);
    mSound->FadeToVolume(channel, ValueReference(0.25), 1.5f);
    EXPECT_FLOAT_EQ(mSound->GetSample(channel)->fadeRate, 0.5f);
    std::vector<float> volumes;
    for (int i = 0; i < 17; ++i)
    {
        Frame();
        volumes.push_back(mSound->GetCurrentVolume(channel));
    }
    for (int i = 0; i < 15; ++i)
    {
        EXPECT_NEAR(volumes[i], 1.0f - 0.05f * (i + 1), 1e-5f) << i;
    }
    EXPECT_EQ(volumes[15], 0.25f);
    EXPECT_EQ(volumes[16], 0.25f);
    EXPECT_EQ(mSound->GetSample(channel)->fadeRate, 0.0f);

    // No time: at once, ending the fade; negative time: nothing.
    mSound->FadeToVolume(channel, ValueReference(1.0), 2.0f);
    mSound->FadeToVolume(channel, ValueReference(0.6), 0.0f);
    EXPECT_FLOAT_EQ(mSound->GetCurrentVolume(channel), 0.6f);
    EXPECT_EQ(mSound->GetSample(channel)->fadeRate, 0.0f);
    mSound->FadeToVolume(channel, ValueReference(0.1), -1.0f);
    Frame();
    EXPECT_FLOAT_EQ(mSound->GetCurrentVolume(channel), 0.6f);
}

// Volumes and pitch are value references: a channel bound to a variable follows it at every update, and
// a fade writes through to it.
TEST_F(SoundManagerTest, VolumeBoundToAVariableFollowsItAndFadesWriteIntoIt)
{
    Handle<VariableDatabase> variables = mRoot->GetProject()->GetProjectVariables();
    const uint64_t id = variables->Create("Loudness", 0.25);
    ValueReference loudness;
    loudness.LinkToVariable(id, Handle<GameObjectReference>());
    const int channel = mSound->Play(Long(), SoundManager::Music);
    mSound->SetVolume(channel, loudness);
    EXPECT_FLOAT_EQ(mSound->GetCurrentVolume(channel), 0.25f);
    variables->UpdateValue(id, 3.0);
    Frame();
    EXPECT_FLOAT_EQ(mSound->GetCurrentVolume(channel), 1.0f);
    variables->UpdateValue(id, 1.0);
    mSound->FadeToVolume(channel, ValueReference(0.0), 1.0f);
    Frame();
    EXPECT_NEAR(variables->Get(id), 0.9, 1e-5);

    mSound->SetPitch(channel, ValueReference(1.5));
    mSound->SetSampleTypeVolume(SoundManager::Music, ValueReference(0.5));
    mSound->SetMasterVolume(ValueReference(1.7));
    EXPECT_EQ(mSound->GetMasterVolume(), 1.0f);
    mSound->SetMasterVolume(ValueReference(-0.2));
    EXPECT_EQ(mSound->GetMasterVolume(), 0.0f);
    Frame();
    EXPECT_FLOAT_EQ(mSound->GetCurrentPitch(channel), 1.5f);
    EXPECT_EQ(mSound->GetSampleTypeVolume(SoundManager::Music), 0.5f);
    mSound->SetPitch(channel, ValueReference(-2.0));
    Frame();
    EXPECT_EQ(mSound->GetCurrentPitch(channel), 0.0f);
}

TEST_F(SoundManagerTest, NamedExclusiveSlotsFollowTheTwoBuiltInOnes)
{
    EXPECT_EQ(mSound->GetExclusiveChannel("ambience"), 2);
    EXPECT_EQ(mSound->GetExclusiveChannel("ambience"), 2);
    EXPECT_EQ(mSound->GetExclusiveChannel("crowd"), 3);
    EXPECT_EQ(mSound->GetExclusiveChannel("Ambience"), 4);
}

// Music in slot 0: the first fades in at full volume at once; the next cross-fades over 0.5 s, after which
// the old one is stopped and the slot holds the new one.
TEST_F(SoundManagerTest, ExclusiveSlotCrossFadesMusicOverHalfASecond)
{
    const int first = mSound->PlayExclusive(Long(), SoundManager::Music, 0, 0.5f);
    ASSERT_GE(first, 0);
    EXPECT_EQ(mSound->GetCurrentVolume(first), 1.0f);
    EXPECT_EQ(mSound->GetExclusiveSlotChannel(0), first);
    mSound->SetVolume(first, ValueReference(0.8));

    const int second = mSound->PlayExclusive(Long(), SoundManager::Music, 0, 0.5f);
    ASSERT_GE(second, 0);
    EXPECT_EQ(mSound->GetExclusiveSlotChannel(0), second);
    EXPECT_TRUE(mSound->GetSample(first)->stopWhenSilent);
    for (int i = 0; i < 5; ++i)
    {
        Frame();
    }
    EXPECT_EQ(mSound->GetCurrentVolume(first), 0.0f);
    EXPECT_FALSE(mSound->Playing(first));
    // The new one stood at 1.0 and heads for the old one's target, 0.8.
    EXPECT_FLOAT_EQ(mSound->GetCurrentVolume(second), 0.8f);
    EXPECT_TRUE(mSound->Playing(second));

    // Stopping the slot at once: silent now, stopped at the next update, slot empty immediately.
    mSound->StopExclusive(0, 0.0f);
    EXPECT_EQ(mSound->GetExclusiveSlotChannel(0), -1);
    EXPECT_EQ(mSound->GetCurrentVolume(second), 0.0f);
    EXPECT_TRUE(mSound->Playing(second));
    Frame();
    EXPECT_FALSE(mSound->Playing(second));
}

// A player without sound output (no device starts) still lets sounds take their time: one ends, and the
// sound queued after it starts, when they would have been heard, so a game waiting for a sound goes on.
TEST_F(SoundManagerTest, WithoutADeviceSoundsEndWhenTheirTimeIsUp)
{
    Fx::ManualDevice::sStartSucceeds = false;
    Handle<SoundManager> silent(ObjectTracker::CreateObject<SoundManager>(mPool));
    ASSERT_FALSE(silent->IsDeviceRunning());
    // A quarter of a second, then a long one; frames of a tenth of a second.
    const int first = silent->Play(Sound(Fx::MakeStereoWav(12000, [](int) { return 0.1; })), SoundManager::Voice);
    const int next = silent->SetNextSound(Long(), first, SoundManager::Voice);
    ASSERT_GE(first, 0);
    ASSERT_GE(next, 0);
    for (int frame = 1; frame <= 2; ++frame)
    {
        mRoot->GetTimeManager()->NextFrame();
        silent->Update();
        EXPECT_TRUE(silent->Playing(first)) << frame;
        EXPECT_EQ(silent->GetChannelState(next), State::Queued) << frame;
    }
    mRoot->GetTimeManager()->NextFrame();
    silent->Update();
    EXPECT_FALSE(silent->Playing(first));
    EXPECT_TRUE(silent->Playing(next));
    // The long one lasts a second: ten frames more see it end.
    for (int frame = 0; frame < 10; ++frame)
    {
        mRoot->GetTimeManager()->NextFrame();
        silent->Update();
    }
    EXPECT_FALSE(silent->Playing(next));
    silent->StopAll();
}

// The host's pause and resume reach the output device of the current instance.
TEST_F(SoundManagerTest, HostPausesAndResumesTheWholeOutput)
{
    ASSERT_TRUE(mSound->IsDeviceRunning());
    PushCurrentPool(mPool);
    ::PauseSound();
    ::ResumeSound();
    PopCurrentPool();
    EXPECT_EQ(Fx::ManualDevice::sPauses, 1);
    EXPECT_EQ(Fx::ManualDevice::sResumes, 1);
}
} // namespace
} // namespace Tvr
