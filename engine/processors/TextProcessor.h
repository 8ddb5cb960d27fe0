#pragma once

#include "engine/scene/ComponentProcessor.h"

#include <cstdint>

namespace Tvr
{
// Lays out and draws text boxes, with typewriter reveal and paging.
class TextProcessor : public ComponentProcessor
{
public:
    void Process() override;
    ProcessPhase GetProcessPhase() const override { return ProcessPhase::Phase4; }
    uint32_t GetTypeIdentifier() const override { return static_cast<uint32_t>(MakeTypeID("TEXT")); }
    const char* GetName() const override { return "TextProcessor"; }
};
} // namespace Tvr
