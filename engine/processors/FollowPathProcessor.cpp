#include "engine/processors/FollowPathProcessor.h"

namespace Tvr
{
void FollowPathProcessor::Process() {}
} // namespace Tvr
