#pragma once
// One engine instance: an object pool and the managers that work in it. Every engine object reaches
// the managers of its instance through AppRoot::GetInstance(its pool). The registry, the player pool
// table, the current-pool stack and the loopback bus belong to the main thread and take no lock.

#include "engine/core/Handle.h"
#include "engine/core/Object.h"

#include <atomic>
#include <cstdint>
#include <map>

namespace Tvr
{
class SceneManager;
class Project;
class SelectionManager;
class AssetDatabase;
class RenderContext;
class TimeManager;
class Editor;
class InputManager;
class ActionMonitor;
class TextDatabaseManager;
class JobManager;
class StorageInterface;
class AccountManager;
class ExternalDeploymentManager;
class AnalyticsManager;
class ScreenEffects;
class SoundManager;
class CameraManager;
class Device;
class EventManager;
class UndoManager;
class NetworkManager;
class SessionManager;
class NetworkSync;
class ActionRPCManager;
class DebugManager;
class AchievementManager;
class Platform;
class SaveGameManager;
class PackageBuilder;
class FocusManager;
class PhysicsManager;
class Transport;
class LoopbackBus;

class AppRoot : public Object
{
public:
    enum class Mode : int32_t
    {
        None = 0,
        Editor = 1,
        Player = 2,
    };

    // The registry's handle for the pool; empty when the pool has none. Never creates an instance:
    // the flag is accepted for callers that pass it and has no effect.
    static Handle<AppRoot> GetInstance(int pool, bool create = false);
    // Takes the pool's instance out of service; it is destroyed when its last reference goes.
    static void DeleteInstance(int pool);
    static bool IsInstanceValid(int pool);
    // The pool's instance without taking a reference, null when there is none. The table holds a
    // reference to every instance in it, so the pointer stays good while GetInstanceTableVersion()
    // answers the same: code that asks on every event keeps it between calls.
    static AppRoot* FindInstance(int pool);
    // Changes whenever an instance enters or leaves the table.
    static uint64_t GetInstanceTableVersion() { return sInstanceTableVersion.load(std::memory_order_acquire); }

    ~AppRoot() override;

    // Registers the instance under its own pool, replacing any earlier entry.
    void Init() override;
    // Runs when the last reference goes: ends the session, shuts the transport down, then lets go of
    // the managers whose teardown others depend on, in a fixed order.
    void Shutdown() override;

    /* Set-up: defined by the top-level set-up (engine/setup/AppRootSetup.cpp), which alone knows every
       manager; only it and hosts call them */
    // The managers every instance has.
    void SharedSetup();
    void SetupForPlayer(const Handle<StorageInterface>& packageStorage, const Handle<StorageInterface>& plainStorage);
    // Player builds: nothing.
    void SetupForEditor();
    // Player builds: only the mode.
    void SetupForPlayerInEditor(const Handle<AppRoot>& editorRoot);

    Mode GetMode() const { return static_cast<Mode>(mMode); }
    // The editor build's choice of transport for its first play-in-editor player: 1 for sockets.
    int32_t GetNetworkPlayTest() const { return mNetworkPlayTest; }
    void SetNetworkPlayTest(int32_t value) { mNetworkPlayTest = value; }

