#include "engine/processors/RenderBoundsProcessor.h"

namespace Tvr
{
void RenderBoundsProcessor::Process() {}
} // namespace Tvr
