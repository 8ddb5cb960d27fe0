#include "engine/processors/AnimationProcessor.h"

namespace Tvr
{
void AnimationProcessor::Process() {}
} // namespace Tvr
