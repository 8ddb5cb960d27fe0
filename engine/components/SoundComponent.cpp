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

const FieldInfo kFields[] = {
    {SoundComponent::kFieldSoundFile, "Sound File", FieldType::AssetReference, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f,
     0.0f},
    {SoundComponent::kFieldVolume, "Volume", FieldType::Float, nullptr, 0, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
    {SoundComponent::kFieldPlayAs, "Play as", FieldType::StringList, kPlayAsChoices, 3, 0, nullptr, 0, 0, 0.0f, 0.0f,
     0.0f},
};

const StructDescription kDescription = {static_cast<int32_t>(SoundComponent::kTypeIdentifier), "Looping Sound",
                                        "Plays a sound while its object is enabled.", 3, kFields};

SoundManager::SampleType TypeOf(uint32_t playAs)
{
    return static_cast<SoundManager::SampleType>(static_cast<int32_t>(playAs));
}
} // namespace

SoundComponent::~SoundComponent()
{
    FreeFields(mFields, kDescription);
}

void SoundComponent::Init()
{
    mChannel = -1;
    mQueuedChannel = -1;
    mPlayAs = 0;
    mVolume = ValueReference(1.0);
    if (mFields == nullptr)
    {
        mFields = InitializeFields(kDescription);
    }
    mPath = StringObject::CreateFromCString("", GetPool());
}

void SoundComponent::Shutdown()
{
    if (AppRoot::IsInstanceValid(GetPool()))
    {
        Stop();
    }
    FreeFields(mFields, kDescription);
    mFields = nullptr;
}

const StructDescription* SoundComponent::Describe()
{
    return &kDescription;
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

/* Fields */

FieldInstance* SoundComponent::GetInfo(bool duplicate)
{
    if (mFields != nullptr)
    {
        mFields[0].value.text = GetPath();
        mVolume.InitFieldInstance(&mFields[1], &kFields[1]);
        mFields[2].value.integer = static_cast<int32_t>(mPlayAs);
    }
    if (duplicate)
    {
        return mFields != nullptr ? DuplicateFields(mFields, kDescription) : nullptr;
    }
    return mFields;
}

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

void SoundComponent::UpdateInfo(const FieldInstance* fields)
{
    if (fields == nullptr || !CheckFieldIntegrity(kDescription, fields))
    {
        return;
    }
    const char* path = fields[0].value.text;
    if (path == nullptr || path[0] == '\0')
    {
        mPath->Set("");
        mSound.Clear();
        mAudioSet.Clear();
    }
    else
    {
        // The text may be the path's own buffer: copy it before replacing the path.
        const std::string text(path);
        mPath->Set(text);
        LoadPath(text.c_str(), true, false);
    }
    mVolume.UpdateByFieldInstance(&fields[1], &kFields[1], GetPool());
    mPlayAs = static_cast<uint32_t>(fields[2].value.integer);
}

/* Archive */

int SoundComponent::Serialize(Handle<Archive> archive, int parent, bool forPlay) const
{
    if (!archive.Valid())
    {
        return -1;
    }
    const int entry = archive->AddValue(static_cast<int>(kTypeIdentifier), parent, uint8_t{0});
    if (entry < 0)
    {
        return entry;
    }
    archive->AddValue(kTagVolume, entry, mVolume.SerializeToInfo());
    archive->AddValue(kTagPlayAs, entry, mPlayAs);
    const char* path = GetPath();
    archive->Add(kTagPath, entry, path, std::strlen(path) + 1, true);
    return entry;
}

void SoundComponent::Deserialize(Handle<Archive> archive, int entry)
{
    if (!archive.Valid() || entry < 0)
    {
        return;
    }
    const int volumeEntry = archive->FindChildIDByType(kTagVolume, entry);
    if (volumeEntry >= 0)
    {
        ValueReference::Info info;
        if (archive->ReadValue(volumeEntry, info))
        {
            mVolume.DeserializeFromInfo(info, GetPool());
        }
        uint8_t music = 0;
        const int musicEntry = archive->FindChildIDByType(kTagMusic, entry);
        mPlayAs = musicEntry >= 0 && archive->ReadValue(musicEntry, music) && music == 1 ? SoundManager::Music : 0;
        uint32_t playAs = 0;
        const int playAsEntry = archive->FindChildIDByType(kTagPlayAs, entry);
        if (playAsEntry >= 0 && archive->ReadValue(playAsEntry, playAs))
        {
            mPlayAs = playAs;
        }
    }
    else if (archive->GetLength(entry) > 0)
    {
        mPlayAs = 0;
    }
    const int pathEntry = archive->FindChildIDByType(kTagPath, entry);
    std::string path;
    if (pathEntry < 0 || archive->GetLength(pathEntry) == 0 || !archive->ReadString(pathEntry, path) || path.empty() ||
        path == "none")
    {
        return;
    }
    Stop();
    mPath->Set(path);
    LoadPath(path.c_str(), false, true);
}
} // namespace Tvr
