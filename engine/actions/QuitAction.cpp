/*
 * Ends the game by going from the pool's AppRoot to its Device and asking that to quit; the
 * settings table has facts but no rows.
 */
#include "engine/actions/QuitAction.h"

#include "engine/actions/ActionKinds.h"
#include "engine/app/AppRoot.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Fields.h"
#include "engine/core/StringObject.h"
#include "engine/game/Device.h"
#include "engine/sequence/ActionValues.h"

namespace Tvr
{
const SettingTable<QuitAction>& QuitAction::Settings()
{
    static const SettingTable<QuitAction> table(WithResetBeforeRead(ActionFacts(kType)));
    return table;
}

void QuitAction::Run()
{
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    // The root is tested before use, so a pool without one gives an empty device handle.
    Handle<Device> device = root.Valid() ? root->GetDevice() : Handle<Device>();
    if (device.Valid())
    {
        device->Quit();
    }
}

Handle<StringObject> QuitAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    summary->Set("Quit the game");
    return summary;
}
} // namespace Tvr
