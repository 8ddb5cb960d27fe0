// Playing the game inside the editor: the player instances' start and disposal, pause and single steps,
// which player is heard, their window sizes, the multiplayer test settings, player 0's session status and
// the profile frames the current instance recorded.
#include "editor/engine_ext/Editor.h"
#include "editor/interface/EditorInterface.h"
#include "editor/interface/InterfaceInternal.h"
#include "engine/app/AppRoot.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/DebugManager.h"
#include "engine/core/JobManager.h"
#include "engine/core/Log.h"
#include "engine/data/TextDatabaseManager.h"
#include "engine/game/Project.h"
#include "engine/network/SessionManager.h"
#include "engine/render/RenderContext.h"
#include "engine/setup/AppRootSetup.h"
#include "engine/setup/HostInterface.h"
#include "engine/sound/SoundManager.h"

#include <algorithm>
#include <vector>

namespace Tvr
{
namespace
{
// Accepts 0 to kPlayerInstanceCount - 1. Anything else is logged and refused, so even a plain
// query such as IsPlayerInstanceRunning(-1) leaves a log message.
bool IsPlayerIndex(int32_t index)
{
    if (index >= 0 && index < kPlayerInstanceCount)
    {
        return true;
    }
    TVR_LOG_MESSAGE("Player index %d is outside 0 to 3: ignored", index);
    return false;
}

// Makes the player when it has none yet and loads the scene file into it with its pool current.
void StartInstance(int32_t index, const char* scenePath)
{
    Handle<AppRoot> player = GetEditorPlayerRoot(true, index);
    if (!player.Valid())
    {
        return;
    }
    // The reset comes before the scene path is looked at, so a start without a scene still resets
    // the render context.
    if (Handle<RenderContext> render = player->GetRenderContext(); render.Valid())
    {
        render->Reset();
    }
    player.Clear();
    if (scenePath == nullptr || scenePath[0] == '\0')
    {
        return;
    }
    // LoadScene takes no pool argument, so the current pool decides which instance receives the
    // scene. The early returns lie before the push, which keeps push and pop paired.
    PushCurrentPool(GetPlayerPool(index));
    // The player stays in place whether or not the scene loaded; the load reports its own failure.
    LoadScene(scenePath);
    PopCurrentPool();
}

// Sound and jobs are stopped while the root still exists, because their managers are reached
// through it; DeleteInstance has to stay last. It is called even when the pool holds no valid
// player.
void DisposeInstance(int32_t index)
{
    const int pool = GetPlayerPool(index);
    if (Handle<AppRoot> player = AppRoot::GetInstance(pool); player.Valid())
    {
        if (Handle<SoundManager> sound = player->GetSoundManager(); sound.Valid())
        {
            sound->StopAll();
        }
        if (Handle<JobManager> jobs = player->GetJobManager(); jobs.Valid())
        {
            jobs->AbortAllJobsFromPool(pool);
        }
    }
    AppRoot::DeleteInstance(pool);
}

// Follows the current root, not the editor's, so the profile functions report on whichever
// instance is current when they are called.
Handle<DebugManager> CurrentDebugManager()
{
    Handle<AppRoot> root = CurrentRoot();
    return root.Valid() ? root->GetDebugManager() : Handle<DebugManager>();
}
} // namespace

// The scene reaches player 0 by way of a file: the editor's scene is saved to scenePath and
// StartInstance loads it from there. When the save fails the path is passed on as null, so an
// older file at that path is not played by mistake.
void StartPlayer(const char* scenePath)
{
    TrackAnalyticsEvent("Player_start");
    Handle<AppRoot> editor = EditorRoot();
    if (!editor.Valid())
    {
        TVR_LOG_MESSAGE("There is no project open to play");
        return;
    }
    // The editor's scene is what plays, also when a player is current already.
    PushCurrentPool(editor->GetPool());
    // A null or empty path stops the test before SaveScene runs and counts as a failed save.
    const bool saved = scenePath != nullptr && scenePath[0] != '\0' && SaveScene(scenePath, true);
    PopCurrentPool();
    if (!saved)
    {
        TVR_LOG_MESSAGE("The scene could not be saved for play: the game starts without a scene");
    }
    if (Handle<Editor> tool = editor->GetEditor(); tool.Valid())
    {
        // The pause flag sits on the editor's tool, not on the player, so a pause left from
        // earlier play would otherwise carry over into this one.
        tool->SetPlayPaused(false);
    }
    if (Handle<DebugManager> debug = editor->GetDebugManager(); debug.Valid())
    {
        debug->ClearLog();
    }
    editor.Clear();
    StartInstance(0, saved ? scenePath : nullptr);
}

// Loads the file as it stands. Unlike StartPlayer it neither saves the editor's scene nor clears
// the pause flag or the log, so the scene must have been written beforehand.
void StartPlayerInstance(int32_t index, const char* scenePath)
{
    if (IsPlayerIndex(index))
    {
        StartInstance(index, scenePath);
    }
}

// Disposes player 0 only, then resets what play left behind in the editor's own managers. Players
// 1 and up need DisposePlayerInstance. Without an editor root the player is still disposed and
// just the cleanup is skipped.
void DisposePlayer()
{
    TrackAnalyticsEvent("Player_dispose");
    DisposeInstance(0);
    Handle<AppRoot> editor = EditorRoot();
    if (!editor.Valid())
    {
        return;
    }
    if (Handle<AssetDatabase> assets = editor->GetAssetDatabase(); assets.Valid())
    {
        assets->FlushAssets();
    }
    if (Handle<TextDatabaseManager> texts = editor->GetTextDatabaseManager(); texts.Valid())
    {
        texts->ResetAssetRemaps();
    }
    if (Handle<RenderContext> render = editor->GetRenderContext(); render.Valid())
    {
        render->Reset();
    }
    if (Handle<Editor> tool = editor->GetEditor(); tool.Valid())
    {
        tool->ResetZoom();
        tool->SetPlayPaused(false);
    }
    if (Handle<DebugManager> debug = editor->GetDebugManager(); debug.Valid())
    {
        debug->RecomputeLogFilter();
    }
}

// Leaves the editor's assets, zoom and pause flag alone, so index 0 here does less than
// DisposePlayer.
void DisposePlayerInstance(int32_t index)
{
    TrackAnalyticsEvent("Player_dispose");
    if (IsPlayerIndex(index))
    {
        DisposeInstance(index);
    }
}

// Passes false to the lookup, so asking does not create the player.
bool IsPlayerInstanceRunning(int32_t index)
{
    return IsPlayerIndex(index) && GetEditorPlayerRoot(false, index).Valid();
}

// Tells which kind of instance is current, not whether a player exists: with the editor's pool
// current the answer is false even while player 0 runs.
bool IsPlayerInstanceCurrent()
{
    Handle<AppRoot> root = CurrentRoot();
    return root.Valid() && root->GetMode() == AppRoot::Mode::Player;
}

// Answers from the index alone, whether or not that player has been started; -1 marks a refused
// index.
int32_t GetPlayerInstancePool(int32_t index)
{
    return IsPlayerIndex(index) ? GetPlayerPool(index) : -1;
}

// The flag takes no player index, so pausing is not a choice made per player.
void PausePlayer()
{
    TrackAnalyticsEvent("Player_pause");
    if (Handle<Editor> tool = EditorStageTool(); tool.Valid())
    {
        tool->SetPlayPaused(true);
    }
}

void ResumePlayer()
{
    TrackAnalyticsEvent("Player_resume");
    if (Handle<Editor> tool = EditorStageTool(); tool.Valid())
    {
        tool->SetPlayPaused(false);
    }
}

bool IsPlayerPaused()
{
    Handle<Editor> tool = EditorStageTool();
    return tool.Valid() && tool->IsPlayPaused();
}

// Leaves a request with the tool; IsPlayerStepPending is how a caller learns whether it is still
// waiting.
void StepPlayer()
{
    if (Handle<Editor> tool = EditorStageTool(); tool.Valid())
    {
        tool->RequestSingleStep();
    }
}

bool IsPlayerStepPending(uint64_t& stepsTaken)
{
    Handle<Editor> tool = EditorStageTool();
    // Written on every call, 0 when there is no tool, so the caller never reads an unset count.
    stepsTaken = tool.Valid() ? tool->GetStepsTaken() : 0;
    return tool.Valid() && tool->HasPendingStep();
}

// With index 2, players 0, 1 and 3 are paused and 2 is resumed. The index is not range checked: a
// value that matches no player, such as -1, pauses them all. Players that have not started are
// skipped and the choice is not stored here, so call this again after starting another player.
void SetAudiblePlayerInstance(int32_t index)
{
    for (int32_t player = 0; player < kPlayerInstanceCount; ++player)
    {
        Handle<AppRoot> root = GetEditorPlayerRoot(false, player);
        Handle<SoundManager> sound = root.Valid() ? root->GetSoundManager() : Handle<SoundManager>();
        if (!sound.Valid())
        {
            continue;
        }
        if (player == index)
        {
            sound->ResumeAllSound();
        }
        else
        {
            sound->PauseAllSound();
        }
    }
}

void SetPlayerInstanceWindowSize(int32_t index, int32_t width, int32_t height)
{
    if (width < 0 || height < 0 || index >= kPlayerInstanceCount)
    {
        return;
    }
    if (index > 0)
    {
        // Without this test the size would be set with a pool current that has no player in it.
        if (!GetEditorPlayerRoot(false, index).Valid())
        {
            return;
        }
        PushCurrentPool(GetPlayerPool(index));
        SetWindowSize(width, height);
        PopCurrentPool();
        return;
    }
    SetWindowSize(width, height);
    Handle<AppRoot> current = CurrentRoot();
    Handle<AppRoot> first = GetEditorPlayerRoot(false, 0);
    // SetWindowSize above already served the current instance. Player 0 gets a second call only
    // when it runs in another pool: with the editor current both receive the size, with player 0
    // current the pools match and one call is enough.
    if (first.Valid() && (!current.Valid() || current->GetPool() != first->GetPool()))
    {
        PushCurrentPool(first->GetPool());
        SetWindowSize(width, height);
        PopCurrentPool();
    }
}

// 0 is also the answer when there is no editor root.
int32_t GetMultiplayerTestMode()
{
    Handle<AppRoot> editor = EditorRoot();
    return editor.Valid() ? editor->GetNetworkPlayTest() : 0;
}

void SetMultiplayerTestMode(int32_t mode)
{
    if (mode != 0 && mode != 1)
    {
        TVR_LOG_MESSAGE("Multiplayer test mode %d is neither 0 nor 1: ignored", mode);
        return;
    }
    if (Handle<AppRoot> editor = EditorRoot(); editor.Valid())
    {
        editor->SetNetworkPlayTest(mode);
    }
}

// The text is not copied; the pointer comes straight from the project, or is an empty literal
// without one.
const char* GetEditorPlaytestPeerEndpoint()
{
    Handle<AppRoot> editor = EditorRoot();
    Handle<Project> project = editor.Valid() ? editor->GetProject() : Handle<Project>();
    return project.Valid() ? project->GetEditorPlaytestPeerEndpoint() : "";
}

void SetEditorPlaytestPeerEndpoint(const char* endpoint)
{
    Handle<AppRoot> editor = EditorRoot();
    if (Handle<Project> project = editor.Valid() ? editor->GetProject() : Handle<Project>(); project.Valid())
    {
        project->SetEditorPlaytestPeerEndpoint(endpoint != nullptr ? endpoint : "");
    }
}

// 0 covers no player, no session manager and not being in a session; 1 is the host and 2 any other
// role. The role is read only once a session is known to exist.
int32_t GetPlayerSessionStatus()
{
    Handle<AppRoot> player = GetEditorPlayerRoot(false, 0);
    Handle<SessionManager> session = player.Valid() ? player->GetSessionManager() : Handle<SessionManager>();
    if (!session.Valid() || !session->IsInSession())
    {
        return 0;
    }
    return session->GetRole() == SessionManager::RoleHost ? 1 : 2;
}

int32_t GetProfilerFrameCount()
{
    Handle<DebugManager> debug = CurrentDebugManager();
    // Grows with the frames started until it reaches kSampleFrames and stays there.
    return debug.Valid() ? std::min(debug->GetFramesStarted(), DebugManager::kSampleFrames) : 0;
}

// Both outputs keep the caller's values when there is no debug manager or no sample list, so set
// them before the call. On success samples points into the list's own storage and goes stale once
// that list changes.
void GetProfilerFrameSamples(int32_t frame, const ProfileSample*& samples, int32_t& count)
{
    Handle<DebugManager> debug = CurrentDebugManager();
    if (!debug.Valid())
    {
        return;
    }
    const std::vector<ProfileSample>* frameSamples = nullptr;
    debug->GetSamples(frame, &frameSamples);
    if (frameSamples != nullptr)
    {
        samples = frameSamples->data();
        count = static_cast<int32_t>(frameSamples->size());
    }
}
} // namespace Tvr
