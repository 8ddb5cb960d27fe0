#pragma once
// Copies the main frame buffer to the window (or to mOutput) in its view. Players own one and never pool it.

#include "client/backend/FullScreenEffect.h"

class Blit : public FullScreenEffect
{
public:
    using FullScreenEffect::FullScreenEffect;

    void Init(unsigned short view) override;
    void Shutdown() override;
    void Render() override;
    bool CanRenderEffect(Tvr::RenderCommands) const override { return false; }

    RenderProgram* mProgram = nullptr;
    Tvr::Gpu::UniformHandle mTexSampler;
    // Invalid means the window.
    Tvr::Gpu::FrameBufferHandle mOutput;

protected:
    void CreateBuffers() override;
};
