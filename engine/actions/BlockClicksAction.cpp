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
    using Row = SettingRow<BlockClicksAction>;
    // The entry's own byte; the field shows its choices the other way round (0: block).
    static const Row rows[] = {
        Setting<&BlockClicksAction::mBlock>(kSettingPayload, 1)
            .ShownAs("WCBC", "Block Setting", FieldType::StringList)
            .ChoicesOf(kChoices, 2)
            .Flags(kSettingKeepWhenMissing)
            .Shows([](const BlockClicksAction& kind, const Row&, FieldInstance& field, int)
                   { field.value.integer = kind.mBlock != 0 ? 0 : 1; })
            .Applies([](BlockClicksAction& kind, const Row&, const FieldInstance& field, int)
                     { kind.mBlock = field.value.integer == 0 ? 1 : 0; }),
    };
    static const SettingTable<BlockClicksAction> table(

        WithPayloadEntry(ActionFacts(MakeTypeID("ATBC"))), rows);
    return table;
}

void BlockClicksAction::Run()
{
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    Handle<InputManager> input = root.Valid() ? root->GetInputManager() : Handle<InputManager>();
    if (!input.Valid())
    {
        return;
    }
    if (mBlock == 0)
    {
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
