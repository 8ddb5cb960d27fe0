#pragma once

#include "engine/core/Handle.h"
#include "engine/render/Mesh.h"
#include "engine/scene/ProcessorKind.h"

#include <cstdint>

namespace Tvr
{
// Draws the screen fade of the engine instance; it serves no component kind. A visible fade is one
// stage-sized quad above everything else, tinted with the fade colour, or the fade's mask image tinted
// with its colour and carrying the progress in its alpha for the masked shader program.
class FadeScreenProcessor : public ProcessorKind<ComponentProcessor::kNoComponentType, "FadeScreenProcessor">
{
public:
    static constexpr int32_t kOverlayLayer = 2100000000;

    void Init() override;
    void Process() override;

    const Mesh& GetFadeMesh() const { return mFadeMesh; }

private:
    // Kept from frame to frame and queued by value.
    Mesh mFadeMesh;
    // The frame of the last quad build; -1 before the first.
    int32_t mMeshBuildFrame = -1;
    // The texture last chosen: the fade's mask or the render context's "White" image.
    HandleBase mFadeImage;
};
} // namespace Tvr
