#include "engine/processors/ClickProcessor.h"

namespace Tvr
{
void ClickProcessor::Process() {}
} // namespace Tvr
