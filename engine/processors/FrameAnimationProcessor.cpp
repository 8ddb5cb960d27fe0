#include "engine/processors/FrameAnimationProcessor.h"

namespace Tvr
{
void FrameAnimationProcessor::Process() {}
} // namespace Tvr
