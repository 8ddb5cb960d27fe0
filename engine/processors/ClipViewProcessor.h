#pragma once

#include "engine/scene/ComponentProcessor.h"

#include <cstdint>

namespace Tvr
{
// Captures and draws clipped views, after all other drawing of the frame.
class ClipViewProcessor : public ComponentProcessor
{
public:
    void Process() override;
    ProcessPhase GetProcessPhase() const override { return ProcessPhase::Phase4; }
    uint32_t GetTypeIdentifier() const override { return static_cast<uint32_t>(MakeTypeID("CLPV")); }
    const char* GetName() const override { return "ClipViewProcessor"; }
    int32_t GetPhasePriority() const override { return 1000; }
};
} // namespace Tvr
