#include "engine/app/AppRoot.h"
#include "engine/app/FileProblems.h"
#include "engine/app/LoopbackBus.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/TimeManager.h"

#include <array>
#include <mutex>
#include <vector>

namespace Tvr
{
namespace
{
constexpr int kPlayerCount = 4;

// Pool 0 is never a player pool (the tracker makes it first), so 0 marks an index without a pool yet.
std::array<int, kPlayerCount> sPlayerPools{};
std::vector<int> sCurrentPoolStack;
LoopbackBus* sLoopbackBus = nullptr;
AppRoot::ReleaseObserver sReleaseObserver = nullptr;
// Filled by the top-level set-up when it is linked in; constant-initialised, so set before any static
// constructor runs.
InstanceHooks sHooks;

bool IsPlayerIndex(int player)
{
    return player >= 0 && player < kPlayerCount;
}

// Loader and decoder threads look their pool's instance up while the main thread may be creating or
// deleting one: the table is read and written under this lock (never while an instance is made or torn
// down, which look instances up themselves).
std::mutex& InstanceTableMutex()
{
    static std::mutex* sMutex = new std::mutex();
    return *sMutex;
}
} // namespace

std::map<int, Handle<AppRoot>>& AppRoot::Instances()
{
    static std::map<int, Handle<AppRoot>>* sInstances = new std::map<int, Handle<AppRoot>>();
    return *sInstances;
}

Handle<AppRoot> AppRoot::GetInstance(int pool, bool create)
{
    const std::lock_guard<std::mutex> lock(InstanceTableMutex());
    std::map<int, Handle<AppRoot>>& instances = Instances();
    auto found = instances.find(pool);
    if (found == instances.end())
    {
        return Handle<AppRoot>();
    }
    return found->second;
}

AppRoot* AppRoot::FindInstance(int pool)
{
    const std::lock_guard<std::mutex> lock(InstanceTableMutex());
    std::map<int, Handle<AppRoot>>& instances = Instances();
    auto found = instances.find(pool);
    return found != instances.end() && found->second.Valid() ? found->second.Get() : nullptr;
}

const TimeManager* AppRoot::PeekTimeManager() const
{
    return mTimeManager.Valid() ? mTimeManager.Get() : nullptr;
}

void AppRoot::DeleteInstance(int pool)
{
    Handle<AppRoot> doomed;
    {
        const std::lock_guard<std::mutex> lock(InstanceTableMutex());
        std::map<int, Handle<AppRoot>>& instances = Instances();
        auto found = instances.find(pool);
        if (found == instances.end())
        {
            return;
        }
        // Empty the entry before the instance goes, so that its teardown already finds the pool without
        // an instance.
        doomed = found->second;
        found->second = Handle<AppRoot>();
        InstanceTableChanged();
    }
    doomed.Clear();
}

bool AppRoot::IsInstanceValid(int pool)
{
    return GetInstance(pool).Valid();
}

void InstallInstanceHooks(const InstanceHooks& hooks)
{
    sHooks = hooks;
}

void AppRoot::SetReleaseObserverForTesting(ReleaseObserver observer)
{
    sReleaseObserver = observer;
}

void AppRoot::Release(HandleBase& handle)
{
    if (sReleaseObserver != nullptr && handle.Valid())
    {
        sReleaseObserver(handle.GetUniqueID());
    }
    handle.Clear();
}

AppRoot::~AppRoot()
{
    // Reverse member order, spelled out so that the release observer sees each step.
    Release(mTransport);
    Release(mPhysicsManager);
    Release(mFocusManager);
    Release(mPackageBuilder);
    Release(mSaveGameManager);
    Release(mPlatform);
    Release(mAchievementManager);
    Release(mDebugManager);
    Release(mActionRPCManager);
    Release(mNetworkSync);
    Release(mSessionManager);
    Release(mNetworkManager);
    Release(mUndoManager);
    Release(mEventManager);
    Release(mDevice);
    Release(mCameraManager);
    Release(mSoundManager);
    Release(mScreenEffects);
    Release(mAnalyticsManager);
    Release(mExternalDeploymentManager);
    Release(mAccountManager);
    Release(mPlainFileStorage);
    Release(mPackageStorage);
    Release(mJobManager);
    Release(mTextDatabaseManager);
    Release(mActionMonitor);
    Release(mInputManager);
    Release(mEditor);
    Release(mTimeManager);
    Release(mRenderContext);
    Release(mAssetDatabase);
    Release(mSelectionManager);
    Release(mProject);
    Release(mSceneManager);
}

void AppRoot::Init()
{
    // An instance registered earlier in this pool goes only once this one has taken its place.
    Handle<AppRoot> previous;
    {
        const std::lock_guard<std::mutex> lock(InstanceTableMutex());
        Handle<AppRoot>& entry = Instances()[GetPool()];
        previous = entry;
        entry = Handle<AppRoot>(this);
        InstanceTableChanged();
    }

    mMode = static_cast<int32_t>(Mode::None);
    mNetworkPlayTest = 0;
    mTransport.Clear();
    if (sHooks.initInstance != nullptr)
    {
        sHooks.initInstance();
    }

    previous.Clear();
}

void AppRoot::Shutdown()
{
    if (sHooks.shutdownSession != nullptr)
    {
        sHooks.shutdownSession(*this);
    }
    // Workers stop before the scene and assets they may still be decoding go, and events last, since
    // the managers above may still broadcast while they shut down.
    Release(mJobManager);
    Release(mSceneManager);
    Release(mSelectionManager);
    Release(mAssetDatabase);
    Release(mEventManager);
    ForgetDamagedFilesOf(GetPool());
}

int GetPlayerPool(int player)
{
    if (!IsPlayerIndex(player))
    {
        TVR_LOG_MESSAGE("Player index %d is outside 0 to 3: no pool", player);
        return 0;
    }
    int& pool = sPlayerPools[static_cast<size_t>(player)];
    if (pool == 0)
    {
        pool = ObjectTracker::GetInstance()->CreatePool();
    }
    return pool;
}

void PushCurrentPool(int pool)
{
    sCurrentPoolStack.push_back(pool);
}

void PopCurrentPool()
{
    if (!sCurrentPoolStack.empty())
    {
        sCurrentPoolStack.pop_back();
    }
}

Handle<AppRoot> GetAppRoot()
{
    if (!sCurrentPoolStack.empty())
    {
        return AppRoot::GetInstance(sCurrentPoolStack.back());
    }
    return sHooks.createDefaultInstance != nullptr ? sHooks.createDefaultInstance() : FindCurrentAppRoot();
}

Handle<AppRoot> FindCurrentAppRoot()
{
    if (!sCurrentPoolStack.empty())
    {
        return AppRoot::GetInstance(sCurrentPoolStack.back());
    }
    const int playerPool = sPlayerPools[0];
    Handle<AppRoot> player = playerPool != 0 ? AppRoot::GetInstance(playerPool) : Handle<AppRoot>();
#ifdef TVR_EDITOR_BUILD
    return player.Valid() ? player : AppRoot::GetInstance(0);
#else
    return player;
#endif
}

LoopbackBus* GetSharedLoopbackBus()
{
    // Never destroyed: play-in-editor transports may still hold it while the process ends.
    if (sLoopbackBus == nullptr)
    {
        sLoopbackBus = new LoopbackBus();
    }
    return sLoopbackBus;
}

LoopbackBus* GetExistingLoopbackBus()
{
    return sLoopbackBus;
}

namespace
{
EditorEventLogger sEditorEventLogger = nullptr;
}

void SetEditorEventLogger(EditorEventLogger logger)
{
    sEditorEventLogger = logger;
}

void LogEventEditorOnly(const char* event)
{
    // The editor installs its usage-statistics gate here; the players install nothing and send nothing.
    if (sEditorEventLogger != nullptr && event != nullptr)
    {
        sEditorEventLogger(event);
    }
}
} // namespace Tvr
