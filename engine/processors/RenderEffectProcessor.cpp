#include "engine/processors/RenderEffectProcessor.h"

namespace Tvr
{
void RenderEffectProcessor::Process() {}
} // namespace Tvr
