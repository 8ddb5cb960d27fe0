#pragma once

#include "engine/scene/ProcessorKind.h"

#include <cstdint>

namespace Tvr
{
// Updates the sound manager and plays sound components.
class SoundProcessor : public ProcessorKind<MakeTypeID("SNDC"), "SoundProcessor", ProcessorPhase::Phase5>
{
public:
    void Process() override;
};
} // namespace Tvr
