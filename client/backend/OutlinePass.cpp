/*
 * Runs the buffer chain behind a capture: mBufferA receives the members, mBufferB the horizontal
 * result, and the caller's target the final image. Configure has to come first, since it sizes the
 * work buffers, picks the kernel and binds all three views; Render then submits the two
 * full-screen passes. The work buffers are kept between captures and rebuilt when the size
 * changes, while programs load on demand and stay cached per kernel.
 */
#include "client/backend/OutlinePass.h"

#include "client/backend/RenderSystem_Base.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

void OutlinePass::Init(unsigned short view)
{
    FullScreenEffect::Init(view);
    // Each kernel's pair of programs loads when a capture first needs it (LoadKernel).
    std::fill(std::begin(mHorizontalPrograms), std::end(mHorizontalPrograms), nullptr);
    std::fill(std::begin(mVerticalPrograms), std::end(mVerticalPrograms), nullptr);
    std::fill(std::begin(mKernelLoaded), std::end(mKernelLoaded), false);
    mTexSampler = Tvr::Gpu::createUniform("s_tex", Tvr::Gpu::UniformType::Sampler);
    mOutlineParamsUniform = Tvr::Gpu::createUniform("u_outlineParams", Tvr::Gpu::UniformType::Vec4);
    mAboveLayerView = uint16_t(view + 2);
    mBufferA = {};
    mBufferB = {};
    mTarget = {};
    mWorkWidth = 0;
    mWorkHeight = 0;
    mKernelIndex = 0;
}

void OutlinePass::Shutdown()
{
    DestroyUniform(mTexSampler);
    DestroyUniform(mOutlineParamsUniform);
    ReleaseMemory();
}

// Only names the views. The buffers wait for Configure, because their size is the width and height
// passed there.
void OutlinePass::CreateBuffers()
{
    RegisterNamedView(mView, "Outline Capture");
    RegisterNamedView(uint16_t(mView + 1), "Outline Horizontal");
    RegisterNamedView(mAboveLayerView, "Outline Vertical");
}

void OutlinePass::ReleaseMemory()
{
    DestroyTarget(mBufferA);
    DestroyTarget(mBufferB);
    mWorkWidth = 0;
    mWorkHeight = 0;
}

void OutlinePass::LoadKernel(int index)
{
    if (index < 0 || index >= kKernelCount || mKernelLoaded[index])
    {
        return;
    }
    // Set before loading, so a kernel whose programs fail to load is not tried again on every
    // capture; Render checks the programs instead.
    mKernelLoaded[index] = true;
    char name[64];
    std::snprintf(name, sizeof(name), "shaders/outline_horizontal_%d.prog", kKernels[index]);
    mHorizontalPrograms[index] = LoadProgram(name);
    std::snprintf(name, sizeof(name), "shaders/outline_vertical_%d.prog", kKernels[index]);
    mVerticalPrograms[index] = LoadProgram(name);
}

int OutlinePass::KernelIndexFor(float radius)
{
    // Radius 7 gives a reach of 8 and picks index 0; radius 7.5 gives 8.5 and moves up to index 1.
    // The loop leaves out the last kernel, which takes whatever is left, so a radius above 127
    // still gets a usable index.
    const float reach = radius + 1.0f;
    for (int i = 0; i < kKernelCount - 1; ++i)
    {
        if (reach <= float(kKernels[i]))
        {
            return i;
        }
    }
    return kKernelCount - 1;
}

