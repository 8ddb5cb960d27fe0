#pragma once

#include "engine/scene/ComponentProcessor.h"

#include <cstdint>

namespace Tvr
{
// Draws a marker at the pointer while the scene's debug tools are on.
class DebugRenderMousePositionProcessor : public ComponentProcessor
{
public:
    void Process() override;
    ProcessPhase GetProcessPhase() const override { return ProcessPhase::Phase4; }
    uint32_t GetTypeIdentifier() const override { return kNoComponentType; }
    const char* GetName() const override { return "DebugRenderMousePositionProcessor"; }
};
} // namespace Tvr
