#include "engine/processors/FocusProcessor.h"

namespace Tvr
{
void FocusProcessor::Process() {}
} // namespace Tvr
