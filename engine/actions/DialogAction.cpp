#include "engine/actions/DialogAction.h"

#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Fields.h"
#include "engine/core/StringObject.h"
#include "engine/scene/GameComponent.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/sequence/ActionValues.h"
#include "engine/sequence/DialogFlowControl.h"

#include <cmath>

namespace Tvr
{
namespace
{
constexpr int32_t kType = MakeTypeID("DIAL");
constexpr int32_t kFieldTarget = MakeTypeID("TGTO");
constexpr int32_t kFieldMode = MakeTypeID("ACTN");
constexpr int32_t kFieldChoice = MakeTypeID("BRCH");
constexpr int32_t kFieldLabel = MakeTypeID("LABL");

const char* const kModes[] = {"Select Choice", "Jump to Label", "Start Dialog", "Pause Dialog"};
const int32_t kWhenChoice[] = {0};
const int32_t kWhenLabel[] = {1};
const FieldInfo kFields[] = {
    MakeField(kFieldTarget, "Target Object", FieldType::ObjectReference),
    MakeField(kFieldMode, "Action", FieldType::StringList, kModes, 4),
    MakeField(kFieldChoice, "Choice", FieldType::Integer, nullptr, 0, kFieldMode, kWhenChoice, 1),
    MakeField(kFieldLabel, "Label", FieldType::String, nullptr, 0, kFieldMode, kWhenLabel, 1),
};
const StructDescription sDescription = {kType, "Control Dialog", "Control a Dialog Flow component", 4, kFields};
const ActionDescription sInfo = {1, &sDescription, 4};
} // namespace

DialogAction::DialogAction() : Action(kType, sInfo) {}

void DialogAction::Init()
{
    mMode = SelectChoice;
    mChoice = ValueReference(0.0);
    mLabel.Clear();
    mTarget = GameObjectReference::CreateMonitoredReference(0, GetPool());
    MakeFields(sDescription);
}

int32_t DialogAction::ChoiceIndex() const
{
    const double value = std::trunc(mChoice.Get(GetPool()));
    // Out of the int range (or not a number) names no choice; -1 is ignored like any negative choice.
    if (!(value >= -2147483648.0 && value <= 2147483647.0))
    {
        return -1;
    }
    return static_cast<int32_t>(value);
}

void DialogAction::Run()
{
    const Handle<GameObject> object = ResolveGameObjectReference(mTarget);
    if (!object.Valid())
    {
        return;
    }
    const Handle<GameComponent> component = object->GetComponentOfType(static_cast<uint32_t>(MakeTypeID("DGFL")));
    DialogFlowControl* dialog = component.Valid() ? dynamic_cast<DialogFlowControl*>(component.Get()) : nullptr;
    if (dialog == nullptr)
    {
        return;
    }
    switch (mMode)
    {
    case SelectChoice:
        dialog->SelectBranchOption(ChoiceIndex());
        break;
    case JumpToLabel:
        dialog->JumpToLabel(mLabel.Valid() ? mLabel->CString() : nullptr);
        break;
    case StartDialog:
        dialog->SetRunning(true);
        break;
    case PauseDialog:
        dialog->SetRunning(false);
        break;
    default:
        break;
    }
}

void DialogAction::SetLabel(const char* label)
{
    if (label == nullptr)
    {
        mLabel.Clear();
        return;
    }
    if (!mLabel.Valid())
    {
        mLabel = StringObject::CreateFromCString("", GetPool());
    }
    mLabel->Set(label);
}

FieldInstance* DialogAction::GetInfo(bool duplicate)
{
    FieldInstance* fields = FieldsForInfo(false);
    if (fields == nullptr)
    {
        return nullptr;
    }
    if (FieldInstance* target = FindField(fields, sDescription, kFieldTarget))
    {
        target->value.objectID = GetObjectIDFromReference(mTarget, GetPool());
    }
    if (FieldInstance* mode = FindField(fields, sDescription, kFieldMode))
    {
        mode->value.integer = mMode;
    }
    if (FieldInstance* choice = FindField(fields, sDescription, kFieldChoice))
    {
        mChoice.InitFieldInstance(choice, &kFields[2]);
    }
    if (FieldInstance* label = FindField(fields, sDescription, kFieldLabel))
    {
        label->value.text = mLabel.Valid() && mLabel->Length() > 0 ? mLabel->CString() : nullptr;
    }
    return FieldsForInfo(duplicate);
}

void DialogAction::UpdateInfo(const FieldInstance* fields)
{
    if (fields == nullptr || !CheckFieldIntegrity(sDescription, fields))
    {
        return;
    }
    if (const FieldInstance* target = FindField(fields, sDescription, kFieldTarget))
    {
        SetGameObjectReferenceFromObjectID(mTarget, target->value.objectID);
    }
    if (const FieldInstance* mode = FindField(fields, sDescription, kFieldMode))
    {
        mMode = mode->value.integer;
    }
    if (const FieldInstance* choice = FindField(fields, sDescription, kFieldChoice))
    {
        mChoice.UpdateByFieldInstance(choice, &kFields[2], GetPool());
    }
    const FieldInstance* label = FindField(fields, sDescription, kFieldLabel);
    if (label != nullptr && label->value.text != nullptr)
    {
        SetLabel(label->value.text);
    }
}

void DialogAction::Serialize(const Handle<Archive>& archive, int parent, bool) const
{
    const int entry = AddActionEntry(archive, kType, parent);
    if (entry < 0)
    {
        return;
    }
    archive->AddValue(kFieldTarget, entry, mTarget.Valid() ? mTarget->GetValue() : uint64_t{0});
    archive->AddValue(kFieldMode, entry, mMode);
    archive->AddValue(kFieldChoice, entry, mChoice.SerializeToInfo());
    if (mLabel.Valid() && mLabel->Length() > 0)
    {
        archive->Add(kFieldLabel, entry, mLabel->CString(), static_cast<size_t>(mLabel->Length()) + 1, true);
    }
}

void DialogAction::Deserialize(const Handle<Archive>& archive, int entry)
{
    if (!archive.Valid() || entry < 0 || entry >= archive->GetEntryCount())
    {
        return;
    }
    const int pool = GetPool();
    uint64_t target = 0;
    archive->ReadValue(archive->FindChildIDByType(kFieldTarget, entry), target);
    if (!mTarget.Valid())
    {
        mTarget = GameObjectReference::CreateMonitoredReference(0, pool);
    }
    mTarget->SetValue(target);
    mMode = SelectChoice;
    archive->ReadValue(archive->FindChildIDByType(kFieldMode, entry), mMode);
    ValueReference::Info info;
    if (archive->ReadValue(archive->FindChildIDByType(kFieldChoice, entry), info))
    {
        mChoice.DeserializeFromInfo(info, pool);
    }
    else
    {
        mChoice = ValueReference(0.0);
    }
    const int label = archive->FindChildIDByType(kFieldLabel, entry);
    std::string text;
    if (label >= 0 && archive->ReadString(label, text))
    {
        SetLabel(text.c_str());
    }
}

Handle<StringObject> DialogAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    const char* name = GetGameObjectReferenceName(mTarget);
    switch (mMode)
    {
    case SelectChoice:
        summary->Format("Select choice %d from dialog %s.", static_cast<int>(ChoiceIndex()), name);
        break;
    case JumpToLabel:
        summary->Format("Jump to label %s in dialog %s.", mLabel.Valid() ? mLabel->CString() : "(none)", name);
        break;
    case StartDialog:
        summary->Format("Start dialog %s.", name);
        break;
    case PauseDialog:
        summary->Format("Pause dialog %s.", name);
        break;
    default:
        break;
    }
    return summary;
}
} // namespace Tvr
