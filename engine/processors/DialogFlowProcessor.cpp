#include "engine/processors/DialogFlowProcessor.h"

namespace Tvr
{
void DialogFlowProcessor::Process() {}
} // namespace Tvr
