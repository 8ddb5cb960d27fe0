#pragma once

#include "engine/scene/ComponentProcessor.h"

#include <cstdint>

namespace Tvr
{
// Sums the playing shakes into the camera's shake offset.
class ScreenShakeProcessor : public ComponentProcessor
{
public:
    void Process() override;
    ProcessPhase GetProcessPhase() const override { return ProcessPhase::Phase3; }
    uint32_t GetTypeIdentifier() const override { return static_cast<uint32_t>(MakeTypeID("CSHK")); }
    const char* GetName() const override { return "ScreenShakeProcessor"; }
};
} // namespace Tvr
