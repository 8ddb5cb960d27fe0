#pragma once
// Bloom: the parts of the frame brighter than a threshold are blurred through a pyramid of four
// floating-point targets (halving each step) and added back onto the frame.

#include "client/backend/PyramidEffect.h"

class Bloom : public PyramidEffect
{
public:
    explicit Bloom(RenderSystem_Base& backEnd) : PyramidEffect(backEnd, "Bloom") {}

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
};
