#pragma once

#include "engine/scene/ComponentProcessor.h"

#include <cstdint>

namespace Tvr
{
// Steps the physics world and synchronises bodies and objects.
class PhysicsProcessor : public ComponentProcessor
{
public:
    void Process() override;
    uint32_t GetTypeIdentifier() const override { return static_cast<uint32_t>(MakeTypeID("PHYS")); }
    const char* GetName() const override { return "PhysicsProcessor"; }
};
} // namespace Tvr
