#include "engine/processors/ClipViewInputProcessor.h"

namespace Tvr
{
void ClipViewInputProcessor::Process() {}
} // namespace Tvr
