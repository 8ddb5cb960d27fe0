#pragma once

#include "engine/scene/ComponentProcessor.h"

#include <cstdint>

namespace Tvr
{
// Advances dialog scripts, pages their text and offers branch options.
class DialogFlowProcessor : public ComponentProcessor
{
public:
    void Process() override;
    ProcessPhase GetProcessPhase() const override { return ProcessPhase::Phase1; }
    uint32_t GetTypeIdentifier() const override { return static_cast<uint32_t>(MakeTypeID("DGFL")); }
    const char* GetName() const override { return "DialogFlowProcessor"; }
};
} // namespace Tvr
