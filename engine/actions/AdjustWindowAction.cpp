#include "engine/actions/AdjustWindowAction.h"

#include "engine/app/AppRoot.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Fields.h"
#include "engine/core/StringObject.h"
#include "engine/game/Device.h"
#include "engine/sequence/ActionValues.h"

namespace Tvr
{
namespace
{
constexpr int32_t kType = MakeTypeID("ATAW");
constexpr int32_t kTypeADJS = MakeTypeID("ADJS");

// "Ful Screen" is the label games were authored with.
const char* const kChoices[] = {"Ful Screen", "Windowed"};
const FieldInfo kFields[] = {
    MakeField(kTypeADJS, "Window Mode", FieldType::StringList, kChoices, 2),
};
const StructDescription sDescription = {kType, "Adjust Window", "Changes settings about the game window.", 1, kFields};
const ActionDescription sInfo = {1, &sDescription, 8};
} // namespace

AdjustWindowAction::AdjustWindowAction() : Action(kType, sInfo) {}

void AdjustWindowAction::Init()
{
    mWindowMode = 0;
    MakeFields(sDescription);
}

void AdjustWindowAction::Run()
{
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    Handle<Device> device = root.Valid() ? root->GetDevice() : Handle<Device>();
    if (device.Valid())
    {
        device->SetWindowMode(mWindowMode != 0 ? Device::WindowMode::Windowed : Device::WindowMode::FullScreen);
    }
}

FieldInstance* AdjustWindowAction::GetInfo(bool duplicate)
{
    FieldInstance* fields = FieldsForInfo(false);
    if (FieldInstance* mode = FindField(fields, sDescription, kTypeADJS))
    {
        mode->value.integer = mWindowMode;
    }
    return FieldsForInfo(duplicate);
}

void AdjustWindowAction::UpdateInfo(const FieldInstance* fields)
{
    if (!CheckFieldIntegrity(sDescription, fields))
    {
        return;
    }
    if (const FieldInstance* mode = FindField(fields, sDescription, kTypeADJS))
    {
        mWindowMode = mode->value.integer;
    }
}

void AdjustWindowAction::Serialize(const Handle<Archive>& archive, int parent, bool) const
{
    const int entry = AddActionEntry(archive, kType, parent);
    if (entry >= 0)
    {
        archive->AddValue(kTypeADJS, entry, mWindowMode);
    }
}

void AdjustWindowAction::Deserialize(const Handle<Archive>& archive, int entry)
{
    if (!archive.Valid() || entry < 0)
    {
        return;
    }
    mWindowMode = 0;
    archive->ReadValue(archive->FindChildIDByType(kTypeADJS, entry), mWindowMode);
}

Handle<StringObject> AdjustWindowAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    summary->Set(mWindowMode != 0 ? "Set the window to windowed mode." : "Set the window to full screen mode.");
    return summary;
}
} // namespace Tvr
