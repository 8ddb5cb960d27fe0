#pragma once
// Pixelate: the frame as blocks of one colour each, through an intermediate target, then copied back.

#include "client/backend/FullScreenEffect.h"

class Pixelate : public FullScreenEffect
{
public:
    using FullScreenEffect::FullScreenEffect;

    void Init(unsigned short view) override;
    void Shutdown() override;
    void Render() override;
    bool CanRenderEffect(Tvr::RenderCommands command) const override
    {
        return command == Tvr::RenderCommands::Pixelate;
    }

    float mGranularity = 1.0f;

    RenderProgram* mProgram = nullptr;
    RenderProgram* mBlitProgram = nullptr;
    Tvr::Gpu::UniformHandle mTexSampler;
    Tvr::Gpu::UniformHandle mGranularityUniform;
    Tvr::Gpu::UniformHandle mResolutionUniform;
    Tvr::Gpu::FrameBufferHandle mIntermediate;

protected:
    void CreateBuffers() override;
    void ReleaseMemory() override;
};
