/*
 * Sets the time scale of a clock picked from the project's list. The action stores the clock's
 * identifier, while the editor works with list positions, so the settings callbacks translate in
 * both directions. Run needs only the identifier and the app's time manager; Describe and
 * GetSummary look the clocks up in the project.
 */
#include "engine/actions/SetClockAction.h"

#include "engine/actions/ActionKinds.h"
#include "engine/app/AppRoot.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Fields.h"
#include "engine/core/StringObject.h"
#include "engine/core/TimeManager.h"
#include "engine/game/ClockChoice.h"
#include "engine/game/Project.h"
#include "engine/sequence/ActionValues.h"

namespace Tvr
{
namespace
{
// Shared by the settings row and Describe, which finds the field to fill by this tag.
constexpr int32_t kTypeCLTP = MakeTypeID("CLTP");
} // namespace

const SettingTable<SetClockAction>& SetClockAction::Settings()
{
    using Row = SettingRow<SetClockAction>;
    static const Row rows[] = {
        // The clock is chosen by its place in the project's list; without clocks the choice changes nothing.
        Setting<&SetClockAction::mClock>(kTypeCLTP)
            .Choices("Clock", kNoClockChoices)
            .Shows([](const SetClockAction& kind, const Row&, FieldInstance& field, int pool)
                   { field.value.integer = ShownClockIndex(kind.mClock, pool); })
            .Applies(
                [](SetClockAction& kind, const Row&, const FieldInstance& field, int pool)
                {
                    Handle<Project> project = FindProject(pool);
                    // An index can only be turned into a clock when the list has entries;
                    // otherwise the stored identifier is kept.
                    if (project.Valid() && project->GetClockCount() > 0)
                    {
                        kind.mClock = ChosenClock(*project.Get(), field.value.integer);
                    }
                }),
        ZeroWhenMissingSetting<&SetClockAction::mTimeScale>("CLTS", 1.0).Shown("Time Scale", FieldType::Float),
    };
    static const SettingTable<SetClockAction> table(ActionFacts(kType), rows);
    return table;
}

void SetClockAction::Run()
{
    if (mClock == 0)
    {
        return;
    }
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    Handle<TimeManager> time = root.Valid() ? root->GetTimeManager() : Handle<TimeManager>();
    if (time.Valid())
    {
        // The scale is fetched anew on each run, so a value that changes between runs takes effect
        // the next time.
        time->SetTimeScale(mClock, static_cast<float>(mTimeScale.Get(GetPool())));
    }
}

const ActionDescription* SetClockAction::Describe()
{
    // One static copy serves all actions of this kind, so its clock choices are filled in again on
    // each call.
    static ActionDescriptionCopy<SetClockAction> description;
    OfferClockChoices(*description.Field(kTypeCLTP), GetPool());
    return description.Info();
}

Handle<StringObject> SetClockAction::GetSummary()
{
    const char* name = "NONE";
    Handle<Project> project = FindProject(GetPool());
    if (mClock != 0 && project.Valid() && project->GetClockCount() > 0)
    {
        const int index = FindClockIndex(*project.Get(), mClock);
        // A clock not found in the list gives a negative index, and entry 0 is used instead. The
        // count test above guarantees that entry 0 exists.
        const Handle<StringObject>& clockName = project->GetClock(index >= 0 ? index : 0).name;
        name = clockName.Valid() ? clockName->CString() : "";
    }
    Handle<StringObject>& summary = SummaryText();
    summary->Format("Set %s clock's time scale to %g", name, mTimeScale.Get(GetPool()));
    return summary;
}
} // namespace Tvr
