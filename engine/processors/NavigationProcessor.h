#pragma once

#include "engine/scene/ComponentProcessor.h"

#include <cstdint>

namespace Tvr
{
// Moves objects along planned routes and removes the component on arrival.
class NavigationProcessor : public ComponentProcessor
{
public:
    void Process() override;
    uint32_t GetTypeIdentifier() const override { return static_cast<uint32_t>(MakeTypeID("NVCH")); }
    const char* GetName() const override { return "NavigationProcessor"; }
};
} // namespace Tvr
