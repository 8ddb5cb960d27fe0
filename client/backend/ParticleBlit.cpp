/*
 * Owns the half-size particle target and blends it back at full size. CreateBuffers allocates the
 * target and binds it to mView, Configure picks the blend and arms the clear, and Render draws the
 * target through mView + 1. Configure must precede Render, which reads the stored blend; both do
 * no GPU work while Usable is false.
 */
#include "client/backend/ParticleBlit.h"

#include "client/backend/RenderSystem_Base.h"
#include "client/render/RenderProgram.h"

void ParticleBlit::Init(unsigned short view)
{
    FullScreenEffect::Init(view);
    mProgram = LoadProgram("shaders/color_blit.prog");
    mTexSampler = Tvr::Gpu::createUniform("s_tex", Tvr::Gpu::UniformType::Sampler);
    mAboveLayerView = uint16_t(view + 2);
    mTarget = {};
    mAdditive = false;
}

void ParticleBlit::Shutdown()
{
    if (Tvr::Gpu::isValid(mTexSampler))
    {
        Tvr::Gpu::destroy(mTexSampler);
        mTexSampler = {};
    }
    ReleaseMemory();
}

bool ParticleBlit::Usable() const
{
    return Tvr::Gpu::isValid(mTarget) && Tvr::Gpu::isValid(ProgramOf(mProgram));
}

void ParticleBlit::CreateBuffers()
{
    RegisterNamedView(mView, "Particles");
    RegisterNamedView(uint16_t(mView + 1), "Particle Blit");
    RegisterNamedView(mAboveLayerView, "Particles Above Layer");
    // Halving a side of 1 would give 0, so such sizes return before a target is created.
    if (mWidth < 2 || mHeight < 2)
    {
        return;
    }
    // Integer division rounds down: 1921 x 1081 becomes 960 x 540.
    mTargetWidth = mWidth / 2;
    mTargetHeight = mHeight / 2;
    mTarget = Tvr::Gpu::createFrameBuffer(mTargetWidth, mTargetHeight, Tvr::Gpu::TextureFormat::RGBA8,
                                          Tvr::Gpu::kTextureRenderTarget | Tvr::Gpu::kSamplerClamp);
    Tvr::Gpu::setViewFrameBuffer(mView, mTarget);
    Tvr::Gpu::setViewRect(mView, 0, 0, mTargetWidth, mTargetHeight);
    Tvr::Gpu::setViewScissor(mView, 0, 0, 0, 0);
    Tvr::Gpu::setViewTransform(mView, nullptr, nullptr);
    Tvr::Gpu::setViewMode(mView, Tvr::Gpu::ViewMode::Sequential);
}

void ParticleBlit::ReleaseMemory()
{
    if (Tvr::Gpu::isValid(mTarget))
    {
        Tvr::Gpu::destroy(mTarget);
        mTarget = {};
    }
    mTargetWidth = 0;
    mTargetHeight = 0;
}

void ParticleBlit::Configure(bool additive)
{
    mAdditive = additive;
    // The blend is stored either way, but the clear is set up only when there is a target for it
    // to act on.
    if (Usable())
    {
        Tvr::Gpu::setViewClear(mView, Tvr::Gpu::kClearColor | Tvr::Gpu::kClearDepth | Tvr::Gpu::kClearStencil, 0, 1.0f,
                               0);
        Tvr::Gpu::touch(mView);
    }
}

void ParticleBlit::Render()
{
    if (!Usable())
    {
        return;
    }
    const uint16_t blitView = uint16_t(mView + 1);
    SetEffectProjection(blitView);
    using Tvr::Gpu::BlendFactor;
    // Colour is already multiplied by alpha, so the source factor is One in both modes. A source
    // of 0.25 with alpha 0.5 over 0.5 gives 0.25 + 0.5 * 0.5 = 0.5 normally and 0.25 + 0.5 = 0.75
    // when additive.
    const uint64_t blend = mAdditive ? Tvr::Gpu::stateBlendFunc(BlendFactor::One, BlendFactor::One)
                                     : Tvr::Gpu::stateBlendFunc(BlendFactor::One, BlendFactor::InvSrcAlpha);
    RenderPass(blitView, mTexSampler, Tvr::Gpu::getTexture(mTarget), mProgram, blend);
}
