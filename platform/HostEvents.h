#pragma once
// The hosts' view of SDL2: events in a plain form, each key already translated both to the macOS virtual
// key code the player's key table is written in and to the Windows virtual-key code the editor's table
// and interface are written in, dropped files, and the game controllers. SDL stays inside the
// implementation file. Main thread only. The namespace is not Tvr::Platform: that name is the
// engine's platform-services class, which code using these functions often sees too.

#include <cstdint>
#include <string>

namespace Tvr::HostPlatform
{
enum class HostEventType
{
    None,
    Quit,          // the application is asked to end (window manager, signal or a pushed quit request)
    WindowClose,   // the close button of a window
    WindowResized, // x, y: the new content size in points; 0, 0 when the window moved to a display of
                   // another pixel scale (the drawable size changed, the window's did not)
    WindowMoved,   // x, y: the new position of the window's content in screen points
    WindowMinimized,
    WindowRestored, // restored or maximized
    FocusGained,
    FocusLost,
    MouseMove,
    MouseDown,
    MouseUp,
    MouseWheel,
    Magnify, // a pinch: magnification is the change of the fingers' spread
    KeyDown,
    KeyUp,
    TextInput,
    DropBegin,
    DropFile, // text: one dropped path (a file or a folder), UTF-8 as the desktop gave it
    DropComplete,
    Wake,      // WakeHostLoop: work for the main thread came from another thread
    InputMark, // mark, markFrames: a tool that gave input asks to be told once it was handled (ListenForInputMarks)
    Other,
};

// Scrolling with two fingers on a trackpad: Changed for each movement while both rest on it, then one
// Ended once they lift. A mouse wheel's events have None.
enum class ScrollPhase
{
    None,
    Changed,
    Ended,
};

struct HostEvent
{
    HostEventType type = HostEventType::None;
    uint32_t windowId = 0;
    // Pointer position in window points, origin top-left, y downward as SDL reports it.
    float x = 0.0f;
    float y = 0.0f;
    // Mouse buttons in the engine's numbering: 0 left, 1 right, 2 middle, 3 and 4 the extra buttons.
    int button = 0;
    int clicks = 0;
    // Wheel amounts, y upward positive: whole steps from a notched wheel, fractions from a device that
    // scrolls smoothly (then precise is set).
    float wheelX = 0.0f;
    float wheelY = 0.0f;
    bool precise = false;
    ScrollPhase scrollPhase = ScrollPhase::None;
    float magnification = 0.0f;
    // The key as a macOS virtual key code, -1 for a key that has none.
    int keyCode = -1;
    // The same key as a Windows virtual-key code (keypad Enter is 269), -1 for a key that has none.
    int virtualKey = -1;
    bool repeat = false;
    bool altHeld = false;
    bool controlHeld = false;
    bool shiftHeld = false;
    bool commandHeld = false; // the Command (Super) key
    // Typed text, or a dropped path.
    std::string text;
    // An input mark's number, and the frames the tool asks to be drawn after it while frames come anyway.
    uint32_t mark = 0;
    int markFrames = 0;
};

// Starts SDL's event and controller subsystems (the video subsystem comes with the window).
bool StartHostEvents();
void StopHostEvents();
// The next event without waiting; false when none is left. Controllers are opened and closed here as
// they come and go.
bool PollHostEvent(HostEvent& event);
// Asks for a Quit event on the next poll.
void PushQuitRequest();
void SleepMilliseconds(uint32_t milliseconds);
// Waits up to the given time for an event (an idle editor sleeps here); true when one came. The event stays
// for the next poll.
bool WaitForHostEvent(uint32_t milliseconds);
// Any thread: ends a WaitForHostEvent at once with a Wake event. Nothing while the events are not started.
void WakeHostLoop();
// Input marks (window tests, platform/InputMarks.h): from now on a mark set on a window comes as an InputMark
// event, in its place among the input events; AnswerInputMark tells the tool that what came before it was
// handled. Main thread, after StartHostEvents.
void ListenForInputMarks();
void AnswerInputMark(uint32_t windowId, uint32_t mark);
// The refresh rate of the display the window is on, in hertz; 0 when the system does not say.
int GetWindowRefreshRate(uint32_t windowId);

// The macOS virtual key code of an SDL scancode; -1 when the key has none.
int ScancodeToMacKeyCode(int scancode);
// The Windows virtual-key code of an SDL scancode: letters 65-90, digits 48-57, VK_RETURN 13, and so on;
// the keypad's Enter is 269 (VK_RETURN + 256), as the editor's interface tells it apart. -1 for a key
// that has none.
int ScancodeToVirtualKey(int scancode);
// Whether an Alt key is held right now, as the window system reports it.
bool IsAltKeyHeld();

struct ControllerState
{
    bool connected = false;
    // Sticks -1..1 with y upward, triggers 0..1.
    float leftX = 0.0f;
    float leftY = 0.0f;
    float rightX = 0.0f;
    float rightY = 0.0f;
    float leftTrigger = 0.0f;
    float rightTrigger = 0.0f;
    // A, B, X, Y, left and right stick buttons, left and right shoulders, d-pad up, down, left, right,
    // start, back.
    bool buttons[14] = {};
};

constexpr int kLeftStickDeadZone = 7849;
constexpr int kRightStickDeadZone = 8689;
// The first four opened controllers are slots 0 to 3; with several, the highest-numbered slot supplies
// the buttons and triggers and each stick comes from the highest slot whose stick is outside its dead
// zone. A joystick SDL cannot map counts as connected with every value zero.
ControllerState ReadControllers();
int GetOpenControllerCount();
} // namespace Tvr::HostPlatform
