/*
 * Gives the processor an empty per-frame step: running it changes nothing.
 */
#include "engine/processors/BoundsEditorProcessor.h"

namespace Tvr
{
void BoundsEditorProcessor::Process() {}
} // namespace Tvr
