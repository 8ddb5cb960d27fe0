#pragma once

#include "engine/scene/ProcessorKind.h"

#include <cstdint>

namespace Tvr
{
// Draws path curves as bands of their colour and, in the editor, every path as a thin line and a dark rim
// around the path tool's point markers. Both meshes are rebuilt only when the zoom, the object's scale or
// bounds, or the curve changed.
class RenderPathProcessor : public ProcessorKind<MakeTypeID("PTHC"), "RenderPathProcessor", ProcessorPhase::Phase4>
{
public:
    void Process() override;

    // The curve sampled for drawing: 101 world points, t = 0, 0.01, ... in single precision while t < 1.
    static constexpr float kSampleStep = 0.01f;

private:
    // The camera zoom of the previous frame; 0 at first, so the first frame counts as a zoom change.
    float mLastZoom = 0.0f;
};
} // namespace Tvr
