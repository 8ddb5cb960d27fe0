#include "engine/processors/ScreenShakeProcessor.h"

namespace Tvr
{
void ScreenShakeProcessor::Process() {}
} // namespace Tvr
