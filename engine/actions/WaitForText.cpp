#include "engine/actions/WaitForText.h"

#include "engine/actions/TextBoxAccess.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Fields.h"
#include "engine/core/StringObject.h"
#include "engine/scene/GameComponent.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/sequence/ActionValues.h"
#include "engine/sequence/TextBoxControl.h"

namespace Tvr
{
namespace
{
constexpr int32_t kType = MakeTypeID("ATWX");
constexpr int32_t kFieldTarget = MakeTypeID("TARG");

const FieldInfo kFields[] = {
    MakeField(kFieldTarget, "Target text box", FieldType::ObjectReference),
};
const StructDescription sDescription = {
    kType, "Wait for Text", "Waits until the target text box has finished typing out the current page.", 1, kFields};
const ActionDescription sInfo = {0, &sDescription, 5};
} // namespace

WaitForText::WaitForText() : Action(kType, sInfo) {}

void WaitForText::Init()
{
    mTarget = GameObjectReference::CreateMonitoredReference(0, GetPool());
    MakeFields(sDescription);
}

bool WaitForText::Complete()
{
    const Handle<GameComponent> box = FindTextBoxComponent(ResolveGameObjectReference(mTarget));
    const TextBoxControl* text = AsTextBox(box);
    return text == nullptr || text->CurrentPageComplete();
}

FieldInstance* WaitForText::GetInfo(bool duplicate)
{
    FieldInstance* fields = FieldsForInfo(false);
    if (FieldInstance* target = FindField(fields, sDescription, kFieldTarget))
    {
        target->value.objectID = GetObjectIDFromReference(mTarget, GetPool());
    }
    return FieldsForInfo(duplicate);
}

void WaitForText::UpdateInfo(const FieldInstance* fields)
{
    if (fields == nullptr || !CheckFieldIntegrity(sDescription, fields))
    {
        return;
    }
    if (const FieldInstance* target = FindField(fields, sDescription, kFieldTarget))
    {
        SetGameObjectReferenceFromObjectID(mTarget, target->value.objectID);
    }
}

void WaitForText::Serialize(const Handle<Archive>& archive, int parent, bool) const
{
    const int entry = AddActionEntry(archive, kType, parent);
    if (entry >= 0)
    {
        archive->AddValue(kFieldTarget, entry, mTarget.Valid() ? mTarget->GetValue() : uint64_t{0});
    }
}

void WaitForText::Deserialize(const Handle<Archive>& archive, int entry)
{
    if (!archive.Valid() || entry < 0 || entry >= archive->GetEntryCount())
    {
        return;
    }
    uint64_t target = 0;
    archive->ReadValue(archive->FindChildIDByType(kFieldTarget, entry), target);
    if (!mTarget.Valid())
    {
        mTarget = GameObjectReference::CreateMonitoredReference(0, GetPool());
    }
    mTarget->SetValue(target);
}

Handle<StringObject> WaitForText::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    summary->Format("Wait for %s to finish typing.", GetGameObjectReferenceName(mTarget));
    return summary;
}
} // namespace Tvr
