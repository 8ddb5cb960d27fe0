#include "engine/app/AppRoot.h"

#include "engine/app/FileProblems.h"
#include "engine/app/LoopbackBus.h"
#include "engine/app/ScreenEffects.h"
#include "engine/app/StorageInterface.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/EventManager.h"
#include "engine/core/JobManager.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/TimeManager.h"
#include "engine/data/TextDatabaseManager.h"
#include "engine/game/AchievementManager.h"
#include "engine/game/CameraManager.h"
#include "engine/game/Device.h"
#include "engine/game/InputManager.h"
#include "engine/game/Platform.h"
#include "engine/game/Project.h"
#include "engine/game/SaveGameManager.h"
#include "engine/network/ActionRPCManager.h"
#include "engine/network/NetworkManager.h"
#include "engine/network/NetworkSync.h"
#include "engine/network/SessionManager.h"
#include "engine/network/Transport.h"
#include "engine/render/RenderContext.h"
#include "engine/scene/FocusManager.h"
#include "engine/scene/PhysicsManager.h"
#include "engine/scene/SceneManager.h"
#include "engine/sequence/ActionMonitor.h"
#include "engine/setup/AppRootSetup.h"
#include "engine/sound/SoundManager.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Tvr
{
namespace
{
// Every handle of the instance, in member order, with its name: the slot of a live manager in its
// pool tells when it was created, since slots are handed out in creation order.
std::vector<std::pair<std::string, HandleBase>> MembersInOrder(const AppRoot& root)
{
    return {
        {"scene manager", root.GetSceneManager()},
        {"project", root.GetProject()},
        {"selection manager", root.GetSelectionManager()},
        {"asset database", root.GetAssetDatabase()},
        {"render context", root.GetRenderContext()},
        {"time manager", root.GetTimeManager()},
        {"editor", root.GetEditor()},
        {"input manager", root.GetInputManager()},
        {"action monitor", root.GetActionMonitor()},
        {"text database manager", root.GetTextDatabaseManager()},
        {"job manager", root.GetJobManager()},
        {"package storage", root.GetPackageStorage()},
        {"plain-file storage", root.GetPlainFileStorage()},
        {"account manager", root.GetAccountManager()},
        {"external deployment manager", root.GetExternalDeploymentManager()},
        {"analytics manager", root.GetAnalyticsManager()},
        {"screen effects", root.GetScreenEffects()},
        {"sound manager", root.GetSoundManager()},
        {"camera manager", root.GetCameraManager()},
        {"device", root.GetDevice()},
        {"event manager", root.GetEventManager()},
        {"undo manager", root.GetUndoManager()},
        {"network manager", root.GetNetworkManager()},
        {"session manager", root.GetSessionManager()},
        {"network sync", root.GetNetworkSync()},
        {"action RPC manager", root.GetActionRPCManager()},
        {"debug manager", root.GetDebugManager()},
        {"achievement manager", root.GetAchievementManager()},
        {"platform", root.GetPlatform()},
        {"save game manager", root.GetSaveGameManager()},
        {"package builder", root.GetPackageBuilder()},
        {"focus manager", root.GetFocusManager()},
        {"physics manager", root.GetPhysicsManager()},
        {"transport", root.GetTransport()},
    };
}

const HandleBase& Member(const std::vector<std::pair<std::string, HandleBase>>& members, const std::string& name)
{
    for (const auto& member : members)
    {
        if (member.first == name)
        {
            return member.second;
        }
    }
    ADD_FAILURE() << "no member " << name;
    static const HandleBase sNone;
    return sNone;
}

const std::vector<std::string> kSharedOrder = {
    "project",         "time manager",          "device",
    "scene manager",   "asset database",        "render context",
    "input manager",   "text database manager", "job manager",
    "screen effects",  "camera manager",        "event manager",
    "network manager", "achievement manager",   "save game manager",
    "action monitor",  "network sync",
};
const std::vector<std::string> kPlayerOrder = {"sound manager",   "platform",        "focus manager",
                                               "physics manager", "session manager", "action RPC manager"};

int SlotOf(const HandleBase& handle)
{
    return static_cast<int32_t>(handle.GetUniqueID() & 0xFFFFFFFFu);
}

// Expects every named member to be live in the instance's pool and created in the order given.
void ExpectCreatedInOrder(const AppRoot& root, const std::vector<std::string>& order, int after)
{
    const auto members = MembersInOrder(root);
    int previous = after;
    for (const std::string& name : order)
    {
        SCOPED_TRACE(name);
        const HandleBase& handle = Member(members, name);
        ASSERT_TRUE(handle.Valid());
        EXPECT_EQ(static_cast<int>(handle.GetUniqueID() >> 32), root.GetPool());
        EXPECT_GT(SlotOf(handle), previous);
        previous = SlotOf(handle);
    }
}

std::vector<uint64_t> gReleased;

void RecordRelease(uint64_t uniqueID)
{
    gReleased.push_back(uniqueID);
}

class AppRootTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Tests share the process, so each starts from no instances and an empty pool stack.
        mFreshProcess = ObjectTracker::GetInstance()->GetPoolCount() == 1;
        Reset();
    }

    void TearDown() override
    {
        AppRoot::SetReleaseObserverForTesting(nullptr);
        Reset();
    }

    static void Reset()
    {
        for (int i = 0; i < 64; ++i)
        {
            PopCurrentPool();
        }
        for (int player = 0; player < 4; ++player)
        {
            AppRoot::DeleteInstance(GetPlayerPool(player));
        }
        AppRoot::DeleteInstance(0);
    }

    bool mFreshProcess = false;
};

