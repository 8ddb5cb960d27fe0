/*
 * Draws noise straight into the source frame with a single blended pass, so it needs no
 * intermediate target and owns no frame buffer. CreateBuffers binds the view to the source
 * whenever the base reports a new one, and Render reads the settings fields at the time of the
 * call. Time is supplied from outside through mTime; nothing here advances it.
 */
#include "client/backend/Noise.h"

#include "client/backend/RenderSystem_Base.h"

void Noise::Init(unsigned short view)
{
    FullScreenEffect::Init(view);
    mColorProgram = LoadProgram("shaders/noise_color.prog");
    mMonoProgram = LoadProgram("shaders/noise_mono.prog");
    mAlphaUniform = Tvr::Gpu::createUniform("u_alpha", Tvr::Gpu::UniformType::Vec4);
    mTimeUniform = Tvr::Gpu::createUniform("u_time", Tvr::Gpu::UniformType::Vec4);
    mAboveLayerView = uint16_t(view + 1);
    mAlpha = 1.0f;
    mMonochrome = false;
    mBlendMode = 0;
    mTime = 0.0f;
}

void Noise::Shutdown()
{
    DestroyUniform(mAlphaUniform);
    DestroyUniform(mTimeUniform);
    ReleaseMemory();
}

void Noise::CreateBuffers()
{
    SetupTargetView(mView, mSource, mWidth, mHeight, "Noise");
    mBackEnd.InitDefaultView(mAboveLayerView, mBackEnd.GetPlayerRenderState(0));
    RegisterNamedView(mAboveLayerView, "Noise Above Layer");
}

uint64_t Noise::BlendForMode(int mode)
{
    using Tvr::Gpu::BlendEquation;
    using Tvr::Gpu::BlendFactor;
    switch (mode)
    {
    case 1:
        return Tvr::Gpu::stateBlendFunc(BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
    case 2:
        return Tvr::Gpu::stateBlendFunc(BlendFactor::One, BlendFactor::One);
    case 3:
        // The minimum and maximum equations ignore the blend factors, so One, One is just a
        // neutral filler here and in the next mode.
        return Tvr::Gpu::stateBlendFunc(BlendFactor::One, BlendFactor::One) |
               Tvr::Gpu::stateBlendEquation(BlendEquation::Min);
    case 4:
        return Tvr::Gpu::stateBlendFunc(BlendFactor::One, BlendFactor::One) |
               Tvr::Gpu::stateBlendEquation(BlendEquation::Max);
    default:
        return 0;
    }
}

void Noise::Render()
{
    // Written as a negated comparison so that a NaN alpha is skipped along with zero and negative
    // ones.
    if (!(mAlpha > 0.0f) || !Tvr::Gpu::isValid(mSource))
    {
        return;
    }
    SetVec4(mAlphaUniform, mAlpha, 0.0f, 0.0f, 0.0f);
    // Time and frame size share one vector: x is the time, y and z are the size in pixels.
    SetVec4(mTimeUniform, mTime, float(mWidth), float(mHeight), 0.0f);
    Tvr::Gpu::setState(Tvr::Gpu::kStateWriteRgb | Tvr::Gpu::kStateWriteA | BlendForMode(mBlendMode));
    SubmitFullScreenQuad(mWidth, mHeight);
    Tvr::Gpu::submit(mView, ProgramOf(mMonochrome ? mMonoProgram : mColorProgram), 0);
    mBackEnd.PushView(mView);
}
