#pragma once

#include "engine/scene/ProcessorKind.h"

#include <cstdint>

namespace Tvr
{
// Advances sprite-sheet animations and sets the image's frame.
class FrameAnimationProcessor : public ProcessorKind<MakeTypeID("FRAN"), "FrameAnimationProcessor">
{
public:
    void Process() override;
};
} // namespace Tvr