    Handle<SceneManager> GetSceneManager() const { return mSceneManager; }
    Handle<Project> GetProject() const { return mProject; }
    Handle<SelectionManager> GetSelectionManager() const { return mSelectionManager; }
    Handle<AssetDatabase> GetAssetDatabase() const { return mAssetDatabase; }
    Handle<RenderContext> GetRenderContext() const { return mRenderContext; }
    Handle<TimeManager> GetTimeManager() const { return mTimeManager; }
    // The same without counting a reference up and down: for paths taken for every object of a frame.
    // Null when there is none.
    const TimeManager* PeekTimeManager() const;
    Handle<Editor> GetEditor() const { return mEditor; }
    Handle<InputManager> GetInputManager() const { return mInputManager; }
    Handle<ActionMonitor> GetActionMonitor() const { return mActionMonitor; }
    Handle<TextDatabaseManager> GetTextDatabaseManager() const { return mTextDatabaseManager; }
    Handle<JobManager> GetJobManager() const { return mJobManager; }
    Handle<StorageInterface> GetPackageStorage() const { return mPackageStorage; }
    Handle<StorageInterface> GetPlainFileStorage() const { return mPlainFileStorage; }
    Handle<AccountManager> GetAccountManager() const { return mAccountManager; }
    // The editor layer hands the editor instance its publishing account; players never hold one.
    void SetAccountManager(const Handle<AccountManager>& manager) { mAccountManager = manager; }
    Handle<ExternalDeploymentManager> GetExternalDeploymentManager() const { return mExternalDeploymentManager; }
    // The editor layer hands the editor instance its deployment manager; players never hold one.
    void SetExternalDeploymentManager(const Handle<ExternalDeploymentManager>& manager)
    {
        mExternalDeploymentManager = manager;
    }
    Handle<AnalyticsManager> GetAnalyticsManager() const { return mAnalyticsManager; }
    // The editor layer hands the editor instance its usage statistics; players never hold them.
    void SetAnalyticsManager(const Handle<AnalyticsManager>& manager) { mAnalyticsManager = manager; }
    Handle<ScreenEffects> GetScreenEffects() const { return mScreenEffects; }
    Handle<SoundManager> GetSoundManager() const { return mSoundManager; }
    Handle<CameraManager> GetCameraManager() const { return mCameraManager; }
    // Without a copy, for callers that only look at the camera.
    const Handle<CameraManager>& CameraManagerHandle() const { return mCameraManager; }
    Handle<Device> GetDevice() const { return mDevice; }
    Handle<EventManager> GetEventManager() const { return mEventManager; }
    Handle<UndoManager> GetUndoManager() const { return mUndoManager; }
    // The editor layer hands the editor instance its undo history; players never hold one.
    void SetUndoManager(const Handle<UndoManager>& manager) { mUndoManager = manager; }
    Handle<NetworkManager> GetNetworkManager() const { return mNetworkManager; }
    Handle<SessionManager> GetSessionManager() const { return mSessionManager; }
    Handle<NetworkSync> GetNetworkSync() const { return mNetworkSync; }
    Handle<ActionRPCManager> GetActionRPCManager() const { return mActionRPCManager; }
    Handle<DebugManager> GetDebugManager() const { return mDebugManager; }
    Handle<AchievementManager> GetAchievementManager() const { return mAchievementManager; }
    Handle<Platform> GetPlatform() const { return mPlatform; }
    Handle<SaveGameManager> GetSaveGameManager() const { return mSaveGameManager; }
    Handle<PackageBuilder> GetPackageBuilder() const { return mPackageBuilder; }
    // The editor layer hands its export object over; players never hold one.
    void SetPackageBuilder(const Handle<PackageBuilder>& builder) { mPackageBuilder = builder; }
    Handle<FocusManager> GetFocusManager() const { return mFocusManager; }
    Handle<PhysicsManager> GetPhysicsManager() const { return mPhysicsManager; }
    Handle<Transport> GetTransport() const { return mTransport; }
    // Keeps the transport, initializes it and hands it to the session manager (the set-up's).
    void UseTransport(const Handle<Transport>& transport);
    // Replaces the platform services (a store build's, or a test's).
    void UsePlatform(const Handle<Platform>& platform);

    // Tests watch the order in which instances let go of their managers: the observer is called with
    // the unique identifier of each live manager just before the instance releases it. Null stops it.
    using ReleaseObserver = void (*)(uint64_t uniqueID);
    static void SetReleaseObserverForTesting(ReleaseObserver observer);

private:
    // Pool number -> instance. Made on first use and never destroyed: instances may still be released
    // while static destructors run.
    static std::map<int, Handle<AppRoot>>& Instances();
    static void InstanceTableChanged() { sInstanceTableVersion.fetch_add(1, std::memory_order_acq_rel); }
    static inline std::atomic<uint64_t> sInstanceTableVersion{1};
    // The shared set-up; with `sharing` set, the job, network and save game managers are that
    // instance's (a play-in-editor player shares them with the editor).
    void SharedSetupFrom(const AppRoot* sharing);
    // The player set-up's own managers, after the shared ones.
    void CreatePlayerManagers();
    static void Release(HandleBase& handle);
    // Ends the session and shuts the transport down (engine/setup/AppRootSetup.cpp).
    static void ShutdownSession(AppRoot& root);
    friend void InstallDefaultInstanceHooks();

