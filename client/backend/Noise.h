#pragma once
// Noise: one full-screen pass of coloured or grey noise over the frame, blended by the chosen mode.

#include "client/backend/FullScreenEffect.h"

class Noise : public FullScreenEffect
{
public:
    using FullScreenEffect::FullScreenEffect;

    void Init(unsigned short view) override;
    void Shutdown() override;
    void Render() override;
    bool CanRenderEffect(Tvr::RenderCommands command) const override { return command == Tvr::RenderCommands::Noise; }
    // The state word of a blend mode: 1 alpha, 2 added, 3 minimum, 4 maximum, any other none.
    static uint64_t BlendForMode(int mode);

    float mAlpha = 1.0f;
    bool mMonochrome = false;
    int32_t mBlendMode = 0;
    float mTime = 0.0f;

    RenderProgram* mColorProgram = nullptr;
    RenderProgram* mMonoProgram = nullptr;
    Tvr::Gpu::UniformHandle mAlphaUniform;
    Tvr::Gpu::UniformHandle mTimeUniform;

protected:
    void CreateBuffers() override;
};
