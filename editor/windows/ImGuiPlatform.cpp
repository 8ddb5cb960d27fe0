/*
 * Carries the interface's pointer and caret requests to the desktop through a replaceable set of
 * function pointers. Each frame, UpdateMouseCursor decides whether the pointer is hidden and
 * otherwise forwards its shape, while ImGui calls SetImeData itself through the hook that Init
 * installs. All of them share one static state, which remembers what the desktop was last told so
 * that only changes are passed on.
 */
#include "editor/windows/ImGuiPlatform.h"

#include <imgui/imgui.h>

#include <algorithm>
#include <cmath>

namespace
{
using Tvr::HostPlatform::SystemCursor;

// Not a shape of the interface: the first update always sets the pointer.
constexpr int kNoShapeYet = 11;

struct PlatformState
{
    ImGuiPlatform::DesktopCalls calls = ImGuiPlatform::DesktopDefaults();
    ImGuiPlatform::StageQueries stage = {nullptr, nullptr};
    int lastShape = kNoShapeYet;
    bool shown = true;
};
PlatformState sPlatform;

// ImGuiMouseCursor_None never gets here, because UpdateMouseCursor hides the pointer for it first;
// shapes without a case of their own become the arrow.
SystemCursor SystemCursorOf(ImGuiMouseCursor shape)
{
    switch (shape)
    {
    case ImGuiMouseCursor_TextInput:
        return SystemCursor::TextInput;
    case ImGuiMouseCursor_ResizeAll:
        return SystemCursor::SizeAll;
    case ImGuiMouseCursor_ResizeNS:
        return SystemCursor::SizeNS;
    case ImGuiMouseCursor_ResizeEW:
        return SystemCursor::SizeWE;
    case ImGuiMouseCursor_ResizeNESW:
        return SystemCursor::SizeNESW;
    case ImGuiMouseCursor_ResizeNWSE:
        return SystemCursor::SizeNWSE;
    case ImGuiMouseCursor_Hand:
        return SystemCursor::Hand;
    case ImGuiMouseCursor_NotAllowed:
        return SystemCursor::NotAllowed;
    default:
        return SystemCursor::Arrow;
    }
}

// Calls the desktop only when visibility changes, so repeating the same request every frame costs
// nothing. The new value is recorded even without a showCursor function.
void Show(bool visible)
{
    if (visible != sPlatform.shown && sPlatform.calls.showCursor != nullptr)
    {
        sPlatform.calls.showCursor(visible);
    }
    sPlatform.shown = visible;
}
} // namespace

ImGuiPlatform::DesktopCalls ImGuiPlatform::DesktopDefaults()
{
    // The order must match the fields of DesktopCalls, since they are filled by position.
    return {&Tvr::HostPlatform::ShowSystemCursor, &Tvr::HostPlatform::SetSystemCursor,
            &Tvr::HostPlatform::SetTextInputRect};
}

void ImGuiPlatform::SetDesktopCalls(const DesktopCalls& calls)
{
    sPlatform.calls = calls;
    // Forgetting the shape makes the next visible update send it to the new functions, even if it
    // has not changed.
    sPlatform.lastShape = kNoShapeYet;
}

void ImGuiPlatform::SetStageQueries(const StageQueries& queries)
{
    sPlatform.stage = queries;
}

void ImGuiPlatform::Init()
{
    if (ImGui::GetCurrentContext() == nullptr)
    {
        return;
    }
    ImGuiIO& io = ImGui::GetIO();
    io.BackendPlatformName = "client_win32";
    io.BackendFlags |= ImGuiBackendFlags_HasMouseCursors;
    io.ImeSetInputScreenPosFn = &ImGuiPlatform::SetImeData;
    sPlatform.lastShape = kNoShapeYet;
    // The desktop shows its pointer until told otherwise.
    sPlatform.shown = true;
}

void ImGuiPlatform::Shutdown()
{
    if (ImGui::GetCurrentContext() != nullptr)
    {
        ImGuiIO& io = ImGui::GetIO();
        io.BackendPlatformName = nullptr;
        io.ImeSetInputScreenPosFn = nullptr;
    }
    // Runs even when the context is already gone, so a pointer hidden earlier comes back.
    Show(true);
    sPlatform.lastShape = kNoShapeYet;
    Tvr::HostPlatform::FreeSystemCursors();
}

bool ImGuiPlatform::UpdateMouseCursor()
{
    if (ImGui::GetCurrentContext() == nullptr)
    {
        return false;
    }
    const ImGuiIO& io = ImGui::GetIO();
    if ((io.ConfigFlags & ImGuiConfigFlags_NoMouseCursorChange) != 0)
    {
        return false;
    }
    const StageQueries& stage = sPlatform.stage;
    // Both queries must be set, and the game's choice counts only while the mouse is over the
    // stage.
    const bool hiddenByGame = stage.mouseInStage != nullptr && stage.pointerVisibleInStage != nullptr &&
                              stage.mouseInStage() && !stage.pointerVisibleInStage();
    const ImGuiMouseCursor shape = ImGui::GetMouseCursor();
    if (hiddenByGame || io.MouseDrawCursor || shape == ImGuiMouseCursor_None)
    {
        // lastShape stays as it was: a hand that is hidden and comes back as a hand needs only
        // showCursor(true), not another setCursor.
        Show(false);
        return true;
    }
    Show(true);
    if (shape != sPlatform.lastShape && sPlatform.calls.setCursor != nullptr)
    {
        sPlatform.calls.setCursor(SystemCursorOf(shape));
    }
    sPlatform.lastShape = shape;
    return true;
}

void ImGuiPlatform::SetImeData(int x, int y)
{
    // Without a focused field the interface names its window's top-left corner; a position far outside any
    // window is its "no position" marker, cast to int: nothing to place then.
    constexpr int kFarthest = 1 << 20;
    if (x < -kFarthest || x > kFarthest || y < -kFarthest || y > kFarthest ||
        sPlatform.calls.setTextInputRect == nullptr)
    {
        return;
    }
    const float line = ImGui::GetCurrentContext() != nullptr ? ImGui::GetFontSize() : 0.0f;
    // The height is the font size rounded up, at least 1: 16.5 gives 17, and no context gives 1.
    sPlatform.calls.setTextInputRect(x, y, 1, std::max(1, static_cast<int>(std::ceil(line))));
}
