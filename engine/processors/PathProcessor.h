#pragma once

#include "engine/scene/ComponentProcessor.h"

#include <cstdint>

namespace Tvr
{
// Editor stage: the handles of path curves.
class PathProcessor : public ComponentProcessor
{
public:
    void Process() override;
    ProcessPhase GetProcessPhase() const override { return ProcessPhase::Phase3; }
    uint32_t GetTypeIdentifier() const override { return static_cast<uint32_t>(MakeTypeID("PTHC")); }
    const char* GetName() const override { return "PathProcessor"; }
};
} // namespace Tvr
