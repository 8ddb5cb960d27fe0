#include "engine/actions/CountChildrenAction.h"

#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Fields.h"
#include "engine/core/StringObject.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/sequence/ActionValues.h"

#include <string>

namespace Tvr
{
namespace
{
constexpr int32_t kType = MakeTypeID("ATCC");
constexpr int32_t kCCOB = MakeTypeID("CCOB");
constexpr int32_t kCCVR = MakeTypeID("CCVR");

const FieldInfo kFields[] = {
    MakeField(kCCOB, "Target object", FieldType::ObjectReference),
    MakeField(kCCVR, "Store number of children in variable", FieldType::Float),
};
const StructDescription sDescription = {kType, "Count Children", "Counts the number of children under an object", 2,
                                        kFields};
const ActionDescription sInfo = {1, &sDescription, 7};
} // namespace

CountChildrenAction::CountChildrenAction() : Action(kType, sInfo) {}

void CountChildrenAction::Init()
{
    mCountTarget = ValueReference(0.0);
    mObject = GameObjectReference::CreateMonitoredReference(0, GetPool());
    MakeFields(sDescription);
    if (FieldInstance* count = FindField(FieldsForInfo(false), sDescription, kCCVR))
    {
        count->valueMode = 2;
    }
}

void CountChildrenAction::Run()
{
    const Handle<GameObject> object = ResolveGameObjectReference(mObject);
    if (object.Valid())
    {
        mCountTarget.Set(static_cast<double>(object->GetChildCount()), GetPool());
    }
}

FieldInstance* CountChildrenAction::GetInfo(bool duplicate)
{
    FieldInstance* fields = FieldsForInfo(false);
    if (fields == nullptr)
    {
        return nullptr;
    }
    FindField(fields, sDescription, kCCOB)->value.objectID = GetObjectIDFromReference(mObject, GetPool());
    FieldInstance* count = FindField(fields, sDescription, kCCVR);
    mCountTarget.InitFieldInstance(count, &kFields[1]);
    count->valueMode = 2;
    return FieldsForInfo(duplicate);
}

void CountChildrenAction::UpdateInfo(const FieldInstance* fields)
{
    if (fields == nullptr || !CheckFieldIntegrity(sDescription, fields))
    {
        return;
    }
    SetGameObjectReferenceFromObjectID(mObject, FindField(fields, sDescription, kCCOB)->value.objectID);
    mCountTarget.UpdateByFieldInstance(FindField(fields, sDescription, kCCVR), &kFields[1], GetPool());
}

void CountChildrenAction::Serialize(const Handle<Archive>& archive, int parent, bool) const
{
    const int entry = AddActionEntry(archive, kType, parent);
    if (entry >= 0)
    {
        archive->AddValue(kCCOB, entry, mObject->GetValue());
        archive->AddValue(kCCVR, entry, mCountTarget.SerializeToInfo());
    }
}

void CountChildrenAction::Deserialize(const Handle<Archive>& archive, int entry)
{
    if (!archive.Valid() || entry < 0)
    {
        return;
    }
    uint64_t object = 0;
    archive->ReadValue(archive->FindChildIDByType(kCCOB, entry), object);
    mObject->SetValue(object);
    ValueReference::Info info;
    const bool found = archive->ReadValue(archive->FindChildIDByType(kCCVR, entry), info);
    mCountTarget.DeserializeFromInfo(found ? &info : nullptr, GetPool());
}

Handle<StringObject> CountChildrenAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    const char* variable = mCountTarget.GetName(GetPool());
    const std::string name = variable != nullptr ? variable : "????";
    summary->Format("%s has %d children (saved to %s)", GetGameObjectReferenceName(mObject),
                    TruncateToInt32(mCountTarget.Get(GetPool())), name.c_str());
    return summary;
}
} // namespace Tvr
