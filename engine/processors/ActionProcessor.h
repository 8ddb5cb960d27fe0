#pragma once

#include "engine/scene/ProcessorKind.h"

#include <cstdint>

namespace Tvr
{
// Runs the action monitor once per frame, so visual scripts run in phase 1.
class ActionProcessor
    : public ProcessorKind<ComponentProcessor::kNoComponentType, "ActionProcessor", ProcessorPhase::Phase1>
{
public:
    void Process() override;
};
} // namespace Tvr
