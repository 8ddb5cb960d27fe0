#include "engine/actions/PlaySoundAction.h"
#include "engine/actions/SetVolumeAction.h"
#include "engine/actions/StopSoundAction.h"
#include "engine/app/GenericStorage.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/AudioSetAsset.h"
#include "engine/assets/SoundAsset.h"
#include "engine/core/Archive.h"
#include "engine/core/JobManager.h"
#include "engine/data/VariableDatabase.h"
#include "engine/game/Project.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/sound/SoundManager.h"
#include "tests/actions/ActionFixture.h"
#include "tests/sound/SoundTestSupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Tvr::Test
{
namespace
{
constexpr float kDelta = 0.1f;
constexpr uint64_t kHalfSpeedClock = 0xC10C;

// The real sound manager of a player instance, its output captured by SDL's disk driver in real time, so
// the mixer runs on its own thread as in a game while the test steps frames of 0.1 s.
class SoundActionsTest : public ActionFixture
{
protected:
    void SetUp() override
    {
        SetEnvironment("SDL_AUDIODRIVER", "disk");
        SetEnvironment("SDL_DISKAUDIOFILE", (mFolder / "capture.raw").c_str());
        ActionFixture::SetUp();
        mRoot->GetTimeManager()->SetFixedDelta(kDelta);
        mSound = mRoot->GetSoundManager();
        ASSERT_TRUE(mSound.Valid());
        ASSERT_TRUE(mSound->IsDeviceRunning());
        mAssets = mRoot->GetAssetDatabase();
        mAssets->SetStorage(Handle<StorageInterface>(ObjectTracker::CreateObject<GenericStorage>(mPool)));
        mAssets->SetAssetDirectory((mFolder.Path() + "/").c_str());
        // Ten seconds of a quiet 8 kHz tone: still playing whenever a test looks.
        for (const char* name : {"music.wav", "theme.wav", "voice.wav", "step1.wav", "step2.wav"})
        {
            AddSound(name);
        }
        mOwner = AddObject("Owner");
    }

    void TearDown() override
    {
        mSequences.clear();
        mOwner.Clear();
        mSound.Clear();
        mAssets.Clear();
        ActionFixture::TearDown();
        for (auto it = mSaved.rbegin(); it != mSaved.rend(); ++it)
        {
            if (it->second)
            {
                setenv(it->first.c_str(), it->second->c_str(), 1);
            }
            else
            {
                unsetenv(it->first.c_str());
            }
        }
    }

    void SetEnvironment(const char* name, const char* value)
    {
        const char* old = std::getenv(name);
        mSaved.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
        setenv(name, value, 1);
    }

    void AddSound(const char* name)
    {
        std::vector<float> samples(80000);
        for (size_t i = 0; i < samples.size(); ++i)
        {
            samples[i] = (i / 8) % 2 == 0 ? 0.05f : -0.05f;
        }
        Handle<SoundAsset> sound = MakeSound(mPool, MakeFloatWav(samples, 1, 8000), name);
        mAssets->AddAsset(Handle<Asset>(sound.Get()), name);
    }

    Handle<PlaySoundAction> Play(const char* path, int32_t playAs, const char* category = "", float fade = 0.0f,
                                 double volume = 1.0, bool wait = false)
    {
        Handle<ActionSequence> sequence = mSequences.emplace_back(MakeSequence());
        Handle<PlaySoundAction> play = sequence->AddAction<PlaySoundAction>();
        play->Init();
        play->SetSoundPath(path);
        play->SetPlayAs(playAs);
        play->SetCategoryName(category);
        play->SetCrossFade(fade);
        play->GetVolume() = ValueReference(volume);
        play->SetWait(wait);
        AddProbe(sequence, "after", 0, false);
        mMonitor->RunAction(sequence, "Start", mOwner, DebugTag::Start);
        RunFrame();
        return play;
    }

    Handle<StopSoundAction> Stop(int32_t category, float fade, const Handle<GameObject>& owner, bool wait = true)
    {
        Handle<ActionSequence> sequence = mSequences.emplace_back(MakeSequence());
        Handle<StopSoundAction> stop = sequence->AddAction<StopSoundAction>();
        stop->Init();
        stop->SetStopCategory(category);
        stop->SetFadeOutTime(fade);
        stop->SetWait(wait);
        AddProbe(sequence, "stopped", 0, false);
        mMonitor->RunAction(sequence, "Start", owner, DebugTag::Start);
        return stop;
    }

    // Frames with a moment between them, in which the mixer thread hands back what it stopped.
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
            RunFrame();
        }
    }

    // Frames until the condition holds, for what the mixer thread finishes in its own time; false when
    // it never does.
    template <class Condition> bool FramesUntil(Condition done, int limit = 1000)
    {
        for (int i = 0; i < limit && !done(); ++i)
        {
            Frames(1);
        }
        return done();
    }

    float Volume(int channel) const { return mSound->GetCurrentVolume(channel); }
    bool Playing(int channel) const { return mSound->Playing(channel); }

    TempFolder mFolder{"tvr-soundactions"};
    std::vector<std::pair<std::string, std::optional<std::string>>> mSaved;
    Handle<SoundManager> mSound;
    Handle<AssetDatabase> mAssets;
    Handle<GameObject> mOwner;
    std::vector<Handle<ActionSequence>> mSequences;
};

