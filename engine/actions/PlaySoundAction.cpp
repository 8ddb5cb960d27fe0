#include "engine/actions/PlaySoundAction.h"

#include "engine/actions/ActionKinds.h"
#include "engine/actions/ObjectActionSupport.h"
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
constexpr int32_t kTypeSMPL = MakeTypeID("SMPL");

// Music and voice share the music slot and cross-fade over this long.
constexpr int kMusicSlot = 0;
constexpr float kMusicFadeSeconds = 0.5f;

const int32_t kWhenSoundEffect[] = {0};
// The current record names its play type as a child entry; the older one held only the wait flag in its data.
constexpr auto kCurrentForm = &RecordHolds<kTypeSMPL>;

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

const SettingTable<PlaySoundAction>& PlaySoundAction::Settings()
{
    using Self = PlaySoundAction;
    using Row = SettingRow<Self>;
    static const Row rows[] = {
        SettingOfForm<kCurrentForm, &Self::mWait>("WAIT").Shown("", FieldType::Boolean).Flags(kSettingLowBit),
        // The path, always written (an empty one as one zero byte). Reading a record lets go of the loaded sound
        // in any case and loads the one a path names; a record without a path (or naming none) keeps the text.
        TextSetting<&Self::mSoundPath>("SDAI")
            .ShownAs("SNDA", "Sound to play", FieldType::AssetReference)
            .WrittenAt(4)
            .Writes([](const Self& action, const Row&, const SettingIO& io, int parent, int32_t tag)
                    { return CopyStringToArchive(io.archive, tag, action.mSoundPath, parent); })
            .Reads(
                [](Self& action, const Row&, const SettingIO& io, int index)
                {
                    action.mSound = Handle<SoundAsset>();
                    action.mAudioSet = Handle<AudioSetAsset>();
                    std::string path;
                    if (!io.archive->ReadString(index, path) || NamesNoSound(path.c_str()))
                    {
                        return;
                    }
                    if (!action.mSoundPath.Valid())
                    {
                        action.mSoundPath = StringObject::CreateFromCString("", io.pool);
                    }
                    action.mSoundPath->Set(path);
                    action.LoadNamedAsset(path.c_str(), false, false);
                })
            .Applies(ApplyTextThroughSetter<&Self::SetSoundPath>),
        SettingOfForm<kCurrentForm, &Self::mPlayAs>(kTypeSMPL, SoundManager::SoundEffect)
            .ShownAs("SNDM", "Play as", FieldType::StringList)
            .ChoicesOf(SoundManager::kSampleTypeNames, SoundManager::kSampleTypeCount)
            .WrittenAt(1),
        // Written only when named; a record without it has none. An edit without a text keeps it.
        NonEmptyTextSetting<&Self::mCategoryName>("SDCI")
            .ShownAs("SNCC", "Custom category name", FieldType::String)
            .When("SNDM", kWhenSoundEffect)
            .WrittenAt(5)
            .Applies(ApplyTextThroughSetter<&Self::SetCategoryName>),
        SettingOfForm<kCurrentForm, &Self::mCrossFade>("SNCF")
            .Shown("Cross fade duration", FieldType::Float)
            .When("SNDM", kWhenSoundEffect)
            .WrittenAt(2),
        SettingOfForm<kCurrentForm, &Self::mVolume>("SNVV", 1.0)
            .ShownAs("SNVL", "Volume", FieldType::Float)
            .When("SNDM", kWhenSoundEffect)
            .Range(0.0f, 1.0f, 0.01f)
            .WrittenAt(3),
        // An earlier current record kept the volume as a plain number, which wins over the reference.
        CustomSetting<Self>("SNVL").Reads(
            [](Self& action, const Row&, const SettingIO& io, int index)
            {
                if (index < 0 || !kCurrentForm(io))
                {
                    return;
                }
                float volume = 1.0f;
                io.archive->ReadValue(index, volume);
                action.mVolume = ValueReference(static_cast<double>(volume));
            }),
        // The older record: the wait flag as the entry's data (kept without one); it played sound effects at
        // full volume.
        CustomSetting<Self>(kSettingPayload)
            .Reads(
                [](Self& action, const Row&, const SettingIO& io, int entry)
                {
                    if (kCurrentForm(io))
                    {
                        return;
                    }
                    uint8_t wait = 0;
                    if (io.archive->ReadValue(entry, wait))
                    {
                        action.mWait = wait;
                    }
                    action.mPlayAs = SoundManager::SoundEffect;
                    action.mVolume = ValueReference(1.0);
                }),
    };
    static const SettingTable<Self> table(ActionFacts(kType), rows);
    return table;
}

void PlaySoundAction::Init()
{
    const int pool = GetPool();
    mSound = Handle<SoundAsset>();
    mAudioSet = Handle<AudioSetAsset>();
    mChannel = -1;
    mCategoryName = StringObject::CreateFromCString("", pool);
    mSoundPath = StringObject::CreateFromCString("", pool);
    ActionKind::Init();
    mStarted = 0;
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
    SetText(mCategoryName, name, GetPool());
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
    SetText(mSoundPath, path, GetPool());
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

Handle<StringObject> PlaySoundAction::GetSummary()
{
    const char* playAs =
        mPlayAs >= 0 && mPlayAs < SoundManager::kSampleTypeCount ? SoundManager::kSampleTypeNames[mPlayAs] : "????";
    Handle<StringObject>& summary = SummaryText();
    summary->Format("Play %s as %s", GetSoundPath(), playAs);
    return summary;
}
} // namespace Tvr
