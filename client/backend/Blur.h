#pragma once
// Blur: a dual-filter blur down a pyramid of four floating-point targets and back up, written over the
// frame. Small amounts stop one level higher and spread their taps further instead.

#include "client/backend/FullScreenEffect.h"

class Blur : public FullScreenEffect
{
public:
    static constexpr int kLevels = 4;

    using FullScreenEffect::FullScreenEffect;

    void Init(unsigned short view) override;
    void Shutdown() override;
    void Render() override;
    bool CanRenderEffect(Tvr::RenderCommands command) const override { return command == Tvr::RenderCommands::Blur; }

    float mAmount = 1.0f;

    RenderProgram* mDownsampleProgram = nullptr;
    RenderProgram* mUpsampleProgram = nullptr;
    Tvr::Gpu::UniformHandle mTexSampler;
    Tvr::Gpu::UniformHandle mPixelSizeUniform;
    Tvr::Gpu::UniformHandle mAmountUniform;
    Tvr::Gpu::FrameBufferHandle mTargets[kLevels];
    int32_t mTargetWidth[kLevels] = {};
    int32_t mTargetHeight[kLevels] = {};

protected:
    void CreateBuffers() override;
    void ReleaseMemory() override;
};
