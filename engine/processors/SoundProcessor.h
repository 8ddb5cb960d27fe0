#pragma once

#include "engine/scene/ComponentProcessor.h"

#include <cstdint>

namespace Tvr
{
// Updates the sound manager and plays sound components.
class SoundProcessor : public ComponentProcessor
{
public:
    void Process() override;
    ProcessPhase GetProcessPhase() const override { return ProcessPhase::Phase5; }
    uint32_t GetTypeIdentifier() const override { return static_cast<uint32_t>(MakeTypeID("SNDC")); }
    const char* GetName() const override { return "SoundProcessor"; }
};
} // namespace Tvr
