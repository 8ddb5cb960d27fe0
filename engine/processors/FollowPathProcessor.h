#pragma once

#include "engine/scene/ProcessorKind.h"

#include <cstdint>

namespace Tvr
{
// Moves objects along paths.
class FollowPathProcessor : public ProcessorKind<MakeTypeID("FOPA"), "FollowPathProcessor">
{
public:
    void Process() override;
};
} // namespace Tvr