    int32_t mMode = 0;
    int32_t mNetworkPlayTest = 0;
    Handle<SceneManager> mSceneManager;
    Handle<Project> mProject;
    Handle<SelectionManager> mSelectionManager;
    Handle<AssetDatabase> mAssetDatabase;
    Handle<RenderContext> mRenderContext;
    Handle<TimeManager> mTimeManager;
    Handle<Editor> mEditor;
    Handle<InputManager> mInputManager;
    Handle<ActionMonitor> mActionMonitor;
    Handle<TextDatabaseManager> mTextDatabaseManager;
    Handle<JobManager> mJobManager;
    // Where the game's files are read from: project, scenes, assets.
    Handle<StorageInterface> mPackageStorage;
    // Where the player's own files live: save games.
    Handle<StorageInterface> mPlainFileStorage;
    Handle<AccountManager> mAccountManager;
    Handle<ExternalDeploymentManager> mExternalDeploymentManager;
    Handle<AnalyticsManager> mAnalyticsManager;
    Handle<ScreenEffects> mScreenEffects;
    Handle<SoundManager> mSoundManager;
    Handle<CameraManager> mCameraManager;
    Handle<Device> mDevice;
    Handle<EventManager> mEventManager;
    Handle<UndoManager> mUndoManager;
    Handle<NetworkManager> mNetworkManager;
    Handle<SessionManager> mSessionManager;
    Handle<NetworkSync> mNetworkSync;
    Handle<ActionRPCManager> mActionRPCManager;
    Handle<DebugManager> mDebugManager;
    Handle<AchievementManager> mAchievementManager;
    Handle<Platform> mPlatform;
    Handle<SaveGameManager> mSaveGameManager;
    Handle<PackageBuilder> mPackageBuilder;
    Handle<FocusManager> mFocusManager;
    Handle<PhysicsManager> mPhysicsManager;
    Handle<Transport> mTransport;
};

// What the top-level set-up adds to every instance. This folder cannot name the managers above it, so the
// set-up installs these when it is linked in (engine/setup); with none installed an instance starts bare,
// GetAppRoot creates nothing and shutting down ends no session.
struct InstanceHooks
{
    // Runs at every instance's Init: kind registration and the engine services.
    void (*initInstance)() = nullptr;
    // GetAppRoot's answer for an empty current-pool stack, created on demand.
    Handle<AppRoot> (*createDefaultInstance)() = nullptr;
    // Runs first in Shutdown: ends the session and shuts the transport down.
    void (*shutdownSession)(AppRoot& root) = nullptr;
};
void InstallInstanceHooks(const InstanceHooks& hooks);

// Player indexes 0 to 3. The pool of a player index is created on the first request; an index outside
// the table gives 0 (no pool). GetPlayerRoot and the other instances by role are the set-up's
// (engine/setup/AppRootSetup.h).
int GetPlayerPool(int player);

// Host-facing code selects an instance, calls into the engine and pops again.
void PushCurrentPool(int pool);
void PopCurrentPool();
// The instance on top of the current-pool stack (never created here), or with an empty stack the
// player's instance, created on demand by the set-up's hook (the editor falls back to its own instance).
Handle<AppRoot> GetAppRoot();
// The instance GetAppRoot would answer, without creating one: the top of the current-pool stack, else
// player 0's instance, else (editor build) the editor's own. Empty when none exists.
Handle<AppRoot> FindCurrentAppRoot();

LoopbackBus* GetSharedLoopbackBus();
// Null until GetSharedLoopbackBus has made the bus.
LoopbackBus* GetExistingLoopbackBus();

// Usage statistics of the editor; nothing in the players.
void LogEventEditorOnly(const char* event);
// The editor layer's receiver of those events (its usage-statistics gate); none: they are dropped.
using EditorEventLogger = void (*)(const char* event);
void SetEditorEventLogger(EditorEventLogger logger);
} // namespace Tvr
