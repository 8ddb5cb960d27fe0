#include "engine/actions/ControllerAxisAction.h"

#include "engine/app/AppRoot.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Fields.h"
#include "engine/core/StringObject.h"
#include "engine/game/InputManager.h"
#include "engine/sequence/ActionValues.h"

namespace Tvr
{
namespace
{
constexpr int32_t kType = MakeTypeID("ACAX");
constexpr int32_t kTypeAXIS = MakeTypeID("AXIS");
constexpr int32_t kTypeVALU = MakeTypeID("VALU");

// Not const: Describe points the axis list at the project's names before handing the record out.
FieldInfo sFields[] = {
    MakeField(kTypeAXIS, "Axis", FieldType::StringList),
    MakeField(kTypeVALU, "Store in variable", FieldType::Float),
};
const StructDescription sDescription = {kType, "Controller Axis", "Reads a virtual axis into a variable", 2, sFields};
const ActionDescription sInfo = {0, &sDescription, 4};

Handle<InputManager> InputOf(int pool)
{
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    return root.Valid() ? root->GetInputManager() : Handle<InputManager>();
}
} // namespace

ControllerAxisAction::ControllerAxisAction() : Action(kType, sInfo) {}

void ControllerAxisAction::Init()
{
    mAxis = 0;
    mTarget = ValueReference(0.0);
    MakeFields(sDescription);
    // The target must name a variable: the editor offers no literal for it.
    if (FieldInstance* target = FindField(FieldsForInfo(false), sDescription, kTypeVALU))
    {
        target->valueMode = 2;
    }
}

void ControllerAxisAction::Shutdown()
{
    if (!mAxisNamePointers.empty() && sFields[0].choices == mAxisNamePointers.data())
    {
        sFields[0].choices = nullptr;
        sFields[0].choiceCount = 0;
    }
    Action::Shutdown();
}

void ControllerAxisAction::Run()
{
    if (mAxis == 0)
    {
        return;
    }
    Handle<InputManager> input = InputOf(GetPool());
    if (input.Valid())
    {
        mTarget.Set(static_cast<double>(input->GetVirtualAxis(mAxis)), GetPool());
    }
}

FieldInstance* ControllerAxisAction::GetInfo(bool duplicate)
{
    FieldInstance* fields = FieldsForInfo(false);
    if (FieldInstance* axis = FindField(fields, sDescription, kTypeAXIS))
    {
        Handle<InputManager> input = InputOf(GetPool());
        axis->value.integer = mAxis != 0 && input.Valid() ? input->GetVirtualAxisIndexByID(mAxis) : 0;
    }
    if (FieldInstance* target = FindField(fields, sDescription, kTypeVALU))
    {
        mTarget.InitFieldInstance(target, &sFields[1]);
    }
    return FieldsForInfo(duplicate);
}

void ControllerAxisAction::UpdateInfo(const FieldInstance* fields)
{
    if (!CheckFieldIntegrity(sDescription, fields))
    {
        return;
    }
    if (const FieldInstance* axis = FindField(fields, sDescription, kTypeAXIS))
    {
        Handle<InputManager> input = InputOf(GetPool());
        mAxis = input.Valid() ? input->GetVirtualAxisIDByIndex(axis->value.integer) : 0;
    }
    if (const FieldInstance* target = FindField(fields, sDescription, kTypeVALU))
    {
        mTarget.UpdateByFieldInstance(target, &sFields[1], GetPool());
    }
}

const ActionDescription* ControllerAxisAction::Describe()
{
    mAxisNames.clear();
    Handle<InputManager> input = InputOf(GetPool());
    const int count = input.Valid() ? input->GetVirtualAxisCount() : 0;
    for (int i = 0; i < count; ++i)
    {
        const InputManager::VirtualAxis axis = input->GetRegisteredVirtualAxis(input->GetVirtualAxisIDByIndex(i));
        mAxisNames.push_back(axis.mName.Valid() ? axis.mName->GetStdString() : std::string());
    }
    mAxisNamePointers.clear();
    for (const std::string& name : mAxisNames)
    {
        mAxisNamePointers.push_back(name.c_str());
    }
    sFields[0].choices = mAxisNamePointers.empty() ? nullptr : mAxisNamePointers.data();
    sFields[0].choiceCount = static_cast<int32_t>(mAxisNamePointers.size());
    return &sInfo;
}

void ControllerAxisAction::Serialize(const Handle<Archive>& archive, int parent, bool) const
{
    const int entry = AddActionEntry(archive, kType, parent);
    if (entry >= 0)
    {
        archive->AddValue(kTypeAXIS, entry, mAxis);
        archive->AddValue(kTypeVALU, entry, mTarget.SerializeToInfo());
    }
}

void ControllerAxisAction::Deserialize(const Handle<Archive>& archive, int entry)
{
    if (!archive.Valid() || entry < 0)
    {
        return;
    }
    const int axis = archive->FindChildIDByType(kTypeAXIS, entry);
    if (axis < 0)
    {
        return;
    }
    mAxis = 0;
    archive->ReadValue(axis, mAxis);
    ValueReference::Info info;
    if (archive->ReadValue(archive->FindChildIDByType(kTypeVALU, entry), info))
    {
        mTarget.DeserializeFromInfo(info, GetPool());
    }
    else
    {
        mTarget = ValueReference(0.0);
    }
}

Handle<StringObject> ControllerAxisAction::GetSummary()
{
    const char* axisName = "????";
    Handle<InputManager> input = InputOf(GetPool());
    InputManager::VirtualAxis axis;
    if (mAxis != 0 && input.Valid())
    {
        axis = input->GetRegisteredVirtualAxis(mAxis);
        if (axis.mName.Valid() && axis.mName->Length() > 0)
        {
            axisName = axis.mName->CString();
        }
    }
    const char* variable = mTarget.IsLiteral() ? nullptr : mTarget.GetName(GetPool());
    Handle<StringObject>& summary = SummaryText();
    summary->Format("Read %s into %s...", axisName, variable != nullptr && variable[0] != '\0' ? variable : "????");
    return summary;
}
} // namespace Tvr
