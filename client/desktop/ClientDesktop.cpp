#include "client/desktop/ClientDesktop.h"

#include "client/host/InputSystem_Base.h"
#include "platform/HostEvents.h"
#include "platform/HostServices.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>

namespace
{
std::atomic<ClientDesktop::LogSink> sLogSink{nullptr};
}

void ClientDesktop::SetLogSink(LogSink sink)
{
    sLogSink.store(sink);
}

void ClientDesktop::EmitLogLine(const char* prefix, const char* text)
{
    std::string line = prefix != nullptr ? prefix : "";
    line += text != nullptr ? text : "";
    if (LogSink sink = sLogSink.load(); sink != nullptr)
    {
        sink(line.c_str());
        return;
    }
    line += '\n';
    std::fputs(line.c_str(), stderr);
}

void ClientDesktop::WriteLogLine(const char* prefix, const char* format, va_list arguments)
{
    char text[1024];
    std::vsnprintf(text, sizeof(text), format != nullptr ? format : "", arguments);
    EmitLogLine(prefix, text);
}

void ClientDesktop::OpenAddressCallback(const char* url)
{
    if (url != nullptr && url[0] != '\0')
    {
        Tvr::HostPlatform::OpenAddress(url);
    }
}

void ClientDesktop::PointToPixels(float pointX, float pointY, float scale, int drawableHeight, float& x, float& y)
{
    const float pixels = scale > 0.0f ? scale : 1.0f;
    x = pointX * pixels;
    y = static_cast<float>(drawableHeight) - pointY * pixels;
}

bool ClientDesktop::QueuePointerEvent(const Tvr::HostPlatform::HostEvent& event, float scale, int drawableHeight,
                                      int buttonLimit)
{
    using Tvr::HostPlatform::HostEventType;
    if (gInputSystem == nullptr || (event.type != HostEventType::MouseMove && event.type != HostEventType::MouseDown &&
                                    event.type != HostEventType::MouseUp))
    {
        return false;
    }
    float x = 0.0f;
    float y = 0.0f;
    PointToPixels(event.x, event.y, scale, drawableHeight, x, y);
    if (event.type == HostEventType::MouseMove)
    {
        gInputSystem->QueuePointer(x, y);
    }
    else
    {
        gInputSystem->QueueMouseButton(std::min(event.button, buttonLimit), event.type == HostEventType::MouseDown, x,
                                       y, event.clicks);
    }
    return true;
}

void ClientDesktop::ReadControllersIntoInput()
{
    if (gInputSystem == nullptr)
    {
        return;
    }
    const Tvr::HostPlatform::ControllerState state = Tvr::HostPlatform::ReadControllers();
    InputSystem_Base::ControllerBlock& block = gInputSystem->GetController();
    block = InputSystem_Base::ControllerBlock();
    if (!state.connected)
    {
        return;
    }
    block.connected = 1;
    block.leftX = state.leftX;
    block.leftY = state.leftY;
    block.rightX = state.rightX;
    block.rightY = state.rightY;
    block.leftTrigger = state.leftTrigger;
    block.rightTrigger = state.rightTrigger;
    for (int i = 0; i < InputSystem_Base::kControllerButtonCount; ++i)
    {
        block.buttons[i] = state.buttons[i] ? 1 : 0;
    }
}
