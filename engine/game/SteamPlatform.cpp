/*
 * Connects the game to the store service for achievements, invites and rich presence. Connect
 * starts the networking API, registers the callbacks, requests the statistics and handles an
 * invite on the launch line. Statistics answers and join requests are queued and handled in
 * Update, which also runs the networking callbacks and publishes the session state. Invites from
 * the launch line and from join requests share one parser and end at the session manager, while
 * achievement values go to the achievement manager.
 */
#include "engine/game/SteamPlatform.h"

#include "engine/app/AppRoot.h"
#include "engine/game/AchievementManager.h"
#include "engine/game/SteamNetworkingStandIn.h"
#include "engine/network/SessionManager.h"

#include <cstdio>
#include <cstring>

namespace Tvr
{
void SteamPlatform::SetStoredAchievements(const std::vector<StoredAchievement>& achievements)
{
    // Replaces the service's side only; the achievement manager sees the new values when the next
    // statistics answer is handled.
    mStoredAchievements = achievements;
}

namespace
{
// Registering and unregistering both walk this list, so a number added here is covered by both.
constexpr int32_t kCallbackNumbers[] = {SteamPlatform::kUserStatsReceived, SteamPlatform::kUserStatsStored,
                                        SteamPlatform::kUserAchievementStored,
                                        SteamPlatform::kGameRichPresenceJoinRequested};
} // namespace

SteamPlatform::~SteamPlatform()
{
    // The service must not call into an object that is gone.
    UnregisterCallbacks();
}

void SteamPlatform::Init()
{
    mConnected = false;
    mPendingStats.clear();
}

void SteamPlatform::Shutdown()
{
    if (mConnected)
    {
        UnregisterCallbacks();
        ClearRichPresence();
    }
    // Dropped even when not connected, so a later Update has nothing old to deliver.
    mPendingStats.clear();
    mPendingJoinRequests.clear();
}

void SteamPlatform::RegisterCallbacks()
{
    SteamNetworkingStandIn& service = SteamNetworkingStandIn::Get();
    for (const int32_t number : kCallbackNumbers)
    {
        // Registering twice would deliver each callback twice.
        service.UnregisterCallback(number, this);
        service.RegisterCallback(number, this);
    }
}

void SteamPlatform::UnregisterCallbacks()
{
    SteamNetworkingStandIn& service = SteamNetworkingStandIn::Get();
    for (const int32_t number : kCallbackNumbers)
    {
        service.UnregisterCallback(number, this);
    }
}

bool SteamPlatform::IsCallbackRegistered(int32_t number) const
{
    return SteamNetworkingStandIn::Get().IsCallbackRegistered(number, this);
}

void SteamPlatform::Connect()
{
    mConnected = false;
    if (!mStartSucceeds)
    {
        // Without the service every store feature simply does nothing.
        return;
    }
    // Must be set before LoadAchievements, which refuses to queue a request while not connected.
    mConnected = true;
    // Forgets what was last published, so a session already running is published again by the next
    // Update.
    mPresenceState = 0;
    // The transport's calls answer from now on.
    SteamNetworkingStandIn::Get().SetApiStarted(true);
    RegisterCallbacks();
    // Statistics answers for any other ID are ignored, so this has to be set before the first
    // answer is handled.
    mAppID = mServiceAppID;
    LoadAchievements();
    HandleLaunchConnect();
}

void SteamPlatform::Update()
{
    // The service's callback run: statistics, join requests and connection states arrive only here, and
    // only to a registered callback.
    std::vector<UserStatsReceived> answers;
    // Swapped out first, so a request made while answers are handled waits for the next Update.
    // Answers taken while the callback is not registered are discarded.
    answers.swap(mPendingStats);
    if (IsCallbackRegistered(kUserStatsReceived))
    {
        for (const UserStatsReceived& answer : answers)
        {
            OnUserStatsReceived(answer);
        }
    }
    std::vector<std::string> requests;
    requests.swap(mPendingJoinRequests);
    if (IsCallbackRegistered(kGameRichPresenceJoinRequested))
    {
        for (const std::string& connect : requests)
        {
            OnGameRichPresenceJoinRequested(connect.c_str());
        }
    }
    if (mConnected)
    {
        SteamNetworkingStandIn::Get().RunCallbacks();
        // Comes after the callbacks, so a session change made by one of them is published in the
        // same Update.
        UpdateRichPresence();
    }
}

void SteamPlatform::OnGameRichPresenceJoinRequested(const char* connect)
{
    if (connect != nullptr && mConnected)
    {
        PostInvite(ExtractConnectEndpoint(connect));
    }
}

void SteamPlatform::UpdateRichPresence()
{
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    Handle<SessionManager> session = root.Valid() ? root->GetSessionManager() : Handle<SessionManager>();
    // 0 is no session, 1 is hosting and 2 is in a session in any other role.
    uint32_t state = 0;
    if (session.Valid() && session->IsInSession())
    {
        state = session->GetRole() == SessionManager::RoleHost ? 1 : 2;
    }
    // Presence is written only when the state changes, not on every Update.
    if (state == mPresenceState)
    {
        return;
    }
    if (state == 1)
    {
        // The longest text is 9 characters of prefix, 20 digits and the NUL, 30 bytes in all, so
        // the ID is never cut.
        char connect[48];
        std::snprintf(connect, sizeof(connect), "+connect %llu", static_cast<unsigned long long>(GetSteamID()));
        SetRichPresence("connect", connect);
        SetRichPresence("status", "Hosting");
    }
    else if (state == 2)
    {
        // Overwrites the value left from hosting, which would otherwise still offer this player's
        // ID for joining.
        SetRichPresence("connect", "");
        SetRichPresence("status", "In Game");
    }
    else
    {
        ClearRichPresence();
    }
    mPresenceState = state;
}

void SteamPlatform::SetRichPresence(const char* key, const char* value)
{
    mRichPresence[key] = value;
    ++mRichPresenceWrites;
}

void SteamPlatform::ClearRichPresence()
{
    mRichPresence.clear();
    ++mRichPresenceWrites;
}

// A missing key and an empty value both read as "". The pointer holds only until that key is
// written again or presence is cleared.
const char* SteamPlatform::GetRichPresence(const char* key) const
{
    const auto found = key != nullptr ? mRichPresence.find(key) : mRichPresence.end();
    return found != mRichPresence.end() ? found->second.c_str() : "";
}

uint64_t SteamPlatform::GetSteamID() const
{
    return SteamNetworkingStandIn::Get().GetLocalIdentity();
}

void SteamPlatform::ShowInviteUI()
{
    if (mConnected)
    {
        mOverlayCalls.emplace_back("friends");
    }
}

void SteamPlatform::PostJoinRequest(const char* connect)
{
    if (connect != nullptr)
    {
        mPendingJoinRequests.emplace_back(connect);
    }
}

// With room for the NUL that leaves 1023 characters; an endpoint reaching past them is cut short.
void SteamPlatform::HandleLaunchConnect()
{
    // The service hands over at most 1024 bytes of launch line.
    const std::string line = mLaunchCommandLine.substr(0, 1023);
    PostInvite(ExtractConnectEndpoint(line.c_str()));
}

void SteamPlatform::PostInvite(const std::string& endpoint)
{
    if (endpoint.empty())
    {
        return;
    }
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    if (root.Valid() && root->GetSessionManager().Valid())
    {
        root->GetSessionManager()->PostInviteEvent(endpoint.c_str());
    }
}

// Returns the word after the first "+connect ", or an empty string when there is none. "-log
// +connect  42 -x" gives "42": the extra space is skipped and the next space or tab ends the word.
// "+connect" without a space after it does not match.
std::string SteamPlatform::ExtractConnectEndpoint(const char* text)
{
    if (text == nullptr)
    {
        return std::string();
    }
    const char* found = std::strstr(text, "+connect ");
    if (found == nullptr)
    {
        return std::string();
    }
    const char* at = found + std::strlen("+connect ");
    while (*at == ' ' || *at == '\t')
    {
        ++at;
    }
    const char* end = at;
    while (*end != '\0' && *end != ' ' && *end != '\t')
    {
        ++end;
    }
    return std::string(at, end);
}

void SteamPlatform::OnUserStatsReceived(const UserStatsReceived& answer)
{
    if (answer.gameID != mAppID || answer.result != kResultOK)
    {
        return;
    }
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
        // An ID of 0 means the achievement manager does not know the name, so that entry is
        // skipped.
        if (id != 0)
        {
            achievements->SetAchievementValue(id, achievement.achieved ? 1.0f : 0.0f);
        }
    }
}

void SteamPlatform::SaveAchievement(const char* name, float progress)
{
    const char* text = name != nullptr ? name : "";
    // Recorded before the checks, so reports made while not connected or with an unknown name are
    // kept too.
    mReports.push_back({text, progress});
    // The negated comparison also turns away NaN. The stored entry is a plain flag, so 0.25 and
    // 1.0 both set it.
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

// True means only that the request was queued. Its result code is checked in OnUserStatsReceived,
// after Update picks the answer up.
bool SteamPlatform::LoadAchievements()
{
    if (!mConnected)
    {
        return false;
    }
    // The service answers for the game it runs.
    mPendingStats.push_back({mServiceAppID, mStatsRequestResult});
    return true;
}

bool SteamPlatform::IsAchievementAchieved(const char* name) const
{
    // The cast only lets this share the lookup, and nothing is changed through the pointer. A null
    // name finds nothing and reads as not achieved.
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
            // Points into the stored list, so it must not be kept across SetStoredAchievements,
            // which replaces the contents.
            return &achievement;
        }
    }
    return nullptr;
}
} // namespace Tvr
