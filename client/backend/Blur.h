#pragma once
// Blur: a dual-filter blur down a pyramid of four floating-point targets and back up, written over the
// frame. Small amounts stop one level higher and spread their taps further instead.

#include "client/backend/PyramidEffect.h"

class Blur : public PyramidEffect
{
public:
    explicit Blur(RenderSystem_Base& backEnd) : PyramidEffect(backEnd, "Blur") {}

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
};
