/*
 * Defines Process with an empty body, so running it changes nothing.
 */
#include "engine/processors/RenderPhysicsShapeProcessor.h"

namespace Tvr
{
void RenderPhysicsShapeProcessor::Process() {}
} // namespace Tvr
