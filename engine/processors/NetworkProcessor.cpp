#include "engine/processors/NetworkProcessor.h"

namespace Tvr
{
void NetworkProcessor::Process() {}
} // namespace Tvr
