#include "engine/actions/SetClockAction.h"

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
constexpr int32_t kType = MakeTypeID("CLOK");
constexpr int32_t kTypeCLTP = MakeTypeID("CLTP");
constexpr int32_t kTypeCLTS = MakeTypeID("CLTS");

// Not const: Describe points the clock list at the project's names before handing the record out.
FieldInfo sFields[] = {
    MakeField(kTypeCLTP, "Clock", FieldType::StringList, kNoClockChoices, 1),
    MakeField(kTypeCLTS, "Time Scale", FieldType::Float),
};
const StructDescription sDescription = {kType, "Set Clock Action", "Sets the time scale of a clock.", 2, sFields};
const ActionDescription sInfo = {1, &sDescription, 5};

} // namespace

SetClockAction::SetClockAction() : Action(kType, sInfo) {}

void SetClockAction::Init()
{
    mClock = 0;
    mTimeScale = ValueReference(1.0);
    MakeFields(sDescription);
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
        time->SetTimeScale(mClock, static_cast<float>(mTimeScale.Get(GetPool())));
    }
}

FieldInstance* SetClockAction::GetInfo(bool duplicate)
{
    FieldInstance* fields = FieldsForInfo(false);
    if (FieldInstance* clock = FindField(fields, sDescription, kTypeCLTP))
    {
        Handle<Project> project = FindProject(GetPool());
        const int index = project.Valid() ? FindClockIndex(*project.Get(), mClock) : -1;
        clock->value.integer = index >= 0 ? index : 0;
    }
    if (FieldInstance* scale = FindField(fields, sDescription, kTypeCLTS))
    {
        mTimeScale.InitFieldInstance(scale, &sFields[1]);
    }
    return FieldsForInfo(duplicate);
}

void SetClockAction::UpdateInfo(const FieldInstance* fields)
{
    if (!CheckFieldIntegrity(sDescription, fields))
    {
        return;
    }
    Handle<Project> project = FindProject(GetPool());
    const FieldInstance* clock = FindField(fields, sDescription, kTypeCLTP);
    if (clock != nullptr && project.Valid() && project->GetClockCount() > 0)
    {
        mClock = ChosenClock(*project.Get(), clock->value.integer);
    }
    if (const FieldInstance* scale = FindField(fields, sDescription, kTypeCLTS))
    {
        mTimeScale.UpdateByFieldInstance(scale, &sFields[1], GetPool());
    }
}

const ActionDescription* SetClockAction::Describe()
{
    OfferClockChoices(sFields[0], GetPool());
    return &sInfo;
}

void SetClockAction::Serialize(const Handle<Archive>& archive, int parent, bool) const
{
    const int entry = AddActionEntry(archive, kType, parent);
    if (entry >= 0)
    {
        archive->AddValue(kTypeCLTP, entry, mClock);
        archive->AddValue(kTypeCLTS, entry, mTimeScale.SerializeToInfo());
    }
}

void SetClockAction::Deserialize(const Handle<Archive>& archive, int entry)
{
    if (!archive.Valid() || entry < 0)
    {
        return;
    }
    mClock = 0;
    archive->ReadValue(archive->FindChildIDByType(kTypeCLTP, entry), mClock);
    ValueReference::Info info;
    if (archive->ReadValue(archive->FindChildIDByType(kTypeCLTS, entry), info))
    {
        mTimeScale.DeserializeFromInfo(info, GetPool());
    }
    else
    {
        mTimeScale = ValueReference(0.0);
    }
}

Handle<StringObject> SetClockAction::GetSummary()
{
    const char* name = "NONE";
    Handle<Project> project = FindProject(GetPool());
    if (mClock != 0 && project.Valid() && project->GetClockCount() > 0)
    {
        const int index = FindClockIndex(*project.Get(), mClock);
        const Handle<StringObject>& clockName = project->GetClock(index >= 0 ? index : 0).name;
        name = clockName.Valid() ? clockName->CString() : "";
    }
    Handle<StringObject>& summary = SummaryText();
    summary->Format("Set %s clock's time scale to %g", name, mTimeScale.Get(GetPool()));
    return summary;
}
} // namespace Tvr
