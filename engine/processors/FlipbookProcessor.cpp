#include "engine/processors/FlipbookProcessor.h"

namespace Tvr
{
void FlipbookProcessor::Process() {}
} // namespace Tvr
