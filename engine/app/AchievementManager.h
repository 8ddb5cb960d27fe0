#pragma once

#include "engine/core/Object.h"

namespace Tvr
{
// The project's achievements and their progress.
class AchievementManager : public Object
{
};
} // namespace Tvr
