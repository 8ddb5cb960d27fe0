#include "engine/processors/ParticleProcessor.h"

namespace Tvr
{
void ParticleProcessor::Process() {}
} // namespace Tvr
