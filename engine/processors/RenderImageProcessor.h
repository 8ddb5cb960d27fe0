#pragma once

#include "engine/scene/ProcessorKind.h"

#include <cstdint>
#include <vector>

namespace Tvr
{
// Keeps the image meshes of pictures and queues one mesh per visible picture.
class RenderImageProcessor : public ProcessorKind<MakeTypeID("RDIM"), "RenderImageProcessor", ProcessorPhase::Phase4>
{
public:
    void Process() override;

private:
    // Each pair's mesh run as last looked up, by pair index: trusted while the render context's mesh
    // revision is the one it was read at, so that a frame that builds nothing reads no table.
    struct KnownRun
    {
        uint64_t meshId = ~uint64_t(0);
        uint64_t revision = 0;
        int32_t offset = -1;
        int32_t count = 0;
    };
    std::vector<KnownRun> mKnownRuns;
    const void* mKnownContext = nullptr;
};
} // namespace Tvr
