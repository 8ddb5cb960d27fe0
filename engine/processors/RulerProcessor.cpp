/*
 * Defines Process with an empty body, so running it changes nothing.
 */
#include "engine/processors/RulerProcessor.h"

namespace Tvr
{
void RulerProcessor::Process() {}
} // namespace Tvr
