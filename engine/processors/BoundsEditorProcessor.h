#pragma once

#include "engine/scene/ComponentProcessor.h"

#include <cstdint>

namespace Tvr
{
// Editor stage: edits the bounds of render-bounds objects.
class BoundsEditorProcessor : public ComponentProcessor
{
public:
    void Process() override;
    ProcessPhase GetProcessPhase() const override { return ProcessPhase::Phase3; }
    uint32_t GetTypeIdentifier() const override { return static_cast<uint32_t>(MakeTypeID("RBND")); }
    const char* GetName() const override { return "BoundsEditorProcessor"; }
};
} // namespace Tvr
