/*
 * Reserves three consecutive views for a clip and keeps one capture target alive across frames.
 * CreateBuffers just names the views; the target itself is made in Configure, which uses the view
 * numbers that Init hands out and so has to come after it. The stored size describes the target as
 * it was created, while position and layer are refreshed by each Configure call.
 */
#include "client/backend/ClipBlit.h"

#include "client/backend/RenderSystem_Base.h"

#include <cstdlib>

void ClipBlit::Init(unsigned short view)
{
    FullScreenEffect::Init(view);
    mProgram = LoadProgram("shaders/clip_blit.prog");
    mCaptureBuffer = {};
    mAfterView = uint16_t(view + 1);
    mAboveLayerView = uint16_t(view + 2);
}

void ClipBlit::Shutdown()
{
    ReleaseMemory();
}

void ClipBlit::CreateBuffers()
{
    RegisterNamedView(mView, "Clip Capture");
    RegisterNamedView(mAfterView, "Clip After");
    RegisterNamedView(mAboveLayerView, "Clip Draw");
}

void ClipBlit::ReleaseMemory()
{
    if (Tvr::Gpu::isValid(mCaptureBuffer))
    {
        Tvr::Gpu::destroy(mCaptureBuffer);
        mCaptureBuffer = {};
    }
    mCaptureWidth = 0;
    mCaptureHeight = 0;
}

void ClipBlit::Configure(int width, int height, float x, float y, int layer)
{
    // The request is compared with the size the target was created at, not with the previous
    // request, so slow drift cannot add up: a target made 100 wide serves 92 to 108, and 109 makes
    // a new one.
    const bool keep = Tvr::Gpu::isValid(mCaptureBuffer) && std::abs(width - mCaptureWidth) <= kSizeTolerance &&
                      std::abs(height - mCaptureHeight) <= kSizeTolerance;
    if (!keep)
    {
        ReleaseMemory();
        mCaptureBuffer = Tvr::Gpu::createFrameBuffer(width, height, Tvr::Gpu::TextureFormat::RGBA8,
                                                     Tvr::Gpu::kTextureRenderTarget | Tvr::Gpu::kSamplerClamp);
        if (Tvr::Gpu::isValid(mCaptureBuffer))
        {
            mCaptureWidth = width;
            mCaptureHeight = height;
        }
        Tvr::Gpu::setViewFrameBuffer(mView, mCaptureBuffer);
        Tvr::Gpu::setViewRect(mView, 0, 0, width, height);
        Tvr::Gpu::setViewScissor(mView, 0, 0, 0, 0);
        Tvr::Gpu::setViewClear(mView, Tvr::Gpu::kClearColor | Tvr::Gpu::kClearDepth | Tvr::Gpu::kClearStencil, 0, 1.0f,
                               0);
        Tvr::Gpu::setViewMode(mView, Tvr::Gpu::ViewMode::Sequential);
    }
    mCaptureX = x;
    mCaptureY = y;
    mCaptureLayer = layer;
}
