#pragma once

#include "engine/scene/ComponentProcessor.h"

#include <cstdint>

namespace Tvr
{
// Starts the sequences of event receivers.
class EventProcessor : public ComponentProcessor
{
public:
    void Process() override;
    ProcessPhase GetProcessPhase() const override { return ProcessPhase::Phase1; }
    uint32_t GetTypeIdentifier() const override { return static_cast<uint32_t>(MakeTypeID("EVNT")); }
    const char* GetName() const override { return "EventProcessor"; }
};
} // namespace Tvr
