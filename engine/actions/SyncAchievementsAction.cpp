/*
 * Passes the sync on to the achievement manager in one call from Run; the action declares no
 * fields, and its setting table is built without rows.
 */
#include "engine/actions/SyncAchievementsAction.h"

#include "engine/actions/ActionKinds.h"
#include "engine/app/AppRoot.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/StringObject.h"
#include "engine/game/AchievementManager.h"

namespace Tvr
{
const SettingTable<SyncAchievementsAction>& SyncAchievementsAction::Settings()
{
    static const SettingTable<SyncAchievementsAction> table(WithResetBeforeRead(ActionFacts(MakeTypeID("SACH"))));
    return table;
}

void SyncAchievementsAction::Run()
{
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    // Without an app root or an achievement manager the action does nothing and reports no
    // failure.
    if (root.Valid() && root->GetAchievementManager().Valid())
    {
        root->GetAchievementManager()->SyncAchievements();
    }
}

Handle<StringObject> SyncAchievementsAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    summary->Set("Sync Achievements");
    return summary;
}
} // namespace Tvr
