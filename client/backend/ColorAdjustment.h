#pragma once
// Colour adjustment: the frame through one of five colour programs into an intermediate target, then
// copied back. Modes: 0 colour control, 1 desaturate, 2 sepia, 3 filmic, 4 chromatic aberration.

#include "client/backend/FullScreenEffect.h"

class ColorAdjustment : public FullScreenEffect
{
public:
    enum Mode
    {
        kColorControl,
        kDesaturate,
        kSepia,
        kFilmic,
        kChromaticAberration,
        kModeCount
    };

    using FullScreenEffect::FullScreenEffect;

    void Init(unsigned short view) override;
    void Shutdown() override;
    void Render() override;
    bool CanRenderEffect(Tvr::RenderCommands command) const override
    {
        return command <= Tvr::RenderCommands::ColorControl && command >= Tvr::RenderCommands::ColorChromaticAberration;
    }

    // mMode is the base's field.
    float mHsv[3] = {};
    float mBrightness = 0.0f;
    float mContrast = 1.0f;
    float mSaturation = 0.0f;
    float mThreshold = 0.0f;
    bool mApplyThreshold = false;
    float mOffset[4] = {};

    RenderProgram* mPrograms[kModeCount] = {};
    RenderProgram* mBlitProgram = nullptr;
    Tvr::Gpu::UniformHandle mTexSampler;
    Tvr::Gpu::UniformHandle mHsvUniform;
    Tvr::Gpu::UniformHandle mBrightnessContrastUniform;
    Tvr::Gpu::UniformHandle mSaturationUniform;
    Tvr::Gpu::UniformHandle mThresholdUniform;
    Tvr::Gpu::UniformHandle mOffsetUniform;
    Tvr::Gpu::FrameBufferHandle mIntermediate;

protected:
    void CreateBuffers() override;
    void ReleaseMemory() override;
};
