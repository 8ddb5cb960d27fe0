#include "editor/engine_ext/EditorFrame.h"

#include "editor/engine_ext/Editor.h"

#include "engine/app/AppRoot.h"
#include "engine/app/LoopbackBus.h"
#include "engine/core/TimeManager.h"
#include "engine/setup/AppRootSetup.h"
#include "engine/setup/HostInterface.h"

#include <cmath>
#include <cstdint>

namespace Tvr
{
namespace
{
EditorFrameHooks sHooks;
} // namespace

void SetEditorFrameHooks(const EditorFrameHooks& hooks)
{
    sHooks = hooks;
}

void RunEditorFrame()
{
    if (LoopbackBus* bus = GetExistingLoopbackBus(); bus != nullptr)
    {
        Handle<AppRoot> current = FindCurrentAppRoot();
        Handle<TimeManager> time = current.Valid() ? current->GetTimeManager() : Handle<TimeManager>();
        const double milliseconds = time.Valid() ? static_cast<double>(time->SecondsSinceStart()) * 1000.0 : 0.0;
        // Cut toward zero; a clock that is not a plain non-negative number leaves the bus at 0.
        bus->SetCurrentTimeMs(std::isfinite(milliseconds) && milliseconds > 0.0 ? static_cast<uint64_t>(milliseconds)
                                                                                : 0);
    }

    Handle<AppRoot> editor = GetEditorRoot(false);
    Handle<AppRoot> current = FindCurrentAppRoot();
    // An installed hook stands in for the editor instance's stage tool.
    Handle<Editor> tool = editor.Valid() ? editor->GetEditor() : Handle<Editor>();
    if (current.Valid() && editor.Valid() && current.Equal(editor))
    {
        if (sHooks.handleStageKeys != nullptr)
        {
            sHooks.handleStageKeys();
        }
        else if (tool.Valid())
        {
            tool->HandleStageKeys();
        }
    }
    else if (tool.Valid())
    {
        // The stage keys pump the progress of background jobs; while a game plays they do not run, and a
        // job started before play still reports once a frame.
        tool->PumpProgress();
    }
    bool paused = false;
    bool step = false;
    if (editor.Valid())
    {
        paused = sHooks.isPlayPaused != nullptr ? sHooks.isPlayPaused() : tool.Valid() && tool->IsPlayPaused();
        step = sHooks.consumePendingStep != nullptr ? sHooks.consumePendingStep()
                                                    : tool.Valid() && tool->ConsumePendingStep();
    }
    tool.Clear();
    current.Clear();
    editor.Clear();

    RunFrame(paused, step);
    for (int player = 1; player <= 3; ++player)
    {
        if (!GetEditorPlayerRoot(false, player).Valid())
        {
            continue;
        }
        PushCurrentPool(GetPlayerPool(player));
        RunFrame(paused, step);
        PopCurrentPool();
    }
}
} // namespace Tvr
