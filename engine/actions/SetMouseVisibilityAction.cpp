#include "engine/actions/SetMouseVisibilityAction.h"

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
constexpr int32_t kType = MakeTypeID("ATHM");
constexpr int32_t kTypeSMVA = MakeTypeID("SMVA");

const char* const kChoices[] = {"Show Mouse", "Hide Mouse"};
const FieldInfo kFields[] = {
    MakeField(kTypeSMVA, "Cursor Visibility", FieldType::StringList, kChoices, 2),
};
const StructDescription sDescription = {kType, "Show / Hide Cursor", "Hide or show the mouse cursor.", 1, kFields};
const ActionDescription sInfo = {1, &sDescription, 8};
} // namespace

SetMouseVisibilityAction::SetMouseVisibilityAction() : Action(kType, sInfo) {}

void SetMouseVisibilityAction::Init()
{
    mVisible = 1;
    MakeFields(sDescription);
}

void SetMouseVisibilityAction::Run()
{
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    Handle<InputManager> input = root.Valid() ? root->GetInputManager() : Handle<InputManager>();
    if (input.Valid())
    {
        // The host reads the flag and hides the system cursor while it is over the stage.
        input->SetMouseVisibility(mVisible != 0);
    }
}

FieldInstance* SetMouseVisibilityAction::GetInfo(bool duplicate)
{
    FieldInstance* fields = FieldsForInfo(false);
    if (FieldInstance* visible = FindField(fields, sDescription, kTypeSMVA))
    {
        visible->value.integer = mVisible != 0 ? 0 : 1;
    }
    return FieldsForInfo(duplicate);
}

void SetMouseVisibilityAction::UpdateInfo(const FieldInstance* fields)
{
    if (!CheckFieldIntegrity(sDescription, fields))
    {
        return;
    }
    if (const FieldInstance* visible = FindField(fields, sDescription, kTypeSMVA))
    {
        mVisible = visible->value.integer == 0 ? 1 : 0;
    }
}

void SetMouseVisibilityAction::Serialize(const Handle<Archive>& archive, int parent, bool) const
{
    AddActionEntry(archive, kType, parent, mVisible);
}

void SetMouseVisibilityAction::Deserialize(const Handle<Archive>& archive, int entry)
{
    uint8_t visible = 0;
    if (archive.Valid() && archive->ReadValue(entry, visible))
    {
        mVisible = visible;
    }
}

Handle<StringObject> SetMouseVisibilityAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    summary->Set(mVisible != 0 ? "Show Mouse" : "Hide Mouse");
    return summary;
}
} // namespace Tvr
