#pragma once
// Bloom: the parts of the frame brighter than a threshold are blurred through a pyramid of four
// floating-point targets (halving each step) and added back onto the frame.

#include "client/backend/FullScreenEffect.h"

class Bloom : public FullScreenEffect
{
public:
    static constexpr int kLevels = 4;

    using FullScreenEffect::FullScreenEffect;

    void Init(unsigned short view) override;
    void Shutdown() override;
    void Render() override;
    bool CanRenderEffect(Tvr::RenderCommands command) const override { return command == Tvr::RenderCommands::Bloom; }

    float mIntensity = 1.0f;
    float mThreshold = 0.7f;

    RenderProgram* mDownsampleProgram = nullptr;
    RenderProgram* mUpsampleProgram = nullptr;
    RenderProgram* mCombineProgram = nullptr;
    Tvr::Gpu::UniformHandle mAlbedoSampler;
    Tvr::Gpu::UniformHandle mTexSampler;
    Tvr::Gpu::UniformHandle mLightSampler;
    Tvr::Gpu::UniformHandle mPixelSizeUniform;
    Tvr::Gpu::UniformHandle mIntensityUniform;
    Tvr::Gpu::UniformHandle mThresholdUniform;
    // t1 to t4: (W >> 1) x (H >> 1) down to (W >> 4) x (H >> 4).
    Tvr::Gpu::FrameBufferHandle mTargets[kLevels];
    int32_t mTargetWidth[kLevels] = {};
    int32_t mTargetHeight[kLevels] = {};

protected:
    void CreateBuffers() override;
    void ReleaseMemory() override;
};
