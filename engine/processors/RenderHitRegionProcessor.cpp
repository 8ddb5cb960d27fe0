/*
 * Defines Process with an empty body, so running it changes nothing.
 */
#include "engine/processors/RenderHitRegionProcessor.h"

namespace Tvr
{
void RenderHitRegionProcessor::Process() {}
} // namespace Tvr
