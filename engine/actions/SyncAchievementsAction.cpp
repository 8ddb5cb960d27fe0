#include "engine/actions/SyncAchievementsAction.h"

#include "engine/app/AppRoot.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Fields.h"
#include "engine/core/StringObject.h"
#include "engine/game/AchievementManager.h"
#include "engine/sequence/ActionValues.h"

namespace Tvr
{
namespace
{
constexpr int32_t kType = MakeTypeID("SACH");
const StructDescription sDescription = {kType, "Sync Achievements", "Validates the progress of all achievements.", 0,
                                        nullptr};
const ActionDescription sInfo = {1, &sDescription, 8};
} // namespace

SyncAchievementsAction::SyncAchievementsAction() : Action(kType, sInfo) {}

void SyncAchievementsAction::Run()
{
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    if (root.Valid() && root->GetAchievementManager().Valid())
    {
        root->GetAchievementManager()->SyncAchievements();
    }
}

void SyncAchievementsAction::Serialize(const Handle<Archive>& archive, int parent, bool) const
{
    AddActionEntry(archive, kType, parent);
}

Handle<StringObject> SyncAchievementsAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    summary->Set("Sync Achievements");
    return summary;
}
} // namespace Tvr
