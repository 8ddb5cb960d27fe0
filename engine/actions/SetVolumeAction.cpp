#include "engine/actions/SetVolumeAction.h"

#include "engine/app/AppRoot.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Fields.h"
#include "engine/core/StringObject.h"
#include "engine/sequence/ActionValues.h"
#include "engine/sound/SoundManager.h"

namespace Tvr
{
namespace
{
constexpr int32_t kType = MakeTypeID("VOLM");
constexpr int32_t kTypeSVAT = MakeTypeID("SVAT");
constexpr int32_t kTypeSVAV = MakeTypeID("SVAV");

const FieldInfo kFields[] = {
    MakeField(kTypeSVAT, "Type", FieldType::StringList, SetVolumeAction::sVolumeType,
              SetVolumeAction::kVolumeTypeCount),
    MakeField(kTypeSVAV, "Volume", FieldType::Float),
};
const StructDescription sDescription = {kType, "Set Volume Action",
                                        "Sets the volume of sound effects, music, voice, or everything.", 2, kFields};
const ActionDescription sInfo = {1, &sDescription, 2};
} // namespace

const char* const SetVolumeAction::sVolumeType[kVolumeTypeCount] = {"Master Volume", "Sound Effects", "Music", "Voice"};

SetVolumeAction::SetVolumeAction() : Action(kType, sInfo) {}

void SetVolumeAction::Init()
{
    mType = 0;
    mVolume = ValueReference(1.0);
    MakeFields(sDescription);
}

void SetVolumeAction::Run()
{
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    Handle<SoundManager> sound = root.Valid() ? root->GetSoundManager() : Handle<SoundManager>();
    if (!sound.Valid())
    {
        return;
    }
    if (mType == 0)
    {
        sound->SetMasterVolume(mVolume);
    }
    else if (mType >= 1 && mType <= SoundManager::kSampleTypeCount)
    {
        sound->SetSampleTypeVolume(static_cast<SoundManager::SampleType>(mType - 1), mVolume);
    }
}

FieldInstance* SetVolumeAction::GetInfo(bool duplicate)
{
    FieldInstance* fields = FieldsForInfo(false);
    if (FieldInstance* type = FindField(fields, sDescription, kTypeSVAT))
    {
        type->value.integer = mType;
    }
    if (FieldInstance* volume = FindField(fields, sDescription, kTypeSVAV))
    {
        mVolume.InitFieldInstance(volume, &kFields[1]);
    }
    return FieldsForInfo(duplicate);
}

void SetVolumeAction::UpdateInfo(const FieldInstance* fields)
{
    if (!CheckFieldIntegrity(sDescription, fields))
    {
        return;
    }
    if (const FieldInstance* type = FindField(fields, sDescription, kTypeSVAT))
    {
        mType = type->value.integer;
    }
    if (const FieldInstance* volume = FindField(fields, sDescription, kTypeSVAV))
    {
        mVolume.UpdateByFieldInstance(volume, &kFields[1], GetPool());
    }
}

void SetVolumeAction::Serialize(const Handle<Archive>& archive, int parent, bool) const
{
    const int entry = AddActionEntry(archive, kType, parent);
    if (entry >= 0)
    {
        archive->AddValue(kTypeSVAT, entry, mType);
        archive->AddValue(kTypeSVAV, entry, mVolume.SerializeToInfo());
    }
}

void SetVolumeAction::Deserialize(const Handle<Archive>& archive, int entry)
{
    if (!archive.Valid() || entry < 0)
    {
        return;
    }
    mType = 0;
    archive->ReadValue(archive->FindChildIDByType(kTypeSVAT, entry), mType);
    ValueReference::Info info;
    if (archive->ReadValue(archive->FindChildIDByType(kTypeSVAV, entry), info))
    {
        mVolume.DeserializeFromInfo(info, GetPool());
    }
    else
    {
        mVolume = ValueReference(0.0);
    }
}

Handle<StringObject> SetVolumeAction::GetSummary()
{
    const char* name = mType >= 0 && mType < kVolumeTypeCount ? sVolumeType[mType] : "????";
    Handle<StringObject>& summary = SummaryText();
    summary->Format("Set %s volume to %g", name, mVolume.Get(GetPool()));
    return summary;
}
} // namespace Tvr
