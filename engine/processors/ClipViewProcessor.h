#pragma once

#include "engine/scene/ProcessorKind.h"

#include <cstdint>

namespace Tvr
{
// Captures and draws clipped views, after all other drawing of the frame.
class ClipViewProcessor : public ProcessorKind<MakeTypeID("CLPV"), "ClipViewProcessor", ProcessorPhase::Phase4>
{
public:
    void Process() override;
    int32_t GetPhasePriority() const override { return 1000; }
};
} // namespace Tvr
