#include "player_macos/PlayerRenderer.h"

#include "engine/core/Log.h"
#include "gpu/Gpu.h"
#include "platform/Platform.h"

#include <stb/stb_image_write.h>

#include <vector>

struct PlayerRenderer::Impl
{
    std::unique_ptr<Tvr::Platform::Window> window;
    std::unique_ptr<Tvr::Platform::HeadlessContext> headless;
    Tvr::Platform::GraphicsContext* context = nullptr;
    bool gpuStarted = false;

    bool StartGpu()
    {
        int width = 0;
        int height = 0;
        context->GetDrawableSize(width, height);
        Tvr::Gpu::InitDesc desc;
        desc.width = width;
        desc.height = height;
        desc.windowFrameBuffer = context->GetWindowFrameBuffer();
        desc.present = &Tvr::Platform::GraphicsContext::PresentCallback;
        desc.presentUser = context;
        gpuStarted = Tvr::Gpu::init(desc);
        return gpuStarted;
    }
};

PlayerRenderer::PlayerRenderer() : mImpl(std::make_unique<Impl>()) {}

PlayerRenderer::~PlayerRenderer()
{
    Shutdown();
}

bool PlayerRenderer::StartWindowed(const char* title, int width, int height)
{
    Tvr::Platform::WindowDesc desc;
    desc.title = title;
    desc.width = width;
    desc.height = height;
    mImpl->window = Tvr::Platform::Window::Create(desc);
    if (mImpl->window == nullptr)
    {
        return false;
    }
    mImpl->context = mImpl->window.get();
    return mImpl->StartGpu();
}

bool PlayerRenderer::StartHeadless(int width, int height)
{
    mImpl->headless = Tvr::Platform::HeadlessContext::Create(width, height);
    if (mImpl->headless == nullptr)
    {
        return false;
    }
    mImpl->context = mImpl->headless.get();
    return mImpl->StartGpu();
}

bool PlayerRenderer::IsHeadless() const
{
    return mImpl->headless != nullptr;
}

uint32_t PlayerRenderer::GetWindowId() const
{
    return mImpl->window != nullptr ? mImpl->window->GetWindowId() : 0;
}

void PlayerRenderer::GetDrawableSize(int& width, int& height) const
{
    width = 0;
    height = 0;
    if (mImpl->context != nullptr)
    {
        mImpl->context->GetDrawableSize(width, height);
    }
}

void PlayerRenderer::InstallEngineCallbacks() {}

void PlayerRenderer::BeginFrame() {}

void PlayerRenderer::EndFrame()
{
    if (!mImpl->gpuStarted)
    {
        return;
    }
    int width = 0;
    int height = 0;
    GetDrawableSize(width, height);
    Tvr::Gpu::setViewRect(0, 0, 0, width, height);
    Tvr::Gpu::setViewClear(0, Tvr::Gpu::kClearColor, 0x000000ff);
    Tvr::Gpu::touch(0);
    Tvr::Gpu::frame();
}

void PlayerRenderer::Resize(int width, int height)
{
    if (mImpl->headless != nullptr)
    {
        mImpl->headless->Resize(width, height);
    }
    if (mImpl->gpuStarted && mImpl->context != nullptr)
    {
        Tvr::Gpu::reset(width, height, mImpl->context->GetWindowFrameBuffer());
    }
}

// The headless frame buffer holds the last frame until the next one: it is read when written.
bool PlayerRenderer::RequestScreenshot()
{
    return mImpl->headless != nullptr;
}

bool PlayerRenderer::IsScreenshotReady() const
{
    return mImpl->headless != nullptr;
}

bool PlayerRenderer::WriteScreenshot(const std::string& path)
{
    if (mImpl->headless == nullptr)
    {
        TVR_LOG_MESSAGE("Player: a screenshot needs the headless mode");
        return false;
    }
    int width = 0;
    int height = 0;
    GetDrawableSize(width, height);
    const std::vector<uint8_t> pixels = mImpl->headless->ReadWindowPixels();
    if (width <= 0 || height <= 0 || pixels.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
    {
        return false;
    }
    return stbi_write_png(path.c_str(), width, height, 4, pixels.data(), width * 4) != 0;
}

void PlayerRenderer::Shutdown()
{
    if (mImpl->gpuStarted)
    {
        Tvr::Gpu::shutdown();
        mImpl->gpuStarted = false;
    }
    mImpl->context = nullptr;
    mImpl->window.reset();
    mImpl->headless.reset();
}
