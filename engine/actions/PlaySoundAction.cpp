#include "engine/actions/PlaySoundAction.h"

#include "engine/app/AppRoot.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/AudioSetAsset.h"
#include "engine/assets/SoundAsset.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Fields.h"
#include "engine/core/StringObject.h"
#include "engine/core/TextUtilities.h"
#include "engine/data/AddressableStrings.h"
#include "engine/scene/SceneManager.h"
#include "engine/sequence/ActionValues.h"
#include "engine/sound/SoundManager.h"

#include <cstring>
#include <string>

namespace Tvr
{
namespace
{
constexpr int32_t kType = MakeTypeID("ATPS");
constexpr int32_t kTypeWAIT = MakeTypeID("WAIT");
constexpr int32_t kTypeSNDA = MakeTypeID("SNDA");
constexpr int32_t kTypeSNDM = MakeTypeID("SNDM");
constexpr int32_t kTypeSNCC = MakeTypeID("SNCC");
constexpr int32_t kTypeSNCF = MakeTypeID("SNCF");
constexpr int32_t kTypeSNVL = MakeTypeID("SNVL");
constexpr int32_t kTypeSMPL = MakeTypeID("SMPL");
constexpr int32_t kTypeSNVV = MakeTypeID("SNVV");
constexpr int32_t kTypeSDAI = MakeTypeID("SDAI");
constexpr int32_t kTypeSDCI = MakeTypeID("SDCI");

// Music and voice share the music slot and cross-fade over this long.
constexpr int kMusicSlot = 0;
constexpr float kMusicFadeSeconds = 0.5f;

const int32_t kWhenSoundEffect[] = {0};
const FieldInfo kFields[] = {
    MakeField(kTypeWAIT, "", FieldType::Boolean),
    MakeField(kTypeSNDA, "Sound to play", FieldType::AssetReference),
    MakeField(kTypeSNDM, "Play as", FieldType::StringList, SoundManager::kSampleTypeNames,
              SoundManager::kSampleTypeCount),
    MakeField(kTypeSNCC, "Custom category name", FieldType::String, nullptr, 0, kTypeSNDM, kWhenSoundEffect, 1),
    MakeField(kTypeSNCF, "Cross fade duration", FieldType::Float, nullptr, 0, kTypeSNDM, kWhenSoundEffect, 1),
    MakeField(kTypeSNVL, "Volume", FieldType::Float, nullptr, 0, kTypeSNDM, kWhenSoundEffect, 1, 0, 0.0f, 1.0f, 0.01f),
};
const StructDescription sDescription = {kType, "Play Sound / Music", "Plays a sound effect or music track.", 6,
                                        kFields};
const ActionDescription sInfo = {2, &sDescription, 2};

Handle<SoundManager> SoundOf(int pool)
{
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    return root.Valid() ? root->GetSoundManager() : Handle<SoundManager>();
}

Handle<AssetDatabase> AssetsOf(int pool)
{
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    return root.Valid() ? root->GetAssetDatabase() : Handle<AssetDatabase>();
}

// What an exclusive play started: without a free channel the slot answers the channel it already held,
// which is not this action's sound (it would be taken for started, and stopped when this action goes).
int StartedChannel(int answered, int heldBefore)
{
    return answered != -1 && answered == heldBefore ? -1 : answered;
}

// The stand-in an older editor wrote for "no sound".
bool NamesNoSound(const char* path)
{
    return path == nullptr || path[0] == '\0' || std::strcmp(path, "none") == 0;
}
} // namespace

PlaySoundAction::PlaySoundAction() : Action(kType, sInfo) {}

void PlaySoundAction::Init()
{
    const int pool = GetPool();
    mSound = Handle<SoundAsset>();
    mAudioSet = Handle<AudioSetAsset>();
    mChannel = -1;
    mWait = 0;
    mPlayAs = SoundManager::SoundEffect;
    mCategoryName = StringObject::CreateFromCString("", pool);
    mCrossFade = 0.0f;
    mVolume = ValueReference(1.0);
    mSoundPath = StringObject::CreateFromCString("", pool);
    mStarted = 0;
    MakeFields(sDescription);
}

void PlaySoundAction::Shutdown()
{
    if (mSound.Valid() && mChannel != -1 && AppRoot::GetInstance(GetPool()).Valid())
    {
        Handle<SoundManager> sound = SoundOf(GetPool());
        if (sound.Valid())
        {
            sound->Stop(mChannel);
        }
    }
    Action::Shutdown();
}

const char* PlaySoundAction::GetSoundPath() const
{
    return mSoundPath.Valid() ? mSoundPath->CString() : "";
}

const char* PlaySoundAction::GetCategoryName() const
{
    return mCategoryName.Valid() ? mCategoryName->CString() : "";
}

void PlaySoundAction::SetCategoryName(const char* name)
{
    if (!mCategoryName.Valid())
    {
        mCategoryName = StringObject::CreateFromCString("", GetPool());
    }
    mCategoryName->Set(name != nullptr ? name : "");
}

void PlaySoundAction::LoadNamedAsset(const char* path, bool synchronousSound, bool synchronousSet)
{
    Handle<AssetDatabase> assets = AssetsOf(GetPool());
    if (!assets.Valid() || NamesNoSound(path))
    {
        return;
    }
    if (AudioSetAsset::IsFileAnAudioSet(path))
    {
        mAudioSet = assets->LoadAsset<AudioSetAsset>(path, synchronousSet);
    }
    else
    {
        mSound = assets->LoadAsset<SoundAsset>(path, synchronousSound);
    }
}

void PlaySoundAction::SetSoundPath(const char* path)
{
    if (!mSoundPath.Valid())
    {
        mSoundPath = StringObject::CreateFromCString("", GetPool());
    }
    mSoundPath->Set(path != nullptr ? path : "");
    mSound = Handle<SoundAsset>();
    mAudioSet = Handle<AudioSetAsset>();
    if (mSoundPath->Length() > 0)
    {
        LoadNamedAsset(mSoundPath->CString(), true, false);
    }
}

void PlaySoundAction::Run()
{
    const int pool = GetPool();
    mChannel = -1;
    mStarted = 0;
    if (IsAddressableString(GetSoundPath()))
    {
        Handle<GameObject> owner = SceneManager::FindCurrentSceneObject(pool, GetOwnerObjectID());
        const std::string resolved = ResolveAddressableString(GetSoundPath(), owner, pool, nullptr);
        mSound = Handle<SoundAsset>();
        mAudioSet = Handle<AudioSetAsset>();
        LoadNamedAsset(resolved.c_str(), true, true);
    }
    if (mAudioSet.Valid())
    {
        mSound = mAudioSet->GetNextSound();
    }
    PlayTheSound();
}

void PlaySoundAction::PlayTheSound()
{
    const int pool = GetPool();
    ValueReference volume = mVolume;
    ValueReference pitch(1.0);
    if (mAudioSet.Valid())
    {
        volume = ValueReference(mVolume.Get(pool) * static_cast<double>(mAudioSet->GetNextVolume()));
        pitch = ValueReference(static_cast<double>(mAudioSet->GetNextPitch()));
    }
    if (mStarted != 0 || !mSound.Valid() || !mSound->Loaded())
    {
        return;
    }
    Handle<SoundManager> sound = SoundOf(pool);
    if (!sound.Valid())
    {
        return;
    }
    if (mPlayAs == SoundManager::Music || mPlayAs == SoundManager::Voice)
    {
        // The exclusive fade brings the sound to full volume; the volume field is for sound effects.
        const int held = sound->GetExclusiveSlotChannel(kMusicSlot);
        mChannel = StartedChannel(
            sound->PlayExclusive(mSound, static_cast<SoundManager::SampleType>(mPlayAs), kMusicSlot, kMusicFadeSeconds),
            held);
    }
    else if (GetCategoryName()[0] == '\0')
    {
        mChannel = sound->Play(mSound, SoundManager::SoundEffect);
        if (mChannel != -1)
        {
            sound->SetVolume(mChannel, volume);
        }
    }
    else
    {
        const int slot = sound->GetExclusiveChannel(GetCategoryName());
        const int held = sound->GetExclusiveSlotChannel(slot);
        const bool slotPlaying = held >= 0 && sound->Playing(held);
        mChannel = StartedChannel(sound->PlayExclusive(mSound, SoundManager::SoundEffect, slot, mCrossFade), held);
        if (mChannel != -1)
        {
            if (!slotPlaying || mCrossFade <= 0.0f)
            {
                sound->SetVolume(mChannel, volume);
            }
            else
            {
                // The running cross-fade ends at the action's volume.
                sound->SetTargetVolume(mChannel, volume);
            }
        }
    }
    if (mChannel != -1)
    {
        sound->SetPitch(mChannel, pitch);
        mStarted = 1;
    }
}

bool PlaySoundAction::Complete()
{
    if (mSound.Valid() && mSound->IsLoadFailed())
    {
        return true;
    }
    if (mStarted == 0)
    {
        return false;
    }
    if (mWait == 0)
    {
        return true;
    }
    Handle<SoundManager> sound = SoundOf(GetPool());
    return !sound.Valid() || !sound->Playing(mChannel);
}

FieldInstance* PlaySoundAction::GetInfo(bool duplicate)
{
    FieldInstance* fields = FieldsForInfo(false);
    if (FieldInstance* wait = FindField(fields, sDescription, kTypeWAIT))
    {
        wait->value.boolean = mWait != 0;
    }
    if (FieldInstance* path = FindField(fields, sDescription, kTypeSNDA))
    {
        path->value.text = GetSoundPath();
    }
    if (FieldInstance* playAs = FindField(fields, sDescription, kTypeSNDM))
    {
        playAs->value.integer = mPlayAs;
    }
    if (FieldInstance* name = FindField(fields, sDescription, kTypeSNCC))
    {
        name->value.text = GetCategoryName();
    }
    if (FieldInstance* fade = FindField(fields, sDescription, kTypeSNCF))
    {
        fade->value.number = mCrossFade;
    }
    if (FieldInstance* volume = FindField(fields, sDescription, kTypeSNVL))
    {
        mVolume.InitFieldInstance(volume, &kFields[5]);
    }
    return FieldsForInfo(duplicate);
}

void PlaySoundAction::UpdateInfo(const FieldInstance* fields)
{
    if (!CheckFieldIntegrity(sDescription, fields))
    {
        return;
    }
    if (const FieldInstance* wait = FindField(fields, sDescription, kTypeWAIT))
    {
        mWait = wait->value.boolean ? 1 : 0;
    }
    if (const FieldInstance* playAs = FindField(fields, sDescription, kTypeSNDM))
    {
        mPlayAs = playAs->value.integer;
    }
    if (const FieldInstance* fade = FindField(fields, sDescription, kTypeSNCF))
    {
        mCrossFade = fade->value.number;
    }
    const FieldInstance* name = FindField(fields, sDescription, kTypeSNCC);
    if (name != nullptr && name->value.text != nullptr)
    {
        SetCategoryName(name->value.text);
    }
    if (const FieldInstance* volume = FindField(fields, sDescription, kTypeSNVL))
    {
        mVolume.UpdateByFieldInstance(volume, &kFields[5], GetPool());
    }
    const FieldInstance* path = FindField(fields, sDescription, kTypeSNDA);
    if (path != nullptr && path->value.text != nullptr)
    {
        SetSoundPath(path->value.text);
    }
}

void PlaySoundAction::Serialize(const Handle<Archive>& archive, int parent, bool) const
{
    const int entry = AddWaitingActionEntry(archive, kType, parent, mWait);
    if (entry < 0)
    {
        return;
    }
    archive->AddValue(kTypeSMPL, entry, mPlayAs);
    archive->AddValue(kTypeSNCF, entry, mCrossFade);
    archive->AddValue(kTypeSNVV, entry, mVolume.SerializeToInfo());
    // Always written: an empty path as one zero byte.
    CopyStringToArchive(archive, kTypeSDAI, mSoundPath, entry);
    if (GetCategoryName()[0] != '\0')
    {
        CopyStringToArchive(archive, kTypeSDCI, GetCategoryName(), entry);
    }
}

void PlaySoundAction::Deserialize(const Handle<Archive>& archive, int entry)
{
    if (!archive.Valid() || entry < 0)
    {
        return;
    }
    const int pool = GetPool();
    mSound = Handle<SoundAsset>();
    mAudioSet = Handle<AudioSetAsset>();
    if (archive->FindChildIDByType(kTypeSMPL, entry) >= 0)
    {
        uint8_t wait = 0;
        archive->ReadValue(archive->FindChildIDByType(kTypeWAIT, entry), wait);
        mWait = wait & 1;
        mPlayAs = SoundManager::SoundEffect;
        archive->ReadValue(archive->FindChildIDByType(kTypeSMPL, entry), mPlayAs);
        mCrossFade = 0.0f;
        archive->ReadValue(archive->FindChildIDByType(kTypeSNCF, entry), mCrossFade);
        ValueReference::Info info;
        if (archive->ReadValue(archive->FindChildIDByType(kTypeSNVV, entry), info))
        {
            mVolume.DeserializeFromInfo(info, pool);
        }
        else
        {
            mVolume = ValueReference(1.0);
        }
        const int plainVolume = archive->FindChildIDByType(kTypeSNVL, entry);
        if (plainVolume >= 0)
        {
            float volume = 1.0f;
            archive->ReadValue(plainVolume, volume);
            mVolume = ValueReference(static_cast<double>(volume));
        }
    }
    else
    {
        uint8_t wait = 0;
        if (archive->ReadValue(entry, wait))
        {
            mWait = wait;
        }
        mPlayAs = SoundManager::SoundEffect;
        mVolume = ValueReference(1.0);
    }
    std::string path;
    if (archive->ReadString(archive->FindChildIDByType(kTypeSDAI, entry), path) && !NamesNoSound(path.c_str()))
    {
        if (!mSoundPath.Valid())
        {
            mSoundPath = StringObject::CreateFromCString("", pool);
        }
        mSoundPath->Set(path);
        LoadNamedAsset(path.c_str(), false, false);
    }
    std::string category;
    archive->ReadString(archive->FindChildIDByType(kTypeSDCI, entry), category);
    SetCategoryName(category.c_str());
}

Handle<StringObject> PlaySoundAction::GetSummary()
{
    const char* playAs =
        mPlayAs >= 0 && mPlayAs < SoundManager::kSampleTypeCount ? SoundManager::kSampleTypeNames[mPlayAs] : "????";
    Handle<StringObject>& summary = SummaryText();
    summary->Format("Play %s as %s", GetSoundPath(), playAs);
    return summary;
}
} // namespace Tvr
