/*
 * Turns a Windows virtual-key code into the engine's key number: two range checks take letters and
 * digits, one switch takes the other known keys, and anything else gives kNoKey.
 */
#include "editor/windows/InputSystem_Windows.h"

int InputSystem_Windows::VirtualKeyToKeyCode(int key)
{
    // Virtual-key codes of letters equal the ASCII capitals, so 'C' gives 2. Lower-case values
    // must not be accepted here: 0x6D is 'm' in ASCII but VK_SUBTRACT as a key.
    if (key >= 'A' && key <= 'Z')
    {
        return key - 'A';
    }
    if (key >= '0' && key <= '9')
    {
        // Digits follow the 26 letters: '7' gives 33.
        return 26 + (key - '0');
    }
    switch (key)
    {
    case 0x10: // VK_SHIFT
        return 36;
    case 0x25: // VK_LEFT
        return 37;
    case 0x27: // VK_RIGHT
        return 38;
    case 0x26: // VK_UP
        return 39;
    case 0x28: // VK_DOWN
        return 40;
    case 0x0D: // VK_RETURN
        return 41;
    case 0x2E: // VK_DELETE
        return 42;
    case 0x09: // VK_TAB
        return 43;
    case 0x20: // VK_SPACE
        return 44;
    case 0x12: // VK_MENU
        return 45;
    case 0x11: // VK_CONTROL
        return 46;
    case 0xBC: // VK_OEM_COMMA
        return 47;
    case 0xBE: // VK_OEM_PERIOD
        return 48;
    case 0xDC: // VK_OEM_5
        return 49;
    case 0xBF: // VK_OEM_2
        return 50;
    case 0xDB: // VK_OEM_4
        return 51;
    case 0xDD: // VK_OEM_6
        return 52;
    case 0xBA: // VK_OEM_1
        return 53;
    case 0xDE: // VK_OEM_7
        return 54;
    case 0x6D: // VK_SUBTRACT
    // The keypad and main keys share one number, so callers cannot tell them apart.
    case 0xBD: // VK_OEM_MINUS
        return 55;
    case 0x6B: // VK_ADD
    case 0xBB: // VK_OEM_PLUS
        return 56;
    case 0xC0: // VK_OEM_3
        return 57;
    case 0x1B: // VK_ESCAPE
        return 58;
    case 0x08: // VK_BACK
        return 59;
    default:
        return kNoKey;
    }
}
