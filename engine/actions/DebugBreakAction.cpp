/*
 * Asks the debug manager to break and notes the current frame; Update drops the note once the
 * frame number has moved on, which is what completes the action.
 */
#include "engine/actions/DebugBreakAction.h"

#include "engine/actions/ActionKinds.h"
#include "engine/app/AppRoot.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/DebugManager.h"
#include "engine/core/Fields.h"
#include "engine/core/StringObject.h"
#include "engine/sequence/ActionValues.h"

namespace Tvr
{
const SettingTable<DebugBreakAction>& DebugBreakAction::Settings()
{
    static const SettingTable<DebugBreakAction> table(WithResetBeforeRead(ActionFacts(kType)));
    return table;
}

void DebugBreakAction::Run()
{
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    Handle<DebugManager> debug = root.Valid() ? root->GetDebugManager() : Handle<DebugManager>();
    if (!debug.Valid())
    {
        // No frame has been noted, so this run gives Complete nothing to wait for.
        return;
    }
    // Noted before the break is requested, so the action already counts as pending when Break is
    // called.
    mBreakFrame = static_cast<int32_t>(GetCurrentFrameNumber(GetPool()));
    debug->Break();
}

void DebugBreakAction::Update()
{
    // A break noted in frame 120 survives an Update in frame 120 and is cleared by one in frame
    // 121.
    if (mBreakFrame >= 1 && mBreakFrame < static_cast<int32_t>(GetCurrentFrameNumber(GetPool())))
    {
        mBreakFrame = 0;
    }
}

Handle<StringObject> DebugBreakAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    summary->Set("Break");
    return summary;
}
} // namespace Tvr
