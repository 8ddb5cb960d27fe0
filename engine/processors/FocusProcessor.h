/*
 * Declares the processor that moves keyboard focus between focusable objects with the Tab key.
 */
#pragma once

#include "engine/scene/ProcessorKind.h"

#include <cstdint>

namespace Tvr
{
// Keyboard focus navigation.
class FocusProcessor : public ProcessorKind<MakeTypeID("FOCS"), "FocusProcessor", ProcessorPhase::Phase1>
{
public:
    void Process() override;
};
} // namespace Tvr
