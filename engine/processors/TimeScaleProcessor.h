#pragma once

#include "engine/scene/ProcessorKind.h"

#include <cstdint>

namespace Tvr
{
// Gives objects the clock chosen by their time-scale component; runs before every other processor.
class TimeScaleProcessor : public ProcessorKind<MakeTypeID("TIME"), "TimeScaleProcessor", ProcessorPhase::Phase1>
{
public:
    void Process() override;
    int32_t GetPhasePriority() const override { return 0; }
};
} // namespace Tvr
