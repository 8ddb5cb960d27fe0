#include "engine/processors/PhysicsConstraintProcessor.h"

namespace Tvr
{
void PhysicsConstraintProcessor::Process() {}
} // namespace Tvr
