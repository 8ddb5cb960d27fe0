#pragma once

#include "engine/scene/ComponentProcessor.h"

#include <cstdint>

namespace Tvr
{
// Plays flipbooks and renders their frames.
class FlipbookProcessor : public ComponentProcessor
{
public:
    void Process() override;
    uint32_t GetTypeIdentifier() const override { return static_cast<uint32_t>(MakeTypeID("FLIP")); }
    const char* GetName() const override { return "FlipbookProcessor"; }
};
} // namespace Tvr
