#pragma once
// What the player's and the editor's desktop clients share: log lines (formatted into 1024 bytes, the
// level's prefix, one write per line so that lines from worker threads never interleave), opening
// addresses for the engine, the pointer's way from window points into the input system, and the
// controllers into the input system.

#include "client/host/Client.h"

#include <cstdarg>

namespace Tvr::HostPlatform
{
struct HostEvent;
}

class ClientDesktop : public Client
{
public:
    // Where finished lines go (prefix included, no line break): standard error unless a test collects
    // them. Null restores standard error. Any thread.
    using LogSink = void (*)(const char* line);
    static void SetLogSink(LogSink sink);

    // The engine's open-address request: it has already refused what is not an http or https address.
    static void OpenAddressCallback(const char* url);

    // SDL's window points (origin top-left, y downward) into the input system's pixels (y upward from
    // the bottom of a drawable of the given height).
    static void PointToPixels(float pointX, float pointY, float scale, int drawableHeight, float& x, float& y);
    // Pointer moves, presses and releases into the input system's queue, so that a click that starts
    // and ends within one frame still arrives as a press and then a release. Buttons above buttonLimit
    // count as buttonLimit. False when the event is no pointer event (or there is no input system).
    static bool QueuePointerEvent(const Tvr::HostPlatform::HostEvent& event, float scale, int drawableHeight,
                                  int buttonLimit);
    // Reads the controllers into the input system's controller block: all zero when none is connected.
    static void ReadControllersIntoInput();

protected:
    static void WriteLogLine(const char* prefix, const char* format, va_list arguments);
    // A text as it stands, after the prefix.
    static void EmitLogLine(const char* prefix, const char* text);
};
