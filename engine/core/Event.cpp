#include "engine/core/Event.h"

namespace Tvr
{
// Out of line so the vtable is emitted once, here.
Event::~Event() = default;
} // namespace Tvr
