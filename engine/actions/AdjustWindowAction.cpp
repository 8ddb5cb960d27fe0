/*
 * Switches the game window between full screen and windowed through the instance's device, and
 * describes that choice in its settings and summary. Without an application root or device,
 * running it does nothing.
 */
#include "engine/actions/AdjustWindowAction.h"

#include "engine/actions/ActionKinds.h"
#include "engine/app/AppRoot.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Fields.h"
#include "engine/core/StringObject.h"
#include "engine/game/Device.h"

namespace Tvr
{
namespace
{
// "Ful Screen" is the label games were authored with.
const char* const kChoices[] = {"Ful Screen", "Windowed"};
} // namespace

const SettingTable<AdjustWindowAction>& AdjustWindowAction::Settings()
{
    // The stored number is the position in kChoices, so 0 is full screen and 1 is windowed;
    // reordering the labels would change the meaning of saved records. The rows are built once, on
    // the first call.
    static const SettingRow<AdjustWindowAction> rows[] = {
        Setting<&AdjustWindowAction::mWindowMode>("ADJS").Choices("Window Mode", kChoices),
    };
    static const SettingTable<AdjustWindowAction> table(

        ActionFacts(MakeTypeID("ATAW")), rows);
    return table;
}

void AdjustWindowAction::Run()
{
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    Handle<Device> device = root.Valid() ? root->GetDevice() : Handle<Device>();
    if (device.Valid())
    {
        // Tests for non-zero, matching GetSummary, so an unlisted value such as 2 also means
        // windowed.
        device->SetWindowMode(mWindowMode != 0 ? Device::WindowMode::Windowed : Device::WindowMode::FullScreen);
    }
}

Handle<StringObject> AdjustWindowAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    summary->Set(mWindowMode != 0 ? "Set the window to windowed mode." : "Set the window to full screen mode.");
    return summary;
}
} // namespace Tvr