TEST_F(AppRootTest, PlayerInstanceCreatesStoragesSharedThenPlayerManagersInOrder)
{
#ifdef TVR_EDITOR_BUILD
    // With an empty stack the editor falls back to its own instance, so ask for player 0 directly.
    Handle<AppRoot> root = GetPlayerRoot(true, 0);
#else
    Handle<AppRoot> root = GetAppRoot();
#endif
    ASSERT_TRUE(root.Valid());
    if (mFreshProcess)
    {
        EXPECT_EQ(root->GetPool(), 1);
    }
    EXPECT_EQ(root->GetPool(), GetPlayerPool(0));
    EXPECT_EQ(root->GetMode(), AppRoot::Mode::Player);
    EXPECT_TRUE(AppRoot::GetInstance(root->GetPool()).Equal(root));

    // The instance first, then its two storages, then the shared managers, then the player's own.
    const auto members = MembersInOrder(*root);
    const HandleBase& package = Member(members, "package storage");
    const HandleBase& plain = Member(members, "plain-file storage");
    ASSERT_TRUE(package.Valid());
    ASSERT_TRUE(plain.Valid());
    EXPECT_FALSE(package.Equal(plain));
    EXPECT_GT(SlotOf(package), root->GetSlot());
    EXPECT_GT(SlotOf(plain), SlotOf(package));
    ExpectCreatedInOrder(*root, kSharedOrder, SlotOf(plain));
    ExpectCreatedInOrder(*root, kPlayerOrder, SlotOf(root->GetNetworkSync()));

    // Wiring done during set-up.
    EXPECT_TRUE(root->GetAssetDatabase()->GetStorage().Equal(package));
    EXPECT_TRUE(root->GetNetworkSync()->GetSessionManager().Equal(root->GetSessionManager()));
    EXPECT_TRUE(root->GetActionRPCManager()->GetSessionManager().Equal(root->GetSessionManager()));
    EXPECT_EQ(root->GetSessionManager()->GetTransport(), nullptr);
    EXPECT_FALSE(root->GetPlatform()->LoadAchievements());

    // Nothing else: the editor-only handles and the transport stay empty.
    size_t live = 0;
    for (const auto& member : members)
    {
        live += member.second.Valid() ? 1 : 0;
    }
    EXPECT_EQ(live, 2 + kSharedOrder.size() + kPlayerOrder.size());
    EXPECT_FALSE(root->GetTransport().Valid());
    EXPECT_FALSE(root->GetDebugManager().Valid());
    EXPECT_FALSE(root->GetSelectionManager().Valid());

    // Later requests find the same instance.
#ifndef TVR_EDITOR_BUILD
    EXPECT_TRUE(GetAppRoot().Equal(root));
#endif
    EXPECT_TRUE(GetPlayerRoot(true, 0).Equal(root));
    EXPECT_TRUE(GetPlayerRoot(false, 0).Equal(root));
}

