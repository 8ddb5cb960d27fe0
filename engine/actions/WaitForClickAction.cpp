/*
 * Waits for a mouse release and, when blocking, keeps the owner registered as exclusive mouse
 * receiver for that time. Run registers the owner and notes the frame, and Complete polls the
 * input manager and removes the registration when the click arrives. Shutdown covers a wait that
 * ends without a click. mHeldReceiver links the three, recording which owner still has to be
 * removed.
 */
#include "engine/actions/WaitForClickAction.h"

#include "engine/actions/ActionKinds.h"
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

Handle<InputManager> InputOf(int pool)
{
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    return root.Valid() ? root->GetInputManager() : Handle<InputManager>();
}
} // namespace

const SettingTable<WaitForClickAction>& WaitForClickAction::Settings()
{
    static const SettingRow<WaitForClickAction> rows[] = {
        Setting<&WaitForClickAction::mBlockClicks>(kSettingPayload, 1)
            .ShownAs("WCBC", "Block Clicks", FieldType::Boolean)
            .Flags(kSettingKeepWhenMissing),
    };
    static const SettingTable<WaitForClickAction> table(WithPayloadEntry(ActionFacts(kType)), rows);
    return table;
}

void WaitForClickAction::Shutdown()
{
    // Released ahead of the base shutdown, while this action's own state is still untouched.
    ReleaseReceiver();
    Action::Shutdown();
}

void WaitForClickAction::ReleaseReceiver()
{
    // Nothing is held, so repeated calls do no harm.
    if (mHeldReceiver == 0)
    {
        return;
    }
    Handle<InputManager> input = InputOf(GetPool());
    if (input.Valid())
    {
        // Removes the stored ID rather than asking for the owner again, so the ID taken off is the
        // one that Run added.
        input->RemoveExclusiveMouseReceiver(mHeldReceiver);
    }
    // Cleared even when there is no input manager, as there is then nothing to remove the receiver
    // from.
    mHeldReceiver = 0;
}

void WaitForClickAction::Run()
{
    // A restarted wait gives back what its earlier run still held, so each run holds the owner once.
    ReleaseReceiver();
    const uint64_t owner = GetOwnerObjectID();
    // An owner ID of 0 means there is no object to register, and the wait then runs without
    // blocking.
    if (mBlockClicks != 0 && owner != 0)
    {
        Handle<InputManager> input = InputOf(GetPool());
        if (input.Valid())
        {
            input->AddExclusiveMouseReceiver(owner);
            mHeldReceiver = owner;
        }
    }
    mStartFrame = static_cast<int32_t>(GetCurrentFrameNumber(GetPool()));
}

bool WaitForClickAction::Complete()
{
    const uint64_t owner = GetOwnerObjectID();
    Handle<InputManager> input = InputOf(GetPool());
    if (!input.Valid() || !input->GetMouseButtonUp(owner))
    {
        return false;
    }
    // The release must come in a later frame than the start. A wait started in frame 100 ignores a
    // release seen in frame 100 and accepts one in frame 101, so the click that started the
    // sequence can't also end this wait.
    if (mStartFrame >= static_cast<int32_t>(GetCurrentFrameNumber(GetPool())))
    {
        return false;
    }
    if (mBlockClicks != 0 && owner != 0)
    {
        // The two differ if the owner changed or blocking was switched on after Run. The current
        // owner is then removed directly, and an ID still held stays recorded for the next Run or
        // Shutdown.
        if (mHeldReceiver == owner)
        {
            ReleaseReceiver();
        }
        else
        {
            input->RemoveExclusiveMouseReceiver(owner);
        }
    }
    return true;
}

Handle<StringObject> WaitForClickAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    summary->Set(mBlockClicks != 0 ? "Wait for click (block clicks)" : "Wait for click");
    return summary;
}
} // namespace Tvr
