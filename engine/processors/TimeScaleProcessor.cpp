#include "engine/processors/TimeScaleProcessor.h"

namespace Tvr
{
void TimeScaleProcessor::Process() {}
} // namespace Tvr
