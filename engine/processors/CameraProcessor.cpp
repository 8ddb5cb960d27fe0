#include "engine/processors/CameraProcessor.h"

namespace Tvr
{
void CameraProcessor::Process() {}
} // namespace Tvr
