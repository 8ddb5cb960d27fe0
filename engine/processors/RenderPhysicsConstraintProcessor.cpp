/*
 * Defines Process with an empty body, so running it changes nothing.
 */
#include "engine/processors/RenderPhysicsConstraintProcessor.h"

namespace Tvr
{
void RenderPhysicsConstraintProcessor::Process() {}
} // namespace Tvr
