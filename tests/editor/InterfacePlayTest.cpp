// Playing the game inside the editor through the editor interface, driven by the editor's frame step:
// players made, run, paused, stepped, heard and disposed; the multiplayer settings and player 0's session;
// the profile frames; then the stage tool, the stage view and the host's callback slots.
#include "editor/engine_ext/Editor.h"
#include "editor/engine_ext/EditorFrame.h"
#include "editor/engine_ext/SocketTransport.h"
#include "editor/interface/EditorInterface.h"
#include "editor/undo/UndoManager.h"
#include "engine/app/AppRoot.h"
#include "engine/app/FileProblems.h"
#include "engine/core/DebugManager.h"
#include "engine/core/TimeManager.h"
#include "engine/game/CameraManager.h"
#include "engine/game/Device.h"
#include "engine/game/InputManager.h"
#include "engine/game/Project.h"
#include "engine/network/LoopbackTransport.h"
#include "engine/network/SessionManager.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/setup/AppRootSetup.h"
#include "engine/sound/SoundDevice.h"
#include "engine/sound/SoundManager.h"
#include "tests/support/SceneBuilder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace Tvr::Test
{
namespace
{
// An output that only remembers whether it was halted, and for which sound manager it streams.
class RecordingSoundDevice : public SoundDevice
{
public:
    // The list is a function-local static, built on first use, and holds bare pointers without
    // owning them. The constructor adds each device and the destructor removes it, so a test can
    // walk the devices made through the factory without knowing who holds them.
    static std::vector<RecordingSoundDevice*>& Live()
    {
        static std::vector<RecordingSoundDevice*> devices;
        return devices;
    }
    RecordingSoundDevice() { Live().push_back(this); }
    // Without this removal, a device destroyed along with its player would leave a dangling
    // pointer for the next walk over the list.
    ~RecordingSoundDevice() override { std::erase(Live(), this); }
    // The rate, channel and mix arguments are dropped, so no sound is ever pulled. Only the user
    // pointer is kept, because it is the one thing that ties a device to its player.
    bool Start(int, int, MixFunction, void* user) override
    {
        mUser = user;
        mStatus = Status::Playing;
        return true;
    }
    void Stop() override { mStatus = Status::Stopped; }
    void Pause() override { mStatus = Status::Paused; }
    void Resume() override { mStatus = Status::Playing; }
    Status GetStatus() const override { return mStatus; }

    // Null until Start runs. The audibility test compares it with the address of a player's sound
    // manager, so a device can be matched only when that same address was handed to Start.
    void* mUser = nullptr;
    Status mStatus = Status::Stopped;
};

// The callback that raises this captures nothing, so the count has to live outside the test. It
// outlasts a test within one process, hence the reset to 0 before use.
int sPauseCalls = 0;

// Each test gets a new editor instance in pool 0, whose current scene holds one object named
// "Hero". Finding that name again in a player's scene is how the tests tell that the scene was
// carried over into the game.
class InterfacePlayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Dropping instance 0 first keeps scenes, tools and settings of an earlier test in the
        // same process from reaching this one.
        AppRoot::DeleteInstance(0);
        mRoot = GetEditorRoot(true);
        InstallEditorInterface(mRoot);
        mScene = MakeCurrentScene(mRoot);
        Handle<GameObject> hero(ObjectTracker::CreateObject<GameObject>(mRoot->GetPool()));
        hero->GetName()->Set("Hero");
        mScene->AddObject(hero);
        // Process id and test name together keep test processes running side by side out of each
        // other's files. Process 1234 running BadRequestsChangeNothing gets
        // "tvr-play-1234-BadRequestsChangeNothing".
        mFolder =
            std::filesystem::temp_directory_path() / ("tvr-play-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(mFolder);
        // Only the path is made here, not the file. The tests pass it to the start calls, which
        // save the editor's scene there for the player to load.
        mPath = (mFolder / "playerScene.sne").string();
    }
    void TearDown() override
    {
        // The callbacks are set through free functions rather than on an object of the fixture, so
        // a test that stops early on an ASSERT would otherwise leave its lambdas in place for the
        // next one.
        SetPausePlayerCallback(nullptr);
        SetProgressCallbacks(nullptr, nullptr, nullptr);
        // All four player slots are cleared, running or not, since a failed ASSERT skips the
        // test's own DisposePlayer. The players go before the editor instance they were started
        // from.
        for (int player = 0; player < 4; ++player)
        {
            AppRoot::DeleteInstance(GetPlayerPool(player));
        }
        // The fixture's handles let go before instance 0 is deleted, so none of them outlives the
        // instance it refers to.
        mScene = Handle<Scene>();
        mRoot = Handle<AppRoot>();
        AppRoot::DeleteInstance(0);
        std::filesystem::remove_all(mFolder);
    }

    static Handle<AppRoot> Player(int index) { return GetEditorPlayerRoot(false, index); }
    // The root is used unchecked, so the index must name a running player. That is why tests
    // assert IsPlayerInstanceRunning before they look into a player's scene.
    static Handle<Scene> PlayerScene(int index) { return Player(index)->GetSceneManager()->GetCurrentScene(); }
    // Game time in quarter seconds: an advancing frame moves a fixed quarter second, a paused one none.
    static void Fix(int index) { Player(index)->GetTimeManager()->SetFixedDelta(0.25f); }
    // Turns game time back into a count of advancing frames: 0.75 seconds times 4 gives 3, and
    // lround absorbs small float errors. The count is right only if the quarter-second delta was
    // set before the player's first frame.
    static int Frames(int index)
    {
        return static_cast<int>(std::lround(Player(index)->GetTimeManager()->SecondsSinceStart() * 4.0f));
    }

    Handle<AppRoot> mRoot;
    Handle<Scene> mScene;
    std::filesystem::path mFolder;
    std::string mPath;
};
} // namespace

