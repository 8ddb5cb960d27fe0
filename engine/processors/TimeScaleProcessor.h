#pragma once

#include "engine/scene/ComponentProcessor.h"

#include <cstdint>

namespace Tvr
{
// Gives objects the clock chosen by their time-scale component; runs before every other processor.
class TimeScaleProcessor : public ComponentProcessor
{
public:
    void Process() override;
    ProcessPhase GetProcessPhase() const override { return ProcessPhase::Phase1; }
    uint32_t GetTypeIdentifier() const override { return static_cast<uint32_t>(MakeTypeID("TIME")); }
    const char* GetName() const override { return "TimeScaleProcessor"; }
    int32_t GetPhasePriority() const override { return 0; }
};
} // namespace Tvr
