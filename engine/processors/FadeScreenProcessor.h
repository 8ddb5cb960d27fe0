#pragma once

#include "engine/scene/ComponentProcessor.h"

#include <cstdint>

namespace Tvr
{
// Draws the screen fade of the engine instance; it serves no component kind.
class FadeScreenProcessor : public ComponentProcessor
{
public:
    void Process() override;
    uint32_t GetTypeIdentifier() const override { return kNoComponentType; }
    const char* GetName() const override { return "FadeScreenProcessor"; }
};
} // namespace Tvr
