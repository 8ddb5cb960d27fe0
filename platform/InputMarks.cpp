// Input marks on X11 (see InputMarks.h), through SDL's window-system messages.
#include "platform/InputMarks.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>

namespace Tvr::HostPlatform::InputMarks
{
namespace
{
constexpr const char* kMarkName = "_TVR_INPUT_MARK";
constexpr const char* kHandledName = "_TVR_INPUT_HANDLED";

// Interned on the main thread, the one that pumps the X events; one X display per process.
Atom sMarkAtom = 0;
Atom sHandledAtom = 0;

const XEvent* X11EventOf(const void* windowSystemMessage)
{
    const auto* message = static_cast<const SDL_SysWMmsg*>(windowSystemMessage);
    return message != nullptr && message->subsystem == SDL_SYSWM_X11 ? &message->msg.x11.event : nullptr;
}

bool IsMarkSet(const XEvent& event)
{
    if (event.type != PropertyNotify || event.xproperty.state != PropertyNewValue)
    {
        return false;
    }
    if (sMarkAtom == 0)
    {
        sMarkAtom = XInternAtom(event.xproperty.display, kMarkName, False);
    }
    return event.xproperty.atom == sMarkAtom;
}

// Called as SDL queues an event (from any thread that pushes one): the X events are dropped but for the
// marks, so they bring no frames and fill no queue.
int KeepMarksOnly(void* /*data*/, SDL_Event* event)
{
    if (event->type != SDL_SYSWMEVENT)
    {
        return 1;
    }
    const XEvent* x = X11EventOf(event->syswm.msg);
    return x != nullptr && IsMarkSet(*x) ? 1 : 0;
}
} // namespace

void Listen()
{
    SDL_SetEventFilter(&KeepMarksOnly, nullptr);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool Read(const void* windowSystemMessage, uint32_t& mark, int& frames)
{
    const XEvent* x = X11EventOf(windowSystemMessage);
    if (x == nullptr || !IsMarkSet(*x))
    {
        return false;
    }
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(x->xproperty.display, x->xproperty.window, sMarkAtom, 0, 2, False,
                                          XA_CARDINAL, &type, &format, &count, &after, &data);
    bool read = false;
    if (status == Success && type == XA_CARDINAL && format == 32 && count >= 1 && data != nullptr)
    {
        // Format 32 comes as longs, whatever their size.
        const auto* values = reinterpret_cast<const long*>(data);
        mark = static_cast<uint32_t>(values[0]);
        frames = count >= 2 ? static_cast<int>(std::clamp<long>(values[1], 0, kMostFrames)) : 0;
        read = true;
    }
    if (data != nullptr)
    {
        XFree(data);
    }
    return read;
}

void Answer(void* window, uint32_t mark)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(static_cast<SDL_Window*>(window), &info) ||
        info.subsystem != SDL_SYSWM_X11)
    {
        return;
    }
    Display* display = info.info.x11.display;
    if (sHandledAtom == 0)
    {
        sHandledAtom = XInternAtom(display, kHandledName, False);
    }
    const long value = static_cast<long>(mark);
    XChangeProperty(display, info.info.x11.window, sHandledAtom, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&value), 1);
    // The editor may sleep next: the answer goes out now.
    XFlush(display);
}
} // namespace Tvr::HostPlatform::InputMarks
