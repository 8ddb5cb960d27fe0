#include "engine/processors/TextProcessor.h"

namespace Tvr
{
void TextProcessor::Process() {}
} // namespace Tvr
