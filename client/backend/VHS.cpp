#include "client/backend/VHS.h"

#include "client/backend/RenderSystem_Base.h"
#include "engine/setup/HostInterface.h"

void VHS::Init(unsigned short view)
{
    FullScreenEffect::Init(view);
    mPass1Program = LoadProgram("shaders/vhs_pass1.prog");
    mPass2Program = LoadProgram("shaders/vhs_pass2.prog");
    using Tvr::Gpu::UniformType;
    mTexSampler = Tvr::Gpu::createUniform("s_tex", UniformType::Sampler);
    mPixelSizeUniform = Tvr::Gpu::createUniform("u_pixelSize", UniformType::Vec4);
    mTimeUniform = Tvr::Gpu::createUniform("u_time", UniformType::Vec4);
    mParametersUniform = Tvr::Gpu::createUniform("u_parameters", UniformType::Vec4);
    mAboveLayerView = uint16_t(view + 2);
    mNoiseBoost = 0.0f;
    mTrackingError = 0.0f;
    mScanLines = false;
    mScreenDistortion = false;
    mVignette = false;
    mVignetteFlicker = 0.0f;
}

void VHS::Shutdown()
{
    for (Tvr::Gpu::UniformHandle* uniform : {&mTexSampler, &mPixelSizeUniform, &mTimeUniform, &mParametersUniform})
    {
        DestroyUniform(*uniform);
    }
    ReleaseMemory();
}

void VHS::CreateBuffers()
{
    ReleaseMemory();
    mIntermediate = CreateTarget(mWidth, mHeight, Tvr::Gpu::TextureFormat::RGB8);
    SetupTargetView(mView, mIntermediate, mWidth, mHeight, "VHS Pass 1");
    SetupTargetView(uint16_t(mView + 1), mSource, mWidth, mHeight, "VHS Pass 2");
    mBackEnd.InitDefaultView(mAboveLayerView, mBackEnd.GetPlayerRenderState(0));
    RegisterNamedView(mAboveLayerView, "VHS Above Layer");
}

void VHS::ReleaseMemory()
{
    DestroyTarget(mIntermediate);
}

void VHS::Render()
{
    // Without the first program the second pass would bring stale intermediate pixels into the frame.
    if (!Tvr::Gpu::isValid(mIntermediate) || !Tvr::Gpu::isValid(mSource) ||
        !Tvr::Gpu::isValid(ProgramOf(mPass1Program)))
    {
        return;
    }
    const float w = float(mWidth);
    const float h = float(mHeight);
    const float t = GetSecondsSinceStart();
    SetVec4(mPixelSizeUniform, 1.0f / w, 1.0f / h, w, h);
    SetVec4(mTimeUniform, float(int(24.0f * t)), t, 0.0f, 0.0f);
    SetVec4(mParametersUniform, mNoiseBoost, mTrackingError, 0.0f, 0.0f);
    RenderPass(mView, mTexSampler, Tvr::Gpu::getTexture(mSource), mPass1Program);
    SetVec4(mPixelSizeUniform, 1.0f / w, 1.0f / h, w, h);
    SetVec4(mTimeUniform, float(int(24.0f * t)), t, 0.0f, 0.0f);
    SetVec4(mParametersUniform, mVignette ? 1.0f : 0.0f, mVignetteFlicker, mScanLines ? 1.0f : 0.0f,
            mScreenDistortion ? 1.0f : 0.0f);
    RenderPass(uint16_t(mView + 1), mTexSampler, Tvr::Gpu::getTexture(mIntermediate), mPass2Program);
}
