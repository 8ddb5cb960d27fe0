#include "engine/processors/RenderImageProcessor.h"

namespace Tvr
{
void RenderImageProcessor::Process() {}
} // namespace Tvr