TEST_F(InterfacePlayTest, PlayStopAndPlayAgainReuseThePoolWithAFreshInstance)
{
    // The pool number is known before the player exists. It must differ from 0, the editor's own
    // pool, and the later checks expect each play to land in this same pool.
    const int32_t pool = GetPlayerInstancePool(0);
    EXPECT_NE(0, pool);
    EXPECT_FALSE(IsPlayerInstanceRunning(0));
    EXPECT_FALSE(IsPlayerInstanceCurrent());

    // Pausing with nothing playing sets up the next check: a pause requested earlier must not
    // carry into a new play.
    PausePlayer();
    StartPlayer(mPath.c_str());
    EXPECT_FALSE(IsPlayerPaused()) << "play starts running";
    ASSERT_TRUE(IsPlayerInstanceRunning(0));
    EXPECT_TRUE(IsPlayerInstanceCurrent());
    EXPECT_EQ(pool, Player(0)->GetPool());
    ASSERT_TRUE(PlayerScene(0).Valid());
    Handle<GameObject> hero = FindObjectNamed(PlayerScene(0), "Hero");
    ASSERT_TRUE(hero.Valid()) << "the player runs the editor's scene from the file saved for play";
    // The object has the same name as the editor's but lives in the player's pool, which shows it
    // is a loaded copy and not the editor's object.
    EXPECT_EQ(pool, hero->GetPool());
    // Edits during play land in the player's copy, with no undo step in the editor's history.
    const int32_t steps = mRoot->GetUndoManager()->GetCheckpointCount();
    // The call takes only an object id, so the current instance decides whose object moves. While
    // player 0 is current, that is the player's copy at (50, 60), and the editor's Hero stays at
    // zero.
    SetObjectTransform(hero->GetUniqueID(), 50.0f, 60.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_EQ(Vector2(50, 60), hero->GetPosition());
    EXPECT_EQ(Vector2::ZERO, FindObjectNamed(mScene, "Hero")->GetPosition());
    EXPECT_EQ(steps, mRoot->GetUndoManager()->GetCheckpointCount());
    // The new name marks this play's copy. After the second start, "Hero" must be found and
    // "Changed" must not, which shows that nothing of the first play survived in the reused pool.
    hero->GetName()->Set("Changed");
    // The handle is released before the player is disposed, so it does not hold on to an object of
    // an instance that is going away.
    hero = Handle<GameObject>();
    RunEditorFrame();

    // Disposing while paused checks that the end of play clears the pause too, and hands the
    // current instance back to the editor.
    PausePlayer();
    DisposePlayer();
    EXPECT_FALSE(IsPlayerInstanceRunning(0));
    EXPECT_FALSE(IsPlayerInstanceCurrent());
    EXPECT_FALSE(IsPlayerPaused());
    EXPECT_TRUE(FindCurrentAppRoot().Equal(mRoot));

    StartPlayer(mPath.c_str());
    ASSERT_TRUE(IsPlayerInstanceRunning(0));
    EXPECT_EQ(pool, Player(0)->GetPool());
    EXPECT_EQ(pool, GetPlayerInstancePool(0));
    EXPECT_TRUE(FindObjectNamed(PlayerScene(0), "Hero").Valid());
    EXPECT_FALSE(FindObjectNamed(PlayerScene(0), "Changed").Valid());
    DisposePlayer();
}

// A file read only in part by the editor, and read so again by the game played in it, stays listed when the
// game stops: the editor still holds what it read, so a write over the file still needs the author's word. A
// file only the game read goes off the list with it.
TEST_F(InterfacePlayTest, AStoppedGameLeavesTheDamagedFilesTheEditorHoldsListed)
{
    const std::string both = (mFolder / "Text Database.txt").string();
    const std::string gameOnly = (mFolder / "Waves.aset").string();
    // This note is made for the editor's pool. The same path is noted again below for the player's
    // pool, so the file has two holders and only one of them goes away with the game.
    NoteDamagedFile(mRoot->GetPool(), both.c_str(), 3, "entries");
    StartPlayer(mPath.c_str());
    ASSERT_TRUE(IsPlayerInstanceRunning(0));
    // If both pools were the same, the notes would share one holder and the checks after the stop
    // would prove nothing.
    ASSERT_NE(mRoot->GetPool(), Player(0)->GetPool());
    // As the game's readers say it when they load the files.
    NoteDamagedFile(Player(0)->GetPool(), both.c_str(), 3, "entries");
    NoteDamagedFile(Player(0)->GetPool(), gameOnly.c_str(), 1, "sound paths");
    RunEditorFrame();
    PausePlayer();
    DisposePlayer();
    ASSERT_FALSE(IsPlayerInstanceRunning(0));
    // The text is put together from the noted path, the count 3 and the word "entries". For a path
    // that is not listed the description is an empty string.
    EXPECT_EQ(both + " is damaged; only its first 3 entries were read", GetDamagedFileDescription(both.c_str()));
    EXPECT_EQ("", GetDamagedFileDescription(gameOnly.c_str()));
    NoteWholeFile(both.c_str());
}

TEST_F(InterfacePlayTest, BadRequestsChangeNothing)
{
    // Stop with nothing playing, and indexes outside 0 to 3: the editor instance (pool 0) stays.
    DisposePlayer();
    // -1 and 4 are the nearest values outside the valid range, and 1000 lies far beyond it.
    for (const int32_t index : {-1, 4, 1000})
    {
        SCOPED_TRACE(index);
        StartPlayerInstance(index, mPath.c_str());
        DisposePlayerInstance(index);
        SetPlayerInstanceWindowSize(index, 640, 480);
        EXPECT_FALSE(IsPlayerInstanceRunning(index));
        // The answer for a bad index is -1 and not 0, since 0 is a real pool, the editor's, and a
        // caller could act on it by mistake.
        EXPECT_EQ(-1, GetPlayerInstancePool(index));
    }
    EXPECT_TRUE(AppRoot::GetInstance(0).Equal(mRoot));
    EXPECT_TRUE(FindObjectNamed(mScene, "Hero").Valid());

    // No scene to save: the game starts empty rather than with what an earlier play left at the path.
    StartPlayer(mPath.c_str());
    DisposePlayer();
    // The play just ended has left a file containing Hero at this path. With no scene selected
    // there is nothing to write over it, so a start that simply loaded the path would bring Hero
    // back.
    mRoot->GetSceneManager()->SelectScene(Handle<SceneAsset>());
    ASSERT_FALSE(mRoot->GetSceneManager()->GetCurrentScene().Valid());
    StartPlayer(mPath.c_str());
    ASSERT_TRUE(IsPlayerInstanceRunning(0));
    EXPECT_FALSE(PlayerScene(0).Valid());
    RunEditorFrame();
    DisposePlayer();
    // A null path still starts the player.
    StartPlayer(nullptr);
    EXPECT_TRUE(IsPlayerInstanceRunning(0));
    DisposePlayer();

    // Without an editor instance nothing starts.
    mScene = Handle<Scene>();
    mRoot = Handle<AppRoot>();
    AppRoot::DeleteInstance(0);
    StartPlayer(mPath.c_str());
    EXPECT_FALSE(IsPlayerInstanceRunning(0));
    // With neither editor nor player present, pause and step requests must leave no paused state
    // behind.
    PausePlayer();
    StepPlayer();
    EXPECT_FALSE(IsPlayerPaused());
}

TEST_F(InterfacePlayTest, PauseAndStepsAdvanceEveryPlayerOneFrameAtATime)
{
    StartPlayer(mPath.c_str());
    StartPlayerInstance(1, mPath.c_str());
    ASSERT_TRUE(IsPlayerInstanceRunning(1));
    EXPECT_TRUE(FindObjectNamed(PlayerScene(1), "Hero").Valid());
    EXPECT_TRUE(IsPlayerInstanceCurrent()) << "player 0 stays the current instance";
    // The delta is set after the start and before the first frame, so that every frame counted
    // below adds exactly a quarter second.
    Fix(0);
    Fix(1);
    auto frames = [&] { return std::vector<int>{Frames(0), Frames(1)}; };
    RunEditorFrame();
    const std::vector<int> start = frames();
    EXPECT_EQ(start, (std::vector<int>{1, 1}));

    PausePlayer();
    EXPECT_TRUE(IsPlayerPaused());
    RunEditorFrame();
    EXPECT_EQ(start, frames());
    // Both requests fall before the same frame. The first frame uses them up and moves the count
    // from 1 to 2; the second finds no request left and stays at 2.
    StepPlayer();
    StepPlayer();
    RunEditorFrame();
    RunEditorFrame();
    EXPECT_EQ((std::vector<int>{2, 2}), frames()) << "two step requests before a frame make one step";

    // A step asked for while running is used by the next frame and not kept for a later pause.
    ResumePlayer();
    StepPlayer();
    RunEditorFrame();
    // The running frame brought the count to 3. If the step request had outlived it, this paused
    // frame would make it 4.
    PausePlayer();
    RunEditorFrame();
    EXPECT_EQ((std::vector<int>{3, 3}), frames());

    DisposePlayerInstance(1);
    EXPECT_FALSE(IsPlayerInstanceRunning(1));
    EXPECT_TRUE(IsPlayerInstanceRunning(0));
    EXPECT_TRUE(IsPlayerPaused()) << "closing an extra player leaves the pause alone";
    DisposePlayer();
}

TEST_F(InterfacePlayTest, OnlyTheChosenPlayerIsHeard)
{
    // The factory has to be in place while the players start, as that is when their devices are
    // made. It is cleared straight after the loop, so later players do not get recording devices,
    // while those already made stay in use.
    SoundDevice::SetFactory([]() -> SoundDevice* { return new RecordingSoundDevice(); });
    for (const int index : {0, 1, 2})
    {
        StartPlayerInstance(index, mPath.c_str());
    }
    SoundDevice::SetFactory(nullptr);
    auto status = [](int index)
    {
        for (RecordingSoundDevice* device : RecordingSoundDevice::Live())
        {
            if (device->mUser == Player(index)->GetSoundManager().Get())
            {
                return device->mStatus;
            }
        }
        // A player without a device reads as Stopped. No expectation below accepts that, so a
        // missing device fails the test instead of passing for a silent one.
        return SoundDevice::Status::Stopped;
    };
    using Status = SoundDevice::Status;
    SetAudiblePlayerInstance(2);
    EXPECT_EQ((std::vector<Status>{Status::Paused, Status::Paused, Status::Playing}),
              (std::vector<Status>{status(0), status(1), status(2)}));
    SetAudiblePlayerInstance(0);
    EXPECT_EQ((std::vector<Status>{Status::Playing, Status::Paused, Status::Paused}),
              (std::vector<Status>{status(0), status(1), status(2)}));
    // Index -1 chooses nobody, so every player is paused, including player 0, which was heard
    // until now.
    SetAudiblePlayerInstance(-1);
    EXPECT_EQ((std::vector<Status>{Status::Paused, Status::Paused, Status::Paused}),
              (std::vector<Status>{status(0), status(1), status(2)}));
}

TEST_F(InterfacePlayTest, WindowSizesReachTheNamedPlayers)
{
    StartPlayer(mPath.c_str());
    StartPlayerInstance(2, mPath.c_str());
    auto size = [](const Handle<AppRoot>& root) { return root->GetDevice()->GetWindowSize(); };
    SetPlayerInstanceWindowSize(2, 320, 200);
    EXPECT_EQ(Vector2(320, 200), size(Player(2)));
    SetPlayerInstanceWindowSize(0, 800, 600);
    EXPECT_EQ(Vector2(800, 600), size(Player(0)));
    EXPECT_EQ(Vector2(320, 200), size(Player(2)));
    // One bad side refuses the whole size: the valid height of 100 is not taken either, and 320 by
    // 200 stays.
    SetPlayerInstanceWindowSize(2, -5, 100);
    EXPECT_EQ(Vector2(320, 200), size(Player(2)));
    // A player that does not run gets no instance made for the size.
    SetPlayerInstanceWindowSize(3, 100, 100);
    EXPECT_FALSE(IsPlayerInstanceRunning(3));
}

TEST_F(InterfacePlayTest, MultiplayerSettingsLiveInTheEditorAndTakeEffectAtTheNextStart)
{
    EXPECT_EQ(0, GetMultiplayerTestMode());
    StartPlayer(mPath.c_str());
    SetMultiplayerTestMode(1);
    // A value outside the modes is ignored rather than clamped or reset, so the 1 set just before
    // remains.
    SetMultiplayerTestMode(2);
    EXPECT_EQ(1, GetMultiplayerTestMode()) << "only 0 and 1 are modes";
    // The mode changed after this player had started, so it still has its loopback transport. The
    // cast gives null for any other transport type, which is what the check relies on.
    EXPECT_NE(nullptr, dynamic_cast<LoopbackTransport*>(Player(0)->GetTransport().Get()));
    DisposePlayer();
    StartPlayer(mPath.c_str());
    EXPECT_NE(nullptr, dynamic_cast<SocketTransport*>(Player(0)->GetTransport().Get()));
    DisposePlayer();
    SetMultiplayerTestMode(0);

    SetEditorPlaytestPeerEndpoint("192.168.1.20:27015");
    EXPECT_STREQ("192.168.1.20:27015", GetEditorPlaytestPeerEndpoint());
    EXPECT_STREQ("192.168.1.20:27015", mRoot->GetProject()->GetEditorPlaytestPeerEndpoint());
    // Null is taken as an empty endpoint, so readers get an empty string back and not a null
    // pointer.
    SetEditorPlaytestPeerEndpoint(nullptr);
    EXPECT_STREQ("", GetEditorPlaytestPeerEndpoint());

    mScene = Handle<Scene>();
    mRoot = Handle<AppRoot>();
    AppRoot::DeleteInstance(0);
    // With no editor instance there is nowhere to store the settings. The setters must do nothing,
    // and the getters answer with the defaults, 0 and an empty string.
    SetMultiplayerTestMode(1);
    SetEditorPlaytestPeerEndpoint("10.0.0.1:1");
    EXPECT_EQ(0, GetMultiplayerTestMode());
    EXPECT_STREQ("", GetEditorPlaytestPeerEndpoint());
}

TEST_F(InterfacePlayTest, PlayerZerosSessionStatusFollowsItsRoleOnTheLoopbackBus)
{
    EXPECT_EQ(0, GetPlayerSessionStatus());
    StartPlayer(mPath.c_str());
    StartPlayerInstance(1, mPath.c_str());
    EXPECT_EQ(0, GetPlayerSessionStatus());
    Handle<SessionManager> first = Player(0)->GetSessionManager();
    Handle<SessionManager> second = Player(1)->GetSessionManager();
    // The status moves from 0 to 1 as soon as hosting succeeds and back to 0 when the session
    // ends, with no frame in between.
    ASSERT_TRUE(first->Host(31870));
    EXPECT_EQ(1, GetPlayerSessionStatus());
    first->EndSession();
    EXPECT_EQ(0, GetPlayerSessionStatus());

    ASSERT_TRUE(second->Host(31871));
    // The join target is text naming the port the second player hosts on. It differs from the port
    // of the session that has just ended, so that one cannot be what is joined.
    ASSERT_TRUE(first->Join("31871"));
    // Joining needs frames to pass messages between the two players. The loop ends early once the
    // status is 2, and the limit of 100 turns a join that never completes into a failed check
    // instead of a hang.
    for (int frame = 0; frame < 100 && GetPlayerSessionStatus() != 2; ++frame)
    {
        RunEditorFrame();
    }
    EXPECT_EQ(2, GetPlayerSessionStatus());
    // These handles point into the players' instances, so they are released before player 0 is
    // disposed.
    first = Handle<SessionManager>();
    second = Handle<SessionManager>();
    DisposePlayer();
    EXPECT_EQ(0, GetPlayerSessionStatus());
}

TEST_F(InterfacePlayTest, ProfilerKeepsTheLastThreeHundredFrames)
{
    // Null and -1 are values a successful call cannot leave behind, so the checks below show that
    // both outputs were really written.
    const ProfileSample* samples = nullptr;
    int32_t count = -1;
    StartPlayer(mPath.c_str());
    EXPECT_EQ(0, GetProfilerFrameCount());
    // 420 frames are 120 more than the window holds, so the count must stop at 300 instead of
    // following the number of frames.
    for (int frame = 0; frame < 420; ++frame)
    {
        RunEditorFrame();
    }
    EXPECT_EQ(300, GetProfilerFrameCount());
    // Valid indexes run from 0 to 299, so this asks for the last one. The refused -1 and 300
    // further down are its nearest neighbours outside the range.
    GetProfilerFrameSamples(299, samples, count);
    ASSERT_NE(nullptr, samples);
    ASSERT_GT(count, 0);
    EXPECT_LE(samples[0].mStart, samples[0].mEnd);

    // A frame outside the window leaves the outputs alone.
    const ProfileSample* const before = samples;
    for (const int32_t frame : {-1, 300})
    {
        GetProfilerFrameSamples(frame, samples, count);
        EXPECT_EQ(before, samples);
    }
    DisposePlayer();
}

/* Stage tool, view and callbacks */

TEST_F(InterfacePlayTest, ToolSettersChooseTheStageToolOnlyInTheEditorInstance)
{
    // Selection, value 0, comes last so that it has to switch back from the mask tool's 4 and
    // cannot pass merely by matching a starting value.
    const std::vector<std::pair<void (*)(), int32_t>> tools = {
        {&SetRegionTool, 1}, {&SetTextBoxTool, 2}, {&SetZoomTool, 3}, {&SetMaskTool, 4}, {&SetSelectionTool, 0}};
    for (const auto& [set, value] : tools)
    {
        set();
        EXPECT_EQ(value, GetEditorTool());
    }

    // Leaving the region tool drops the half-drawn region from the scene.
    SetRegionTool();
    // Mouse events take window coordinates, so the stage point (10, 10) is converted first.
    const Vector2 at = mRoot->GetCameraManager()->StageSpaceToWindowSpace(Vector2(10, 10));
    mRoot->GetInputManager()->MouseDownEvent(at.x, at.y, 0);
    // Press and release are only queued input until the frame below runs, and after it the region
    // under construction is expected to exist.
    mRoot->GetInputManager()->MouseUpEvent(at.x, at.y, false, 0);
    RunEditorFrame();
    Handle<GameObject> region = mRoot->GetEditor()->GetRegionUnderConstruction();
    ASSERT_TRUE(region.Valid());
    ASSERT_TRUE(region->GetScene().Valid());
    // The test's own handle still refers to the region after the tool change, so it can be asked
    // for its scene, which must now be empty.
    SetSelectionTool();
    EXPECT_FALSE(region->GetScene().Valid());

    // The zoom tool chosen again with key 45 held resets zoom and pan although the tool stays.
    Handle<CameraManager> camera = mRoot->GetCameraManager();
    SetZoomTool();
    SetStageZoom(2.5);
    // The pan is set after the zoom because SetStageZoom also puts the pan back to zero, as the
    // stage view test checks.
    camera->SetPan(Vector2(40, 30));
    ASSERT_FLOAT_EQ(2.5f, camera->GetZoom());
    // Keys are passed as a bit mask. Bit 45 does not fit in 32 bits, so the 1 has to be widened to
    // 64 bits before the shift.
    mRoot->GetInputManager()->KeyDownEvent(uint64_t{1} << 45);
    SetZoomTool();
    // The key is released again so that it does not count as held in later tool changes.
    mRoot->GetInputManager()->KeyUpEvent(uint64_t{1} << 45);
    EXPECT_FLOAT_EQ(1.0f, camera->GetZoom());
    EXPECT_EQ(Vector2::ZERO, camera->GetPan());

    // During play the player's instance has no stage tool: nothing changes.
    StartPlayer(mPath.c_str());
    EXPECT_EQ(-1, GetEditorTool());
    SetRegionTool();
    SetStageZoom(3.0);
    // The editor's own tool is read directly, since GetEditorTool answers -1 during play. It is
    // still the zoom tool's 3 and the zoom is still 1, so neither call reached the editor behind
    // the player.
    EXPECT_EQ(3, mRoot->GetEditor()->GetTool());
    EXPECT_FLOAT_EQ(1.0f, camera->GetZoom());
    DisposePlayer();
    EXPECT_EQ(3, GetEditorTool());
}

TEST_F(InterfacePlayTest, StageViewSettingsGoToTheProject)
{
    Handle<CameraManager> camera = mRoot->GetCameraManager();
    SetStageZoom(2.0);
    // Zero, negative, not-a-number and infinite zooms are refused, and so is 1e300, which is
    // finite as a double but far beyond the range of a float.
    for (const double zoom : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity(), 1e300})
    {
        // The pan is set anew in every round, because each call brings it back to zero even when
        // the zoom itself is refused and stays at 2.
        camera->SetPan(Vector2(5, 5));
        SetStageZoom(zoom);
        EXPECT_FLOAT_EQ(2.0f, camera->GetZoom()) << zoom;
        EXPECT_EQ(Vector2::ZERO, camera->GetPan()) << zoom;
    }

    Handle<Project> project = mRoot->GetProject();
    SetGridVisible(true);
    SetRulerVisible(true);
    EXPECT_TRUE(project->GetGridVisible() && project->GetRulersVisible());
    SetGridVisible(false);
    EXPECT_FALSE(project->GetGridVisible());
    EXPECT_TRUE(project->GetRulersVisible());

    SetViewportSize(1280, 720);
    EXPECT_EQ(Vector2(1280, 720), project->GetViewportSize());
    // One bad side is enough to refuse a viewport size: the first call has a zero width, the
    // second a negative height.
    SetViewportSize(0, 720);
    SetViewportSize(1280, -1);
    EXPECT_EQ(Vector2(1280, 720), project->GetViewportSize());

    const uint32_t frame = GetCurrentFrameNumber();
    RunEditorFrame();
    EXPECT_EQ(frame + 1, GetCurrentFrameNumber());
    mRoot->GetInputManager()->SetMouseInStage(true);
    EXPECT_TRUE(IsMouseInStage());
}

