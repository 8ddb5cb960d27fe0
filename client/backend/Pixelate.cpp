/*
 * Pixelates the frame in two passes: mView draws mSource into an intermediate target with the
 * effect program, and mView + 1 copies the result back into mSource. The detour is needed because
 * a pass cannot reliably sample the texture it is writing. CreateBuffers binds both views, so it
 * has to run before Render.
 */
#include "client/backend/Pixelate.h"

#include "client/backend/RenderSystem_Base.h"

void Pixelate::Init(unsigned short view)
{
    FullScreenEffect::Init(view);
    mProgram = LoadProgram("shaders/pixelate.prog");
    mBlitProgram = LoadProgram("shaders/color_blit.prog");
    mTexSampler = Tvr::Gpu::createUniform("s_tex", Tvr::Gpu::UniformType::Sampler);
    mGranularityUniform = Tvr::Gpu::createUniform("u_granularity", Tvr::Gpu::UniformType::Vec4);
    mResolutionUniform = Tvr::Gpu::createUniform("u_resolution", Tvr::Gpu::UniformType::Vec4);
    mAboveLayerView = uint16_t(view + 2);
    mGranularity = 1.0f;
}

void Pixelate::Shutdown()
{
    DestroyUniform(mTexSampler);
    DestroyUniform(mGranularityUniform);
    DestroyUniform(mResolutionUniform);
    ReleaseMemory();
}

void Pixelate::CreateBuffers()
{
    // Frees the previous intermediate first, so calling this again for a new size does not leak
    // it.
    ReleaseMemory();
    // The format has no alpha channel, so the source's alpha does not survive the round trip.
    mIntermediate = CreateTarget(mWidth, mHeight, Tvr::Gpu::TextureFormat::RGB8);
    SetupTargetView(mView, mIntermediate, mWidth, mHeight, "Pixelate");
    SetupTargetView(uint16_t(mView + 1), mSource, mWidth, mHeight, "Pixelate Blit");
    mBackEnd.InitDefaultView(mAboveLayerView, mBackEnd.GetPlayerRenderState(0));
    RegisterNamedView(mAboveLayerView, "Pixelate Above Layer");
}

// Only the intermediate is destroyed; mSource is left untouched.
void Pixelate::ReleaseMemory()
{
    DestroyTarget(mIntermediate);
}

void Pixelate::Render()
{
    // Without the pixelate program the copy back would bring stale intermediate pixels into the frame.
    if (!Tvr::Gpu::isValid(mIntermediate) || !Tvr::Gpu::isValid(mSource) || !Tvr::Gpu::isValid(ProgramOf(mProgram)))
    {
        return;
    }
    SetVec4(mGranularityUniform, mGranularity, 0.0f, 0.0f, 0.0f);
    SetVec4(mResolutionUniform, float(mWidth), float(mHeight), 0.0f, 0.0f);
    RenderPass(mView, mTexSampler, Tvr::Gpu::getTexture(mSource), mProgram);
    RenderPass(uint16_t(mView + 1), mTexSampler, Tvr::Gpu::getTexture(mIntermediate), mBlitProgram);
}
