#pragma once

#include "engine/scene/ComponentProcessor.h"

#include <cstdint>

namespace Tvr
{
// Pans and zooms the camera towards the active camera object.
class CameraProcessor : public ComponentProcessor
{
public:
    void Process() override;
    ProcessPhase GetProcessPhase() const override { return ProcessPhase::Phase3; }
    uint32_t GetTypeIdentifier() const override { return static_cast<uint32_t>(MakeTypeID("CNIM")); }
    const char* GetName() const override { return "CameraAnimationProcessor"; }
};
} // namespace Tvr
