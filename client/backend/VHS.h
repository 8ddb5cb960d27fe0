#pragma once
// VHS: tape artefacts (tracking jitter, colour bleed, grain) into an intermediate target, then screen
// artefacts (curvature, scan lines, vignette) back into the frame.

#include "client/backend/FullScreenEffect.h"

class VHS : public FullScreenEffect
{
public:
    using FullScreenEffect::FullScreenEffect;

    void Init(unsigned short view) override;
    void Shutdown() override;
    void Render() override;
    bool CanRenderEffect(Tvr::RenderCommands command) const override { return command == Tvr::RenderCommands::VHS; }

    float mNoiseBoost = 0.0f;
    float mTrackingError = 0.0f;
    bool mScanLines = false;
    bool mScreenDistortion = false;
    bool mVignette = false;
    float mVignetteFlicker = 0.0f;

    RenderProgram* mPass1Program = nullptr;
    RenderProgram* mPass2Program = nullptr;
    Tvr::Gpu::UniformHandle mTexSampler;
    Tvr::Gpu::UniformHandle mPixelSizeUniform;
    Tvr::Gpu::UniformHandle mTimeUniform;
    Tvr::Gpu::UniformHandle mParametersUniform;
    Tvr::Gpu::FrameBufferHandle mIntermediate;

protected:
    void CreateBuffers() override;
    void ReleaseMemory() override;
};
