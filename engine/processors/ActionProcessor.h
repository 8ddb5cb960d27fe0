#pragma once

#include "engine/scene/ComponentProcessor.h"

#include <cstdint>

namespace Tvr
{
// Runs the action monitor once per frame, so visual scripts run in phase 1.
class ActionProcessor : public ComponentProcessor
{
public:
    void Process() override;
    ProcessPhase GetProcessPhase() const override { return ProcessPhase::Phase1; }
    uint32_t GetTypeIdentifier() const override { return kNoComponentType; }
    const char* GetName() const override { return "ActionProcessor"; }
};
} // namespace Tvr
