#pragma once
// Input marks on X11 windows, inside the platform layer (HostEvents.cpp reads them from SDL's window-system
// messages): a tool that gives a program input (a window test's xdotool) then sets the property
// _TVR_INPUT_MARK on its window, two CARDINALs: a mark number and a frame count. The X server delivers that
// change after every input event given before it, so a program that answers the mark once it has handled the
// events it had before it (by setting _TVR_INPUT_HANDLED to the mark number) tells the tool the input was
// handled, whether or not it draws frames meanwhile. The X types stay in the implementation file.

#include <cstdint>

namespace Tvr::HostPlatform::InputMarks
{
// The longest frame count a mark may ask for.
constexpr int kMostFrames = 100000;

// From now on SDL hands the X events of its windows over as window-system messages; all but the marks are
// dropped before they are queued. Main thread, after the events started.
void Listen();
// Whether an SDL window-system message (an SDL_SysWMmsg) is a mark set on a window; its number and frame
// count (bounded to 0..kMostFrames) when it is.
bool Read(const void* windowSystemMessage, uint32_t& mark, int& frames);
// Sets the answer on the window (an SDL_Window); nothing without X11.
void Answer(void* window, uint32_t mark);
} // namespace Tvr::HostPlatform::InputMarks
