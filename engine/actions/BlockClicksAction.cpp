/*
 * Running the action only adds one fixed identifier to the input manager's exclusive mouse
 * receivers or takes it out. The block is therefore held by the input manager, not by the action:
 * nothing here lifts it when the action ends, and a later run with the flag cleared has to do
 * that.
 */
#include "engine/actions/BlockClicksAction.h"

#include "engine/actions/ActionKinds.h"
#include "engine/app/AppRoot.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Fields.h"
#include "engine/core/StringObject.h"
#include "engine/game/InputManager.h"

namespace Tvr
{
namespace
{
const char* const kChoices[] = {"Block Clicks", "Allow Clicks"};
} // namespace

const SettingTable<BlockClicksAction>& BlockClicksAction::Settings()
{
    // The entry's own byte is the block flag.
    static const SettingRow<BlockClicksAction> rows[] = {
        PayloadFlagChoiceSetting<&BlockClicksAction::mBlock>("WCBC", "Block Setting", kChoices),
    };
    static const SettingTable<BlockClicksAction> table(

        WithPayloadEntry(ActionFacts(MakeTypeID("ATBC"))), rows);
    return table;
}

void BlockClicksAction::Run()
{
    // Without an app root the handle stays empty, so one validity check covers both missing
    // objects and the run changes nothing.
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    Handle<InputManager> input = root.Valid() ? root->GetInputManager() : Handle<InputManager>();
    if (!input.Valid())
    {
        return;
    }
    if (mBlock == 0)
    {
        // Removal is not tied to the check below, so it is requested whoever holds the clicks at
        // that moment.
        input->RemoveExclusiveMouseReceiver(kBlockedClicksSentinel);
    }
    else if (input->CanObjectReceiveMouseEvents(kBlockedClicksSentinel))
    {
        // An object that already holds the clicks (a blocking Wait for Click) keeps them alone.
        input->AddExclusiveMouseReceiver(kBlockedClicksSentinel);
    }
}

Handle<StringObject> BlockClicksAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    summary->Set(mBlock != 0 ? "Start Blocking Clicks" : "Allow Clicks");
    return summary;
}
} // namespace Tvr