TEST_F(AppRootTest, RegistryAnswersOnlyForRegisteredPools)
{
    const int pool = ObjectTracker::GetInstance()->CreatePool();
    EXPECT_FALSE(AppRoot::GetInstance(pool, false).Valid());
    EXPECT_FALSE(AppRoot::GetInstance(pool, true).Valid());
    AppRoot::DeleteInstance(pool);
    EXPECT_FALSE(AppRoot::IsInstanceValid(pool));

    // Init registers a bare instance; a later instance in the same pool replaces (and frees) it.
    Handle<AppRoot> first(ObjectTracker::CreateObject<AppRoot>(pool));
    EXPECT_TRUE(AppRoot::GetInstance(pool).Equal(first));
    EXPECT_EQ(first->GetMode(), AppRoot::Mode::None);
    const uint64_t firstID = first.GetUniqueID();
    first.Clear();
    Handle<AppRoot> second(ObjectTracker::CreateObject<AppRoot>(pool));
    EXPECT_FALSE(ObjectTracker::GetInstance()->IsValid(firstID));
    EXPECT_TRUE(AppRoot::GetInstance(pool).Equal(second));

    // A bare instance has no session manager or transport: its shutdown skips those steps.
    gReleased.clear();
    AppRoot::SetReleaseObserverForTesting(RecordRelease);
    second.Clear();
    AppRoot::DeleteInstance(pool);
    EXPECT_FALSE(AppRoot::IsInstanceValid(pool));
    EXPECT_TRUE(gReleased.empty());
}

TEST_F(AppRootTest, DeleteInstanceReleasesItsManagersAndAllowsARebuild)
{
    Handle<AppRoot> root = GetPlayerRoot(true, 0);
    ASSERT_TRUE(root.Valid());
    const int pool = root->GetPool();
    const uint64_t rootID = root.GetUniqueID();
    const uint64_t sceneManagerID = root->GetSceneManager().GetUniqueID();
    const uint64_t storageID = root->GetPackageStorage().GetUniqueID();
    root.Clear();

    AppRoot::DeleteInstance(pool);
    EXPECT_FALSE(AppRoot::IsInstanceValid(pool));
    EXPECT_FALSE(GetPlayerRoot(false, 0).Valid());
    EXPECT_FALSE(ObjectTracker::GetInstance()->IsValid(rootID));
    EXPECT_FALSE(ObjectTracker::GetInstance()->IsValid(sceneManagerID));
    EXPECT_FALSE(ObjectTracker::GetInstance()->IsValid(storageID));

    Handle<AppRoot> rebuilt = GetPlayerRoot(true, 0);
    ASSERT_TRUE(rebuilt.Valid());
    EXPECT_NE(rebuilt.GetUniqueID(), rootID);
    EXPECT_EQ(rebuilt->GetPool(), pool);
    EXPECT_TRUE(AppRoot::IsInstanceValid(pool));
    EXPECT_TRUE(rebuilt->GetSceneManager().Valid());
    EXPECT_EQ(rebuilt->GetMode(), AppRoot::Mode::Player);
}

TEST_F(AppRootTest, ShutdownReleasesInTheFixedOrderThenInReverseMemberOrder)
{
    Handle<AppRoot> root = GetPlayerRoot(true, 0);
    ASSERT_TRUE(root.Valid());
    const int pool = root->GetPool();

    auto members = MembersInOrder(*root);
    const std::vector<std::string> first = {"job manager", "scene manager", "asset database", "event manager"};
    std::vector<uint64_t> expected;
    for (const std::string& name : first)
    {
        expected.push_back(Member(members, name).GetUniqueID());
    }
    for (auto member = members.rbegin(); member != members.rend(); ++member)
    {
        bool early = false;
        for (const std::string& name : first)
        {
            early = early || member->first == name;
        }
        if (member->second.Valid() && !early)
        {
            expected.push_back(member->second.GetUniqueID());
        }
    }
    members.clear();
    root.Clear();

    gReleased.clear();
    AppRoot::SetReleaseObserverForTesting(RecordRelease);
    AppRoot::DeleteInstance(pool);
    AppRoot::SetReleaseObserverForTesting(nullptr);

    EXPECT_EQ(gReleased, expected);
    for (uint64_t id : expected)
    {
        EXPECT_FALSE(ObjectTracker::GetInstance()->IsValid(id));
    }
}

