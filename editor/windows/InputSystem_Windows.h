#pragma once
// The editor's input system: platform keys are Windows virtual-key codes (the platform layer translates
// SDL scancodes into them), turned into the engine's key codes by one table.

#include "client/host/InputSystem_Base.h"

class InputSystem_Windows : public InputSystem_Base
{
public:
    // Letters, digits, Shift, Alt (the engine's Option), Control, arrows, Return, Delete, Tab, Space, the
    // punctuation keys, Escape and Backspace; kNoKey for every other key.
    int VirtualKeyToKeyCode(int key) override;
};