TEST_F(InterfacePlayTest, ABreakInThePlayerPausesItThroughTheShellsCallback)
{
    sPauseCalls = 0;
    SetPausePlayerCallback(
        []
        {
            // The callback does the pausing itself, in the host's role, and counts its calls so
            // that the test can tell one break from two.
            ++sPauseCalls;
            if (!IsPlayerPaused())
            {
                PausePlayer();
            }
        });
    StartPlayer(mPath.c_str());
    Fix(0);
    RunEditorFrame();
    ASSERT_TRUE(Player(0)->GetDebugManager().Valid());
    Player(0)->GetDebugManager()->Break();
    // No frame has run since Break, so the callback must have been called from within it.
    EXPECT_EQ(1, sPauseCalls);
    EXPECT_TRUE(IsPlayerPaused());
    const int frames = Frames(0);
    RunEditorFrame();
    EXPECT_EQ(frames, Frames(0));

    SetPausePlayerCallback(nullptr);
    // With the slot empty a break must still be harmless to call, and the count staying at 1 shows
    // that the old callback is no longer held.
    Player(0)->GetDebugManager()->Break();
    EXPECT_EQ(1, sPauseCalls);
    DisposePlayer();
}

namespace
{
// The progress callbacks capture nothing, so their record is kept at namespace scope and cleared
// at the start of the test.
std::vector<std::string> sProgress;
}

