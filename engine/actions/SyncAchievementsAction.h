#pragma once

#include "engine/sequence/ActionKind.h"

namespace Tvr
{
// Reports the progress of every achievement not yet unlocked to the platform.
class SyncAchievementsAction : public ActionKind<SyncAchievementsAction, MakeTypeID("SACH")>
{
public:
    static const SettingTable<SyncAchievementsAction>& Settings();

    void Run() override;

    Handle<StringObject> GetSummary() override;
};
} // namespace Tvr