void OutlinePass::Configure(int width, int height, float radius, Tvr::Gpu::FrameBufferHandle target)
{
    // Captures of the same size in a row reuse both buffers. ReleaseMemory zeroes the stored size,
    // so the next call allocates again.
    if (width != mWorkWidth || height != mWorkHeight || !Tvr::Gpu::isValid(mBufferA))
    {
        ReleaseMemory();
        mBufferA = CreateTarget(width, height, Tvr::Gpu::TextureFormat::RGBA8);
        mBufferB = CreateTarget(width, height, Tvr::Gpu::TextureFormat::RGBA8);
        mWorkWidth = width;
        mWorkHeight = height;
    }
    mKernelIndex = KernelIndexFor(radius);
    // Borrowed from the caller: ReleaseMemory destroys the two work buffers but leaves this handle
    // alone.
    mTarget = target;

    Tvr::Gpu::setViewFrameBuffer(mView, mBufferA);
    Tvr::Gpu::setViewRect(mView, 0, 0, width, height);
    Tvr::Gpu::setViewScissor(mView, 0, 0, 0, 0);
    Tvr::Gpu::setViewClear(mView, Tvr::Gpu::kClearColor | Tvr::Gpu::kClearDepth | Tvr::Gpu::kClearStencil, 0, 1.0f, 0);
    Tvr::Gpu::setViewMode(mView, Tvr::Gpu::ViewMode::Sequential);
    Tvr::Gpu::setViewTransform(mView, nullptr, nullptr);
    Tvr::Gpu::touch(mView);

    // Neither pass view is cleared, as the quad has the size of the view and Render draws it
    // without blending, replacing the old pixels.
    for (const auto& [view, frameBuffer] :
         {std::pair{uint16_t(mView + 1), mBufferB}, std::pair{mAboveLayerView, target}})
    {
        Tvr::Gpu::setViewFrameBuffer(view, frameBuffer);
        Tvr::Gpu::setViewRect(view, 0, 0, width, height);
        Tvr::Gpu::setViewScissor(view, 0, 0, 0, 0);
        Tvr::Gpu::setViewClear(view, Tvr::Gpu::kClearNone);
        Tvr::Gpu::setViewMode(view, Tvr::Gpu::ViewMode::Sequential);
        SetEffectProjection(view);
    }
}

void OutlinePass::Render()
{
    // An invalid frame buffer would mean the window: every buffer of the chain must exist.
    if (!Tvr::Gpu::isValid(mBufferA) || !Tvr::Gpu::isValid(mBufferB) || !Tvr::Gpu::isValid(mTarget))
    {
        return;
    }
    LoadKernel(mKernelIndex);
    const RenderProgram* horizontal = mHorizontalPrograms[mKernelIndex];
    const RenderProgram* vertical = mVerticalPrograms[mKernelIndex];
    // Both programs are needed, since the vertical pass reads what the horizontal one wrote. With
    // one missing, nothing is submitted and the target is not written.
    if (!Tvr::Gpu::isValid(ProgramOf(horizontal)) || !Tvr::Gpu::isValid(ProgramOf(vertical)))
    {
        return;
    }
    // Point sampling keeps texels exact; filtering would mix neighbouring values, which breaks a
    // distance packed into two channels.
    constexpr uint32_t kPointClamp = Tvr::Gpu::kSamplerPoint | Tvr::Gpu::kSamplerClamp;
    const uint64_t state = Tvr::Gpu::kStateWriteRgb | Tvr::Gpu::kStateWriteA;
    const struct
    {
        Tvr::Gpu::FrameBufferHandle input;
        const RenderProgram* program;
        uint16_t view;
    } passes[2] = {{mBufferA, horizontal, uint16_t(mView + 1)}, {mBufferB, vertical, mAboveLayerView}};
    for (const auto& pass : passes)
    {
        // The middle components are the size of one texel: a 256 x 128 capture gives 1/256 and
        // 1/128.
        SetVec4(mOutlineParamsUniform, 0.0f, 1.0f / float(mWorkWidth), 1.0f / float(mWorkHeight), 0.0f);
        Tvr::Gpu::setTexture(0, mTexSampler, Tvr::Gpu::getTexture(pass.input), kPointClamp);
        Tvr::Gpu::setState(state);
        SubmitFullScreenQuad(mWorkWidth, mWorkHeight);
        Tvr::Gpu::submit(pass.view, ProgramOf(pass.program), 0);
        mBackEnd.PushView(pass.view);
    }
}
