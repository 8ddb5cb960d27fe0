#pragma once

#include "engine/core/ObjectTracker.h"
#include "engine/sequence/Action.h"

namespace Tvr
{
// Reports the progress of every achievement not yet unlocked to the platform.
class SyncAchievementsAction : public Action
{
public:
    SyncAchievementsAction();

    static Object* Factory(int pool) { return ObjectTracker::CreateObject<SyncAchievementsAction>(pool); }

    void Run() override;
    void Update() override {}
    bool Blocking() override { return false; }
    bool Complete() override { return true; }

    FieldInstance* GetInfo(bool duplicate) override { return nullptr; }
    void UpdateInfo(const FieldInstance* fields) override {}
    void Serialize(const Handle<Archive>& archive, int parent, bool playerForm) const override;
    void Deserialize(const Handle<Archive>& archive, int entry) override {}
    Handle<StringObject> GetSummary() override;
};
} // namespace Tvr
