#include "engine/processors/PhysicsProcessor.h"

namespace Tvr
{
void PhysicsProcessor::Process() {}
} // namespace Tvr
