#include "engine/components/SoundComponent.h"

#include "engine/app/AppRoot.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/AudioSetAsset.h"
#include "engine/assets/SoundAsset.h"
#include "engine/core/Archive.h"
#include "engine/core/Fields.h"
#include "engine/sound/SoundManager.h"

#include <cstring>
#include <string>

namespace Tvr
{
namespace
{
const char* const kPlayAsChoices[] = {"Sound Effect", "Music", "Voice"};

SoundManager::SampleType TypeOf(uint32_t playAs)
{
    return static_cast<SoundManager::SampleType>(static_cast<int32_t>(playAs));
}
} // namespace

const SettingTable<SoundComponent>& SoundComponent::Settings()
{
    using Row = SettingRow<SoundComponent>;
    static constexpr auto kPath = [](const SoundComponent& kind) { return kind.GetPath(); };
    static constexpr auto kLoadPath = [](SoundComponent& kind, const char* path, const SettingIO&)
    {
        if (path[0] == '\0')
        {
            return;
        }
        kind.Stop();
        kind.mPath->Set(path);
        kind.LoadPath(path, false, true);
    };
    static constexpr auto kEditPath = [](SoundComponent& kind, const char* path, int)
    {
        if (path == nullptr || path[0] == '\0')
        {
            kind.mPath->Set("");
            kind.mSound.Clear();
            kind.mAudioSet.Clear();
            return;
        }
        // The text may be the path's own buffer: copy it before replacing the path.
        const std::string text(path);
        kind.mPath->Set(text);
        kind.LoadPath(text.c_str(), true, false);
    };
    static const Row rows[] = {
        // Shown first, written last, as it is (empty without a sound). An empty path or "none" changes
        // nothing on reading; an empty edit lets go of the sound.
        AssetPathSetting<kPath, kLoadPath, kEditPath>(kTagPath)
            .ShownAs(kFieldSoundFile, "Sound File", FieldType::AssetReference)
            .WrittenAt(1)
            .Writes([](const SoundComponent& kind, const Row&, const SettingIO& io, int parent, int32_t tag)
                    { return SettingCodec<std::string>::Write(*io.archive, parent, tag, kind.GetPath()); }),
        // Kept as it is when the record has none.
        Setting<&SoundComponent::mVolume>(kTagVolume, 1.0)
            .Shown("Volume", FieldType::Float)
            .Flags(kSettingKeepWhenMissing),
        // Records without a volume predate the setting: read as a sound effect, except an entry without a
        // payload, which keeps it. Records with a volume may carry the older music flag, which the setting
        // overrides.
        Setting<&SoundComponent::mPlayAs>(kTagPlayAs)
            .ShownAs(kFieldPlayAs, "Play as", FieldType::StringList)
            .ChoicesOf(kPlayAsChoices, 3)
            .Reads(
                [](SoundComponent& kind, const Row&, const SettingIO& io, int index)
                {
                    const Archive& archive = *io.archive;
                    if (archive.FindChildIDByType(kTagVolume, io.entry) < 0)
                    {
                        if (archive.GetLength(io.entry) > 0)
                        {
                            kind.mPlayAs = 0;
                        }
                        return;
                    }
                    uint8_t music = 0;
                    const int musicEntry = archive.FindChildIDByType(kTagMusic, io.entry);
                    kind.mPlayAs =
                        musicEntry >= 0 && archive.ReadValue(musicEntry, music) && music == 1 ? SoundManager::Music : 0;
                    uint32_t playAs = 0;
                    if (archive.ReadValue(index, playAs))
                    {
                        kind.mPlayAs = playAs;
                    }
                }),
    };
    static const SettingTable<SoundComponent> table(ComponentFacts(static_cast<int32_t>(kTypeIdentifier),
                                                                   "Looping Sound",
                                                                   "Plays a sound while its object is enabled."),
                                                    rows);
    return table;
}

void SoundComponent::Init()
{
    ComponentKind::Init();
    mChannel = -1;
    mQueuedChannel = -1;
    mPath = StringObject::CreateFromCString("", GetPool());
}

void SoundComponent::Shutdown()
{
    if (AppRoot::IsInstanceValid(GetPool()))
    {
        Stop();
    }
    ComponentKind::Shutdown();
}

Handle<SoundManager> SoundComponent::FindSoundManager() const
{
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    return root.Valid() ? root->GetSoundManager() : Handle<SoundManager>();
}

/* The sound */

void SoundComponent::SetSound(const Handle<SoundAsset>& sound)
{
    Stop();
    mSound = sound;
    mAudioSet.Clear();
    if (sound.Valid())
    {
        mPath->Set(sound->GetPath());
    }
}

void SoundComponent::SetAudioSet(const Handle<AudioSetAsset>& set)
{
    Stop();
    mSound.Clear();
    mAudioSet = set;
    if (set.Valid())
    {
        mPath->Set(set->GetPath());
    }
}

/* Playing */

void SoundComponent::Play()
{
    Stop();
    Handle<SoundManager> manager = FindSoundManager();
    if (!manager.Valid())
    {
        return;
    }
    const int pool = GetPool();
    Handle<SoundAsset> sound = mSound;
    ValueReference volume = mVolume;
    ValueReference pitch(1.0);
    if (mAudioSet.Valid())
    {
        sound = mAudioSet->GetNextSound();
        volume = ValueReference(mAudioSet->GetNextVolume() * mVolume.Get(pool));
        pitch = ValueReference(mAudioSet->GetNextPitch());
    }
    if (!sound.Valid())
    {
        return;
    }
    if (mPlayAs == SoundManager::Music || mPlayAs == SoundManager::Voice)
    {
        mChannel = manager->PlayExclusive(sound, TypeOf(mPlayAs), 0, kExclusiveFadeSeconds);
    }
    else
    {
        mChannel = manager->Play(sound, TypeOf(mPlayAs));
    }
    if (mChannel != -1)
    {
        manager->SetVolume(mChannel, volume);
        manager->SetPitch(mChannel, pitch);
        manager->SetLooping(mChannel, !mAudioSet.Valid());
    }
}

bool SoundComponent::Playing() const
{
    if (mChannel == -1)
    {
        return false;
    }
    Handle<SoundManager> manager = FindSoundManager();
    return manager.Valid() && manager->Playing(mChannel);
}

void SoundComponent::Stop()
{
    Handle<SoundManager> manager = FindSoundManager();
    if (manager.Valid())
    {
        if (Playing())
        {
            manager->Stop(mChannel);
        }
        if (mQueuedChannel != -1)
        {
            manager->Stop(mQueuedChannel);
        }
    }
    mChannel = -1;
    mQueuedChannel = -1;
}

void SoundComponent::Pause()
{
    Handle<SoundManager> manager = FindSoundManager();
    if (manager.Valid() && Playing())
    {
        manager->Pause(mChannel);
    }
}

void SoundComponent::Resume()
{
    Handle<SoundManager> manager = FindSoundManager();
    if (manager.Valid() && Playing())
    {
        manager->Resume(mChannel);
    }
}

void SoundComponent::QueueNext()
{
    if (mQueuedChannel != -1 || !mAudioSet.Valid() || mChannel == -1)
    {
        return;
    }
    Handle<SoundManager> manager = FindSoundManager();
    if (!manager.Valid())
    {
        return;
    }
    Handle<SoundAsset> sound = mAudioSet->GetNextSound();
    if (!sound.Valid())
    {
        return;
    }
    mQueuedChannel = manager->SetNextSound(sound, mChannel, TypeOf(mPlayAs));
    if (mQueuedChannel != -1)
    {
        manager->SetVolume(mQueuedChannel, ValueReference(mAudioSet->GetNextVolume() * mVolume.Get(GetPool())));
        manager->SetPitch(mQueuedChannel, ValueReference(mAudioSet->GetNextPitch()));
    }
}

void SoundComponent::AdvanceQueue()
{
    if (mQueuedChannel == -1 || Playing())
    {
        return;
    }
    Handle<SoundManager> manager = FindSoundManager();
    if (manager.Valid() && manager->Playing(mQueuedChannel))
    {
        mChannel = mQueuedChannel;
        mQueuedChannel = -1;
    }
}

/* Files */

void SoundComponent::LoadPath(const char* path, bool synchronousSound, bool keepEmpty)
{
    Handle<AssetDatabase> database = AssetDatabase::ForPool(GetPool());
    if (AudioSetAsset::IsFileAnAudioSet(path))
    {
        Handle<AudioSetAsset> set =
            database.Valid() ? database->LoadAsset<AudioSetAsset>(path, false) : Handle<AudioSetAsset>();
        if (set.Valid() || keepEmpty)
        {
            mAudioSet = set;
            mSound.Clear();
        }
        return;
    }
    Handle<SoundAsset> sound =
        database.Valid() ? database->LoadAsset<SoundAsset>(path, synchronousSound) : Handle<SoundAsset>();
    if (sound.Valid() || keepEmpty)
    {
        mSound = sound;
        mAudioSet.Clear();
    }
}
} // namespace Tvr
