#pragma once
// Base of the effects that blur through a pyramid of four floating-point targets, each half the size of
// the one before, and back up: it builds and frees the targets and numbers their views the same way for
// every such effect.

#include "client/backend/FullScreenEffect.h"

class PyramidEffect : public FullScreenEffect
{
public:
    static constexpr int kLevels = 4;

    // Views from view: the pyramid's eight, then the above-layer view at view + 8.
    void Init(unsigned short view) override;
    // Whether the first count levels exist; a source under 2^count pixels on a side leaves some out.
    bool LevelsReady(int count) const;

    // t1 to t4: (W >> 1) x (H >> 1) down to (W >> 4) x (H >> 4).
    Tvr::Gpu::FrameBufferHandle mTargets[kLevels];
    int32_t mTargetWidth[kLevels] = {};
    int32_t mTargetHeight[kLevels] = {};

protected:
    // name opens the views' debug names ("<name> Downsample Step 0" ...).
    PyramidEffect(RenderSystem_Base& backEnd, const char* name) : FullScreenEffect(backEnd), mName(name) {}

    // Views: v + i downsamples into level i; v + 4 + i upsamples into levels 2, 1 and 0; v + 7 writes the
    // source; the above-layer view follows.
    void CreateBuffers() override;
    void ReleaseMemory() override;

private:
    const char* mName;
};
