/*
 * Warps the frame into an intermediate target and copies the result back through a scissor. Init
 * sets up programs, uniforms and default settings; CreateBuffers binds the first view to the
 * intermediate and the second to the source. Render feeds the uniforms of the current mode, with
 * the sphere's derived from the same clip rectangle that later limits the copy, so the effect's
 * centre and the visible area stay in step.
 */
#include "client/backend/Distortion.h"

#include "client/backend/RenderSystem_Base.h"
#include "engine/setup/HostInterface.h"

#include <algorithm>

void Distortion::Init(unsigned short view)
{
    FullScreenEffect::Init(view);
    mWaveProgram = LoadProgram("shaders/wave.prog");
    mSphereProgram = LoadProgram("shaders/sphere.prog");
    mBlitProgram = LoadProgram("shaders/color_blit.prog");
    using Tvr::Gpu::UniformType;
    mTexSampler = Tvr::Gpu::createUniform("s_tex", UniformType::Sampler);
    mWaveUniform = Tvr::Gpu::createUniform("u_wave", UniformType::Vec4);
    mSphereUniform = Tvr::Gpu::createUniform("u_sphere", UniformType::Vec4);
    mSphereCenterUniform = Tvr::Gpu::createUniform("u_sphereCenter", UniformType::Vec4);
    mResolutionUniform = Tvr::Gpu::createUniform("u_resolution", UniformType::Vec4);
    mAboveLayerView = uint16_t(view + 2);
    mMode = kWave;
    mWaveStrength = 0.01f;
    mWaveFrequency = 64.0f;
    mWaveSpeed = 0.5f;
    mSphereStrength = 0.5f;
    mPullIn = false;
    std::fill(std::begin(mClipRect), std::end(mClipRect), 0.0f);
}

void Distortion::Shutdown()
{
    for (Tvr::Gpu::UniformHandle* uniform :
         {&mTexSampler, &mWaveUniform, &mSphereUniform, &mSphereCenterUniform, &mResolutionUniform})
    {
        DestroyUniform(*uniform);
    }
    ReleaseMemory();
}

void Distortion::CreateBuffers()
{
    ReleaseMemory();
    mIntermediate = CreateTarget(mWidth, mHeight, Tvr::Gpu::TextureFormat::RGB8);
    SetupTargetView(mView, mIntermediate, mWidth, mHeight, "Distortion");
    SetupTargetView(uint16_t(mView + 1), mSource, mWidth, mHeight, "Distortion Blit");
    mBackEnd.InitDefaultView(mAboveLayerView, mBackEnd.GetPlayerRenderState(0));
    RegisterNamedView(mAboveLayerView, "Distortion Above Layer");
}

void Distortion::ReleaseMemory()
{
    DestroyTarget(mIntermediate);
}

void Distortion::ClipRect(float& x, float& y, float& width, float& height) const
{
    x = mClipRect[0];
    y = mClipRect[1];
    width = mClipRect[2];
    height = mClipRect[3];
    // Without an area the sphere's radius would be 0 (a division by zero) and the scissor would be off.
    if (!(width > 0.0f && height > 0.0f))
    {
        x = 0.0f;
        y = 0.0f;
        width = float(mWidth);
        height = float(mHeight);
    }
}

void Distortion::SphereUniforms(float sphere[4], float centre[4]) const
{
    float rx = 0, ry = 0, rw = 0, rh = 0;
    ClipRect(rx, ry, rw, rh);
    const float r2 = rw * rw + rh * rh;
    float s = mSphereStrength;
    float k = 1.0f;
    if (mPullIn)
    {
        // Pulling in reverses the sign at a third of the strength: 0.5 becomes about -0.167. k is
        // then the squared distance of the nearer edge's midpoint, with the rectangle's corners at
        // 1.
        s = s / -3.0f;
        k = std::min(rw * rw, rh * rh) / r2;
    }
    // Chosen so that d + s * d * k is 1, which leaves the scale neutral at squared distance k: the
    // corners normally, the nearer edges when pulling in. With s = 0.5 and k = 1, d is 0.667 and s
    // * d is 0.333.
    const float d = 1.0f / (k * s + 1.0f);
    const float w = float(mWidth);
    const float h = float(mHeight);
    sphere[0] = d;
    sphere[1] = s * d;
    // These factors turn squared texture offsets from the centre into squared distances. For a
    // full 1920 x 1080 frame they are about 3.04 and 0.96, so a corner, offset by 0.5 on both
    // axes, gives 0.25 * 3.04 + 0.25 * 0.96 = 1.
    sphere[2] = 4.0f * w * w / r2;
    sphere[3] = 4.0f * h * h / r2;
    const float c = (ry + rh / 2.0f) / h;
    const bool bottomLeft = mCaps == nullptr || mCaps->originBottomLeft;
    centre[0] = (rx + rw / 2.0f) / w;
    // The rectangle counts y from the top, so a bottom-left texture origin needs the flip: 0.3
    // becomes 0.7.
    centre[1] = bottomLeft ? 1.0f - c : c;
    centre[2] = 0.0f;
    centre[3] = 0.0f;
}

void Distortion::Render()
{
    if (!Tvr::Gpu::isValid(mIntermediate) || !Tvr::Gpu::isValid(mSource))
    {
        return;
    }
    const RenderProgram* program = mWaveProgram;
    if (mMode == kSphere)
    {
        program = mSphereProgram;
        float sphere[4], centre[4];
        SphereUniforms(sphere, centre);
        Tvr::Gpu::setUniform(mSphereUniform, sphere);
        Tvr::Gpu::setUniform(mSphereCenterUniform, centre);
    }
    else if (mMode == kWave)
    {
        SetVec4(mWaveUniform, mWaveStrength, mWaveFrequency, mWaveSpeed, GetSecondsSinceStart());
        SetVec4(mResolutionUniform, float(mWidth), float(mHeight), 0.0f, 0.0f);
    }
    if (!Tvr::Gpu::isValid(ProgramOf(program)))
    {
        return; // copying back an unprocessed intermediate would replace the frame with stale pixels
    }
    RenderPass(mView, mTexSampler, Tvr::Gpu::getTexture(mSource), program);
    float x = 0, y = 0, width = 0, height = 0;
    ClipRect(x, y, width, height);
    const uint16_t blitView = uint16_t(mView + 1);
    // Set on every render because the rectangle can change between frames, while CreateBuffers,
    // which resets the scissor, runs only when source or size changes.
    Tvr::Gpu::setViewScissor(blitView, int(x), int(y), int(width), int(height));
    RenderPass(blitView, mTexSampler, Tvr::Gpu::getTexture(mIntermediate), mBlitProgram);
}
