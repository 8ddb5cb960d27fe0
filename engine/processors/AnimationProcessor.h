#pragma once

#include "engine/scene/ProcessorKind.h"

#include <cstdint>

namespace Tvr
{
// Advances tweens and applies them to transforms, colours and variables.
class AnimationProcessor : public ProcessorKind<MakeTypeID("ANIM"), "AnimationProcessor">
{
public:
    void Process() override;
};
} // namespace Tvr