TEST_F(AppRootTest, CurrentPoolStackSelectsInstancesAndNeverCreatesOne)
{
    Handle<AppRoot> player = GetPlayerRoot(true, 0);
    ASSERT_TRUE(player.Valid());

    // A pool without an instance: empty handle, and nothing is made.
    const int empty = ObjectTracker::GetInstance()->CreatePool();
    const int poolCount = ObjectTracker::GetInstance()->GetPoolCount();
    PushCurrentPool(empty);
    EXPECT_FALSE(GetAppRoot().Valid());
    EXPECT_FALSE(AppRoot::IsInstanceValid(empty));
    EXPECT_EQ(ObjectTracker::GetInstance()->GetPoolCount(), poolCount);

    // A registered instance on top of the stack wins over player 0.
    const int other = ObjectTracker::GetInstance()->CreatePool();
    Handle<AppRoot> otherRoot(ObjectTracker::CreateObject<AppRoot>(other));
    PushCurrentPool(other);
    EXPECT_TRUE(GetAppRoot().Equal(otherRoot));
    PopCurrentPool();
    EXPECT_FALSE(GetAppRoot().Valid());
    PopCurrentPool();
    EXPECT_TRUE(GetAppRoot().Equal(player));

    // Popping an empty stack leaves it empty.
    PopCurrentPool();
    EXPECT_TRUE(GetAppRoot().Equal(player));

    otherRoot.Clear();
    AppRoot::DeleteInstance(other);
}

TEST_F(AppRootTest, PlayerPoolsAreMadeOncePerIndex)
{
    const int pool2 = GetPlayerPool(2);
    EXPECT_EQ(GetPlayerPool(2), pool2);
    EXPECT_GT(pool2, 0);
    EXPECT_NE(GetPlayerPool(3), pool2);
    EXPECT_NE(GetPlayerPool(0), pool2);
}

TEST_F(AppRootTest, PlayerIndexOutsideTheTableIsRefused)
{
    GetPlayerPool(0);
    GetPlayerPool(1);
    GetPlayerPool(2);
    GetPlayerPool(3);
    const int poolCount = ObjectTracker::GetInstance()->GetPoolCount();
    const bool editorBefore = AppRoot::IsInstanceValid(0);
    for (int player : {-1, 4, 100, INT_MIN, INT_MAX})
    {
        SCOPED_TRACE(player);
        Tvr::Test::LogCapture capture;
        EXPECT_EQ(GetPlayerPool(player), 0);
        EXPECT_FALSE(GetPlayerRoot(true, player).Valid());
        EXPECT_FALSE(GetEditorPlayerRoot(true, player).Valid());
        EXPECT_TRUE(capture.Contains("outside 0 to 3"));
        EXPECT_TRUE(capture.Errors().empty());
    }
    EXPECT_EQ(ObjectTracker::GetInstance()->GetPoolCount(), poolCount);
    EXPECT_EQ(AppRoot::IsInstanceValid(0), editorBefore);
    for (int player = 0; player < 4; ++player)
    {
        EXPECT_FALSE(AppRoot::IsInstanceValid(GetPlayerPool(player)));
    }
}

