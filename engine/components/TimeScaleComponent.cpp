#include "engine/components/TimeScaleComponent.h"

#include "engine/app/AppRoot.h"
#include "engine/components/ComponentArchive.h"
#include "engine/core/Fields.h"
#include "engine/game/Project.h"

namespace Tvr
{
namespace
{
constexpr int32_t kTypeTMSL = MakeTypeID("TMSL");
const char* const kNoClock[] = {"None"};

// Not const: Describe points the options at the project's clock names before handing the table out.
FieldInfo sFields[] = {
    {kTypeTMSL, "Time scale", FieldType::StringList, kNoClock, 1, 0, nullptr, 0, 0, 0.0f, 0.0f, 0.0f},
};
const StructDescription sDescription = {static_cast<int32_t>(TimeScaleComponent::kTypeIdentifier), "Time Scale",
                                        "Runs this object on one of the project's clocks.", 1, sFields};

Handle<Project> ProjectOf(int pool)
{
    const Handle<AppRoot> root = AppRoot::GetInstance(pool);
    return root.Valid() ? root->GetProject() : Handle<Project>();
}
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
        clock->value.integer = 0;
        const Handle<Project> project = ProjectOf(GetPool());
        for (int i = 0; project.Valid() && i < project->GetClockCount(); ++i)
        {
            if (project->GetClock(i).identifier == mClock)
            {
                clock->value.integer = i;
                break;
            }
        }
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
    const Handle<Project> project = ProjectOf(GetPool());
    if (!project.Valid() || project->GetClockCount() == 0)
    {
        mClock = 0;
        return;
    }
    const int index = clock->value.integer;
    mClock = project->GetClock(index >= 0 && index < project->GetClockCount() ? index : 0).identifier;
}

const StructDescription* TimeScaleComponent::Describe()
{
    const Handle<Project> project = ProjectOf(GetPool());
    if (project.Valid() && project->GetClockCount() > 0)
    {
        sFields[0].choices = project->GetClockNames();
        sFields[0].choiceCount = project->GetClockCount();
    }
    else
    {
        sFields[0].choices = kNoClock;
        sFields[0].choiceCount = 1;
    }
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
