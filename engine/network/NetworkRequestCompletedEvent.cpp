#include "engine/network/NetworkRequestCompletedEvent.h"

namespace Tvr
{
NetworkRequestCompletedEvent::~NetworkRequestCompletedEvent() = default;
} // namespace Tvr
