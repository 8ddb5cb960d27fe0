#pragma once
// The host's side of the stage panes: each frame it puts every player's render-target texture into the
// frame record before the interface is drawn and rebuilds the targets the panes asked to resize after it;
// and it routes the engine's mouse input to the stage under the mouse, in that stage's own pixels (the
// engine measures the mouse from its window's bottom-left corner, which is the picture's in a pane).
// A press goes to the stage it started on only when the mouse was over its picture; the moves and the
// release of that press follow it wherever the mouse goes. Main thread only.

#include "client/host/InputSystem_Base.h"
#include "editor/windows/StageViewFrame.h"

#include <cstdint>

class RenderSystem_Base;

class StageViewHost
{
public:
    StageViewHost();
    ~StageViewHost();
    StageViewHost(const StageViewHost&) = delete;
    StageViewHost& operator=(const StageViewHost&) = delete;

    /* Per frame */
    // After the engine's input for this frame was made: this frame's textures in, last frame's requests
    // and placement out.
    void BeginFrame(RenderSystem_Base& renderer);
    // After the frame was submitted: the render targets whose resize the panes asked for.
    void ApplyResizes(RenderSystem_Base& renderer);

    /* Queries */
    StageViewFrame& GetFrame() { return mFrame; }
    // The engine pool that renders a player index's picture (index 0: the editor's own, or player 0's
    // while a game plays); -1 when that player does not run.
    static int32_t PoolForPlayer(int32_t playerIndex);
    // The engine input calls that route the mouse as above; the window's height in pixels and its
    // framebuffer scale come from the hooks the host gives.
    static InputSystem_Base::EngineInput RoutedInput();
    // While the query answers true (a question or alert has the pointer) no stage takes the wheel, a move or a
    // press: the engine's input for a frame is made before the interface draws it, from the stages hovered
    // the frame before. A release still reaches the stage its press went to.
    static void SetPointerBlockedQuery(bool (*query)());
    void SetWindowMetrics(int32_t heightPixels, float scale);

private:
    StageViewFrame mFrame;
};
