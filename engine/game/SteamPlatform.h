#pragma once
// The platform of the store player. There is no store client on this system: this class plays the part
// of the store's service for what the engine asks of it, so that the store player builds and its
// achievement path can be exercised. Its answers come from settings: whether starting the service
// succeeds and which achievements the player's stored statistics hold.

#include "engine/game/Platform.h"

#include <cstdint>
#include <map>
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

    // The service's callbacks the platform listens for, by their numbers.
    static constexpr int32_t kUserStatsReceived = 1101;
    static constexpr int32_t kUserStatsStored = 1102;
    static constexpr int32_t kUserAchievementStored = 1103;
    static constexpr int32_t kGameRichPresenceJoinRequested = 337;
    static constexpr int32_t kResultOK = 1;

    // The service's answer to a request for the player's statistics: for which application, and how it
    // went (1 success).
    struct UserStatsReceived
    {
        uint64_t gameID = 0;
        int32_t result = kResultOK;
    };

    ~SteamPlatform() override;

    // Settings of the stand-in service; starting it fails until told otherwise.
    void SetStartSucceeds(bool succeeds) { mStartSucceeds = succeeds; }
    void SetStoredAchievements(const std::vector<StoredAchievement>& achievements);
    // The application identifier the service reports for the running game.
    void SetServiceAppID(uint32_t id) { mServiceAppID = id; }
    // The result the service answers the platform's statistics requests with.
    void SetStatsRequestResult(int32_t result) { mStatsRequestResult = result; }

    void Init() override;
    // Withdraws the callbacks and the presence; the service itself keeps running.
    void Shutdown() override;
    // Starts the service, listens for its callbacks and asks for the player's statistics, which arrive in
    // a later Update.
    void Connect() override;
    // Delivers what the service has sent since the last call to the callbacks listening for it, on the
    // calling (main) thread.
    void Update() override;
    // Any positive progress unlocks the achievement on the service; only while connected.
    void SaveAchievement(const char* name, float progress) override;
    // Asks for the player's statistics again; false while not connected.
    bool LoadAchievements() override;
    // Opens the service's friends overlay; only while connected.
    void ShowInviteUI() override;

    // The endpoint after the first "+connect " of a launch line or join text: the token up to the next
    // space or tab; empty when there is none.
    static std::string ExtractConnectEndpoint(const char* text);

    /* Settings and records of the stand-in service */
    // What the service hands the game as its launch command line.
    void SetLaunchCommandLine(const char* text) { mLaunchCommandLine = text != nullptr ? text : ""; }
    // A friend asked to join through the service: delivered at the next Update, as the service does.
    void PostJoinRequest(const char* connect);
    // Statistics sent by the service (for this game or another): delivered at the next Update.
    void PostUserStatsReceived(const UserStatsReceived& answer) { mPendingStats.push_back(answer); }
    // The application identifier stored when the service started; 0 before.
    uint32_t GetAppID() const { return mAppID; }
    bool IsCallbackRegistered(int32_t number) const;
    const char* GetRichPresence(const char* key) const;
    // How often the presence was written (set or cleared): once per change of the session state.
    int GetRichPresenceWrites() const { return mRichPresenceWrites; }
    const std::vector<std::string>& GetOverlayCalls() const { return mOverlayCalls; }
    uint64_t GetSteamID() const;

    bool IsConnected() const { return mConnected; }
    bool IsAchievementAchieved(const char* name) const;
    const std::vector<AchievementReport>& GetAchievementReports() const { return mReports; }
    // How often the service was told to store the player's statistics.
    int GetStoreStatsCount() const { return mStoreStatsCount; }

private:
    StoredAchievement* FindStoredAchievement(const char* name);
    // For this game's successful answers only: sets each known achievement's progress from the stored flags.
    void OnUserStatsReceived(const UserStatsReceived& answer);
    void OnGameRichPresenceJoinRequested(const char* connect);
    void RegisterCallbacks();
    void UnregisterCallbacks();

    void UpdateRichPresence();
    void HandleLaunchConnect();
    void PostInvite(const std::string& endpoint);
    void SetRichPresence(const char* key, const char* value);
    void ClearRichPresence();

    bool mStartSucceeds = false;
    // 0 none, 1 hosting, 2 in a session as a guest: what the presence says now.
    uint32_t mPresenceState = 0;
    std::string mLaunchCommandLine;
    std::vector<std::string> mPendingJoinRequests;
    std::map<std::string, std::string> mRichPresence;
    int mRichPresenceWrites = 0;
    std::vector<std::string> mOverlayCalls;
    bool mConnected = false;
    uint32_t mServiceAppID = 0;
    uint32_t mAppID = 0;
    int32_t mStatsRequestResult = kResultOK;
    std::vector<UserStatsReceived> mPendingStats;
    int mStoreStatsCount = 0;
    std::vector<StoredAchievement> mStoredAchievements;
    std::vector<AchievementReport> mReports;
};
} // namespace Tvr