TEST_F(AppRootTest, LoopbackBusIsMadeOnFirstRequestAndItsClockOnlyMovesForward)
{
    // Only this test makes the shared bus, so in a process of its own it is not there yet.
    LoopbackBus* existing = GetExistingLoopbackBus();
    LoopbackBus* shared = GetSharedLoopbackBus();
    ASSERT_NE(shared, nullptr);
    EXPECT_TRUE(existing == nullptr || existing == shared);
    EXPECT_EQ(GetExistingLoopbackBus(), shared);
    EXPECT_EQ(GetSharedLoopbackBus(), shared);

    LoopbackBus bus;
    EXPECT_EQ(bus.GetCurrentTimeMs(), 0u);
    bus.SetCurrentTimeMs(100);
    bus.SetCurrentTimeMs(50);
    EXPECT_EQ(bus.GetCurrentTimeMs(), 100u);
    bus.SetCurrentTimeMs(UINT64_MAX);
    EXPECT_EQ(bus.GetCurrentTimeMs(), UINT64_MAX);
}

#ifdef TVR_EDITOR_BUILD
TEST_F(AppRootTest, EditorWithEmptyStackUsesPlayerZeroWhileItExistsElseItsOwnInstance)
{
    Handle<AppRoot> editor = GetAppRoot();
    ASSERT_TRUE(editor.Valid());
    EXPECT_EQ(editor->GetPool(), 0);
    EXPECT_EQ(editor->GetMode(), AppRoot::Mode::Editor);
    EXPECT_FALSE(GetPlayerRoot(false, 0).Valid());

    // One plain-file storage serves as both; the shared managers follow it; no physics, no session.
    ASSERT_TRUE(editor->GetPackageStorage().Valid());
    EXPECT_TRUE(editor->GetPackageStorage().Equal(editor->GetPlainFileStorage()));
    EXPECT_TRUE(editor->GetAssetDatabase()->GetStorage().Equal(editor->GetPackageStorage()));
    ExpectCreatedInOrder(*editor, kSharedOrder, SlotOf(editor->GetPackageStorage()));
    EXPECT_TRUE(editor->GetPlatform().Valid());
    EXPECT_FALSE(editor->GetPhysicsManager().Valid());
    EXPECT_FALSE(editor->GetSessionManager().Valid());
    EXPECT_FALSE(editor->GetSoundManager().Valid());

    Handle<AppRoot> player = GetPlayerRoot(true, 0);
    EXPECT_TRUE(GetAppRoot().Equal(player));
    player.Clear();
    AppRoot::DeleteInstance(GetPlayerPool(0));
    EXPECT_TRUE(GetAppRoot().Equal(editor));
}

TEST_F(AppRootTest, PlayInEditorInstanceSharesTheEditorsStorageAndWorkers)
{
    Handle<AppRoot> editor = GetEditorRoot(true);
    ASSERT_TRUE(editor.Valid());
    Handle<AppRoot> player = GetEditorPlayerRoot(true, 1);
    ASSERT_TRUE(player.Valid());
    EXPECT_EQ(player->GetPool(), GetPlayerPool(1));
    EXPECT_EQ(player->GetMode(), AppRoot::Mode::Player);
    EXPECT_TRUE(GetEditorPlayerRoot(true, 1).Equal(player));

    EXPECT_TRUE(player->GetPackageStorage().Equal(editor->GetPackageStorage()));
    EXPECT_TRUE(player->GetPlainFileStorage().Equal(editor->GetPackageStorage()));
    EXPECT_TRUE(player->GetJobManager().Equal(editor->GetJobManager()));
    EXPECT_TRUE(player->GetNetworkManager().Equal(editor->GetNetworkManager()));
    EXPECT_TRUE(player->GetSaveGameManager().Equal(editor->GetSaveGameManager()));

    // Its own scene and player managers, in its own pool, physics included.
    EXPECT_FALSE(player->GetSceneManager().Equal(editor->GetSceneManager()));
    EXPECT_EQ(player->GetSceneManager()->GetPool(), player->GetPool());
    EXPECT_TRUE(player->GetPhysicsManager().Valid());
    EXPECT_TRUE(player->GetNetworkSync()->GetSessionManager().Equal(player->GetSessionManager()));

    // Deleting the player leaves the editor's shared managers running.
    player.Clear();
    AppRoot::DeleteInstance(GetPlayerPool(1));
    EXPECT_TRUE(editor->GetJobManager().Valid());
    EXPECT_TRUE(editor->GetSaveGameManager().Valid());
}
#else
TEST_F(AppRootTest, PlayerBuildEditorSetupsOnlySetTheMode)
{
    Handle<AppRoot> editor = GetEditorRoot(true);
    ASSERT_TRUE(editor.Valid());
    EXPECT_EQ(editor->GetPool(), 0);
    EXPECT_EQ(editor->GetMode(), AppRoot::Mode::None);
    EXPECT_FALSE(editor->GetSceneManager().Valid());

    Handle<AppRoot> player = GetEditorPlayerRoot(true, 1);
    ASSERT_TRUE(player.Valid());
    EXPECT_EQ(player->GetMode(), AppRoot::Mode::Player);
    EXPECT_FALSE(player->GetSceneManager().Valid());
    EXPECT_FALSE(player->GetPackageStorage().Valid());
}
#endif
} // namespace
} // namespace Tvr

