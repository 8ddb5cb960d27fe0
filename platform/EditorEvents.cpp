// SDL2 events, key translation and the message box for the editor host.
#include "platform/EditorEvents.h"

#include "platform/HostEvents.h"

#include <SDL2/SDL.h>

namespace Tvr::HostPlatform
{
namespace
{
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

void ReadModifiers(uint16_t mod, EditorEvent& out)
{
    out.altHeld = (mod & KMOD_ALT) != 0;
    out.controlHeld = (mod & KMOD_CTRL) != 0;
    out.shiftHeld = (mod & KMOD_SHIFT) != 0;
    out.superHeld = (mod & KMOD_GUI) != 0;
}

void TranslateWindowEvent(const SDL_WindowEvent& window, EditorEvent& out)
{
    out.windowId = window.windowID;
    switch (window.event)
    {
    case SDL_WINDOWEVENT_CLOSE:
        out.type = EditorEventType::WindowClose;
        break;
    case SDL_WINDOWEVENT_MOVED:
        out.type = EditorEventType::WindowMoved;
        out.x = static_cast<float>(window.data1);
        out.y = static_cast<float>(window.data2);
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        out.type = EditorEventType::WindowResized;
        out.x = static_cast<float>(window.data1);
        out.y = static_cast<float>(window.data2);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        out.type = EditorEventType::WindowMinimized;
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
        out.type = EditorEventType::WindowRestored;
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        out.type = EditorEventType::FocusGained;
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        out.type = EditorEventType::FocusLost;
        break;
    default:
        break;
    }
}
} // namespace

bool PollEditorEvent(EditorEvent& out)
{
    SDL_Event event;
    if (SDL_PollEvent(&event) == 0)
    {
        return false;
    }
    out = EditorEvent();
    out.type = EditorEventType::Other;
    switch (event.type)
    {
    case SDL_QUIT:
        out.type = EditorEventType::Quit;
        break;
    case SDL_WINDOWEVENT:
        TranslateWindowEvent(event.window, out);
        break;
    case SDL_MOUSEMOTION:
        out.type = EditorEventType::MouseMove;
        out.windowId = event.motion.windowID;
        out.x = static_cast<float>(event.motion.x);
        out.y = static_cast<float>(event.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        out.type = event.type == SDL_MOUSEBUTTONDOWN ? EditorEventType::MouseDown : EditorEventType::MouseUp;
        out.windowId = event.button.windowID;
        out.x = static_cast<float>(event.button.x);
        out.y = static_cast<float>(event.button.y);
        out.button = ButtonFromSdl(event.button.button);
        out.clicks = event.button.clicks;
        break;
    case SDL_MOUSEWHEEL:
    {
        out.type = EditorEventType::MouseWheel;
        out.windowId = event.wheel.windowID;
        const float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        out.wheelX = event.wheel.preciseX * flip;
        out.wheelY = event.wheel.preciseY * flip;
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        out.type = event.type == SDL_KEYDOWN ? EditorEventType::KeyDown : EditorEventType::KeyUp;
        out.windowId = event.key.windowID;
        out.virtualKey = ScancodeToVirtualKey(event.key.keysym.scancode);
        out.repeat = event.key.repeat != 0;
        ReadModifiers(event.key.keysym.mod, out);
        break;
    case SDL_TEXTINPUT:
        out.type = EditorEventType::TextInput;
        out.windowId = event.text.windowID;
        out.text = event.text.text;
        break;
    case SDL_DROPBEGIN:
        out.type = EditorEventType::DropBegin;
        out.windowId = event.drop.windowID;
        break;
    case SDL_DROPFILE:
    case SDL_DROPTEXT:
        out.type = event.type == SDL_DROPFILE ? EditorEventType::DropFile : EditorEventType::Other;
        out.windowId = event.drop.windowID;
        if (event.drop.file != nullptr)
        {
            out.text = event.drop.file;
            SDL_free(event.drop.file);
        }
        break;
    case SDL_DROPCOMPLETE:
        out.type = EditorEventType::DropComplete;
        out.windowId = event.drop.windowID;
        break;
    case SDL_JOYDEVICEADDED:
        NoteControllerAdded(event.jdevice.which);
        break;
    case SDL_JOYDEVICEREMOVED:
        NoteControllerRemoved(event.jdevice.which);
        break;
    default:
        break;
    }
    return true;
}

bool WaitForEditorEvent(uint32_t milliseconds)
{
    return SDL_WaitEventTimeout(nullptr, static_cast<int>(milliseconds)) != 0;
}

int ScancodeToVirtualKey(int scancode)
{
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
    {
        return 'A' + (scancode - SDL_SCANCODE_A);
    }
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

bool IsAltKeyHeld()
{
    return (SDL_GetModState() & KMOD_ALT) != 0;
}

MessageBoxAnswer ShowYesNoCancel(const char* caption, const char* text)
{
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 0, "Yes"},
        {0, 1, "No"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 2, "Cancel"},
    };
    SDL_MessageBoxData data{};
    data.flags = SDL_MESSAGEBOX_WARNING;
    data.title = caption != nullptr ? caption : "";
    data.message = text != nullptr ? text : "";
    data.numbuttons = 3;
    data.buttons = buttons;
    int pressed = -1;
    if (SDL_ShowMessageBox(&data, &pressed) != 0)
    {
        return MessageBoxAnswer::Cancel;
    }
    return pressed == 0 ? MessageBoxAnswer::Yes : pressed == 1 ? MessageBoxAnswer::No : MessageBoxAnswer::Cancel;
}
} // namespace Tvr::HostPlatform
