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
    // Each pair's mesh run as last looked up, by pair index, so that a frame that builds nothing reads no
    // table. All of them are trusted while the render context's mesh revision is the one they were read at:
    // one revision for the whole table (16 bytes a picture rather than 24 with a revision each). Any change
    // of the context's meshes, also a build of this processor's, has the next pass look every run up again.
    struct KnownRun
    {
        uint64_t meshId = ~uint64_t(0);
        int32_t offset = -1;
        int32_t count = 0;
    };
    std::vector<KnownRun> mKnownRuns;
    const void* mKnownContext = nullptr;
    uint64_t mKnownRevision = 0;
};
} // namespace Tvr