TEST_F(SoundActionsTest, MusicCrossFadesAndVoiceTakesTheMusicSlot)
{
    Handle<PlaySoundAction> music = Play("music.wav", SoundManager::Music, "", 0.0f, 0.3);
    const int first = music->GetChannel();
    ASSERT_GE(first, 0);
    EXPECT_EQ(mSound->GetExclusiveSlotChannel(0), first);
    // Fading in over 0.5 s to full volume: the volume field is not applied to music.
    Frames(5);
    EXPECT_FLOAT_EQ(Volume(first), 1.0f);

    Handle<PlaySoundAction> theme = Play("theme.wav", SoundManager::Music);
    const int second = theme->GetChannel();
    ASSERT_GE(second, 0);
    EXPECT_NE(second, first);
    EXPECT_EQ(mSound->GetExclusiveSlotChannel(0), second);
    // The old music fades out over 0.5 s and stops; the new one starts at the full volume it heads for.
    // Three frames of 0.1 s, the one that started it included.
    Frames(2);
    EXPECT_NEAR(Volume(first), 0.4f, 0.01f);
    EXPECT_FLOAT_EQ(Volume(second), 1.0f);
    Frames(2);
    EXPECT_FLOAT_EQ(Volume(first), 0.0f);
    EXPECT_TRUE(FramesUntil([&] { return !Playing(first); }));
    EXPECT_TRUE(Playing(second));

    // Voice goes to the music slot and replaces the music; stopping Voice stops the text voice slot only.
    Handle<PlaySoundAction> voice = Play("voice.wav", SoundManager::Voice);
    EXPECT_EQ(mSound->GetExclusiveSlotChannel(0), voice->GetChannel());
    EXPECT_TRUE(FramesUntil([&] { return !Playing(second); }));
    Stop(SoundManager::Voice, 0.0f, mOwner);
    Frames(2);
    EXPECT_TRUE(Playing(voice->GetChannel()));
    EXPECT_STREQ(voice->GetSummary()->CString(), "Play voice.wav as Voice");
}

TEST_F(SoundActionsTest, CustomCategoryCrossFadesToItsTargetVolume)
{
    Handle<PlaySoundAction> first = Play("step1.wav", SoundManager::SoundEffect, "steps", 1.0f, 0.8);
    ASSERT_GE(first->GetChannel(), 0);
    // Nothing played in the slot: the volume applies at once.
    Frames(1);
    EXPECT_FLOAT_EQ(Volume(first->GetChannel()), 0.8f);

    // The second cross-fades from the first over 1 s, and the fade carries it on to the action's volume.
    Handle<PlaySoundAction> second = Play("step2.wav", SoundManager::SoundEffect, "steps", 1.0f, 0.4);
    ASSERT_GE(second->GetChannel(), 0);
    Frames(4);
    EXPECT_LT(Volume(first->GetChannel()), 0.8f);
    EXPECT_LT(Volume(second->GetChannel()), 1.0f);
    EXPECT_GT(Volume(second->GetChannel()), 0.4f);
    EXPECT_TRUE(FramesUntil([&] { return !Playing(first->GetChannel()); }));
    Frames(30);
    EXPECT_FLOAT_EQ(Volume(second->GetChannel()), 0.4f);
    EXPECT_TRUE(Playing(second->GetChannel()));

    // A plain sound effect takes its volume at once and is stopped when its action goes.
    Handle<PlaySoundAction> plain = Play("step1.wav", SoundManager::SoundEffect, "", 0.0f, 0.25);
    const int channel = plain->GetChannel();
    Frames(1);
    EXPECT_FLOAT_EQ(Volume(channel), 0.25f);
    mSequences.back().Clear();
    plain.Clear();
    EXPECT_TRUE(FramesUntil([&] { return !Playing(channel); }));
}

