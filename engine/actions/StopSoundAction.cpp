/*
 * Picks one exclusive sound slot from the stop category, asks the sound manager to fade it out and
 * works out when the fade is over. Run stores that moment in mEndTime and Complete compares it
 * with the same clock, so Run has to come first. Without an app root or time manager, Run does
 * nothing and Complete reports done.
 */
#include "engine/actions/StopSoundAction.h"

#include "engine/actions/ActionKinds.h"
#include "engine/actions/ObjectActionSupport.h"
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

// The slots of music and of the text boxes' voice lines.
constexpr int kMusicSlot = 0;
constexpr int kVoiceSlot = 1;

const int32_t kWhenSoundEffect[] = {0};

const char* SampleTypeName(int32_t type)
{
    return type >= 0 && type < SoundManager::kSampleTypeCount ? SoundManager::kSampleTypeNames[type] : "????";
}
} // namespace

const SettingTable<StopSoundAction>& StopSoundAction::Settings()
{
    using Self = StopSoundAction;
    using Row = SettingRow<Self>;
    static const Row rows[] = {
        // A new action waits; a record without the flag does not.
        SettingMissingAs<&Self::mWait, 0>("WAIT", 1).Shown("", FieldType::Boolean).Flags(kSettingLowBit),
        Setting<&Self::mStopCategory>("TYPE", SoundManager::Music)
            .ShownAs("SNDM", "Stop category", FieldType::StringList)
            .ChoicesOf(SoundManager::kSampleTypeNames, SoundManager::kSampleTypeCount)
            .WrittenAt(2),
        Setting<&Self::mCategoryName>("CHAN")
            .ShownAs("SNCC", "Custom category name", FieldType::String)
            .When("SNDM", kWhenSoundEffect)
            .WrittenAt(3)
            .Writes([](const Self& kind, const Row&, const SettingIO& io, int parent, int32_t tag) -> int
                    { return CopyStringToArchive(io.archive, tag, kind.GetCategoryName(), parent); })
            .Applies(ApplyTextThroughSetter<&Self::SetCategoryName>),
        Setting<&Self::mFadeOutTime>("FADE", 0.5).Shown("Fade out time", FieldType::Float).WrittenAt(1),
    };
    static const SettingTable<Self> table(ActionFacts(kType), rows);
    return table;
}

void StopSoundAction::Init()
{
    SetText(mCategoryName, "", GetPool());
    ActionKind::Init();
    mEndTime = 0.0f;
}

const char* StopSoundAction::GetCategoryName() const
{
    // An empty handle reads as "", so GetSummary can look at the first character without a check
    // of its own.
    return mCategoryName.Valid() ? mCategoryName->CString() : "";
}

void StopSoundAction::SetCategoryName(const char* name)
{
    SetText(mCategoryName, name, GetPool());
}

void StopSoundAction::Run()
{
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    if (!root.Valid() || !root->GetTimeManager().Valid())
    {
        // mEndTime keeps its old value here. Complete makes the same test and returns true, so the
        // sequence is not held.
        return;
    }
    const TimeManager::Clock& clock = root->GetTimeManager()->GetClock(GetClockID());
    const double elapsed = clock.mElapsed;
    // The fade runs in sound time, which the clock's scale does not stretch: a half-speed clock halves it.
    const float fade = mFadeOutTime * clock.mTimeScale;
    Handle<SoundManager> sound = root->GetSoundManager();
    if (sound.Valid())
    {
        // Voice is the fallback: a category that is neither sound effect nor music stops slot 1.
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
    // The end is in the clock's own time, so the unscaled fade is added: 10 elapsed and a fade of
    // 0.5 give 10.5. It is set without a sound manager too, so the wait then lasts just as long.
    mEndTime = static_cast<float>(elapsed + mFadeOutTime);
}

bool StopSoundAction::Complete()
{
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    if (!root.Valid() || !root->GetTimeManager().Valid())
    {
        return true;
    }
    // The comparison is strict: with an end of 10.5, a clock at exactly 10.5 still waits.
    return root->GetTimeManager()->GetClock(GetClockID()).mElapsed > static_cast<double>(mEndTime);
}

Handle<StringObject> StopSoundAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    // A sound effect stop without a category name takes the general wording below.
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
