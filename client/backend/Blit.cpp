/*
 * Draws the source frame buffer through a full-screen pass in one view and sets up a second view,
 * numbered one higher, for a layer above it. Init must assign both view numbers before
 * CreateBuffers configures them. Render does nothing without a valid source.
 */
#include "client/backend/Blit.h"

#include "client/backend/RenderSystem_Base.h"
#include "client/render/RenderProgram.h"

void Blit::Init(unsigned short view)
{
    FullScreenEffect::Init(view);
    // The program loads with the first copy: frames that nothing reads are drawn into the window.
    mProgram = nullptr;
    mTexSampler = Tvr::Gpu::createUniform("s_tex", Tvr::Gpu::UniformType::Sampler);
    mAboveLayerView = uint16_t(view + 1);
    mOutput = {};
}

void Blit::Shutdown()
{
    mProgram = nullptr;
    // Resetting the handle after destroying it lets a repeated Shutdown skip this step.
    if (Tvr::Gpu::isValid(mTexSampler))
    {
        Tvr::Gpu::destroy(mTexSampler);
        mTexSampler = {};
    }
    FullScreenEffect::Shutdown();
}

void Blit::CreateBuffers()
{
    Tvr::Gpu::setViewRect(mView, 0, 0, mWidth, mHeight);
    SetEffectProjection(mView);
    Tvr::Gpu::setViewFrameBuffer(mView, mOutput);
    RegisterNamedView(mView, "Blit");
    mBackEnd.InitDefaultView(mAboveLayerView, mBackEnd.GetPlayerRenderState(0));
    RegisterNamedView(mAboveLayerView, "Blit Above Layer");
}

void Blit::Render()
{
    if (!Tvr::Gpu::isValid(mSource))
    {
        return;
    }
    if (mProgram == nullptr)
    {
        mProgram = LoadProgram("shaders/color_blit.prog");
    }
    RenderPass(mView, mTexSampler, Tvr::Gpu::getTexture(mSource), mProgram);
}
