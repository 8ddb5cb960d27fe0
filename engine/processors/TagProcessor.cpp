#include "engine/processors/TagProcessor.h"

namespace Tvr
{
// Nothing to do per frame: the pairs themselves are what the scene reads.
void TagProcessor::Process() {}
} // namespace Tvr
