#include "engine/processors/OutlineProcessor.h"

namespace Tvr
{
void OutlineProcessor::Process() {}
} // namespace Tvr
