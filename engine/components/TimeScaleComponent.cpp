/*
 * Presents the component's clock as an index for editing and turns a chosen index back into the
 * clock identifier that is stored. The settings table is shared, so the choices depending on the
 * project are filled in when a description is requested.
 */
#include "engine/components/TimeScaleComponent.h"

#include "engine/core/Fields.h"
#include "engine/game/ClockChoice.h"
#include "engine/game/Project.h"

namespace Tvr
{
namespace
{
// Keys the clock row and also finds it again in Describe, so both uses must stay the same.
constexpr int32_t kTypeTMSL = MakeTypeID("TMSL");
} // namespace

const SettingTable<TimeScaleComponent>& TimeScaleComponent::Settings()
{
    using Row = SettingRow<TimeScaleComponent>;
    static const Row rows[] = {
        Setting<&TimeScaleComponent::mClock>(kTypeTMSL)
            .Choices("Time scale", kNoClockChoices)
            .Shows([](const TimeScaleComponent& kind, const Row&, FieldInstance& field, int pool)
                   { field.value.integer = ShownClockIndex(kind.mClock, pool); })
            .Applies(
                [](TimeScaleComponent& kind, const Row&, const FieldInstance& field, int pool)
                {
                    const Handle<Project> project = FindProject(pool);
                    // Validity is tested before the project is dereferenced; a missing project
                    // also stores 0, whatever index was chosen.
                    kind.mClock = project.Valid() && project->GetClockCount() > 0
                                      ? ChosenClock(*project.Get(), field.value.integer)
                                      : 0;
                }),
    };
    static const SettingTable<TimeScaleComponent> table(
        ComponentFacts(static_cast<int32_t>(kTypeIdentifier), "Time Scale",
                       "Runs this object on one of the project's clocks."),
        rows);
    return table;
}

const StructDescription* TimeScaleComponent::Describe()
{
    // The lookup can yield null, in which case the description is returned without refreshed
    // choices.
    if (FieldInfo* clock = DescribedField(Settings(), kTypeTMSL))
    {
        OfferClockChoices(*clock, GetPool());
    }
    return Settings().Description();
}
} // namespace Tvr