TEST_F(SoundActionsTest, StopFadesInSoundTimeAndWaitsOnTheOwnersClock)
{
    Handle<PlaySoundAction> music = Play("music.wav", SoundManager::Music);
    Frames(6);
    const int channel = music->GetChannel();
    ASSERT_FLOAT_EQ(Volume(channel), 1.0f);

    // Fade 2 on a half-speed clock: 1 s of sound time, and 2 s of the clock (4 s of frames) of waiting.
    Handle<GameObject> slow = AddObject("Slow");
    slow->SetClockIdentifier(kHalfSpeedClock);
    mRoot->GetTimeManager()->SetTimeScale(kHalfSpeedClock, 0.5f);
    Stop(SoundManager::Music, 2.0f, slow);
    Frames(5);
    EXPECT_NEAR(Volume(channel), 0.5f, 0.11f);
    EXPECT_EQ(mSound->GetExclusiveSlotChannel(0), -1);
    Frames(6);
    EXPECT_FLOAT_EQ(Volume(channel), 0.0f);
    EXPECT_TRUE(ProbeLog().empty() || ProbeLog().back() != "stopped run");
    EXPECT_TRUE(FramesUntil([&] { return !Playing(channel); }));
    // 2 s of a half-speed clock are 40 frames of 0.1 s.
    EXPECT_TRUE(FramesUntil([&] { return !ProbeLog().empty() && ProbeLog().back() == "stopped run"; }, 40));

    // An empty slot: nothing to stop, and the wait is still served.
    ProbeLog().clear();
    Stop(SoundManager::SoundEffect, 0.3f, mOwner);
    Frames(1);
    EXPECT_TRUE(ProbeLog().empty());
    Frames(4);
    EXPECT_EQ(ProbeLog(), Log{"stopped run"});
}

TEST_F(SoundActionsTest, SetVolumeForMasterAndTypesFollowsItsVariable)
{
    Handle<VariableDatabase> globals = mRoot->GetProject()->GetProjectVariables();
    const uint64_t level = globals->Create("level", 0.5);
    for (int32_t type = 0; type < 4; ++type)
    {
        Handle<ActionSequence> sequence = mSequences.emplace_back(MakeSequence());
        Handle<SetVolumeAction> set = sequence->AddAction<SetVolumeAction>();
        set->Init();
        set->SetType(type);
        set->GetVolume() = ValueReference(0.1 * (type + 2));
        mMonitor->RunAction(sequence, "Start", mOwner, DebugTag::Start);
    }
    RunFrame();
    EXPECT_FLOAT_EQ(mSound->GetMasterVolume(), 0.2f);
    EXPECT_FLOAT_EQ(mSound->GetSampleTypeVolume(SoundManager::SoundEffect), 0.3f);
    EXPECT_FLOAT_EQ(mSound->GetSampleTypeVolume(SoundManager::Music), 0.4f);
    EXPECT_FLOAT_EQ(mSound->GetSampleTypeVolume(SoundManager::Voice), 0.5f);

    Handle<ActionSequence> sequence = mSequences.emplace_back(MakeSequence());
    Handle<SetVolumeAction> linked = sequence->AddAction<SetVolumeAction>();
    linked->Init();
    linked->SetType(2);
    linked->GetVolume().LinkToVariable(level, Handle<GameObjectReference>());
    mMonitor->RunAction(sequence, "Start", mOwner, DebugTag::Start);
    RunFrame();
    EXPECT_FLOAT_EQ(mSound->GetSampleTypeVolume(SoundManager::Music), 0.5f);
    globals->UpdateValue(level, 3.0);
    RunFrame();
    EXPECT_FLOAT_EQ(mSound->GetSampleTypeVolume(SoundManager::Music), 1.0f);
    EXPECT_STREQ(linked->GetSummary()->CString(), "Set Music volume to 3");

    // An entry without 'SVAV' reads as volume 0.
    Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(mPool));
    const int entry = archive->AddValue(MakeTypeID("VOLM"), -1, uint8_t(0));
    archive->AddValue(MakeTypeID("SVAT"), entry, int32_t(1));
    linked->Deserialize(archive, entry);
    EXPECT_EQ(linked->GetVolume().Get(mPool), 0.0);
    EXPECT_EQ(linked->GetType(), 1);
}

