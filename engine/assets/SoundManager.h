#pragma once

#include "engine/core/Object.h"

namespace Tvr
{
// The sound channels of a player instance. No sound device exists until Init creates one.
class SoundManager : public Object
{
};
} // namespace Tvr
