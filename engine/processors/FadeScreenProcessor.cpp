#include "engine/processors/FadeScreenProcessor.h"

namespace Tvr
{
void FadeScreenProcessor::Process() {}
} // namespace Tvr
