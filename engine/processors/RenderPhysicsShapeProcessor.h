/*
 * Declares a component processor that reports Phase4 and a type identifier of 0, and overrides
 * Process with a body that does nothing.
 */
#pragma once

#include "engine/scene/ComponentProcessor.h"

#include <cstdint>

namespace Tvr
{
// Editor stage: draws physics shapes.
class RenderPhysicsShapeProcessor : public ComponentProcessor
{
public:
    void Process() override;
    ProcessPhase GetProcessPhase() const override { return ProcessPhase::Phase4; }
    uint32_t GetTypeIdentifier() const override { return 0; }
    const char* GetName() const override { return "RenderPhysicsShapeProcessor"; }
};
} // namespace Tvr
