#pragma once

#include "engine/scene/ComponentProcessor.h"

#include <cstdint>

namespace Tvr
{
// Makes the joint of every constraint on an enabled object that has none, every frame until both of its
// bodies exist. Runs after the physics processor, so joints can appear in the frame their bodies do.
class PhysicsConstraintProcessor : public ComponentProcessor
{
public:
    void Process() override;
    uint32_t GetTypeIdentifier() const override { return static_cast<uint32_t>(MakeTypeID("PSCN")); }
    const char* GetName() const override { return "PhysicsConstraintProcessor"; }
};
} // namespace Tvr
