#include "engine/processors/ClipViewProcessor.h"

namespace Tvr
{
void ClipViewProcessor::Process() {}
} // namespace Tvr
