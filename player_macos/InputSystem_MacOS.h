#pragma once
// The player's input system: macOS virtual key codes (what the platform layer translates SDL's scancodes
// into) to engine key codes.

#include "client/host/InputSystem_Base.h"

class InputSystem_MacOS : public InputSystem_Base
{
public:
    // Codes 0 to 126 go through the key table; every other code gives kNoKey.
    int VirtualKeyToKeyCode(int platformKey) override;
};
