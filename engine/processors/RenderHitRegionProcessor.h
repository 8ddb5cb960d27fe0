/*
 * Declares a component processor that reports Phase4 and the HTRG type identifier, and overrides
 * Process with a body that does nothing.
 */
#pragma once

#include "engine/scene/ComponentProcessor.h"

#include <cstdint>

namespace Tvr
{
// Editor stage: draws hit regions.
class RenderHitRegionProcessor : public ComponentProcessor
{
public:
    void Process() override;
    ProcessPhase GetProcessPhase() const override { return ProcessPhase::Phase4; }
    uint32_t GetTypeIdentifier() const override { return static_cast<uint32_t>(MakeTypeID("HTRG")); }
    const char* GetName() const override { return "RenderHitRegionProcessor"; }
};
} // namespace Tvr
