#include "editor/windows/StageViewHost.h"

#include "client/backend/RenderSystem_Base.h"
#include "engine/app/AppRoot.h"
#include "engine/setup/AppRootSetup.h"
#include "engine/setup/HostInterface.h"
#include "gpu/Gpu.h"

namespace
{
constexpr int32_t kButtonCount = 5;

struct Routing
{
    StageViewFrame* frame = nullptr;
    int32_t windowHeight = 0;
    float scale = 1.0f;
    // The stage each held button's press went to (-1: none), and the stage this frame's mouse goes to.
    int32_t pressed[kButtonCount] = {-1, -1, -1, -1, -1};
    int32_t target = -1;
};
Routing sRouting;
bool (*sPointerBlocked)() = nullptr;

bool PointerBlocked()
{
    return sPointerBlocked != nullptr && sPointerBlocked();
}

int32_t HoveredStage()
{
    if (sRouting.frame == nullptr)
    {
        return -1;
    }
    for (int32_t player = 0; player < StageViewFrame::kPlayerCount; ++player)
    {
        if (sRouting.frame->hovered[player] != 0 && sRouting.frame->imageRect[player][2] > 0.0f)
        {
            return player;
        }
    }
    return -1;
}

int32_t PressedStage()
{
    for (const int32_t player : sRouting.pressed)
    {
        if (player >= 0)
        {
            return player;
        }
    }
    return -1;
}

// Runs the call on the player's instance: player 0 is whichever instance is current (the editor's own, or
// the game's while it plays), the others are selected by their pool.
template <typename Call> void OnPlayer(int32_t player, Call call)
{
    if (player <= 0)
    {
        call();
        return;
    }
    if (!Tvr::GetEditorPlayerRoot(false, player).Valid())
    {
        return;
    }
    Tvr::PushCurrentPool(Tvr::GetPlayerPool(player));
    call();
    Tvr::PopCurrentPool();
}

void RoutedScaleAndOffset(float* scaleX, float* scaleY, float* offsetX, float* offsetY)
{
    const int32_t pressed = PressedStage();
    sRouting.target = pressed >= 0 ? pressed : HoveredStage();
    OnPlayer(sRouting.target < 0 ? 0 : sRouting.target,
             [&] { GetViewportScaleAndOffset(scaleX, scaleY, offsetX, offsetY); });
    if (sRouting.target < 0 || sRouting.frame == nullptr)
    {
        return;
    }
    // Window pixels from the bottom-left corner to the picture's own: its bottom-left corner is the origin.
    const float* rect = sRouting.frame->imageRect[sRouting.target];
    *offsetX += rect[0] * sRouting.scale;
    *offsetY += static_cast<float>(sRouting.windowHeight) - (rect[1] + rect[3]) * sRouting.scale;
}

void RoutedMouseDown(float x, float y, int button)
{
    const int32_t hovered = HoveredStage();
    if (hovered < 0 || hovered != sRouting.target || button < 0 || button >= kButtonCount || PointerBlocked())
    {
        return;
    }
    sRouting.pressed[button] = hovered;
    OnPlayer(hovered, [&] { MouseDownEvent(x, y, button); });
}

void RoutedMouseUp(float x, float y, bool doubleClick, int button)
{
    if (button < 0 || button >= kButtonCount || sRouting.pressed[button] < 0)
    {
        return;
    }
    const int32_t player = sRouting.pressed[button];
    // The double click comes right after its press, which is still held.
    if (!doubleClick)
    {
        sRouting.pressed[button] = -1;
    }
    OnPlayer(player, [&] { MouseUpEvent(x, y, doubleClick, button); });
}

void RoutedMouseMoved(float x, float y, float dx, float dy)
{
    if (sRouting.target >= 0 && (PressedStage() >= 0 || !PointerBlocked()))
    {
        OnPlayer(sRouting.target, [&] { MouseMovedEvent(x, y, dx, dy); });
    }
}

void RoutedMouseDrag(float x, float y, float dx, float dy, int button)
{
    const int32_t player = PressedStage();
    if (player >= 0)
    {
        OnPlayer(player, [&] { MouseDragEvent(x, y, dx, dy, button); });
    }
}

void RoutedMouseScrolled(float amount)
{
    if (const int32_t player = HoveredStage(); player >= 0 && !PointerBlocked())
    {
        OnPlayer(player, [&] { MouseScrolledEvent(amount); });
    }
}
} // namespace

StageViewHost::StageViewHost()
{
    sRouting = Routing();
    sRouting.frame = &mFrame;
}

StageViewHost::~StageViewHost()
{
    if (sRouting.frame == &mFrame)
    {
        sRouting = Routing();
    }
}

int32_t StageViewHost::PoolForPlayer(int32_t playerIndex)
{
    if (playerIndex == 0)
    {
        return Tvr::GetEditorPlayerRoot(false, 0).Valid() ? Tvr::GetPlayerPool(0) : 0;
    }
    if (playerIndex < 0 || playerIndex >= StageViewFrame::kPlayerCount ||
        !Tvr::GetEditorPlayerRoot(false, playerIndex).Valid())
    {
        return -1;
    }
    return Tvr::GetPlayerPool(playerIndex);
}

InputSystem_Base::EngineInput StageViewHost::RoutedInput()
{
    InputSystem_Base::EngineInput input = InputSystem_Base::HostInterfaceInput();
    input.mouseDown = RoutedMouseDown;
    input.mouseUp = RoutedMouseUp;
    input.mouseMoved = RoutedMouseMoved;
    input.mouseDrag = RoutedMouseDrag;
    input.mouseScrolled = RoutedMouseScrolled;
    input.viewportScaleAndOffset = RoutedScaleAndOffset;
    return input;
}

void StageViewHost::SetPointerBlockedQuery(bool (*query)())
{
    sPointerBlocked = query;
}

void StageViewHost::SetWindowMetrics(int32_t heightPixels, float scale)
{
    sRouting.windowHeight = heightPixels;
    sRouting.scale = scale > 0.0f ? scale : 1.0f;
}

void StageViewHost::BeginFrame(RenderSystem_Base& renderer)
{
    for (int32_t player = 0; player < StageViewFrame::kPlayerCount; ++player)
    {
        const int32_t pool = PoolForPlayer(player);
        const PlayerRenderState* state = pool >= 0 ? renderer.GetPlayerRenderState(pool) : nullptr;
        mFrame.viewTexture[player] = state != nullptr && Tvr::Gpu::isValid(state->frameBuffer)
                                         ? Tvr::Gpu::getTexture(state->frameBuffer).idx
                                         : StageViewFrame::kNoTexture;
        mFrame.resizeRequested[player] = 0;
        mFrame.hovered[player] = 0;
        for (float& value : mFrame.imageRect[player])
        {
            value = 0.0f;
        }
    }
}

void StageViewHost::ApplyResizes(RenderSystem_Base& renderer)
{
    for (int32_t player = 0; player < StageViewFrame::kPlayerCount; ++player)
    {
        if (mFrame.resizeRequested[player] == 0)
        {
            continue;
        }
        mFrame.resizeRequested[player] = 0;
        const int32_t pool = PoolForPlayer(player);
        if (pool < 0 || mFrame.viewWidth[player] < 1 || mFrame.viewHeight[player] < 1)
        {
            continue;
        }
        renderer.ResizeFrameBuffer(pool, mFrame.viewWidth[player], mFrame.viewHeight[player]);
    }
}
