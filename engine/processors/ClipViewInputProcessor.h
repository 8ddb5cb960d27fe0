#pragma once

#include "engine/scene/ComponentProcessor.h"

#include <cstdint>

namespace Tvr
{
// Remaps the pointer into clipped views before the other input processors run.
class ClipViewInputProcessor : public ComponentProcessor
{
public:
    void Process() override;
    ProcessPhase GetProcessPhase() const override { return ProcessPhase::Phase1; }
    uint32_t GetTypeIdentifier() const override { return static_cast<uint32_t>(MakeTypeID("CLPV")); }
    const char* GetName() const override { return "ClipViewInputProcessor"; }
    int32_t GetPhasePriority() const override { return 50; }
};
} // namespace Tvr
