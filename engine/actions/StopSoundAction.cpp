#include "engine/actions/StopSoundAction.h"

#include "engine/app/AppRoot.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Fields.h"
#include "engine/core/StringObject.h"
#include "engine/core/TimeManager.h"
#include "engine/sequence/ActionValues.h"
#include "engine/sound/SoundManager.h"

#include <string>

namespace Tvr
{
namespace
{
constexpr int32_t kType = MakeTypeID("ATSM");
constexpr int32_t kTypeWAIT = MakeTypeID("WAIT");
constexpr int32_t kTypeSNDM = MakeTypeID("SNDM");
constexpr int32_t kTypeSNCC = MakeTypeID("SNCC");
constexpr int32_t kTypeFADE = MakeTypeID("FADE");
constexpr int32_t kTypeTYPE = MakeTypeID("TYPE");
constexpr int32_t kTypeCHAN = MakeTypeID("CHAN");

// The slots of music and of the text boxes' voice lines.
constexpr int kMusicSlot = 0;
constexpr int kVoiceSlot = 1;

const int32_t kWhenSoundEffect[] = {0};
const FieldInfo kFields[] = {
    MakeField(kTypeWAIT, "", FieldType::Boolean),
    MakeField(kTypeSNDM, "Stop category", FieldType::StringList, SoundManager::kSampleTypeNames,
              SoundManager::kSampleTypeCount),
    MakeField(kTypeSNCC, "Custom category name", FieldType::String, nullptr, 0, kTypeSNDM, kWhenSoundEffect, 1),
    MakeField(kTypeFADE, "Fade out time", FieldType::Float),
};
const StructDescription sDescription = {
    kType, "Stop Sound / Music", "Stops background music or sound effects with an optional fade out.", 4, kFields};
const ActionDescription sInfo = {2, &sDescription, 2};

const char* SampleTypeName(int32_t type)
{
    return type >= 0 && type < SoundManager::kSampleTypeCount ? SoundManager::kSampleTypeNames[type] : "????";
}
} // namespace

StopSoundAction::StopSoundAction() : Action(kType, sInfo) {}

void StopSoundAction::Init()
{
    mWait = 1;
    mFadeOutTime = 0.5f;
    mEndTime = 0.0f;
    mStopCategory = SoundManager::Music;
    CategoryName();
    MakeFields(sDescription);
}

Handle<StringObject>& StopSoundAction::CategoryName()
{
    if (!mCategoryName.Valid())
    {
        mCategoryName = StringObject::CreateFromCString("", GetPool());
    }
    return mCategoryName;
}

const char* StopSoundAction::GetCategoryName() const
{
    return mCategoryName.Valid() ? mCategoryName->CString() : "";
}

void StopSoundAction::SetCategoryName(const char* name)
{
    CategoryName()->Set(name != nullptr ? name : "");
}

void StopSoundAction::Run()
{
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    if (!root.Valid() || !root->GetTimeManager().Valid())
    {
        return;
    }
    const TimeManager::Clock& clock = root->GetTimeManager()->GetClock(GetClockID());
    const double elapsed = clock.mElapsed;
    // The fade runs in sound time, which the clock's scale does not stretch: a half-speed clock halves it.
    const float fade = mFadeOutTime * clock.mTimeScale;
    Handle<SoundManager> sound = root->GetSoundManager();
    if (sound.Valid())
    {
        int slot = kVoiceSlot;
        if (mStopCategory == SoundManager::SoundEffect)
        {
            slot = sound->GetExclusiveChannel(GetCategoryName());
        }
        else if (mStopCategory == SoundManager::Music)
        {
            slot = kMusicSlot;
        }
        sound->StopExclusive(slot, fade);
    }
    mEndTime = static_cast<float>(elapsed + mFadeOutTime);
}

bool StopSoundAction::Complete()
{
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    if (!root.Valid() || !root->GetTimeManager().Valid())
    {
        return true;
    }
    return root->GetTimeManager()->GetClock(GetClockID()).mElapsed > static_cast<double>(mEndTime);
}

FieldInstance* StopSoundAction::GetInfo(bool duplicate)
{
    FieldInstance* fields = FieldsForInfo(false);
    if (FieldInstance* wait = FindField(fields, sDescription, kTypeWAIT))
    {
        wait->value.boolean = mWait != 0;
    }
    if (FieldInstance* category = FindField(fields, sDescription, kTypeSNDM))
    {
        category->value.integer = mStopCategory;
    }
    if (FieldInstance* name = FindField(fields, sDescription, kTypeSNCC))
    {
        name->value.text = GetCategoryName();
    }
    if (FieldInstance* fade = FindField(fields, sDescription, kTypeFADE))
    {
        fade->value.number = mFadeOutTime;
    }
    return FieldsForInfo(duplicate);
}

void StopSoundAction::UpdateInfo(const FieldInstance* fields)
{
    if (!CheckFieldIntegrity(sDescription, fields))
    {
        return;
    }
    if (const FieldInstance* wait = FindField(fields, sDescription, kTypeWAIT))
    {
        mWait = wait->value.boolean ? 1 : 0;
    }
    if (const FieldInstance* category = FindField(fields, sDescription, kTypeSNDM))
    {
        mStopCategory = category->value.integer;
    }
    const FieldInstance* name = FindField(fields, sDescription, kTypeSNCC);
    if (name != nullptr && name->value.text != nullptr)
    {
        SetCategoryName(name->value.text);
    }
    if (const FieldInstance* fade = FindField(fields, sDescription, kTypeFADE))
    {
        mFadeOutTime = fade->value.number;
    }
}

void StopSoundAction::Serialize(const Handle<Archive>& archive, int parent, bool) const
{
    const int entry = AddWaitingActionEntry(archive, kType, parent, mWait);
    if (entry < 0)
    {
        return;
    }
    archive->AddValue(kTypeFADE, entry, mFadeOutTime);
    archive->AddValue(kTypeTYPE, entry, mStopCategory);
    if (GetCategoryName()[0] != '\0')
    {
        CopyStringToArchive(archive, kTypeCHAN, GetCategoryName(), entry);
    }
}

void StopSoundAction::Deserialize(const Handle<Archive>& archive, int entry)
{
    if (!archive.Valid() || entry < 0)
    {
        return;
    }
    uint8_t wait = 0;
    archive->ReadValue(archive->FindChildIDByType(kTypeWAIT, entry), wait);
    mWait = wait & 1;
    mFadeOutTime = 0.5f;
    archive->ReadValue(archive->FindChildIDByType(kTypeFADE, entry), mFadeOutTime);
    mStopCategory = SoundManager::Music;
    archive->ReadValue(archive->FindChildIDByType(kTypeTYPE, entry), mStopCategory);
    std::string name;
    archive->ReadString(archive->FindChildIDByType(kTypeCHAN, entry), name);
    SetCategoryName(name.c_str());
}

Handle<StringObject> StopSoundAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    if (mStopCategory == SoundManager::SoundEffect && GetCategoryName()[0] != '\0')
    {
        summary->Format("Stop sound effects in category %s", GetCategoryName());
    }
    else
    {
        summary->Format("Stop %s", SampleTypeName(mStopCategory));
    }
    return summary;
}
} // namespace Tvr
