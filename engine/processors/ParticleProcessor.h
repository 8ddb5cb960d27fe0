#pragma once

#include "engine/scene/ComponentProcessor.h"

#include <cstdint>

namespace Tvr
{
// Advances particle emitters and queues their particles.
class ParticleProcessor : public ComponentProcessor
{
public:
    void Process() override;
    ProcessPhase GetProcessPhase() const override { return ProcessPhase::Phase4; }
    uint32_t GetTypeIdentifier() const override { return static_cast<uint32_t>(MakeTypeID("PART")); }
    const char* GetName() const override { return "ParticleProcessor"; }
};
} // namespace Tvr
