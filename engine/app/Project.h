#pragma once

#include "engine/core/Object.h"

namespace Tvr
{
// The project document of an engine instance: its settings, variables, lists and scenes.
class Project : public Object
{
};
} // namespace Tvr
