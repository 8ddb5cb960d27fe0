#pragma once

#include "engine/scene/ComponentProcessor.h"

#include <cstdint>

namespace Tvr
{
// Has every navigation request on an enabled object planned again when its space was rebuilt, and
// removes the requests whose objects have arrived once all of them were seen (removal reorders the list).
class NavigationProcessor : public ComponentProcessor
{
public:
    void Process() override;
    uint32_t GetTypeIdentifier() const override { return static_cast<uint32_t>(MakeTypeID("NVCH")); }
    const char* GetName() const override { return "NavigationProcessor"; }
};
} // namespace Tvr
