#pragma once

#include "engine/scene/ComponentProcessor.h"

#include <cstdint>

namespace Tvr
{
// Queues outline commands.
class OutlineProcessor : public ComponentProcessor
{
public:
    void Process() override;
    ProcessPhase GetProcessPhase() const override { return ProcessPhase::Phase4; }
    uint32_t GetTypeIdentifier() const override { return static_cast<uint32_t>(MakeTypeID("OUTL")); }
    const char* GetName() const override { return "OutlineProcessor"; }
};
} // namespace Tvr
