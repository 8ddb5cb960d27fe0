// SDL2 events and game controllers for the player host.
#include "platform/HostEvents.h"

#include "platform/InputMarks.h"

#include <SDL2/SDL.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <set>
#include <utility>

namespace Tvr::HostPlatform
{
namespace
{
// Bounds the slot table, and with it how many devices are open at once.
constexpr int kSlotCount = 4;

// A slot is in use exactly when joystick is set. With a controller, joystick is only borrowed from
// it and must not be closed on its own.
struct ControllerSlot
{
    // SDL's instance id, which stays with a device while it is connected; the device index can
    // shift as others come and go.
    SDL_JoystickID id = -1;
    SDL_GameController* controller = nullptr; // null for a joystick SDL cannot map
    SDL_Joystick* joystick = nullptr;
};
// Filled and emptied by the event pump and read by ReadControllers with no lock, so these calls
// belong on one thread.
ControllerSlot sSlots[kSlotCount];

// Fingers resting on trackpads (touch devices that are not screens), by device and finger. SDL2 has no
// scroll phases: a wheel event while two of them rest is trackpad scrolling, and their lifting ends it.
std::set<std::pair<SDL_TouchID, SDL_FingerID>> sTrackpadFingers;
// True from the first wheel event reported as Changed until the Ended that closes it, so that an
// Ended is sent only after a Changed.
bool sTrackpadScrolling = false;
// The user event WakeHostLoop pushes (0 before the events started); SDL numbers it once per process.
std::atomic<Uint32> sWakeEventType{0};

// Anything but a touch screen SDL lists. (SDL_GetTouchDeviceType is not asked about a device it does not
// list: without a video subsystem that call fails hard.)
bool IsTrackpad(SDL_TouchID touch)
{
    for (int i = 0; i < SDL_GetNumTouchDevices(); ++i)
    {
        if (SDL_GetTouchDevice(i) == touch)
        {
            // Only a direct device is a screen; the other types SDL knows count as trackpads.
            return SDL_GetTouchDeviceType(touch) != SDL_TOUCH_DEVICE_DIRECT;
        }
    }
    return true;
}

// Gestures carry no window: they belong to the window under the pointer.
uint32_t PointerWindowId()
{
    // Null when the pointer is over none of this program's windows; the event then carries window
    // 0.
    SDL_Window* window = SDL_GetMouseFocus();
    return window != nullptr ? SDL_GetWindowID(window) : 0;
}

// Takes a device index, which is only good at the moment of the added event. What is stored for
// later is the instance id.
void OpenController(int deviceIndex)
{
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    // A device that already has a slot keeps it, so a repeated added event does not open it twice.
    for (const ControllerSlot& slot : sSlots)
    {
        if (slot.joystick != nullptr && slot.id == id)
        {
            return;
        }
    }
    for (ControllerSlot& slot : sSlots)
    {
        if (slot.joystick != nullptr)
        {
            continue;
        }
        // A device with a mapping is opened through the controller interface, which gives named
        // axes and buttons. Others are opened as bare joysticks, just to be known as connected.
        if (SDL_IsGameController(deviceIndex))
        {
            slot.controller = SDL_GameControllerOpen(deviceIndex);
            slot.joystick = slot.controller != nullptr ? SDL_GameControllerGetJoystick(slot.controller) : nullptr;
        }
        else
        {
            slot.joystick = SDL_JoystickOpen(deviceIndex);
        }
        // When opening fails the slot keeps a null joystick and so stays free for the next device.
        slot.id = slot.joystick != nullptr ? SDL_JoystickInstanceID(slot.joystick) : -1;
        return;
    }
    // A fifth controller gets no slot.
}

// Closing a controller also closes the joystick under it, so just one of the two calls is made. On
// an empty slot neither runs, which lets StopHostEvents call this for the whole table.
void CloseSlot(ControllerSlot& slot)
{
    if (slot.controller != nullptr)
    {
        SDL_GameControllerClose(slot.controller);
    }
    else if (slot.joystick != nullptr)
    {
        SDL_JoystickClose(slot.joystick);
    }
    slot = ControllerSlot();
}

// Matches by instance id, which is what SDL's removed event carries. An id without a slot, such as
// that of a fifth device, changes nothing.
void CloseController(SDL_JoystickID id)
{
    for (ControllerSlot& slot : sSlots)
    {
        if (slot.joystick != nullptr && slot.id == id)
        {
            CloseSlot(slot);
        }
    }
}

// SDL numbers left 1, middle 2 and right 3, while the engine has right before middle, so the value
// cannot just be shifted by one. The second extra button and any beyond it become 4.
int ButtonFromSdl(uint8_t button)
{
    switch (button)
    {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    case SDL_BUTTON_X1:
        return 3;
    default:
        return 4;
    }
}

// Fills in the type only for the window events listed; for the rest it stays at the Other that
// PollHostEvent set.
void TranslateWindowEvent(const SDL_WindowEvent& window, HostEvent& out)
{
    out.windowId = window.windowID;
    switch (window.event)
    {
    case SDL_WINDOWEVENT_CLOSE:
        out.type = HostEventType::WindowClose;
        break;
    // SDL sends this for each change of size, whether the user or the program made it.
    // SDL_WINDOWEVENT_RESIZED can accompany it, and handling both would report one change twice.
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        out.type = HostEventType::WindowResized;
        out.x = static_cast<float>(window.data1);
        out.y = static_cast<float>(window.data2);
        break;
    // On a display of another pixel scale the drawable size changes with the same window size.
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
        // x and y stay 0 here, because this event brings a display index and no size. The receiver
        // has to ask for the size itself.
        out.type = HostEventType::WindowResized;
        break;
    case SDL_WINDOWEVENT_MOVED:
        out.type = HostEventType::WindowMoved;
        out.x = static_cast<float>(window.data1);
        out.y = static_cast<float>(window.data2);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        out.type = HostEventType::WindowMinimized;
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
        out.type = HostEventType::WindowRestored;
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        out.type = HostEventType::FocusGained;
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        out.type = HostEventType::FocusLost;
        break;
    default:
        break;
    }
}

// A stick outside its dead zone, scaled to -1..1; SDL's y grows downward, the engine's upward.
bool ReadStick(SDL_GameController* controller, SDL_GameControllerAxis axisX, SDL_GameControllerAxis axisY, int deadZone,
               float& x, float& y)
{
    const int rawX = SDL_GameControllerGetAxis(controller, axisX);
    const int rawY = SDL_GameControllerGetAxis(controller, axisY);
    // The dead zone is round, measured on both axes together. The squares are taken as doubles
    // because two full deflections, 32768 * 32768 * 2, are one more than an int can hold. Inside
    // the zone x and y are left as they were.
    if (std::sqrt(static_cast<double>(rawX) * rawX + static_cast<double>(rawY) * rawY) <= deadZone)
    {
        return false;
    }
    // SDL's range is -32768..32767: each end is a full deflection.
    x = static_cast<float>(rawX) / (rawX >= 0 ? 32767.0f : 32768.0f);
    // Fully up is -32768 and gives 1; fully down is 32767 and gives -1.
    y = -static_cast<float>(rawY) / (rawY >= 0 ? 32767.0f : 32768.0f);
    return true;
}

// SDL's triggers run 0..32767; as a byte, then divided by 255 like the other hosts' triggers.
float ReadTrigger(SDL_GameController* controller, SDL_GameControllerAxis axis)
{
    const int raw = SDL_GameControllerGetAxis(controller, axis);
    // Integer division rounds down to one of 256 steps: a raw 16384 becomes 127 and then about
    // 0.498, while 32767 becomes 255 and then exactly 1.
    const int byte = raw <= 0 ? 0 : raw * 255 / 32767;
    return static_cast<float>(byte) / 255.0f;
}

// A position in this list is the index in ControllerState::buttons, so reordering it renumbers the
// buttons for whoever reads them.
constexpr SDL_GameControllerButton kButtonOrder[14] = {
    SDL_CONTROLLER_BUTTON_A,
    SDL_CONTROLLER_BUTTON_B,
    SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_Y,
    SDL_CONTROLLER_BUTTON_LEFTSTICK,
    SDL_CONTROLLER_BUTTON_RIGHTSTICK,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
    SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    SDL_CONTROLLER_BUTTON_DPAD_UP,
    SDL_CONTROLLER_BUTTON_DPAD_DOWN,
    SDL_CONTROLLER_BUTTON_DPAD_LEFT,
    SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
    SDL_CONTROLLER_BUTTON_START,
    SDL_CONTROLLER_BUTTON_BACK,
};
} // namespace

bool StartHostEvents()
{
    // SDL counts these starts, so each successful call needs its own StopHostEvents.
    if (SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0)
    {
        return false;
    }
    // The number outlives StopHostEvents, so a second start reuses it and does not use up another
    // of SDL's user events.
    if (sWakeEventType.load() == 0)
    {
        const Uint32 type = SDL_RegisterEvents(1);
        // SDL answers with the largest Uint32 when no numbers are left. Storing 0 then turns
        // WakeHostLoop into a call that does nothing.
        sWakeEventType.store(type != static_cast<Uint32>(-1) ? type : 0);
    }
    return true;
}

void StopHostEvents()
{
    // Fingers still resting at the stop would never be seen lifting, and would make later wheel
    // events look like trackpad scrolling.
    sTrackpadFingers.clear();
    sTrackpadScrolling = false;
    // The devices must be closed while their subsystem still runs, since SDL_QuitSubSystem may end
    // it.
    for (ControllerSlot& slot : sSlots)
    {
        CloseSlot(slot);
    }
    SDL_QuitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
}

bool PollHostEvent(HostEvent& out)
{
    SDL_Event event;
    if (SDL_PollEvent(&event) == 0)
    {
        return false;
    }
    // A fresh value keeps fields of the previous event, such as its text or scroll phase, from
    // showing up in this one.
    out = HostEvent();
    // Events dealt with in here, such as a controller arriving or a finger coming down, go out as
    // Other with a true result. The caller's loop therefore goes on to the events behind them
    // instead of stopping early.
    out.type = HostEventType::Other;
    switch (event.type)
    {
    case SDL_QUIT:
        out.type = HostEventType::Quit;
        break;
    case SDL_WINDOWEVENT:
        TranslateWindowEvent(event.window, out);
        break;
    case SDL_MOUSEMOTION:
        out.type = HostEventType::MouseMove;
        out.windowId = event.motion.windowID;
        out.x = static_cast<float>(event.motion.x);
        out.y = static_cast<float>(event.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        out.type = event.type == SDL_MOUSEBUTTONDOWN ? HostEventType::MouseDown : HostEventType::MouseUp;
        out.windowId = event.button.windowID;
        out.x = static_cast<float>(event.button.x);
        out.y = static_cast<float>(event.button.y);
        out.button = ButtonFromSdl(event.button.button);
        out.clicks = event.button.clicks;
        break;
    case SDL_MOUSEWHEEL:
    {
        out.type = HostEventType::MouseWheel;
        out.windowId = event.wheel.windowID;
        // SDL marks wheel amounts whose direction was turned round; changing the sign undoes that,
        // so a flipped 1 becomes -1.
        const float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        // The precise amounts, unless the event has none (an SDL before 2.0.18 or a made-up event).
        const float steps[2] = {static_cast<float>(event.wheel.x), static_cast<float>(event.wheel.y)};
        const bool hasPrecise = event.wheel.preciseX != 0.0f || event.wheel.preciseY != 0.0f;
        const float x = hasPrecise ? event.wheel.preciseX : steps[0];
        const float y = hasPrecise ? event.wheel.preciseY : steps[1];
        out.wheelX = x * flip;
        out.wheelY = y * flip;
        // A fraction on either axis marks a high-resolution device: 0.25 is precise, while a plain
        // notch of 1 is not.
        out.precise = x != std::trunc(x) || y != std::trunc(y);
        // The finger events keep this set up to date, so it tells whether two fingers rest at the
        // time of this wheel event.
        if (sTrackpadFingers.size() >= 2)
        {
            out.scrollPhase = ScrollPhase::Changed;
            sTrackpadScrolling = true;
        }
        break;
    }
    case SDL_FINGERDOWN:
        // Fingers on a touch screen are left out, or two of them would turn a mouse wheel's events
        // into trackpad scrolling.
        if (IsTrackpad(event.tfinger.touchId))
        {
            sTrackpadFingers.insert({event.tfinger.touchId, event.tfinger.fingerId});
        }
        break;
    case SDL_FINGERUP:
        // No trackpad test is needed: erasing a finger that was never added does nothing.
        sTrackpadFingers.erase({event.tfinger.touchId, event.tfinger.fingerId});
        // With two fingers down, lifting the first leaves one and sends Ended with zero wheel
        // amounts. Lifting the second finds the flag already cleared and stays Other.
        if (sTrackpadScrolling && sTrackpadFingers.size() < 2)
        {
            sTrackpadScrolling = false;
            out.type = HostEventType::MouseWheel;
            out.windowId = PointerWindowId();
            out.scrollPhase = ScrollPhase::Ended;
        }
        break;
    case SDL_MULTIGESTURE:
        // A pinch spreads or closes the fingers: the change of their spread stands for the magnification.
        if (event.mgesture.numFingers >= 2 && event.mgesture.dDist != 0.0f)
        {
            // The sign gives the direction: positive as the fingers spread, negative as they
            // close.
            out.type = HostEventType::Magnify;
            out.windowId = PointerWindowId();
            out.magnification = event.mgesture.dDist;
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        out.type = event.type == SDL_KEYDOWN ? HostEventType::KeyDown : HostEventType::KeyUp;
        out.windowId = event.key.windowID;
        // Both codes come from the scancode, the key's physical position, so the user's keyboard
        // layout does not change them. The typed characters arrive separately as TextInput.
        out.keyCode = ScancodeToMacKeyCode(event.key.keysym.scancode);
        out.virtualKey = ScancodeToVirtualKey(event.key.keysym.scancode);
        out.repeat = event.key.repeat != 0;
        // Each of these masks covers the left and the right key.
        out.altHeld = (event.key.keysym.mod & KMOD_ALT) != 0;
        out.controlHeld = (event.key.keysym.mod & KMOD_CTRL) != 0;
        out.shiftHeld = (event.key.keysym.mod & KMOD_SHIFT) != 0;
        out.commandHeld = (event.key.keysym.mod & KMOD_GUI) != 0;
        break;
    case SDL_TEXTINPUT:
        out.type = HostEventType::TextInput;
        out.windowId = event.text.windowID;
        // The text sits in a fixed array inside the event, and strnlen keeps the copy within it.
        out.text.assign(event.text.text, strnlen(event.text.text, sizeof(event.text.text)));
        break;
    case SDL_DROPBEGIN:
        out.type = HostEventType::DropBegin;
        out.windowId = event.drop.windowID;
        break;
    case SDL_DROPFILE:
    case SDL_DROPTEXT:
        // Dropped text is reported as Other but shares this branch, because its string has to be
        // freed as well.
        out.type = event.type == SDL_DROPFILE ? HostEventType::DropFile : HostEventType::Other;
        out.windowId = event.drop.windowID;
        if (event.drop.file != nullptr)
        {
            out.text = event.drop.file;
            // SDL hands this string over to the receiver, so it is freed here, after the copy has
            // been made.
            SDL_free(event.drop.file);
        }
        break;
    case SDL_DROPCOMPLETE:
        out.type = HostEventType::DropComplete;
        out.windowId = event.drop.windowID;
        break;
    case SDL_SYSWMEVENT:
        if (InputMarks::Read(event.syswm.msg, out.mark, out.markFrames))
        {
            out.type = HostEventType::InputMark;
        }
        break;
    case SDL_JOYDEVICEADDED:
        // The same field means two things: a device index in the added event, an instance id in
        // the removed one. The two functions are written to match.
        OpenController(event.jdevice.which);
        break;
    case SDL_JOYDEVICEREMOVED:
        CloseController(event.jdevice.which);
        break;
    default:
        // The wake number is only known at run time, so it cannot be a case label. The test
        // against 0 keeps an unregistered number from matching.
        if (event.type == sWakeEventType.load() && event.type != 0)
        {
            out.type = HostEventType::Wake;
        }
        break;
    }
    return true;
}

void PushQuitRequest()
{
    SDL_Event event{};
    // The request goes through SDL's queue, so PollHostEvent returns it as Quit after the events
    // already waiting.
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
}

void SleepMilliseconds(uint32_t milliseconds)
{
    SDL_Delay(milliseconds);
}

bool WaitForHostEvent(uint32_t milliseconds)
{
    // With a null event SDL leaves what arrived in the queue, so the next PollHostEvent still gets
    // it.
    return SDL_WaitEventTimeout(nullptr, static_cast<int>(milliseconds)) != 0;
}

void WakeHostLoop()
{
    const Uint32 type = sWakeEventType.load();
    // Without a registered number or a running event system there is no loop to wake, and the
    // request is dropped.
    if (type == 0 || SDL_WasInit(SDL_INIT_EVENTS) == 0)
    {
        return;
    }
    // One wake waiting is enough: the loop takes all the work it finds.
    if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, type, type) > 0)
    {
        return;
    }
    SDL_Event event{};
    event.type = type;
    // Ends a WaitForHostEvent that is sleeping; PollHostEvent then returns the event as Wake.
    SDL_PushEvent(&event);
}

void ListenForInputMarks()
{
    InputMarks::Listen();
}

void AnswerInputMark(uint32_t windowId, uint32_t mark)
{
    InputMarks::Answer(SDL_GetWindowFromID(windowId), mark);
}

int GetWindowRefreshRate(uint32_t windowId)
{
    // Null for an id whose window is already gone. That case, a failed query and a rate SDL does
    // not know all give 0, so a caller must treat 0 as unknown and not divide by it.
    SDL_Window* window = SDL_GetWindowFromID(windowId);
    SDL_DisplayMode mode{};
    if (window == nullptr || SDL_GetWindowDisplayMode(window, &mode) != 0)
    {
        return 0;
    }
    return mode.refresh_rate > 0 ? mode.refresh_rate : 0;
}

bool IsAltKeyHeld()
{
    // SDL keeps this state up to date as it processes events, so it is as recent as the last pump.
    return (SDL_GetModState() & KMOD_ALT) != 0;
}

int ScancodeToVirtualKey(int scancode)
{
    // Both sides run from A to Z without gaps, so an offset is enough: SDL_SCANCODE_C is 2 past A
    // and gives 67, 'C'.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
    {
        return 'A' + (scancode - SDL_SCANCODE_A);
    }
    // SDL puts 0 after 9 and the key codes put it before 1, so 0 is left to the switch. The keypad
    // below has the same split.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
    {
        return '1' + (scancode - SDL_SCANCODE_1);
    }
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9)
    {
        return 0x61 + (scancode - SDL_SCANCODE_KP_1); // VK_NUMPAD1..9
    }
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
    {
        // F5 is 4 past F1 and gives 0x74. Function keys above F12 are in no range here and end at
        // -1.
        return 0x70 + (scancode - SDL_SCANCODE_F1); // VK_F1..F12
    }
    switch (scancode)
    {
    case SDL_SCANCODE_0:
        return '0';
    case SDL_SCANCODE_KP_0:
        return 0x60; // VK_NUMPAD0
    case SDL_SCANCODE_BACKSPACE:
        return 0x08;
    case SDL_SCANCODE_TAB:
        return 0x09;
    case SDL_SCANCODE_RETURN:
        return 0x0D;
    case SDL_SCANCODE_KP_ENTER:
        // Adding 256 goes beyond the one-byte virtual-key codes, so the result cannot clash with
        // another key.
        return 0x0D + 256;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
        return 0x10; // VK_SHIFT: the window messages name the generic key
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
        return 0x11; // VK_CONTROL
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
        return 0x12; // VK_MENU
    case SDL_SCANCODE_PAUSE:
        return 0x13;
    case SDL_SCANCODE_CAPSLOCK:
        return 0x14;
    case SDL_SCANCODE_ESCAPE:
        return 0x1B;
    case SDL_SCANCODE_SPACE:
        return 0x20;
    case SDL_SCANCODE_PAGEUP:
        return 0x21;
    case SDL_SCANCODE_PAGEDOWN:
        return 0x22;
    case SDL_SCANCODE_END:
        return 0x23;
    case SDL_SCANCODE_HOME:
        return 0x24;
    case SDL_SCANCODE_LEFT:
        return 0x25;
    case SDL_SCANCODE_UP:
        return 0x26;
    case SDL_SCANCODE_RIGHT:
        return 0x27;
    case SDL_SCANCODE_DOWN:
        return 0x28;
    case SDL_SCANCODE_PRINTSCREEN:
        return 0x2C;
    case SDL_SCANCODE_INSERT:
        return 0x2D;
    case SDL_SCANCODE_DELETE:
        return 0x2E;
    case SDL_SCANCODE_LGUI:
        // Unlike Shift, Control and Alt above, these two keep their left and right codes apart.
        return 0x5B;
    case SDL_SCANCODE_RGUI:
        return 0x5C;
    case SDL_SCANCODE_APPLICATION:
        return 0x5D;
    case SDL_SCANCODE_KP_MULTIPLY:
        return 0x6A;
    case SDL_SCANCODE_KP_PLUS:
        return 0x6B;
    case SDL_SCANCODE_KP_MINUS:
        return 0x6D;
    case SDL_SCANCODE_KP_PERIOD:
        return 0x6E;
    case SDL_SCANCODE_KP_DIVIDE:
        return 0x6F;
    case SDL_SCANCODE_NUMLOCKCLEAR:
        return 0x90;
    case SDL_SCANCODE_SCROLLLOCK:
        return 0x91;
    case SDL_SCANCODE_SEMICOLON:
        // The punctuation keys are named by their place on a US keyboard; on another layout the
        // same place may type another character.
        return 0xBA; // VK_OEM_1
    case SDL_SCANCODE_EQUALS:
        return 0xBB; // VK_OEM_PLUS
    case SDL_SCANCODE_COMMA:
        return 0xBC;
    case SDL_SCANCODE_MINUS:
        return 0xBD;
    case SDL_SCANCODE_PERIOD:
        return 0xBE;
    case SDL_SCANCODE_SLASH:
        return 0xBF; // VK_OEM_2
    case SDL_SCANCODE_GRAVE:
        return 0xC0; // VK_OEM_3
    case SDL_SCANCODE_LEFTBRACKET:
        return 0xDB; // VK_OEM_4
    case SDL_SCANCODE_BACKSLASH:
        return 0xDC; // VK_OEM_5
    case SDL_SCANCODE_RIGHTBRACKET:
        return 0xDD; // VK_OEM_6
    case SDL_SCANCODE_APOSTROPHE:
        return 0xDE; // VK_OEM_7
    case SDL_SCANCODE_NONUSBACKSLASH:
        return 0xE2; // VK_OEM_102
    default:
        return -1;
    }
}

