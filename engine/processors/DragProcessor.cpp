#include "engine/processors/DragProcessor.h"

namespace Tvr
{
void DragProcessor::Process() {}
} // namespace Tvr
