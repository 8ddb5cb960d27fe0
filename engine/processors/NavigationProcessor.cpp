#include "engine/processors/NavigationProcessor.h"

namespace Tvr
{
void NavigationProcessor::Process() {}
} // namespace Tvr