// The list of files read only in part: a write over one asks the host (refused without a host, or while held
// back, where the refusal is kept for the caller); a file read by two instances stays listed until both are gone.
TEST(DamagedFiles, WritesOverThemAskAndTheListOutlivesOneOfItsReaders)
{
    static int sAsked = 0;
    static bool sAnswer = false;
    sAsked = 0;
    Tvr::SetDamagedFileHandlers(nullptr, nullptr);
    const char* path = "/nowhere/Text Database.txt";
    const std::string described = "/nowhere/Text Database.txt is damaged; only its first 3 entries were read";
    Tvr::NoteDamagedFile(41, path, 3, "entries");
    EXPECT_EQ(described, Tvr::GetDamagedFileDescription(path));
    EXPECT_FALSE(Tvr::MayWriteOverDamagedFile(path)) << "nobody to ask";
    EXPECT_TRUE(Tvr::MayWriteOverDamagedFile("/nowhere/other.txt"));

    Tvr::SetDamagedFileHandlers(nullptr,
                                [](const char*, const char* description, bool unattended)
                                {
                                    ++sAsked;
                                    EXPECT_STREQ("/nowhere/Text Database.txt is damaged; only its first 3 entries "
                                                 "were read",
                                                 description);
                                    return sAnswer && !unattended;
                                });
    Tvr::HoldBackDamagedFileQuestions(true);
    sAnswer = true;
    EXPECT_FALSE(Tvr::MayWriteOverDamagedFile(path));
    Tvr::HoldBackDamagedFileQuestions(false);
    EXPECT_EQ((std::vector<std::string>{described}), Tvr::TakeDamagedFileRefusals());
    sAnswer = false;
    EXPECT_FALSE(Tvr::MayWriteOverDamagedFile(path));
    EXPECT_TRUE(Tvr::TakeDamagedFileRefusals().empty()) << "kept only while held back";

    // A second instance reads it so too (a game played in the editor); its end keeps the file listed.
    Tvr::NoteDamagedFile(42, path, 3, "entries");
    Tvr::ForgetDamagedFilesOf(42);
    EXPECT_EQ(described, Tvr::GetDamagedFileDescription(path));
    sAnswer = true;
    EXPECT_TRUE(Tvr::MayWriteOverDamagedFile(path));
    EXPECT_EQ("", Tvr::GetDamagedFileDescription(path)) << "agreed once, the file is off the list";
    EXPECT_EQ(3, sAsked);

    Tvr::NoteDamagedFile(41, path, 3, "entries");
    Tvr::ForgetDamagedFilesOf(41);
    EXPECT_EQ("", Tvr::GetDamagedFileDescription(path));
    // Damage said in its reader's own words is listed the same way.
    Tvr::NoteDamagedFile(41, path, std::string(path) + " is damaged: a byte in line 2 is not text");
    EXPECT_EQ(std::string(path) + " is damaged: a byte in line 2 is not text", Tvr::GetDamagedFileDescription(path));
    Tvr::NoteWholeFile(path);
    EXPECT_EQ("", Tvr::GetDamagedFileDescription(path));
    Tvr::SetDamagedFileHandlers(nullptr, nullptr);
}
