#pragma once

#include "engine/core/Object.h"

namespace Tvr
{
// Keyboard, mouse and controller state of an engine instance, fed by the host.
class InputManager : public Object
{
};
} // namespace Tvr
