#include "player_macos/InputSystem_MacOS.h"

namespace
{
constexpr int N = InputSystem_Base::kNoKey;

// Indexed by macOS virtual key code.
constexpr int kKeyTable[127] = {
    0,  18, 3,  5,  7,  6,  25, 23, 2,  21, N,  1,  16, 22, 4,
    17, // 0x00 A S D F H G Z X C V § B Q W E R
    24, 19, 27, 28, 29, 30, 32, 31, 56, 35, 33, 55, 34, 26, 52,
    14, // 0x10 Y T 1 2 3 4 6 5 = 9 7 - 8 0 ] O
    20, 51, 8,  15, 41, 11, 9,  54, 10, 53, 49, 47, 50, 13, 12,
    48, // 0x20 U [ I P ⏎ L J ' K ; \ , / N M .
    43, 44, 57, 59, N,  58, N,  N,  36, N,  45, 46, 36, 45, 46,
    N, // 0x30 tab space ` ⌫ - esc cmd cmd shift caps opt ctrl rshift ropt rctrl fn
    N,  48, N,  N,  N,  N,  N,  N,  N,  N,  N,  50, 41, N,  55,
    N, // 0x40 f17 kp. - kp* - kp+ - clear vol vol mute kp/ kp⏎ - kp- f18
    N,  56, 26, 27, 28, 29, 30, 31, 32, 33, N,  34, 35, N,  N,
    N, // 0x50 f19 kp= kp0..kp7 f20 kp8 kp9
    N,  N,  N,  N,  N,  N,  N,  N,  N,  N,  N,  N,  N,  N,  N,
    N,                                                          // 0x60 function keys
    N,  N,  N,  N,  N,  42, N,  N,  N,  N,  N,  37, 38, 40, 39, // 0x70 help home pgup del end pgdn ← → ↓ ↑
};
} // namespace

int InputSystem_MacOS::VirtualKeyToKeyCode(int platformKey)
{
    if (platformKey < 0 || platformKey > 126)
    {
        return kNoKey;
    }
    return kKeyTable[platformKey];
}
