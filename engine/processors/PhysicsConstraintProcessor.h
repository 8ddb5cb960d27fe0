#pragma once

#include "engine/scene/ProcessorKind.h"

#include <cstdint>

namespace Tvr
{
// Makes the joint of every constraint on an enabled object that has none, every frame until both of its
// bodies exist. Runs after the physics processor, so joints can appear in the frame their bodies do.
class PhysicsConstraintProcessor : public ProcessorKind<MakeTypeID("PSCN"), "PhysicsConstraintProcessor">
{
public:
    void Process() override;
};
} // namespace Tvr
