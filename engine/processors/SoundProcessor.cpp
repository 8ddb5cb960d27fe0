#include "engine/processors/SoundProcessor.h"

namespace Tvr
{
void SoundProcessor::Process() {}
} // namespace Tvr
