#include "client/backend/Blur.h"

#include "client/backend/RenderSystem_Base.h"

void Blur::Init(unsigned short view)
{
    PyramidEffect::Init(view);
    mDownsampleProgram = LoadProgram("shaders/blur_downsample.prog");
    mUpsampleProgram = LoadProgram("shaders/blur_upsample.prog");
    using Tvr::Gpu::UniformType;
    mTexSampler = Tvr::Gpu::createUniform("s_tex", UniformType::Sampler);
    mPixelSizeUniform = Tvr::Gpu::createUniform("u_pixelSize", UniformType::Vec4);
    mAmountUniform = Tvr::Gpu::createUniform("u_amount", UniformType::Vec4);
    mAmount = 1.0f;
}

void Blur::Shutdown()
{
    DestroyUniform(mTexSampler);
    DestroyUniform(mPixelSizeUniform);
    DestroyUniform(mAmountUniform);
    ReleaseMemory();
}

void Blur::Render()
{
    // Without the downsample program every later pass would read stale levels.
    if (!(mAmount > 0.0f) || !Tvr::Gpu::isValid(mSource) || !Tvr::Gpu::isValid(ProgramOf(mDownsampleProgram)))
    {
        return;
    }
    float amount = mAmount;
    int steps = kLevels;
    if (mAmount < 0.3f)
    {
        amount = mAmount * 8.0f;
        steps = 3;
    }
    if (!LevelsReady(steps))
    {
        return; // a source too small for the pyramid
    }
    Tvr::Gpu::TextureHandle input = Tvr::Gpu::getTexture(mSource);
    int inputWidth = mWidth;
    int inputHeight = mHeight;
    for (int i = 0; i < steps; ++i)
    {
        SetVec4(mAmountUniform, amount, 0.0f, 0.0f, 0.0f);
        SetVec4(mPixelSizeUniform, 1.0f / float(inputWidth), 1.0f / float(inputHeight), 0.0f, 0.0f);
        RenderPass(uint16_t(mView + i), mTexSampler, input, mDownsampleProgram);
        input = Tvr::Gpu::getTexture(mTargets[i]);
        inputWidth = mTargetWidth[i];
        inputHeight = mTargetHeight[i];
    }
    // Up from the smallest level written; every upsample view keeps its own target, so with three steps
    // view v + 4 (t4 into t3) stays empty and t3 is read as written by the last downsample.
    for (int from = steps - 1; from >= 1; --from)
    {
        const uint16_t view = uint16_t(mView + kLevels + (kLevels - 1 - from));
        SetVec4(mAmountUniform, amount, 0.0f, 0.0f, 0.0f);
        SetVec4(mPixelSizeUniform, 1.0f / float(mTargetWidth[from]), 1.0f / float(mTargetHeight[from]), 0.0f, 0.0f);
        RenderPass(view, mTexSampler, Tvr::Gpu::getTexture(mTargets[from]), mUpsampleProgram);
    }
    SetVec4(mAmountUniform, amount, 0.0f, 0.0f, 0.0f);
    SetVec4(mPixelSizeUniform, 1.0f / float(mTargetWidth[0]), 1.0f / float(mTargetHeight[0]), 0.0f, 0.0f);
    RenderPass(uint16_t(mView + 7), mTexSampler, Tvr::Gpu::getTexture(mTargets[0]), mUpsampleProgram);
}