// Mac key codes follow neither the alphabet nor the number order, hence the tables. 0 is a real
// code, that of the A key, so a caller must compare with -1 to find a key that has none.
int ScancodeToMacKeyCode(int scancode)
{
    // Letters A..Z in scancode order.
    static constexpr int kLetters[26] = {0x00, 0x0B, 0x08, 0x02, 0x0E, 0x03, 0x05, 0x04, 0x22, 0x26, 0x28, 0x25, 0x2E,
                                         0x2D, 0x1F, 0x23, 0x0C, 0x0F, 0x01, 0x11, 0x20, 0x09, 0x0D, 0x07, 0x10, 0x06};
    // Main-row digits 1..9, 0 in scancode order.
    static constexpr int kDigits[10] = {0x12, 0x13, 0x14, 0x15, 0x17, 0x16, 0x1A, 0x1C, 0x19, 0x1D};
    // Keypad 1..9, 0 in scancode order.
    static constexpr int kKeypad[10] = {0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5B, 0x5C, 0x52};
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
    {
        // S is 18 past A, and entry 18 is 0x01.
        return kLetters[scancode - SDL_SCANCODE_A];
    }
    // Here the range can run on to 0, because the table follows SDL's order: 0 is 9 past 1 and
    // takes the last entry, 0x1D.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0)
    {
        return kDigits[scancode - SDL_SCANCODE_1];
    }
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_0)
    {
        // The codes skip 0x5A between 7 and 8, so adding an offset to the first one would be wrong
        // from 8 on.
        return kKeypad[scancode - SDL_SCANCODE_KP_1];
    }
    switch (scancode)
    {
    case SDL_SCANCODE_RETURN:
        return 0x24;
    case SDL_SCANCODE_ESCAPE:
        return 0x35;
    case SDL_SCANCODE_BACKSPACE:
        return 0x33;
    case SDL_SCANCODE_TAB:
        return 0x30;
    case SDL_SCANCODE_SPACE:
        return 0x31;
    case SDL_SCANCODE_MINUS:
        return 0x1B;
    case SDL_SCANCODE_EQUALS:
        return 0x18;
    case SDL_SCANCODE_LEFTBRACKET:
        return 0x21;
    case SDL_SCANCODE_RIGHTBRACKET:
        return 0x1E;
    case SDL_SCANCODE_BACKSLASH:
        return 0x2A;
    case SDL_SCANCODE_SEMICOLON:
        return 0x29;
    case SDL_SCANCODE_APOSTROPHE:
        return 0x27;
    case SDL_SCANCODE_GRAVE:
        return 0x32;
    case SDL_SCANCODE_COMMA:
        return 0x2B;
    case SDL_SCANCODE_PERIOD:
        return 0x2F;
    case SDL_SCANCODE_SLASH:
        return 0x2C;
    case SDL_SCANCODE_NONUSBACKSLASH:
        return 0x0A;
    case SDL_SCANCODE_CAPSLOCK:
        return 0x39;
    // The function keys have no run of codes to count along, so each is listed.
    case SDL_SCANCODE_F1:
        return 0x7A;
    case SDL_SCANCODE_F2:
        return 0x78;
    case SDL_SCANCODE_F3:
        return 0x63;
    case SDL_SCANCODE_F4:
        return 0x76;
    case SDL_SCANCODE_F5:
        return 0x60;
    case SDL_SCANCODE_F6:
        return 0x61;
    case SDL_SCANCODE_F7:
        return 0x62;
    case SDL_SCANCODE_F8:
        return 0x64;
    case SDL_SCANCODE_F9:
        return 0x65;
    case SDL_SCANCODE_F10:
        return 0x6D;
    case SDL_SCANCODE_F11:
        return 0x67;
    case SDL_SCANCODE_F12:
        return 0x6F;
    case SDL_SCANCODE_INSERT:
        return 0x72; // help
    case SDL_SCANCODE_HOME:
        return 0x73;
    case SDL_SCANCODE_PAGEUP:
        return 0x74;
    case SDL_SCANCODE_DELETE:
        return 0x75;
    case SDL_SCANCODE_END:
        return 0x77;
    case SDL_SCANCODE_PAGEDOWN:
        return 0x79;
    case SDL_SCANCODE_RIGHT:
        return 0x7C;
    case SDL_SCANCODE_LEFT:
        return 0x7B;
    case SDL_SCANCODE_DOWN:
        return 0x7D;
    case SDL_SCANCODE_UP:
        return 0x7E;
    case SDL_SCANCODE_KP_DIVIDE:
        return 0x4B;
    case SDL_SCANCODE_KP_MULTIPLY:
        return 0x43;
    case SDL_SCANCODE_KP_MINUS:
        return 0x4E;
    case SDL_SCANCODE_KP_PLUS:
        return 0x45;
    case SDL_SCANCODE_KP_ENTER:
        return 0x4C;
    case SDL_SCANCODE_KP_PERIOD:
        return 0x41;
    case SDL_SCANCODE_KP_EQUALS:
        return 0x51;
    case SDL_SCANCODE_NUMLOCKCLEAR:
        return 0x47; // clear
    // The modifier keys keep their sides apart here, while ScancodeToVirtualKey merges left and
    // right for Control, Shift and Alt.
    case SDL_SCANCODE_LCTRL:
        return 0x3B;
    case SDL_SCANCODE_LSHIFT:
        return 0x38;
    case SDL_SCANCODE_LALT:
        return 0x3A;
    case SDL_SCANCODE_LGUI:
        return 0x37;
    case SDL_SCANCODE_RCTRL:
        return 0x3E;
    case SDL_SCANCODE_RSHIFT:
        return 0x3C;
    case SDL_SCANCODE_RALT:
        return 0x3D;
    case SDL_SCANCODE_RGUI:
        return 0x36;
    default:
        return -1;
    }
}

