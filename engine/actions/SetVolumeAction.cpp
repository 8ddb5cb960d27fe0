/*
 * Hands a volume reference to the sound manager, as the master volume or as that of one sample
 * type, chosen by the stored type number. Settings and GetSummary share one table of names, so its
 * order must stay in step with the numbering that Run relies on.
 */
#include "engine/actions/SetVolumeAction.h"

#include "engine/actions/ActionKinds.h"
#include "engine/app/AppRoot.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Fields.h"
#include "engine/core/StringObject.h"
#include "engine/sequence/ActionValues.h"
#include "engine/sound/SoundManager.h"

namespace Tvr
{
const char* const SetVolumeAction::sVolumeType[kVolumeTypeCount] = {"Master Volume", "Sound Effects", "Music", "Voice"};

const SettingTable<SetVolumeAction>& SetVolumeAction::Settings()
{
    static const SettingRow<SetVolumeAction> rows[] = {
        Setting<&SetVolumeAction::mType>("SVAT").Choices("Type", sVolumeType),
        // A record without its volume reads as silence, not as the new action's full volume.
        SettingMissingAs<&SetVolumeAction::mVolume, 0>("SVAV", 1.0).Shown("Volume", FieldType::Float),
    };
    static const SettingTable<SetVolumeAction> table(ActionFacts(kType), rows);
    return table;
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
        // The master takes number 0, so sample types sit one lower: type 2, Music, is sample type
        // 1.
        sound->SetSampleTypeVolume(static_cast<SoundManager::SampleType>(mType - 1), mVolume);
    }
}

Handle<StringObject> SetVolumeAction::GetSummary()
{
    // The stored type is a plain integer that nothing here limits, so it is checked before it
    // indexes the table.
    const char* name = mType >= 0 && mType < kVolumeTypeCount ? sVolumeType[mType] : "????";
    Handle<StringObject>& summary = SummaryText();
    summary->Format("Set %s volume to %g", name, mVolume.Get(GetPool()));
    return summary;
}
} // namespace Tvr
