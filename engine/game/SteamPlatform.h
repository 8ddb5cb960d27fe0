#pragma once
// The platform of the store player. There is no store client on this system: this class plays the part
// of the store's service for what the engine asks of it, so that the store player builds and its
// achievement path can be exercised. Its answers come from settings: whether starting the service
// succeeds and which achievements the player's stored statistics hold.

#include "engine/game/Platform.h"

#include <string>
#include <vector>

namespace Tvr
{
class SteamPlatform : public Platform
{
public:
    struct StoredAchievement
    {
        std::string name;
        bool achieved = false;
    };

    // One SaveAchievement the engine made, whether or not the service acted on it.
    struct AchievementReport
    {
        std::string name;
        float progress = 0.0f;
    };

    // Settings of the stand-in service; starting it fails until told otherwise.
    void SetStartSucceeds(bool succeeds) { mStartSucceeds = succeeds; }
    void SetStoredAchievements(const std::vector<StoredAchievement>& achievements);

    void Init() override;
    void Shutdown() override;
    // Starts the service and asks for the player's statistics, which arrive in a later Update.
    void Connect() override;
    // Delivers what the service has sent since the last call, on the calling (main) thread.
    void Update() override;
    // Any positive progress unlocks the achievement on the service; only while connected.
    void SaveAchievement(const char* name, float progress) override;
    // Asks for the player's statistics again; false while not connected.
    bool LoadAchievements() override;

    bool IsConnected() const { return mConnected; }
    bool IsAchievementAchieved(const char* name) const;
    const std::vector<AchievementReport>& GetAchievementReports() const { return mReports; }
    // How often the service was told to store the player's statistics.
    int GetStoreStatsCount() const { return mStoreStatsCount; }

private:
    StoredAchievement* FindStoredAchievement(const char* name);
    // Sets each known achievement's progress from the stored flags.
    void OnUserStatsReceived();

    bool mStartSucceeds = false;
    bool mConnected = false;
    bool mStatsPending = false;
    int mStoreStatsCount = 0;
    std::vector<StoredAchievement> mStoredAchievements;
    std::vector<AchievementReport> mReports;
};
} // namespace Tvr
