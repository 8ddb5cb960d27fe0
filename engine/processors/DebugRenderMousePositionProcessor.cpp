#include "engine/processors/DebugRenderMousePositionProcessor.h"

namespace Tvr
{
void DebugRenderMousePositionProcessor::Process() {}
} // namespace Tvr
