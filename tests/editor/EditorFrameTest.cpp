// The editor's engine instances and its frame step: the editor instance on demand, play-in-editor players
// with their own, shared and copied managers, and RunEditorFrame's pause, step and player order.
#include "editor/engine_ext/EditorFrame.h"
#include "engine/app/AppRoot.h"
#include "engine/app/LoopbackBus.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/JobManager.h"
#include "engine/core/TimeManager.h"
#include "engine/game/InputManager.h"
#include "engine/game/Project.h"
#include "engine/game/SaveGameManager.h"
#include "engine/network/LoopbackTransport.h"
#include "engine/network/NetworkManager.h"
#include "engine/network/SessionManager.h"
#include "engine/setup/AppRootSetup.h"
#include "engine/setup/HostInterface.h"
#include "tests/support/SceneBuilder.h"

#include <gtest/gtest.h>

using Tvr::AppRoot;
using Tvr::Handle;

namespace
{
// Runs whole editor frames and reads off how far the clock of an engine instance moved. The
// fixture puts three hooks over the static pause flag, step count and key-call count, so a test
// scripts pause and step by writing those variables before a frame. Elapsed time is turned into a
// frame count, which holds once an instance has been given the fixed quarter-second delta.
// Instances are found by pool number and outlive a test unless deleted, so a test starts with the
// editor's pool empty and ends by deleting the player pools and then the editor's.
bool sPaused = false;
int sPendingSteps = 0;
int sStageKeyCalls = 0;

class EditorFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Earlier suites may have made the editor instance through the host interface.
        AppRoot::DeleteInstance(0);
        sPaused = false;
        sPendingSteps = 0;
        sStageKeyCalls = 0;
        Tvr::EditorFrameHooks hooks;
        // The hooks work on statics and capture nothing, so they hold no pointer into a fixture
        // that is gone after the test.
        hooks.handleStageKeys = [] { ++sStageKeyCalls; };
        hooks.isPlayPaused = [] { return sPaused; };
        // Uses up one step per call: with sPendingSteps at 1 the first call lowers it to 0 and
        // returns true, the next returns false. The count cannot drop below zero.
        hooks.consumePendingStep = []
        {
            if (sPendingSteps < 1)
            {
                return false;
            }
            --sPendingSteps;
            return true;
        };
        Tvr::SetEditorFrameHooks(hooks);
    }
    void TearDown() override
    {
        Tvr::SetEditorFrameHooks({});
        // Goes through the four player numbers whether or not the test made them. Players go
        // before the editor in pool 0, whose storage, job, network and save game managers they
        // share.
        for (int player = 0; player < 4; ++player)
        {
            AppRoot::DeleteInstance(Tvr::GetPlayerPool(player));
        }
        AppRoot::DeleteInstance(0);
    }
    // Game time in quarter seconds: every advancing frame is a fixed quarter second; a frame drawn while
    // paused counts but moves no time.
    static uint32_t Frames(const Handle<AppRoot>& root)
    {
        // Adding 0.5 before the cast rounds to the nearest count: 0.75 s gives 3.0 + 0.5 and so 3,
        // and a float sum just under 3.0 still gives 3.
        return static_cast<uint32_t>(root->GetTimeManager()->SecondsSinceStart() * 4.0f + 0.5f);
    }
    static void Fix(const Handle<AppRoot>& root) { root->GetTimeManager()->SetFixedDelta(0.25f); }
};
} // namespace

TEST_F(EditorFrameTest, TheEditorInstanceComesOnDemandAndRunsItsFrame)
{
    ASSERT_FALSE(AppRoot::GetInstance(0).Valid());
    Handle<AppRoot> editor = Tvr::GetAppRoot();
    ASSERT_TRUE(editor.Valid());
    EXPECT_EQ(0, editor->GetPool());
    EXPECT_EQ(AppRoot::Mode::Editor, editor->GetMode());
    EXPECT_TRUE(editor->GetSelectionManager().Valid());
    EXPECT_FALSE(editor->GetSoundManager().Valid());
    EXPECT_FALSE(editor->GetSessionManager().Valid());
    EXPECT_FALSE(editor->GetTransport().Valid());
    // In the editor both storages are one object, which is why the player test can compare both of
    // the player's storages with the editor's package storage.
    EXPECT_TRUE(editor->GetPackageStorage().Equal(editor->GetPlainFileStorage()));
    Tvr::Test::MakeCurrentScene(editor);
    Fix(editor);
    // Taken just before the frame, so the check does not need the clock to start at zero.
    const uint32_t before = Frames(editor);
    Tvr::RunEditorFrame();
    EXPECT_EQ(before + 1, Frames(editor));
    // No player 0 exists here, so the editor instance is the current one and its stage keys are
    // handled, once for the one frame.
    EXPECT_EQ(1, sStageKeyCalls);
}

