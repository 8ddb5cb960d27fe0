#pragma once

#include "engine/scene/ProcessorKind.h"

#include <cstdint>

namespace Tvr
{
// Has every navigation request on an enabled object planned again when its space was rebuilt, and
// removes the requests whose objects have arrived once all of them were seen (removal reorders the list).
class NavigationProcessor : public ProcessorKind<MakeTypeID("NVCH"), "NavigationProcessor">
{
public:
    void Process() override;
};
} // namespace Tvr
