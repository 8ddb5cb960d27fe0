#include "engine/components/TimeScaleComponent.h"

#include "engine/components/ComponentArchive.h"
#include "engine/core/Fields.h"
#include "engine/game/ClockChoice.h"
#include "engine/game/Project.h"

namespace Tvr
{
namespace
{
constexpr int32_t kTypeTMSL = MakeTypeID("TMSL");

// Not const: Describe points the options at the project's clock names before handing the table out.
FieldInfo sFields[] = {
    {kTypeTMSL, "Time scale", FieldType::StringList, kNoClockChoices, 1, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
};
const StructDescription sDescription = {static_cast<int32_t>(TimeScaleComponent::kTypeIdentifier), "Time Scale",
                                        "Runs this object on one of the project's clocks.", 1, sFields};
} // namespace

TimeScaleComponent::TimeScaleComponent() : mFields(sDescription) {}

void TimeScaleComponent::Init()
{
    mClock = 0;
    mFields.Make();
}

void TimeScaleComponent::Shutdown()
{
    mFields.Free();
}

FieldInstance* TimeScaleComponent::GetInfo(bool duplicate)
{
    // Filled in the own array, then copied: a copy owns its texts, the own array borrows them.
    FieldInstance* fields = mFields.Data();
    if (FieldInstance* clock = mFields.Find(fields, kTypeTMSL))
    {
        const Handle<Project> project = FindProject(GetPool());
        const int index = project.Valid() ? FindClockIndex(*project.Get(), mClock) : -1;
        clock->value.integer = index >= 0 ? index : 0;
    }
    return mFields.Give(duplicate);
}

void TimeScaleComponent::UpdateInfo(const FieldInstance* fields)
{
    if (!CheckFieldIntegrity(sDescription, fields))
    {
        return;
    }
    const FieldInstance* clock = mFields.Find(fields, kTypeTMSL);
    if (clock == nullptr)
    {
        return;
    }
    const Handle<Project> project = FindProject(GetPool());
    mClock = project.Valid() && project->GetClockCount() > 0 ? ChosenClock(*project.Get(), clock->value.integer) : 0;
}

const StructDescription* TimeScaleComponent::Describe()
{
    OfferClockChoices(sFields[0], GetPool());
    return &sDescription;
}

int TimeScaleComponent::Serialize(Handle<Archive> archive, int parent, bool) const
{
    const int entry = AddComponentEntry(archive, kTypeIdentifier, parent);
    if (entry >= 0)
    {
        archive->AddValue(kTypeTMSL, entry, mClock);
    }
    return entry;
}

void TimeScaleComponent::Deserialize(Handle<Archive> archive, int entry)
{
    if (!archive.Valid() || entry < 0)
    {
        return;
    }
    mClock = 0;
    ReadComponentChild(*archive.Get(), entry, kTypeTMSL, mClock);
}
} // namespace Tvr