TEST_F(EditorFrameTest, PlayersShareCopyAndOwnTheirManagers)
{
    Handle<AppRoot> editor = Tvr::GetEditorRoot(true);
    // Set before the player exists, so that the player's own database can be seen to start with
    // the editor's directory.
    editor->GetAssetDatabase()->SetAssetDirectory("/projects/game/");
    Handle<AppRoot> player = Tvr::GetEditorPlayerRoot(true, 0);
    ASSERT_TRUE(player.Valid());
    EXPECT_EQ(Tvr::GetPlayerPool(0), player->GetPool());
    EXPECT_EQ(AppRoot::Mode::Player, player->GetMode());
    // Shared: the very objects of the editor.
    EXPECT_TRUE(player->GetPackageStorage().Equal(editor->GetPackageStorage()));
    EXPECT_TRUE(player->GetPlainFileStorage().Equal(editor->GetPackageStorage()));
    EXPECT_TRUE(player->GetJobManager().Equal(editor->GetJobManager()));
    EXPECT_TRUE(player->GetNetworkManager().Equal(editor->GetNetworkManager()));
    EXPECT_TRUE(player->GetSaveGameManager().Equal(editor->GetSaveGameManager()));
    // Copies and own ones live in the player's pool.
    EXPECT_EQ(player->GetPool(), player->GetProject()->GetPool());
    EXPECT_FALSE(player->GetProject().Equal(editor->GetProject()));
    EXPECT_EQ(player->GetPool(), player->GetInputManager()->GetPool());
    EXPECT_EQ(player->GetPool(), player->GetAssetDatabase()->GetPool());
    EXPECT_STREQ("/projects/game/", player->GetAssetDatabase()->GetAssetDirectory());
    EXPECT_EQ(player->GetPool(), player->GetTimeManager()->GetPool());
    EXPECT_TRUE(player->GetSoundManager().Valid());
    EXPECT_TRUE(player->GetPhysicsManager().Valid());
    EXPECT_TRUE(player->GetFocusManager().Valid());
    EXPECT_TRUE(player->GetSelectionManager().Valid());
    ASSERT_TRUE(player->GetTransport().Valid());
    // The cast gives null for a transport of another kind, so this pins the concrete type.
    EXPECT_NE(nullptr, dynamic_cast<Tvr::LoopbackTransport*>(player->GetTransport().Get()));
    // With a player 0, it is the current instance while nothing is pushed.
    EXPECT_TRUE(Tvr::GetAppRoot().Equal(player));
}

TEST_F(EditorFrameTest, PausedRendersWithoutAdvancingAndOneStepAdvancesEveryInstanceOnce)
{
    Handle<AppRoot> editor = Tvr::GetEditorRoot(true);
    // Slot 1 stays an empty handle: the frame has to pass over the gap and still reach players 2
    // and 3.
    Handle<AppRoot> players[4] = {Tvr::GetEditorPlayerRoot(true, 0), Handle<AppRoot>(),
                                  Tvr::GetEditorPlayerRoot(true, 2), Tvr::GetEditorPlayerRoot(true, 3)};
    for (const Handle<AppRoot>& player : players)
    {
        if (player.Valid())
        {
            Tvr::Test::MakeCurrentScene(player);
            Fix(player);
        }
    }
    // Three entries for four slots: entry 1 is player 2 and entry 2 is player 3.
    auto frames = [&] { return std::vector<uint32_t>{Frames(players[0]), Frames(players[2]), Frames(players[3])}; };
    const std::vector<uint32_t> start = frames();

    sPaused = true;
    Tvr::RunEditorFrame();
    EXPECT_EQ(start, frames()) << "paused without a step: nothing advances";

    // The next frame uses the step up and the count falls to 0. The frame after it, still paused,
    // finds no step and leaves the clocks alone.
    sPendingSteps = 1;
    Tvr::RunEditorFrame();
    EXPECT_EQ((std::vector<uint32_t>{start[0] + 1, start[1] + 1, start[2] + 1}), frames())
        << "one step advances the current player and players 2 and 3 (1 is missing) exactly once";
    EXPECT_EQ(0, sPendingSteps);
    Tvr::RunEditorFrame();
    EXPECT_EQ((std::vector<uint32_t>{start[0] + 1, start[1] + 1, start[2] + 1}), frames());

    sPaused = false;
    Tvr::RunEditorFrame();
    EXPECT_EQ((std::vector<uint32_t>{start[0] + 2, start[1] + 2, start[2] + 2}), frames());
    // Player 0 is current: the editor's stage keys do not run.
    EXPECT_EQ(0, sStageKeyCalls);
}

TEST_F(EditorFrameTest, TheBusClockFollowsTheCurrentInstanceOnceTheBusExists)
{
    Handle<AppRoot> editor = Tvr::GetEditorRoot(true);
    Handle<AppRoot> host = Tvr::GetEditorPlayerRoot(true, 1);
    Handle<AppRoot> guest = Tvr::GetEditorPlayerRoot(true, 2);
    Tvr::LoopbackBus* bus = Tvr::GetExistingLoopbackBus();
    ASSERT_NE(nullptr, bus); // the players' transports made it
    ASSERT_TRUE(host->GetTransport()->StartListening(5000));
    EXPECT_NE(0u, guest->GetTransport()->Connect("5000"));
    // A listener is up on 5000, so a parser that stopped at the first odd character or skipped
    // blanks would connect for "5000a" and " 5000". 65536 is one above the largest port.
    for (const char* bad : {"5000a", "-5000", " 5000", "65536", "0"})
    {
        EXPECT_EQ(0u, guest->GetTransport()->Connect(bad)) << '"' << bad << '"';
    }
    // With no player 0 the editor is the current instance, so its clock is the one the bus
    // follows.
    editor->GetTimeManager()->SetFixedDelta(0.5f);
    Tvr::Test::MakeCurrentScene(editor);
    Tvr::RunEditorFrame();
    Tvr::RunEditorFrame();
    // The clock is set before the frame advances the time: it reads the time of the frame before.
    const double expected = static_cast<double>(editor->GetTimeManager()->SecondsSinceStart()) * 1000.0;
    // If the clock reads 1.0 s before this frame, the bus is given 1000 and the clock then moves
    // on to 1.5 s. Setting the bus after the advance would give 1500.
    Tvr::RunEditorFrame();
    EXPECT_EQ(static_cast<uint64_t>(expected), bus->GetCurrentTimeMs());
}
