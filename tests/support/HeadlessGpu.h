#pragma once
// A headless GPU for rendering tests: a surfaceless EGL context whose window is a frame buffer object,
// and the GPU layer started on it. Header-only, so that only the suites that draw link GL.
#include "gpu/Gpu.h"
#include "platform/Platform.h"
#include "tests/support/GoldenImage.h"

#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Tvr::Test
{
class HeadlessGpu
{
public:
    // Skips nothing: a machine without EGL fails the test, as CI must have it.
    explicit HeadlessGpu(int width = 64, int height = 64)
    {
        mContext = Platform::HeadlessContext::Create(width, height);
        if (mContext == nullptr)
        {
            return;
        }
        Gpu::InitDesc desc;
        mContext->GetDrawableSize(desc.width, desc.height);
        desc.windowFrameBuffer = mContext->GetWindowFrameBuffer();
        desc.present = &Platform::GraphicsContext::PresentCallback;
        desc.presentUser = mContext.get();
        mStarted = Gpu::init(desc);
    }
    ~HeadlessGpu()
    {
        if (mStarted)
        {
            Gpu::shutdown();
        }
        mContext.reset();
    }
    HeadlessGpu(const HeadlessGpu&) = delete;
    HeadlessGpu& operator=(const HeadlessGpu&) = delete;

    bool Started() const { return mStarted; }
    Platform::HeadlessContext& Context() { return *mContext; }

    Image Window() const
    {
        Image image;
        mContext->GetDrawableSize(image.width, image.height);
        image.pixels = mContext->ReadWindowPixels();
        return image;
    }

    // Reads a texture through the GPU layer's read-back (runs one frame).
    static Image Read(Gpu::TextureHandle texture, int width, int height) { return ReadTexture(texture, width, height); }

private:
    std::unique_ptr<Platform::HeadlessContext> mContext;
    bool mStarted = false;
};
} // namespace Tvr::Test
