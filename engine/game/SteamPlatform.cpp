#include "engine/game/SteamPlatform.h"

#include "engine/app/AppRoot.h"
#include "engine/core/Log.h"
#include "engine/game/AchievementManager.h"

#include <cstring>

namespace Tvr
{
void SteamPlatform::SetStoredAchievements(const std::vector<StoredAchievement>& achievements)
{
    mStoredAchievements = achievements;
}

void SteamPlatform::Init()
{
    mConnected = false;
    mStatsPending = false;
}

void SteamPlatform::Shutdown()
{
    mConnected = false;
    mStatsPending = false;
}

void SteamPlatform::Connect()
{
    if (mConnected)
    {
        return;
    }
    if (!mStartSucceeds)
    {
        TVR_LOG_MESSAGE("%s", "The store service could not be started: achievements are not reported");
        return;
    }
    mConnected = true;
    LoadAchievements();
}

void SteamPlatform::Update()
{
    if (!mConnected || !mStatsPending)
    {
        return;
    }
    mStatsPending = false;
    OnUserStatsReceived();
}

void SteamPlatform::OnUserStatsReceived()
{
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    Handle<AchievementManager> achievements =
        root.Valid() ? root->GetAchievementManager() : Handle<AchievementManager>();
    if (!achievements.Valid())
    {
        return;
    }
    // A copy: setting a value may lead back into this platform.
    const std::vector<StoredAchievement> stored = mStoredAchievements;
    for (const StoredAchievement& achievement : stored)
    {
        const uint64_t id = achievements->GetAchievementID(achievement.name.c_str());
        if (id != 0)
        {
            achievements->SetAchievementValue(id, achievement.achieved ? 1.0f : 0.0f);
        }
    }
}

void SteamPlatform::SaveAchievement(const char* name, float progress)
{
    const char* text = name != nullptr ? name : "";
    mReports.push_back({text, progress});
    if (!mConnected || !(progress > 0.0f))
    {
        return;
    }
    StoredAchievement* achievement = FindStoredAchievement(text);
    if (achievement == nullptr)
    {
        return;
    }
    achievement->achieved = true;
    ++mStoreStatsCount;
}

bool SteamPlatform::LoadAchievements()
{
    if (!mConnected)
    {
        return false;
    }
    mStatsPending = true;
    return true;
}

bool SteamPlatform::IsAchievementAchieved(const char* name) const
{
    StoredAchievement* achievement = const_cast<SteamPlatform*>(this)->FindStoredAchievement(name);
    return achievement != nullptr && achievement->achieved;
}

SteamPlatform::StoredAchievement* SteamPlatform::FindStoredAchievement(const char* name)
{
    if (name == nullptr)
    {
        return nullptr;
    }
    // The service knows achievements by their exact API names.
    for (StoredAchievement& achievement : mStoredAchievements)
    {
        if (achievement.name == name)
        {
            return &achievement;
        }
    }
    return nullptr;
}
} // namespace Tvr
