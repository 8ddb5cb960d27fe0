/*
 * Translates between the list index that a clock field shows and the identifier that is stored, so
 * a stored choice still names its clock after the project's clocks change places.
 */
#include "engine/game/ClockChoice.h"

#include "engine/app/AppRoot.h"
#include "engine/core/Fields.h"
#include "engine/game/Project.h"

namespace Tvr
{
const char* const kNoClockChoices[1] = {"None"};

Handle<Project> FindProject(int pool)
{
    const Handle<AppRoot> root = AppRoot::GetInstance(pool);
    return root.Valid() ? root->GetProject() : Handle<Project>();
}

int FindClockIndex(const Project& project, uint64_t identifier)
{
    for (int i = 0; i < project.GetClockCount(); ++i)
    {
        if (project.GetClock(i).identifier == identifier)
        {
            return i;
        }
    }
    return -1;
}

uint64_t ChosenClock(const Project& project, int index)
{
    // Index 0 is read even from an empty list, hence the need for at least one clock.
    return project.GetClock(index >= 0 && index < project.GetClockCount() ? index : 0).identifier;
}

int ShownClockIndex(uint64_t clock, int pool)
{
    const Handle<Project> project = FindProject(pool);
    const int index = project.Valid() ? FindClockIndex(*project.Get(), clock) : -1;
    // An identifier that no clock has shows as the first entry; the stored value is not changed
    // here.
    return index >= 0 ? index : 0;
}

void OfferClockChoices(FieldInfo& field, int pool)
{
    const Handle<Project> project = FindProject(pool);
    if (project.Valid() && project->GetClockCount() > 0)
    {
        // The field takes the project's array pointer; the names are not copied here.
        field.choices = project->GetClockNames();
        field.choiceCount = project->GetClockCount();
    }
    else
    {
        field.choices = kNoClockChoices;
        field.choiceCount = 1;
    }
}
} // namespace Tvr