TEST_F(InterfacePlayTest, ProgressOfAJobReachesTheShellOncePerFrameAlsoDuringPlay)
{
    sProgress.clear();
    // All three callbacks write into one list, so the final comparison checks their order as well
    // as their number. The fraction is not recorded, only the text.
    SetProgressCallbacks([](const char* title) { sProgress.push_back(std::string("begin ") + title); },
                         [](const char* text, double) { sProgress.push_back(text); },
                         [] { sProgress.push_back("end"); });
    StartPlayer(mPath.c_str());
    Handle<Editor> editor = mRoot->GetEditor();
    editor->BeginProgress("Compressing Flipbook");
    // Three updates arrive before a single frame, so only the latest, "three", may reach the
    // callback; "one" and "two" are replaced unseen.
    editor->SetProgress("one", 0.2f);
    editor->SetProgress("two", 0.4f);
    editor->SetProgress("three", 0.6f);
    RunEditorFrame();
    editor->EndProgress();
    RunEditorFrame();
    // One more frame after the end was reported shows that "end" is not sent a second time.
    RunEditorFrame();
    EXPECT_EQ((std::vector<std::string>{"begin Compressing Flipbook", "three", "end"}), sProgress);
    DisposePlayer();
}

TEST_F(InterfacePlayTest, HostCallbackSlotsAnswerNothingWhenEmpty)
{
    EXPECT_EQ(nullptr, GetNotarizeCallback());
    EXPECT_EQ(0, GetSigningIdentityCount());
    EXPECT_STREQ("", GetSigningIdentityName(0));

    SetNotarizeCallback([](const char*, const char*) { return true; });
    ASSERT_NE(nullptr, GetNotarizeCallback());
    EXPECT_TRUE(GetNotarizeCallback()("game.app", "profile"));
    // The count says 2, but the name callback returns null for index 1. That null must come out as
    // an empty string, just like the indexes 2 and -1 outside the count.
    SetSigningIdentityCallbacks([] { return int32_t{2}; },
                                [](int32_t index) -> const char* { return index == 0 ? "Developer A" : nullptr; });
    EXPECT_EQ(2, GetSigningIdentityCount());
    EXPECT_STREQ("Developer A", GetSigningIdentityName(0));
    EXPECT_STREQ("", GetSigningIdentityName(1));
    EXPECT_STREQ("", GetSigningIdentityName(2));
    EXPECT_STREQ("", GetSigningIdentityName(-1));

    // The teardown clears only the pause and progress callbacks, so these slots have to be emptied
    // here, which also checks that they return to their empty answers.
    SetNotarizeCallback(nullptr);
    SetSigningIdentityCallbacks(nullptr, nullptr);
    EXPECT_EQ(nullptr, GetNotarizeCallback());
    EXPECT_EQ(0, GetSigningIdentityCount());
}
} // namespace Tvr::Test
