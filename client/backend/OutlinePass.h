#pragma once
// The two passes that turn an outline group's capture (coverage in alpha) into a distance image: a
// horizontal pass finds, per pixel, the nearest covered pixel along its row within the kernel, and a
// vertical pass combines the rows into the distance to the nearest covered pixel (capture pixels, up to
// 128, packed into red and green). Views: mView "Outline Capture" (the members are drawn there by the
// outline renderer), mView + 1 "Outline Horizontal", mView + 2 "Outline Vertical" into the group's target.

#include "client/backend/FullScreenEffect.h"

class OutlinePass : public FullScreenEffect
{
public:
    static constexpr int kKernelCount = 5;
    // Kernel half-widths in pixels, by kernel index.
    static constexpr int kKernels[kKernelCount] = {8, 16, 32, 64, 128};

    using FullScreenEffect::FullScreenEffect;

    void Init(unsigned short view) override;
    void Shutdown() override;
    void Render() override;
    bool CanRenderEffect(Tvr::RenderCommands command) const override { return command == Tvr::RenderCommands::Outline; }
    // The kernel that covers a radius (pixels): the first whose half-width is at least radius + 1.
    static int KernelIndexFor(float radius);
    // Prepares the three views for one capture of width x height pixels into target.
    void Configure(int width, int height, float radius, Tvr::Gpu::FrameBufferHandle target);
    // Loads the horizontal and vertical programs of a kernel, once.
    void LoadKernel(int index);

    // Null until the kernel is first used (LoadKernel).
    RenderProgram* mHorizontalPrograms[kKernelCount] = {};
    RenderProgram* mVerticalPrograms[kKernelCount] = {};
    bool mKernelLoaded[kKernelCount] = {};
    Tvr::Gpu::UniformHandle mTexSampler;
    Tvr::Gpu::UniformHandle mOutlineParamsUniform;
    Tvr::Gpu::FrameBufferHandle mBufferA;
    Tvr::Gpu::FrameBufferHandle mBufferB;
    int32_t mWorkWidth = 0;
    int32_t mWorkHeight = 0;
    int32_t mKernelIndex = 0;
    // The target of the current capture.
    Tvr::Gpu::FrameBufferHandle mTarget;

protected:
    void CreateBuffers() override;
    void ReleaseMemory() override;
};
