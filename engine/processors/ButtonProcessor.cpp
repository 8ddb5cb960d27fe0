#include "engine/processors/ButtonProcessor.h"

namespace Tvr
{
void ButtonProcessor::Process() {}
} // namespace Tvr
