#pragma once
// Distortion: the frame through a wave or sphere program into an intermediate target, then copied back
// only inside the clip rectangle (the game viewport), so bars around it stay as they were.

#include "client/backend/FullScreenEffect.h"

class Distortion : public FullScreenEffect
{
public:
    enum Mode
    {
        kWave,
        kSphere
    };

    using FullScreenEffect::FullScreenEffect;

    void Init(unsigned short view) override;
    void Shutdown() override;
    void Render() override;
    bool CanRenderEffect(Tvr::RenderCommands command) const override
    {
        return command == Tvr::RenderCommands::DistortWave || command == Tvr::RenderCommands::DistortSphere;
    }
    // "u_sphere" and "u_sphereCenter" for the current settings and clip rectangle.
    void SphereUniforms(float sphere[4], float centre[4]) const;

    // mMode is the base's field.
    float mWaveStrength = 0.01f;
    float mWaveFrequency = 64.0f;
    float mWaveSpeed = 0.5f;
    float mSphereStrength = 0.5f;
    bool mPullIn = false;
    // x, y (from the top-left corner), width, height in pixels; an empty rectangle stands for the frame.
    float mClipRect[4] = {};

    RenderProgram* mWaveProgram = nullptr;
    RenderProgram* mSphereProgram = nullptr;
    RenderProgram* mBlitProgram = nullptr;
    Tvr::Gpu::UniformHandle mTexSampler;
    Tvr::Gpu::UniformHandle mWaveUniform;
    Tvr::Gpu::UniformHandle mSphereUniform;
    Tvr::Gpu::UniformHandle mSphereCenterUniform;
    Tvr::Gpu::UniformHandle mResolutionUniform;
    Tvr::Gpu::FrameBufferHandle mIntermediate;

protected:
    void CreateBuffers() override;
    void ReleaseMemory() override;

private:
    // The clip rectangle, or the whole frame when it has no area.
    void ClipRect(float& x, float& y, float& width, float& height) const;
};
