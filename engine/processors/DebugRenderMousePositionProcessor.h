#pragma once

#include "engine/scene/ProcessorKind.h"

#include <cstdint>

namespace Tvr
{
// Draws a half-transparent magenta square at the pointer, over everything, while the current scene's
// debug tools are on. Its one quad is built the first time it is needed and kept in the render context
// under the processor's own identifier, also while the tools are off.
class DebugRenderMousePositionProcessor
    : public ProcessorKind<ComponentProcessor::kNoComponentType, "DebugRenderMousePositionProcessor",
                           ProcessorPhase::Phase4>
{
public:
    static constexpr float kMarkerSize = 20.0f;

    void Process() override;
};
} // namespace Tvr