ControllerState ReadControllers()
{
    // One state stands for all slots together. They are read in table order, so when several
    // controllers are attached, the last one sets the triggers and buttons.
    ControllerState state;
    for (const ControllerSlot& slot : sSlots)
    {
        // A device can be unplugged before its removed event has been polled; its slot is still
        // filled then, but is passed over.
        if (slot.joystick == nullptr || SDL_JoystickGetAttached(slot.joystick) != SDL_TRUE)
        {
            continue;
        }
        state.connected = true;
        // A joystick without a mapping counts as connected, but which of its inputs is which is
        // unknown, so its triggers and buttons read as zero.
        if (slot.controller == nullptr)
        {
            state.leftTrigger = 0.0f;
            state.rightTrigger = 0.0f;
            std::memset(state.buttons, 0, sizeof(state.buttons));
            continue;
        }
        // The result is not needed: a stick at rest leaves the values alone, so it does not wipe
        // out one that an earlier slot's stick has set.
        ReadStick(slot.controller, SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY, kLeftStickDeadZone,
                  state.leftX, state.leftY);
        ReadStick(slot.controller, SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY, kRightStickDeadZone,
                  state.rightX, state.rightY);
        state.leftTrigger = ReadTrigger(slot.controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
        state.rightTrigger = ReadTrigger(slot.controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
        // The count must match the length of kButtonOrder.
        for (int i = 0; i < 14; ++i)
        {
            state.buttons[i] = SDL_GameControllerGetButton(slot.controller, kButtonOrder[i]) != 0;
        }
    }
    return state;
}

int GetOpenControllerCount()
{
    int count = 0;
    for (const ControllerSlot& slot : sSlots)
    {
        // Counts joysticks without a mapping too, and an unplugged device until its removed event
        // has been polled.
        count += slot.joystick != nullptr ? 1 : 0;
    }
    return count;
}
} // namespace Tvr::HostPlatform
