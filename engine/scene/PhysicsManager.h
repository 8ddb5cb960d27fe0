#pragma once

#include "engine/core/Object.h"

namespace Tvr
{
// The physics world of a player instance. The editor's own instance has none.
class PhysicsManager : public Object
{
};
} // namespace Tvr
