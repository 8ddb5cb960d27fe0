#pragma once

#include "engine/scene/ComponentProcessor.h"

#include <cstdint>

namespace Tvr
{
// Replicates the transforms of networked objects.
class NetworkProcessor : public ComponentProcessor
{
public:
    void Process() override;
    ProcessPhase GetProcessPhase() const override { return ProcessPhase::Phase5; }
    uint32_t GetTypeIdentifier() const override { return static_cast<uint32_t>(MakeTypeID("NETC")); }
    const char* GetName() const override { return "NetworkProcessor"; }
};
} // namespace Tvr
