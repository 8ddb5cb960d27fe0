#include "engine/processors/PathProcessor.h"

namespace Tvr
{
void PathProcessor::Process() {}
} // namespace Tvr
