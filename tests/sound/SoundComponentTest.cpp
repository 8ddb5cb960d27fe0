/*
 * Plays sound components through whole scene frames and checks what reaches the sound manager's
 * channels. A fixture puts small generated WAV files into memory storage, loads them through the
 * asset database and adds objects with one sound component each to a scene. A test sets a sound or
 * an audio set, then calls RunFrame so that the component takes, keeps or gives up a channel.
 * Playback itself moves only in Mix, so the order of Mix and RunFrame decides which state a test
 * sees. Further tests carry the component's settings through archives, editor fields and a reload
 * of a broken file.
 */
#include "engine/components/SoundComponent.h"
#include "engine/app/FileProblems.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/AudioSetAsset.h"
#include "engine/core/Archive.h"
#include "engine/core/Fields.h"
#include "engine/core/JobManager.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/sound/SoundDecoder.h"
#include "tests/sound/SoundFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MemoryStorage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace Tvr
{
namespace
{
namespace Fx = ::Tvr::Test;
using State = SoundManager::ChannelState;

class SoundComponentTest : public Fx::SoundFixture
{
protected:
    void SetUp() override
    {
        // The base goes first, because the lines below use its pool and its root.
        Fx::SoundFixture::SetUp();
        mStorage = Handle<Fx::MemoryStorage>(ObjectTracker::CreateObject<Fx::MemoryStorage>(mPool));
        // Each file holds one constant level, so a single mixed sample tells which sound is heard.
        // The 100 frames of short.wav end inside one mixed block; the 48000 frames of the others
        // last a second.
        mStorage->Put("short.wav", Fx::MakeStereoWav(100, [](int) { return 0.1; }));
        mStorage->Put("long.wav", Fx::MakeStereoWav(48000, [](int) { return 0.2; }));
        mStorage->Put("other.wav", Fx::MakeStereoWav(48000, [](int) { return 0.3; }));
        mDatabase = mRoot->GetAssetDatabase();
        mDatabase->SetStorage(Handle<StorageInterface>(mStorage.Get()));
        mScene = Handle<Scene>(ObjectTracker::CreateObject<Scene>(mPool));
    }

    void TearDown() override
    {
        // The handles are dropped before the base tears down the root and the pool they came from.
        mScene.Clear();
        mDatabase.Clear();
        mStorage.Clear();
        Fx::SoundFixture::TearDown();
    }

    // The last argument makes the load happen at once, so the result can be used without updating
    // the job manager.
    Handle<SoundAsset> Load(const char* path) { return mDatabase->LoadAsset<SoundAsset>(path, true); }

    // An object of the scene carrying a looping sound.
    Handle<SoundComponent> AddSoundObject(uint32_t playAs = 0, Handle<GameObject>* made = nullptr)
    {
        Handle<GameObject> object(ObjectTracker::CreateObject<GameObject>(mPool));
        Handle<SoundComponent> sound = object->AddComponent<SoundComponent>();
        sound->SetPlayAs(playAs);
        // The sound is still unset here: callers set it after this call and before the next
        // RunFrame.
        mScene->AddObject(object);
        if (made != nullptr)
        {
            *made = object;
        }
        return sound;
    }

    // The set of the two sounds, written into storage and loaded as a file.
    Handle<AudioSetAsset> SaveSet(const char* name, std::vector<const char*> paths)
    {
        // This set only serves to produce the bytes of a file. The one returned is read back from
        // storage, so the tests that use it cover the file form too.
        Handle<AudioSetAsset> set(ObjectTracker::CreateObject<AudioSetAsset>(mPool));
        for (const char* path : paths)
        {
            Load(path);
            // The index is the current count, so each path goes after the last: the first lands at
            // 0, the second at 1.
            set->SetSoundPath(set->GetSoundCount(), path);
        }
        uint8_t* bytes = nullptr;
        size_t size = 0;
        set->GetRawData(&bytes, size, false);
        mStorage->Put(name, Fx::Bytes(bytes, bytes + size));
        // The array from an audio set is the caller's to delete, which is possible here because
        // the storage was given a copy. A sound asset keeps its own bytes instead.
        delete[] bytes;
        return mDatabase->LoadAsset<AudioSetAsset>(name, true);
    }

    Handle<Archive> Archived(const Handle<SoundComponent>& sound)
    {
        Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(mPool));
        // With parent -1 the component becomes a top-level entry. It is the first in a new
        // archive, hence the 0 that is later passed to Deserialize.
        sound->Serialize(archive, -1, false);
        return archive;
    }

    // Kept at hand so that a test can put other bytes under a path that is already loaded.
    Handle<Fx::MemoryStorage> mStorage;
    Handle<AssetDatabase> mDatabase;
    Handle<Scene> mScene;
};

// While enabled the sound loops on a channel with the component's own volume; disabling stops it at once
// and enabling starts it again from the beginning.
TEST_F(SoundComponentTest, SoundPlaysWhileTheObjectIsEnabled)
{
    Handle<GameObject> object;
    Handle<SoundComponent> sound = AddSoundObject(0, &object);
    sound->SetSound(Load("short.wav"));
    EXPECT_STREQ(sound->GetPath(), "short.wav");
    sound->SetVolume(ValueReference(0.5));
    mScene->RunFrame();
    const int channel = sound->GetChannel();
    ASSERT_GE(channel, 0);
    EXPECT_TRUE(sound->Playing());
    EXPECT_TRUE(mSound->GetSample(channel)->looping.load());
    EXPECT_FLOAT_EQ(mSound->GetCurrentVolume(channel), 0.5f);
    // Play-as 0 takes a channel but leaves the exclusive slot empty.
    EXPECT_EQ(mSound->GetExclusiveSlotChannel(0), -1);
    // Looping: a 100-frame sound fills the whole block.
    EXPECT_FLOAT_EQ(Mix()[1023 - 1], 0.05f);

    object->SetEnabled(false);
    mScene->RunFrame();
    EXPECT_FALSE(sound->Playing());
    EXPECT_EQ(sound->GetChannel(), -1);
    // The component gives up its channel in the frame that disables it, but the channel itself is
    // expected to be Free only after one more block and one more frame.
    Mix();
    mScene->RunFrame();
    EXPECT_EQ(mSound->GetChannelState(channel), State::Free);

    object->SetEnabled(true);
    mScene->RunFrame();
    ASSERT_GE(sound->GetChannel(), 0);
    // No block is mixed after the restart, so a sound begun afresh still stands at frame 0.
    EXPECT_EQ(mSound->GetSample(sound->GetChannel())->cursor, 0u);
}

// The manager's update runs every frame, with or without sound components.
TEST_F(SoundComponentTest, SceneWithoutSoundComponentsStillAdvancesFadesAndRetiresChannels)
{
    mRoot->GetTimeManager()->SetFixedDelta(0.25f);
    const int fading = mSound->Play(Load("long.wav"), SoundManager::Music);
    const int ending = mSound->Play(Load("short.wav"), SoundManager::SoundEffect);
    // A fade from 1 to 0 over one second, stepped by the fixed 0.25 s of a single frame, leaves
    // 0.75.
    mSound->FadeToVolume(fading, ValueReference(0.0), 1.0f);
    // The short sound ends within this block; the update in the next frame then frees its channel.
    Mix();
    mScene->RunFrame();
    EXPECT_FLOAT_EQ(mSound->GetCurrentVolume(fading), 0.75f);
    EXPECT_EQ(mSound->GetChannelState(ending), State::Free);
}

// The clock is set on the parent and not on the object with the sound, so its scale has to reach
// the component through the hierarchy.
TEST_F(SoundComponentTest, StoppedClockPausesAndAnyOtherScaleResumes)
{
    Handle<GameObject> object;
    Handle<SoundComponent> sound = AddSoundObject(0, &object);
    sound->SetSound(Load("long.wav"));
    Handle<GameObject> parent(ObjectTracker::CreateObject<GameObject>(mPool));
    parent->SetClockIdentifier(9);
    mScene->AddObject(parent);
    object->SetParent(parent, -1);
    ASSERT_TRUE(object->GetParent().Equal(parent));
    Handle<TimeManager> time = mRoot->GetTimeManager();
    time->RegisterClock(9);
    mScene->RunFrame();
    const int channel = sound->GetChannel();
    ASSERT_GE(channel, 0);
    // Zero comes twice, each time followed by another scale, so pausing and resuming are both seen
    // on one channel. A negative scale resumes just as 2 does.
    for (float scale : {0.0f, -1.0f, 0.0f, 2.0f})
    {
        time->SetTimeScale(9, scale);
        mScene->RunFrame();
        EXPECT_EQ(mSound->Paused(channel), scale == 0.0f) << scale;
        EXPECT_EQ(sound->GetChannel(), channel);
    }
}

// Music and voice go through slot 0: a new one cross-fades over half a second with whatever is there;
// sound effects leave the slot alone.
TEST_F(SoundComponentTest, MusicAndVoiceReplaceEachOtherInSlotZero)
{
    Handle<SoundComponent> music = AddSoundObject(SoundManager::Music);
    music->SetSound(Load("long.wav"));
    Handle<SoundComponent> effect = AddSoundObject(SoundManager::SoundEffect);
    effect->SetSound(Load("other.wav"));
    mScene->RunFrame();
    EXPECT_EQ(mSound->GetExclusiveSlotChannel(0), music->GetChannel());
    EXPECT_GE(effect->GetChannel(), 0);

    Handle<SoundComponent> voice = AddSoundObject(SoundManager::Voice);
    voice->SetSound(Load("other.wav"));
    mScene->RunFrame();
    EXPECT_EQ(mSound->GetExclusiveSlotChannel(0), voice->GetChannel());
    // The replaced music is not cut off: its component still holds the channel, which stops by
    // itself once it has faded to silence.
    EXPECT_TRUE(mSound->GetSample(music->GetChannel())->stopWhenSilent);
    // The rate is volume per second: a full volume of 1 over half a second gives 2.
    EXPECT_FLOAT_EQ(mSound->GetSample(music->GetChannel())->fadeRate, 2.0f);
    EXPECT_FALSE(mSound->GetSample(effect->GetChannel())->stopWhenSilent);
}

// An audio set's sounds follow one another without a gap: the next is linked on the frame after Play,
// starts at the frame the first ends, and becomes the component's channel on the following frame.
TEST_F(SoundComponentTest, AudioSetChainsItsSoundsWithoutAGap)
{
    Handle<AudioSetAsset> set = SaveSet("chain.aset", {"short.wav", "long.wav"});
    Handle<GameObject> object;
    Handle<SoundComponent> sound = AddSoundObject(0, &object);
    sound->SetAudioSet(set);
    EXPECT_STREQ(sound->GetPath(), "chain.aset");
    mScene->RunFrame();
    const int first = sound->GetChannel();
    ASSERT_GE(first, 0);
    // Sounds of a set do not loop, even when enabled for long; a looping one would never end and
    // its successor would never start.
    EXPECT_FALSE(mSound->GetSample(first)->looping.load());
    EXPECT_EQ(sound->GetQueuedChannel(), -1);
    mScene->RunFrame();
    const int second = sound->GetQueuedChannel();
    ASSERT_GE(second, 0);
    EXPECT_EQ(mSound->GetChannelState(second), State::Queued);

    const std::vector<float> out = Mix();
    // short.wav fills frames 0 to 99, so index 198 is its last left sample and index 200 is the
    // first of long.wav.
    EXPECT_FLOAT_EQ(out[99 * 2], 0.1f);
    EXPECT_FLOAT_EQ(out[100 * 2], 0.2f);
    mScene->RunFrame();
    EXPECT_EQ(sound->GetChannel(), second);
    // Both sounds of the set have been used by now and a third is still queued: the set goes on
    // past its last entry.
    EXPECT_GE(sound->GetQueuedChannel(), 0);
    const int third = sound->GetQueuedChannel();

    // Disabling stops the playing and the linked sound.
    object->SetEnabled(false);
    mScene->RunFrame();
    // A queued channel has not begun to play, so it is Free in the same frame, with no block mixed
    // in between.
    EXPECT_EQ(mSound->GetChannelState(third), State::Free);
    EXPECT_EQ(sound->GetQueuedChannel(), -1);
    EXPECT_EQ(sound->GetChannel(), -1);
}

// A component is first written and read back; then archives are built by hand to leave out or
// combine entries.
TEST_F(SoundComponentTest, ArchiveKeepsVolumePlayAsAndPathAndReadsOlderForms)
{
    Handle<SoundComponent> sound = AddSoundObject(SoundManager::Voice);
    sound->SetSound(Load("long.wav"));
    sound->SetVolume(ValueReference(0.5));
    Handle<Archive> archive = Archived(sound);
    Handle<SoundComponent> copy = AddSoundObject();
    copy->Deserialize(archive, 0);
    EXPECT_EQ(copy->GetPlayAs(), SoundManager::Voice);
    EXPECT_EQ(copy->GetVolume().GetLiteral(), 0.5);
    EXPECT_STREQ(copy->GetPath(), "long.wav");
    // Both components get the same asset, since loading a path again finds the one already loaded.
    EXPECT_TRUE(copy->GetSound().Equal(sound->GetSound()));

    // No file: one zero byte, which loads nothing; nor does "none".
    Handle<SoundComponent> empty = AddSoundObject();
    Handle<Archive> emptyArchive = Archived(empty);
    const int path = emptyArchive->FindChildIDByType(SoundComponent::kTagPath, 0);
    ASSERT_GE(path, 0);
    EXPECT_EQ(emptyArchive->GetLength(path), 1u);

    struct Case
    {
        const char* name;
        bool volume;
        // A negative number here or in playAs means that the entry is not written at all.
        int music;
        int playAs;
        const char* path;
        uint32_t expectedPlayAs;
        bool hasSound;
    };
    // In the first case play-as 2 is written but 0 is expected: without a volume entry it is not
    // taken over, while the path still is.
    const Case cases[] = {
        {"no volume entry", false, -1, 2, "long.wav", 0, true},
        {"older music flag", true, 1, -1, "", 1, false},
        {"play as wins over the music flag", true, 1, 2, "none", 2, false},
        {"an unloadable file", true, -1, 0, "missing.wav", 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Handle<Archive> made(ObjectTracker::CreateObject<Archive>(mPool));
        const int entry = made->AddValue(static_cast<int>(SoundComponent::kTypeIdentifier), -1, uint8_t{0});
        if (c.volume)
        {
            made->AddValue(SoundComponent::kTagVolume, entry, ValueReference(0.25).SerializeToInfo());
        }
        if (c.music >= 0)
        {
            made->AddValue(SoundComponent::kTagMusic, entry, static_cast<uint8_t>(c.music));
        }
        if (c.playAs >= 0)
        {
            made->AddValue(SoundComponent::kTagPlayAs, entry, static_cast<uint32_t>(c.playAs));
        }
        // The length counts the terminating zero, so an empty path is one byte, the same form a
        // component without a file writes.
        made->Add(SoundComponent::kTagPath, entry, c.path, std::strlen(c.path) + 1, true);
        // Starting from play-as 1 shows that an expected 0 was set by Deserialize and not merely
        // left as it was.
        Handle<SoundComponent> read = AddSoundObject(1);
        read->Deserialize(made, entry);
        EXPECT_EQ(read->GetPlayAs(), c.expectedPlayAs);
        EXPECT_EQ(read->GetVolume().GetLiteral(), c.volume ? 0.25 : 1.0);
        // A valid handle alone does not prove a sound, since an asset whose load failed can have
        // one too.
        EXPECT_EQ(read->GetSound().Valid() && read->GetSound()->Loaded(), c.hasSound);
    }
    // None of them finds anything to play but the one with a file.
    mScene->RunFrame();
    mScene->RunFrame();
    mScene->RunFrame();
    EXPECT_EQ(empty->GetChannel(), -1);
}

// A set named by the file wins over a sound set before; a path that names nothing plays nothing.
TEST_F(SoundComponentTest, FileFieldLoadsASetOrASoundAndUnloadablePathsPlayNothing)
{
    SaveSet("steps.aset", {"other.wav"});
    Handle<SoundComponent> sound = AddSoundObject();
    sound->SetSound(Load("long.wav"));
    FieldInstance fields[3] = {};
    fields[0].id = SoundComponent::kFieldSoundFile;
    fields[1].id = SoundComponent::kFieldVolume;
    fields[2].id = SoundComponent::kFieldPlayAs;
    fields[0].value.text = "steps.aset";
    fields[1].value.number = 0.75f;
    // In this mode the number itself is the volume, as the mixed sample below confirms.
    fields[1].valueMode = 1;
    fields[2].value.integer = 0;
    sound->UpdateInfo(fields);
    EXPECT_TRUE(sound->GetAudioSet().Valid());
    EXPECT_FALSE(sound->GetSound().Valid());
    // Lets loads that run in the background arrive before the frame that must find something to
    // play.
    mRoot->GetJobManager()->Update();
    mScene->RunFrame();
    ASSERT_GE(sound->GetChannel(), 0);
    // The set's only sound has level 0.3, so the first sample is 0.3 × 0.75 = 0.225.
    EXPECT_FLOAT_EQ(Mix()[0], 0.3f * 0.75f);

    Handle<SoundComponent> lost = AddSoundObject();
    fields[0].value.text = "missing.wav";
    lost->UpdateInfo(fields);
    EXPECT_FALSE(lost->GetSound().Valid() && lost->GetSound()->Loaded());
    mScene->RunFrame();
    EXPECT_EQ(lost->GetChannel(), -1);
    // The path is kept although nothing could be loaded from it.
    EXPECT_STREQ(lost->GetPath(), "missing.wav");
}
// A looping sound asks for a channel every frame. A file no decoder opens is tried once, not every frame
// (a failed open of a malformed Ogg costs memory inside the reader each time), until it is reloaded.
TEST_F(SoundComponentTest, AFileNoDecoderOpensIsTriedOnceUntilItIsReloaded)
{
    const std::string data = TVR_TEST_DATA_DIR;
    mStorage->Put("music.ogg", Fx::ReadFileBytes(data + "/sound-ogg-malformed-open-leaks-vorbis-info.ogg"));
    Handle<SoundComponent> sound = AddSoundObject();
    Handle<SoundAsset> music = Load("music.ogg");
    // Loaded says only that the bytes are there. That no decoder opens them shows at the first
    // attempt to play.
    ASSERT_TRUE(music->Loaded());
    sound->SetSound(music);
    // Both counters are read as differences, because they may already have counted other attempts
    // and problems.
    const uint64_t before = SoundDecoder::GetOpenAttempts();
    const uint64_t problems = GetFileProblemCount();
    Fx::LogCapture log;
    for (int frame = 0; frame < 120; ++frame)
    {
        mScene->RunFrame();
        Mix();
    }
    EXPECT_EQ(sound->GetChannel(), -1);
    EXPECT_TRUE(music->IsUnreadable());
    EXPECT_EQ(SoundDecoder::GetOpenAttempts() - before, 1u);
    // Said once, as a damaged file of the game.
    EXPECT_EQ(GetFileProblemCount() - problems, 1u);
    EXPECT_TRUE(log.Contains("Sound music.ogg is damaged or not in a form the player reads: it stays silent."));

    // Reloaded with a file that reads: tried again at once, and playing.
    mStorage->Put("music.ogg", Fx::ReadFileBytes(data + "/tone-44k-mono.ogg"));
    // The refresh works on the asset the component already holds, so the sound need not be set
    // again.
    mDatabase->RefreshAsset("music.ogg");
    EXPECT_FALSE(music->IsUnreadable());
    mScene->RunFrame();
    // One failed attempt before the reload and one successful after it.
    EXPECT_EQ(SoundDecoder::GetOpenAttempts() - before, 2u);
    EXPECT_GE(sound->GetChannel(), 0);
}
} // namespace
} // namespace Tvr