TEST_F(SoundActionsTest, AudioSetsPlayInOrderWithRandomVolumeAndPitch)
{
    Handle<AudioSetAsset> source(ObjectTracker::CreateObject<AudioSetAsset>(mPool));
    source->SetSoundPath(0, "step1.wav");
    source->SetSoundPath(1, "step2.wav");
    source->SetVolumeBounds(0.5f, 0.8f);
    source->SetPitchBounds(1.2f, 1.5f);
    uint8_t* bytes = nullptr;
    size_t size = 0;
    source->GetRawData(&bytes, size, false);
    Handle<AudioSetAsset> set(ObjectTracker::CreateObject<AudioSetAsset>(mPool));
    set->DecodeRawData(bytes, static_cast<int>(size));
    mAssets->AddAsset(Handle<Asset>(set.Get()), "steps.aset");
    ASSERT_TRUE(set->Loaded());

    std::srand(7);
    std::vector<std::string> played;
    for (int i = 0; i < 3; ++i)
    {
        Handle<PlaySoundAction> play = Play("steps.aset", SoundManager::SoundEffect, "", 0.0f, 0.5);
        ASSERT_TRUE(play->GetStarted());
        played.push_back(play->GetSound()->GetPath());
        Frames(1);
        const float volume = Volume(play->GetChannel());
        const float pitch = mSound->GetCurrentPitch(play->GetChannel());
        EXPECT_GT(volume, 0.25f);
        EXPECT_LT(volume, 0.4f);
        EXPECT_GT(pitch, 1.2f);
        EXPECT_LT(pitch, 1.5f);
    }
    EXPECT_EQ(played, (std::vector<std::string>{"step1.wav", "step2.wav", "step1.wav"}));

    // As music only the pitch applies: the slot's fade brings the volume to 1.
    Handle<PlaySoundAction> music = Play("steps.aset", SoundManager::Music);
    Frames(6);
    EXPECT_FLOAT_EQ(Volume(music->GetChannel()), 1.0f);
    EXPECT_GT(mSound->GetCurrentPitch(music->GetChannel()), 1.2f);
}

// Written and read back, the action keeps its cross-fade beside the rest of its settings.
TEST_F(SoundActionsTest, PlaySoundKeepsItsCrossFadeThroughItsArchive)
{
    for (const float fade : {0.0f, 1.5f})
    {
        SCOPED_TRACE(fade);
        Handle<PlaySoundAction> written(ObjectTracker::CreateObject<PlaySoundAction>(mPool));
        written->SetSoundPath("music.wav");
        written->SetPlayAs(SoundManager::Music);
        written->SetCrossFade(fade);
        written->GetVolume() = ValueReference(0.5);
        Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(mPool));
        written->Serialize(archive, -1, false);
        unsigned char* bytes = nullptr;
        size_t size = 0;
        archive->EncodeBuffer(&bytes, size);
        Handle<Archive> decoded(ObjectTracker::CreateObject<Archive>(mPool));
        ASSERT_TRUE(decoded->DecodeBuffer(bytes, size));

        Handle<PlaySoundAction> read(ObjectTracker::CreateObject<PlaySoundAction>(mPool));
        read->SetCrossFade(9.0f);
        read->Deserialize(decoded, decoded->FindEntryIndex(static_cast<int>(written->GetTypeIdentifier()), 0));
        EXPECT_EQ(read->GetCrossFade(), fade);
        EXPECT_EQ(read->GetPlayAs(), SoundManager::Music);
        EXPECT_STREQ(read->GetSoundPath(), "music.wav");
        EXPECT_EQ(read->GetVolume().GetLiteral(), 0.5);
    }
}

