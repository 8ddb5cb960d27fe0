#pragma once

#include "engine/scene/ComponentProcessor.h"

#include <cstdint>

namespace Tvr
{
// Moves objects along paths.
class FollowPathProcessor : public ComponentProcessor
{
public:
    void Process() override;
    uint32_t GetTypeIdentifier() const override { return static_cast<uint32_t>(MakeTypeID("FOPA")); }
    const char* GetName() const override { return "FollowPathProcessor"; }
};
} // namespace Tvr
