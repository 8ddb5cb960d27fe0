#include "engine/processors/EventProcessor.h"

namespace Tvr
{
void EventProcessor::Process() {}
} // namespace Tvr
