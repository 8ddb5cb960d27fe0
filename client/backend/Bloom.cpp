#include "client/backend/Bloom.h"

#include "client/backend/RenderSystem_Base.h"

void Bloom::Init(unsigned short view)
{
    PyramidEffect::Init(view);
    mDownsampleProgram = LoadProgram("shaders/bloom_downsample.prog");
    mUpsampleProgram = LoadProgram("shaders/bloom_upsample.prog");
    mCombineProgram = LoadProgram("shaders/bloom_combine.prog");
    using Tvr::Gpu::UniformType;
    mAlbedoSampler = Tvr::Gpu::createUniform("s_albedo", UniformType::Sampler);
    mTexSampler = Tvr::Gpu::createUniform("s_tex", UniformType::Sampler);
    mLightSampler = Tvr::Gpu::createUniform("s_light", UniformType::Sampler);
    mPixelSizeUniform = Tvr::Gpu::createUniform("u_pixelSize", UniformType::Vec4);
    mIntensityUniform = Tvr::Gpu::createUniform("u_intensity", UniformType::Vec4);
    mThresholdUniform = Tvr::Gpu::createUniform("u_threshold", UniformType::Vec4);
    mIntensity = 1.0f;
    mThreshold = 0.7f;
}

void Bloom::Shutdown()
{
    for (Tvr::Gpu::UniformHandle* uniform :
         {&mAlbedoSampler, &mTexSampler, &mLightSampler, &mPixelSizeUniform, &mIntensityUniform, &mThresholdUniform})
    {
        DestroyUniform(*uniform);
    }
    ReleaseMemory();
}

void Bloom::Render()
{
    // A source smaller than 16 pixels has no smallest level: nothing to bloom into.
    if (!LevelsReady(kLevels))
    {
        return;
    }
    // Without the downsample program the combine pass would add stale light.
    if (!Tvr::Gpu::isValid(mSource) || !Tvr::Gpu::isValid(ProgramOf(mDownsampleProgram)))
    {
        return;
    }
    using Tvr::Gpu::BlendFactor;
    // Downsample: the threshold only applies to the first step, which reads the frame itself.
    Tvr::Gpu::TextureHandle input = Tvr::Gpu::getTexture(mSource);
    int inputWidth = mWidth;
    int inputHeight = mHeight;
    for (int i = 0; i < kLevels; ++i)
    {
        SetVec4(mThresholdUniform, i == 0 ? mThreshold : 0.0f, 0.0f, 0.0f, 0.0f);
        SetVec4(mPixelSizeUniform, 1.0f / float(inputWidth), 1.0f / float(inputHeight), 0.0f, 0.0f);
        RenderPass(uint16_t(mView + i), mTexSampler, input, mDownsampleProgram);
        input = Tvr::Gpu::getTexture(mTargets[i]);
        inputWidth = mTargetWidth[i];
        inputHeight = mTargetHeight[i];
    }
    // Upsample: t4 onto t3, t3 onto t2, t2 onto t1, each added to what the level already holds.
    const uint64_t add = Tvr::Gpu::stateBlendFunc(BlendFactor::One, BlendFactor::One);
    for (int i = 0; i < kLevels - 1; ++i)
    {
        const int from = kLevels - 1 - i;
        SetVec4(mIntensityUniform, mIntensity, 0.0f, 0.0f, 0.0f);
        SetVec4(mPixelSizeUniform, 1.0f / float(mTargetWidth[from]), 1.0f / float(mTargetHeight[from]), 0.0f, 0.0f);
        RenderPass(uint16_t(mView + kLevels + i), mTexSampler, Tvr::Gpu::getTexture(mTargets[from]), mUpsampleProgram,
                   add);
    }
    // Combine: the frame through "s_albedo" and the light through "s_light", back into the frame.
    Tvr::Gpu::setTexture(1, mLightSampler, Tvr::Gpu::getTexture(mTargets[0]));
    SetVec4(mPixelSizeUniform, 1.0f / float(mTargetWidth[0]), 1.0f / float(mTargetHeight[0]), 0.0f, 0.0f);
    SetVec4(mIntensityUniform, mIntensity, 0.0f, 0.0f, 0.0f);
    RenderPass(uint16_t(mView + 7), mAlbedoSampler, Tvr::Gpu::getTexture(mSource), mCombineProgram);
}
