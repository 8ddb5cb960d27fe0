#pragma once

#include "engine/scene/ProcessorKind.h"

#include <cstdint>

namespace Tvr
{
// Pans and zooms the camera towards the active camera object.
class CameraProcessor : public ProcessorKind<MakeTypeID("CNIM"), "CameraAnimationProcessor", ProcessorPhase::Phase3>
{
public:
    void Process() override;
};
} // namespace Tvr
