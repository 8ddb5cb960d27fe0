#include "engine/processors/RenderPathProcessor.h"

namespace Tvr
{
void RenderPathProcessor::Process() {}
} // namespace Tvr
