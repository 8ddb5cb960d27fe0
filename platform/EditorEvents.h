#pragma once
// The editor host's view of SDL2: events in a plain form with keys already translated to the Windows
// virtual-key codes the editor's key table and interface are written in, dropped files, window moves
// and state changes, and the Yes/No/Cancel message box. SDL stays inside the implementation file. Main
// thread only. Controllers come and go through the same pump and are read with ReadControllers
// (platform/HostEvents.h).

#include <cstdint>
#include <string>

namespace Tvr::HostPlatform
{
enum class EditorEventType
{
    None,
    Quit,          // the application is asked to end (window manager or a pushed quit request)
    WindowClose,   // the close button of a window
    WindowMoved,   // x, y: the new position of the window's content in screen points
    WindowResized, // x, y: the new content size in points
    WindowMinimized,
    WindowRestored, // restored or maximized
    FocusGained,
    FocusLost,
    MouseMove,
    MouseDown,
    MouseUp,
    MouseWheel,
    KeyDown,
    KeyUp,
    TextInput,
    DropBegin,
    DropFile, // text: one dropped path (a file or a folder), UTF-8 as the desktop gave it
    DropComplete,
    Other,
};

struct EditorEvent
{
    EditorEventType type = EditorEventType::None;
    uint32_t windowId = 0;
    // Pointer position in window points, origin top-left, y downward; moves and sizes for window events.
    float x = 0.0f;
    float y = 0.0f;
    // Mouse buttons in the engine's numbering: 0 left, 1 right, 2 middle, 3 and 4 the extra buttons.
    int button = 0;
    int clicks = 0;
    // Wheel notches; y upward is positive. Fractions come from high-resolution wheels.
    float wheelX = 0.0f;
    float wheelY = 0.0f;
    // The key as a Windows virtual-key code (keypad Enter is 269), -1 for a key that has none.
    int virtualKey = -1;
    bool repeat = false;
    bool altHeld = false;
    bool controlHeld = false;
    bool shiftHeld = false;
    bool superHeld = false;
    std::string text;
};

// The next event without waiting; false when none is left. Game controllers are opened and closed here
// as they come and go.
bool PollEditorEvent(EditorEvent& event);
// Waits up to the given time for an event (an idle, unfocused editor sleeps here); true when one came.
bool WaitForEditorEvent(uint32_t milliseconds);

// The Windows virtual-key code of an SDL scancode: letters 65-90, digits 48-57, VK_RETURN 13, and so on;
// the keypad's Enter is 269 (VK_RETURN + 256), as the editor's interface tells it apart. -1 for a key
// that has none.
int ScancodeToVirtualKey(int scancode);

// Whether an Alt key is held right now, as the window system reports it.
bool IsAltKeyHeld();

enum class MessageBoxAnswer
{
    Yes,
    No,
    Cancel,
};
// A modal warning box with Yes, No and Cancel; Cancel when no box can be shown (no display) or it is
// closed without an answer.
MessageBoxAnswer ShowYesNoCancel(const char* caption, const char* text);
} // namespace Tvr::HostPlatform
