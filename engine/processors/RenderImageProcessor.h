#pragma once

#include "engine/scene/ComponentProcessor.h"

#include <cstdint>

namespace Tvr
{
// Keeps the image meshes of pictures and queues one mesh per visible picture.
class RenderImageProcessor : public ComponentProcessor
{
public:
    void Process() override;
    ProcessPhase GetProcessPhase() const override { return ProcessPhase::Phase4; }
    uint32_t GetTypeIdentifier() const override { return static_cast<uint32_t>(MakeTypeID("RDIM")); }
    const char* GetName() const override { return "RenderImageProcessor"; }
};
} // namespace Tvr
