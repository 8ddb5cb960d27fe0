#pragma once

#include "engine/scene/ComponentProcessor.h"

#include <cstdint>

namespace Tvr
{
// Idle, hover and down states of buttons.
class ButtonProcessor : public ComponentProcessor
{
public:
    void Process() override;
    uint32_t GetTypeIdentifier() const override { return static_cast<uint32_t>(MakeTypeID("BUTT")); }
    const char* GetName() const override { return "ButtonProcessor"; }
};
} // namespace Tvr