TEST_F(SoundActionsTest, BusyChannelsFailedLoadsAndNoSound)
{
    // All 32 channels taken: the action retries every frame until one is free.
    Handle<PlaySoundAction> music = Play("music.wav", SoundManager::Music);
    std::vector<int> taken;
    Handle<SoundAsset> filler = mAssets->GetAsset<SoundAsset>("music.wav");
    for (int i = 1; i < SoundManager::kChannelCount; ++i)
    {
        taken.push_back(mSound->Play(filler, SoundManager::SoundEffect));
        ASSERT_GE(taken.back(), 0);
    }
    // The music slot keeps its sound, and the new music is not taken for started.
    Handle<PlaySoundAction> theme = Play("theme.wav", SoundManager::Music);
    EXPECT_FALSE(theme->GetStarted());
    EXPECT_EQ(theme->GetChannel(), -1);
    EXPECT_EQ(mSound->GetExclusiveSlotChannel(0), music->GetChannel());
    Handle<PlaySoundAction> waiting = Play("step1.wav", SoundManager::SoundEffect, "", 0.0f, 1.0, true);
    Frames(2);
    EXPECT_FALSE(waiting->GetStarted());
    EXPECT_FALSE(waiting->Complete());
    // Also in a custom category, whose slot keeps nothing it did not start.
    Handle<PlaySoundAction> category = Play("step2.wav", SoundManager::SoundEffect, "steps", 0.5f);
    EXPECT_FALSE(category->GetStarted());
    EXPECT_EQ(category->GetChannel(), -1);
    mSound->Stop(taken[3]);
    mSound->Stop(taken[4]);
    for (int frame = 0; frame < 500 && !(waiting->GetStarted() && category->GetStarted()); ++frame)
    {
        Frames(1);
    }
    EXPECT_TRUE(waiting->GetStarted());
    EXPECT_TRUE(category->GetStarted());
    mSound->Stop(taken[5]);
    for (int frame = 0; frame < 500 && !theme->GetStarted(); ++frame)
    {
        Frames(1);
    }
    EXPECT_TRUE(theme->GetStarted());
    EXPECT_EQ(mSound->GetExclusiveSlotChannel(0), theme->GetChannel());
    EXPECT_FALSE(waiting->Complete()); // waits for the end of its sound

    // A sound whose file cannot be read completes at once, waiting or not.
    for (const char* path : {"missing.wav"})
    {
        ProbeLog().clear();
        Handle<PlaySoundAction> missing = Play(path, SoundManager::SoundEffect, "", 0.0f, 1.0, true);
        for (int frame = 0; frame < 2000 && ProbeLog().empty(); ++frame)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            mRoot->GetJobManager()->Update();
            RunFrame();
        }
        EXPECT_EQ(ProbeLog(), Log{"after run"});
        EXPECT_TRUE(missing->GetSound()->IsLoadFailed());
    }

    // "none" names no sound: the path stays empty, and with no sound the action never completes.
    Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(mPool));
    const int entry = archive->AddValue(MakeTypeID("ATPS"), -1, uint8_t(0));
    archive->AddValue(MakeTypeID("SMPL"), entry, int32_t(1));
    archive->Add(MakeTypeID("SDAI"), entry, "none", 5, true);
    Handle<PlaySoundAction> none(ObjectTracker::CreateObject<PlaySoundAction>(mPool));
    none->Init();
    none->Deserialize(archive, entry);
    EXPECT_STREQ(none->GetSoundPath(), "");
    EXPECT_FALSE(none->GetSound().Valid());
    EXPECT_EQ(none->GetPlayAs(), SoundManager::Music);
    none->Run();
    EXPECT_FALSE(none->Complete());
}
} // namespace
} // namespace Tvr::Test
