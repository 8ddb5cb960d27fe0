#include "player_macos/ClientCommon_MacOS.h"

#include "client/host/InputSystem_Base.h"
#include "platform/HostEvents.h"
#include "platform/HostServices.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace
{
// The engine's requests carry no client: they act on the window of the client that runs.
uint32_t sWindowId = 0;

// What a key gives as typed text beyond SDL's text events, which carry neither.
const char* TypedTextOfKey(int macKeyCode)
{
    switch (macKeyCode)
    {
    case 0x33: // backspace, as the delete character
        return "\x7f";
    case 0x24: // return
        return "\r";
    default:
        return nullptr;
    }
}
} // namespace

#define TVR_CLIENT_LOG(name)                                                                                           \
    void ClientCommon_MacOS::name(const char* format, ...)                                                             \
    {                                                                                                                  \
        va_list arguments;                                                                                             \
        va_start(arguments, format);                                                                                   \
        WriteLogLine("", format, arguments);                                                                           \
        va_end(arguments);                                                                                             \
    }
TVR_CLIENT_LOG(Log_Error)
TVR_CLIENT_LOG(Log_Warning)
TVR_CLIENT_LOG(Log_Info)
TVR_CLIENT_LOG(Log_Debug)
#undef TVR_CLIENT_LOG

void ClientCommon_MacOS::Tvr_Callback_Logger(const char* text)
{
    EmitLogLine("", text);
}

void ClientCommon_MacOS::Tvr_Callback_LoggerError(const char* text)
{
    // Errors are not shown to the player.
    EmitLogLine("", text);
}

int ClientCommon_MacOS::GetWindowModeCallback()
{
    return Tvr::HostPlatform::IsWindowFullscreen(sWindowId) ? 0 : 1;
}

void ClientCommon_MacOS::SetWindowModeCallback(int mode)
{
    if (mode != GetWindowModeCallback())
    {
        Tvr::HostPlatform::SetWindowFullscreen(sWindowId, mode == 0);
    }
}

void ClientCommon_MacOS::QuitCallback()
{
    Tvr::HostPlatform::PushQuitRequest();
}

void ClientCommon_MacOS::ApplicationShouldTerminate()
{
    if (mTerminationApproved)
    {
        return;
    }
    mTerminationApproved = true;
    Shutdown();
}

void ClientCommon_MacOS::SetWindowGeometry(uint32_t windowId, float backingScale, int drawableHeight)
{
    mWindowId = windowId;
    sWindowId = windowId;
    mBackingScale = backingScale > 0.0f ? backingScale : 1.0f;
    mDrawableHeight = drawableHeight;
}

void ClientCommon_MacOS::MousePointFromEvent(const Tvr::HostPlatform::HostEvent& event, float& x, float& y) const
{
    PointToPixels(event.x, event.y, mBackingScale, mDrawableHeight, x, y);
}

bool ClientCommon_MacOS::HandleEvent(const Tvr::HostPlatform::HostEvent& event, bool suppressInput)
{
    using Tvr::HostPlatform::HostEventType;
    switch (event.type)
    {
    case HostEventType::None:
        return false;
    case HostEventType::Quit:
        ApplicationShouldTerminate();
        return true;
    case HostEventType::Other:
        return true;
    default:
        break;
    }
    if (event.windowId != mWindowId)
    {
        return true;
    }
    switch (event.type)
    {
    case HostEventType::WindowClose:
        // Closing the window quits the player.
        ApplicationShouldTerminate();
        return true;
    case HostEventType::WindowResized:
        WindowDidResize();
        return true;
    case HostEventType::FocusGained:
        WindowDidBecomeKey();
        return true;
    case HostEventType::FocusLost:
        WindowDidResignKey();
        return true;
    default:
        break;
    }
    if (gInputSystem == nullptr)
    {
        return true;
    }
    InputSystem_Base::InputFrame& frame = gInputSystem->GetCurrentFrame();
    if (suppressInput)
    {
        if (event.type == HostEventType::KeyUp)
        {
            gInputSystem->QueuePlatformKey(event.keyCode, false);
        }
        return true;
    }
    // Middle and the extra buttons count as "other" (2).
    if (QueuePointerEvent(event, mBackingScale, mDrawableHeight, 2))
    {
        return true;
    }
    switch (event.type)
    {
    case HostEventType::MouseWheel:
        if (event.scrollPhase == Tvr::HostPlatform::ScrollPhase::Changed)
        {
            // Two fingers on a trackpad drag with the middle button, eight pixels per unit of scrolling.
            frame.middle = 1;
            gInputSystem->SetPreviousPointer(frame.pointerX, frame.pointerY);
            frame.pointerX += 8.0f * event.wheelX;
            frame.pointerY -= 8.0f * event.wheelY;
        }
        else if (event.scrollPhase == Tvr::HostPlatform::ScrollPhase::Ended)
        {
            frame.middle = 0;
        }
        else
        {
            // Smooth amounts come many to a gesture: scaled down, though only their sign counts here.
            const float scale = event.precise ? 0.15f : 1.0f;
            const float dx = event.wheelX * scale;
            const float dy = event.wheelY * scale;
            if (dx != 0.0f || dy != 0.0f)
            {
                frame.wheel += dy > 0.0f ? 1 : -1;
            }
        }
        break;
    case HostEventType::Magnify:
        if (std::isfinite(event.magnification))
        {
            // Held within the counter's range: a pinch far beyond any real one cannot overflow it.
            const double wheel = static_cast<double>(frame.wheel) + 40.0 * static_cast<double>(event.magnification);
            frame.wheel = static_cast<int32_t>(std::clamp(wheel, -2147483648.0, 2147483647.0));
        }
        break;
    case HostEventType::KeyDown:
        // Keys without a macOS code (-1) or beyond the table are ignored.
        gInputSystem->QueuePlatformKey(event.keyCode, true);
        if (const char* typed = TypedTextOfKey(event.keyCode))
        {
            gInputSystem->AppendTypedText(typed);
        }
        break;
    case HostEventType::KeyUp:
        gInputSystem->QueuePlatformKey(event.keyCode, false);
        break;
    case HostEventType::TextInput:
        gInputSystem->AppendTypedText(event.text.c_str());
        break;
    default:
        break;
    }
    return true;
}

void ClientCommon_MacOS::ReadJoystickState()
{
    ReadControllersIntoInput();
}
