#pragma once

#include "engine/scene/ComponentProcessor.h"

#include <cstdint>

namespace Tvr
{
// Its pairs index the tagged objects for the scene's look-ups by component kind.
class TagProcessor : public ComponentProcessor
{
public:
    void Process() override;
    ProcessPhase GetProcessPhase() const override { return ProcessPhase::Phase1; }
    uint32_t GetTypeIdentifier() const override { return static_cast<uint32_t>(MakeTypeID("TAGS")); }
    const char* GetName() const override { return "TagProcessor"; }
};
} // namespace Tvr
