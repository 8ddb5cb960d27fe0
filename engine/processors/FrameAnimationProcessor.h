#pragma once

#include "engine/scene/ComponentProcessor.h"

#include <cstdint>

namespace Tvr
{
// Advances sprite-sheet animations and sets the image's frame.
class FrameAnimationProcessor : public ComponentProcessor
{
public:
    void Process() override;
    uint32_t GetTypeIdentifier() const override { return static_cast<uint32_t>(MakeTypeID("FRAN")); }
    const char* GetName() const override { return "FrameAnimationProcessor"; }
};
} // namespace Tvr
