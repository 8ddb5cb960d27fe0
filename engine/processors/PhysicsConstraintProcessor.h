#pragma once

#include "engine/scene/ComponentProcessor.h"

#include <cstdint>

namespace Tvr
{
// Creates missing joints.
class PhysicsConstraintProcessor : public ComponentProcessor
{
public:
    void Process() override;
    uint32_t GetTypeIdentifier() const override { return static_cast<uint32_t>(MakeTypeID("PSCN")); }
    const char* GetName() const override { return "PhysicsConstraintProcessor"; }
};
} // namespace Tvr
