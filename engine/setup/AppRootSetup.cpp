#include "engine/setup/AppRootSetup.h"

#include "engine/app/GenericStorage.h"
#include "engine/app/PackageStorage.h"
#include "engine/app/ScreenEffects.h"
#include "engine/app/StorageInterface.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/DebugManager.h"
#include "engine/core/EventManager.h"
#include "engine/core/JobManager.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/TimeManager.h"
#include "engine/data/TextDatabaseManager.h"
#include "engine/data/VariableDatabase.h"
#include "engine/game/AchievementManager.h"
#include "engine/game/CameraManager.h"
#include "engine/game/Device.h"
#include "engine/game/InputManager.h"
#include "engine/game/Platform.h"
#include "engine/game/Project.h"
#include "engine/game/SaveGameManager.h"
#include "engine/game/SteamPlatform.h"
#include "engine/game/SteamTransport.h"
#include "engine/network/ActionRPCManager.h"
#include "engine/network/LoopbackTransport.h"
#include "engine/network/NetworkManager.h"
#include "engine/network/NetworkSync.h"
#include "engine/network/SessionManager.h"
#include "engine/network/Transport.h"
#include "engine/render/RenderContext.h"
#include "engine/scene/FocusManager.h"
#include "engine/scene/PhysicsManager.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SelectionManager.h"
#include "engine/sequence/ActionMonitor.h"
#include "engine/setup/EngineServices.h"
#include "engine/setup/RegisterTypes.h"
#include "engine/setup/SceneActionRPCManager.h"
#include "engine/sound/SoundManager.h"

// Referenced by the library's link options, so that every program linking the set-up keeps this file
// and with it the instance hooks installed below.
extern "C" const int TvrSetupAnchor = 0;

