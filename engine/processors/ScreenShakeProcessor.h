#pragma once

#include "engine/scene/ProcessorKind.h"

#include <cstdint>

namespace Tvr
{
// Sums the playing shakes into the camera's shake offset.
class ScreenShakeProcessor : public ProcessorKind<MakeTypeID("CSHK"), "ScreenShakeProcessor", ProcessorPhase::Phase3>
{
public:
    void Process() override;
};
} // namespace Tvr
