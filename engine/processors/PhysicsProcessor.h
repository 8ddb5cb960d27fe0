#pragma once

#include "engine/scene/ProcessorKind.h"

#include <cstdint>
#include <vector>

namespace Tvr
{
class PhysicsComponent;

// Makes the missing bodies, mirrors each object's enabled state and settings into its body, steps the
// physics world once a frame, then writes every body's pose back into its object.
class PhysicsProcessor : public ProcessorKind<MakeTypeID("PHYS"), "PhysicsProcessor">
{
public:
    // Has the instance's physics manager make its world (nothing when it exists, or without a manager).
    void Init() override;
    void Process() override;

private:
    // The components of this frame's pairs, looked up once for both passes; null where a pair holds none.
    std::vector<PhysicsComponent*> mComponents;
};
} // namespace Tvr