namespace Tvr
{
namespace
{
constexpr int kPlayerCount = 4;

bool sSteamLayer = false;
Handle<Transport> (*sSocketTransportFactory)(int pool) = nullptr;
Handle<Editor> (*sEditorFactory)(int pool) = nullptr;
void (*sEditorRootInstaller)(const Handle<AppRoot>& root) = nullptr;
bool sSteamStartSucceeds = false;

bool IsPlayerIndex(int player)
{
    return player >= 0 && player < kPlayerCount;
}

// The player's instance; with `create`, one made and set up by `setUp` when the player has none.
template <class SetUp> Handle<AppRoot> PlayerRoot(bool create, int player, SetUp setUp)
{
    // Checked here too: pool 0, the answer for a bad index, is the editor's own.
    if (!IsPlayerIndex(player))
    {
        TVR_LOG_MESSAGE("Player index %d is outside 0 to 3: no engine instance", player);
        return Handle<AppRoot>();
    }
    const int pool = GetPlayerPool(player);
    Handle<AppRoot> result = AppRoot::GetInstance(pool);
    if (create && !result.Valid())
    {
        result = Handle<AppRoot>(ObjectTracker::CreateObject<AppRoot>(pool));
        setUp(*result, pool);
    }
    return result;
}

// Construct, add to the pool, Init, then hand the only long-lived reference to the member: a
// manager's Init can therefore use only the managers created before it.
template <class T> void CreateManager(Handle<T>& member, int pool)
{
    member = Handle<T>(ObjectTracker::CreateObject<T>(pool));
}

// Takes the sharing instance's manager when it has one, else creates one of the pool's own.
template <class T> void ShareOrCreateManager(Handle<T>& member, const Handle<T>* shared, int pool)
{
    if (shared != nullptr && shared->Valid())
    {
        member = *shared;
    }
    else
    {
        CreateManager(member, pool);
    }
}

void InitInstance()
{
    RegisterTypes();
    InstallEngineServices();
}

Handle<AppRoot> CreateDefaultInstance()
{
#ifdef TVR_EDITOR_BUILD
    Handle<AppRoot> editor = GetEditorRoot(true);
    Handle<AppRoot> player = GetPlayerRoot(false, 0);
    return player.Valid() ? player : editor;
#else
    return GetPlayerRoot(true, 0);
#endif
}

// The shared variables' replication keeps the project's "networkPlayerSlot" equal to the local slot.
void WritePlayerSlot(AppRoot& root, int32_t slot)
{
    Handle<Project> project = root.GetProject();
    Handle<VariableDatabase> variables = project.Valid() ? project->GetGlobalVariables() : Handle<VariableDatabase>();
    if (variables.Valid() && variables->Exists(PROJ_NETWORK_PLAYER_SLOT_VAR_NAME))
    {
        variables->UpdateValue(variables->GetIdentifier(PROJ_NETWORK_PLAYER_SLOT_VAR_NAME), static_cast<double>(slot));
    }
}

[[maybe_unused]] const bool sHooksInstalled = (InstallDefaultInstanceHooks(), true);
} // namespace

void SetSteamLayer(bool enabled, bool serviceStartSucceeds)
{
    sSteamLayer = enabled;
    sSteamStartSucceeds = serviceStartSucceeds;
}

void InstallDefaultInstanceHooks()
{
    InstanceHooks hooks;
    hooks.initInstance = &InitInstance;
    hooks.createDefaultInstance = &CreateDefaultInstance;
    hooks.shutdownSession = &AppRoot::ShutdownSession;
    InstallInstanceHooks(hooks);
    NetworkSync::SetPlayerSlotWriter(&WritePlayerSlot);
}

void AppRoot::ShutdownSession(AppRoot& root)
{
    if (root.mSessionManager.Valid())
    {
        root.mSessionManager->Shutdown();
        root.mSessionManager->SetTransport(nullptr);
    }
    if (root.mTransport.Valid())
    {
        root.mTransport->Shutdown();
        Release(root.mTransport);
    }
}

void AppRoot::UseTransport(const Handle<Transport>& transport)
{
    if (mSessionManager.Valid() && mSessionManager->GetRole() != 0)
    {
        return;
    }
    if (mSessionManager.Valid())
    {
        mSessionManager->SetTransport(nullptr);
    }
    if (mTransport.Valid() && !mTransport.Equal(transport))
    {
        mTransport->Shutdown();
    }
    mTransport = transport;
    if (!mTransport.Valid())
    {
        return;
    }
    // The result is ignored: a transport that is not ready refuses hosting and joining by itself.
    mTransport->Initialize();
    if (mSessionManager.Valid())
    {
        mSessionManager->SetTransport(mTransport.Get());
    }
}

void AppRoot::UsePlatform(const Handle<Platform>& platform)
{
    mPlatform = platform;
}

void AppRoot::SharedSetup()
{
    SharedSetupFrom(nullptr);
}

void AppRoot::SharedSetupFrom(const AppRoot* sharing)
{
    const int pool = GetPool();
    CreateManager(mProject, pool);
    CreateManager(mTimeManager, pool);
    CreateManager(mDevice, pool);
    CreateManager(mSceneManager, pool);
    CreateManager(mAssetDatabase, pool);
    mAssetDatabase->SetStorage(mPackageStorage);
    CreateManager(mRenderContext, pool);
    CreateManager(mInputManager, pool);
    CreateManager(mTextDatabaseManager, pool);
    ShareOrCreateManager(mJobManager, sharing != nullptr ? &sharing->mJobManager : nullptr, pool);
    CreateManager(mScreenEffects, pool);
    CreateManager(mCameraManager, pool);
    CreateManager(mEventManager, pool);
    ShareOrCreateManager(mNetworkManager, sharing != nullptr ? &sharing->mNetworkManager : nullptr, pool);
    CreateManager(mAchievementManager, pool);
    ShareOrCreateManager(mSaveGameManager, sharing != nullptr ? &sharing->mSaveGameManager : nullptr, pool);
    CreateManager(mActionMonitor, pool);
    CreateManager(mNetworkSync, pool);
}

void AppRoot::SetupForPlayer(const Handle<StorageInterface>& packageStorage,
                             const Handle<StorageInterface>& plainStorage)
{
    // The storages come first: the shared set-up hands the package storage to the asset database.
    mMode = static_cast<int32_t>(Mode::Player);
    mPackageStorage = packageStorage;
    mPlainFileStorage = plainStorage;
    SharedSetup();
    CreatePlayerManagers();
}

void AppRoot::CreatePlayerManagers()
{
    const int pool = GetPool();
    CreateManager(mSoundManager, pool);
    if (sSteamLayer)
    {
        auto* steam = ObjectTracker::CreateObject<SteamPlatform>(pool);
        steam->SetStartSucceeds(sSteamStartSucceeds);
        mPlatform = Handle<Platform>(steam);
    }
    else
    {
        CreateManager(mPlatform, pool);
    }
    CreateManager(mFocusManager, pool);
    CreateManager(mPhysicsManager, pool);
    CreateManager(mSessionManager, pool);
    mNetworkSync->SetSessionManager(mSessionManager);
    // The store player's transport; its Initialize fails until the platform's Connect has started the
    // service, and is tried again then. The plain player has none, so its sessions can never host or join.
    if (sSteamLayer)
    {
        UseTransport(Handle<Transport>(ObjectTracker::CreateObject<SteamTransport>(pool)));
    }
    // Received triggers fire in this instance's scene.
    mActionRPCManager = Handle<ActionRPCManager>(ObjectTracker::CreateObject<SceneActionRPCManager>(pool));
    mActionRPCManager->SetSessionManager(mSessionManager);
}

void AppRoot::SetupForEditor()
{
#ifdef TVR_EDITOR_BUILD
    mMode = static_cast<int32_t>(Mode::Editor);
    // The editor reads and writes the project folder directly: one plain-file storage serves as both.
    Handle<StorageInterface> storage(ObjectTracker::CreateObject<GenericStorage>(GetPool()));
    mPackageStorage = storage;
    mPlainFileStorage = storage;
    SharedSetup();
    // EDITOR MANAGERS: the editor's own managers are created here, in this order, by the editor layer:
    // selection manager, editor, undo manager, account manager, external deployment manager, the base
    // platform, package builder, analytics manager, debug manager. No physics manager: the editor's own
    // stage simulates nothing. Of these, the selection manager, the base platform and the debug manager
    // exist so far, and the editor when the editor layer installed its factory.
    CreateManager(mSelectionManager, GetPool());
    if (sEditorFactory != nullptr)
    {
        mEditor = sEditorFactory(GetPool());
    }
    CreateManager(mPlatform, GetPool());
    CreateManager(mDebugManager, GetPool());
#endif
}

void AppRoot::SetupForPlayerInEditor(const Handle<AppRoot>& editorRoot)
{
    mMode = static_cast<int32_t>(Mode::Player);
#ifdef TVR_EDITOR_BUILD
    const AppRoot* editor = editorRoot.Valid() ? editorRoot.Get() : nullptr;
    if (editor == nullptr)
    {
        TVR_LOG_MESSAGE("%s", "Play-in-editor instance set up without an editor instance: it has no storage");
    }
    else
    {
        // A play-in-editor player reads the editor's project folder for both kinds of file.
        mPackageStorage = editor->mPackageStorage;
        mPlainFileStorage = editor->mPackageStorage;
    }
    const int pool = GetPool();
    // The job manager, network manager and save game manager are the editor instance's own; the
    // project, the input set-up, the achievements, the shared variables and the debug log are copies.
    SharedSetupFrom(editor);
    if (editor != nullptr)
    {
        if (editor->mProject.Valid())
        {
            mProject = editor->mProject->Duplicate(pool);
        }
        if (editor->mDevice.Valid() && mDevice.Valid())
        {
            mDevice->SetWindowSize(editor->mDevice->GetWindowSize());
        }
        if (editor->mAssetDatabase.Valid() && mAssetDatabase.Valid())
        {
            // Assets the editor has loaded serve the player without a second load.
            mAssetDatabase->SetFallbackDatabase(editor->mAssetDatabase);
            mAssetDatabase->SetAssetDirectory(editor->mAssetDatabase->GetAssetDirectory());
        }
        if (editor->mInputManager.Valid())
        {
            mInputManager = editor->mInputManager->Duplicate(pool);
        }
        if (editor->mAchievementManager.Valid() && mAchievementManager.Valid())
        {
            mAchievementManager->Duplicate(editor->mAchievementManager);
        }
        if (editor->mNetworkSync.Valid() && mNetworkSync.Valid())
        {
            mNetworkSync->PopulateFrom(editor->mNetworkSync);
        }
    }
    CreateManager(mSelectionManager, pool);
    CreatePlayerManagers();
    // Player 0 talks over sockets in the "connect over the network" test mode, once the editor layer
    // has installed its socket transport; every other player meets the others on the in-process bus.
    Handle<Transport> transport;
    if (editor != nullptr && editor->mNetworkPlayTest == 1 && pool == GetPlayerPool(0) && sSocketTransportFactory)
    {
        transport = sSocketTransportFactory(pool);
    }
    if (!transport.Valid())
    {
        transport = Handle<Transport>(ObjectTracker::CreateObject<LoopbackTransport>(pool));
    }
    UseTransport(transport);
    // The player logs into the editor's files, with the editor's break setting and tag filter.
    if (editor != nullptr && editor->mDebugManager.Valid())
    {
        CreateManager(mDebugManager, pool);
        mDebugManager->Duplicate(editor->mDebugManager);
    }
    if (mProject.Valid())
    {
        mProject->SyncClocksToTimeManager();
    }
    if (mCameraManager.Valid())
    {
        mCameraManager->ResetPan();
        mCameraManager->ResetZoom();
    }
#endif
}

void SetSocketTransportFactory(Handle<Transport> (*factory)(int pool))
{
    sSocketTransportFactory = factory;
}

void SetEditorFactory(Handle<Editor> (*factory)(int pool))
{
    sEditorFactory = factory;
}

void SetEditorRootInstaller(void (*install)(const Handle<AppRoot>& root))
{
    sEditorRootInstaller = install;
}

Handle<AppRoot> GetPlayerRoot(bool create, int player)
{
    return PlayerRoot(create, player,
                      [](AppRoot& root, int pool)
                      {
                          Handle<StorageInterface> packageStorage(ObjectTracker::CreateObject<PackageStorage>(pool));
                          Handle<StorageInterface> plainStorage(ObjectTracker::CreateObject<GenericStorage>(pool));
                          root.SetupForPlayer(packageStorage, plainStorage);
                      });
}

Handle<AppRoot> GetEditorRoot(bool create)
{
    Handle<AppRoot> result = AppRoot::GetInstance(0);
    if (create && !result.Valid())
    {
        result = Handle<AppRoot>(ObjectTracker::CreateObject<AppRoot>(0));
        result->SetupForEditor();
        if (sEditorRootInstaller != nullptr)
        {
            sEditorRootInstaller(result);
        }
    }
    return result;
}

Handle<AppRoot> GetEditorPlayerRoot(bool create, int player)
{
    return PlayerRoot(create, player, [](AppRoot& root, int) { root.SetupForPlayerInEditor(AppRoot::GetInstance(0)); });
}

} // namespace Tvr
