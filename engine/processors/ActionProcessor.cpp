#include "engine/processors/ActionProcessor.h"

namespace Tvr
{
void ActionProcessor::Process() {}
} // namespace Tvr
