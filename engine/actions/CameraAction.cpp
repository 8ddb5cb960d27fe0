#include "engine/actions/CameraAction.h"

#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Fields.h"
#include "engine/core/StringObject.h"
#include "engine/sequence/ActionValues.h"

namespace Tvr
{
namespace
{
constexpr int32_t kType = MakeTypeID("ATCM");
constexpr int32_t kCMWS = MakeTypeID("CMWS");

const FieldInfo kFields[] = {
    MakeField(kCMWS, "Deprecated", FieldType::Label),
};
const StructDescription sDescription = {kType, "Move Camera", "Deprecated: Use the Camera component instead.", 1,
                                        kFields};
const ActionDescription sInfo = {2, &sDescription, 3};
} // namespace

CameraAction::CameraAction() : Action(kType, sInfo) {}

void CameraAction::Init()
{
    MakeFields(sDescription);
}

FieldInstance* CameraAction::GetInfo(bool duplicate)
{
    FieldInstance* fields = FieldsForInfo(false);
    if (FieldInstance* label = FindField(fields, sDescription, kCMWS))
    {
        label->value.text = "This action is no longer used.  Use the Camera component to animate the camera instead.";
    }
    return FieldsForInfo(duplicate);
}

void CameraAction::Serialize(const Handle<Archive>& archive, int parent, bool) const
{
    AddActionEntry(archive, kType, parent);
}

Handle<StringObject> CameraAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    summary->Set("Does nothing. Use Camera component instead.");
    return summary;
}
} // namespace Tvr
