#pragma once

#include "engine/scene/ComponentProcessor.h"

#include <cstdint>

namespace Tvr
{
// Advances tweens and applies them to transforms, colours and variables.
class AnimationProcessor : public ComponentProcessor
{
public:
    void Process() override;
    uint32_t GetTypeIdentifier() const override { return static_cast<uint32_t>(MakeTypeID("ANIM")); }
    const char* GetName() const override { return "AnimationProcessor"; }
};
} // namespace Tvr
