#include "engine/actions/QuitAction.h"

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
constexpr int32_t kType = MakeTypeID("QUIT");

const StructDescription sDescription = {kType, "Quit", "Quits the game.", 0, nullptr};
const ActionDescription sInfo = {0, &sDescription, 8};
} // namespace

QuitAction::QuitAction() : Action(kType, sInfo) {}

void QuitAction::Init()
{
    MakeFields(sDescription);
}

void QuitAction::Run()
{
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    Handle<Device> device = root.Valid() ? root->GetDevice() : Handle<Device>();
    if (device.Valid())
    {
        device->Quit();
    }
}

FieldInstance* QuitAction::GetInfo(bool duplicate)
{
    return FieldsForInfo(duplicate);
}

void QuitAction::Serialize(const Handle<Archive>& archive, int parent, bool) const
{
    AddActionEntry(archive, kType, parent);
}

Handle<StringObject> QuitAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    summary->Set("Quit the game");
    return summary;
}
} // namespace Tvr
