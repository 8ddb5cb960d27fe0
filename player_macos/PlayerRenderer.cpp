#include "player_macos/PlayerRenderer.h"

#include "client/backend/ContextInit.h"
#include "client/backend/RenderSystem_Base.h"
#include "client/host/HostFwd.h"
#include "client/render/RenderProgram.h"
#include "engine/core/Log.h"
#include "gpu/Gpu.h"
#include "platform/HostServices.h"
#include "platform/Platform.h"

#include <stb/stb_image_write.h>

#include <vector>

namespace
{
// The finished read-back of the last screenshot request; the pixels are ours once delivered.
struct Screenshot
{
    bool delivered = false;
    std::vector<uint8_t> pixels;
    int width = 0;
    int height = 0;
};
Screenshot sScreenshot;

void OnScreenshot(ImageReadInstruction_t& instruction)
{
    sScreenshot.delivered = true;
    sScreenshot.width = instruction.width;
    sScreenshot.height = instruction.height;
    const size_t bytes = static_cast<size_t>(instruction.width) * static_cast<size_t>(instruction.height) * 4;
    if (instruction.pixels != nullptr && bytes > 0)
    {
        sScreenshot.pixels.assign(instruction.pixels, instruction.pixels + bytes);
    }
    delete[] instruction.pixels;
    instruction.pixels = nullptr;
}
} // namespace

struct PlayerRenderer::Impl
{
    std::unique_ptr<Tvr::Platform::Window> window;
    RenderSystem_Base renderSystem;
    bool headless = false;
    bool started = false;
    int width = 0;
    int height = 0;
};

PlayerRenderer::PlayerRenderer() : mImpl(std::make_unique<Impl>())
{
    gRenderSystem = &mImpl->renderSystem;
}

PlayerRenderer::~PlayerRenderer()
{
    Shutdown();
    if (gRenderSystem == &mImpl->renderSystem)
    {
        gRenderSystem = nullptr;
    }
}

void PlayerRenderer::InstallEngineCallbacks()
{
    RenderSystem_Base::InstallEngineCallbacks();
}

// The player keeps the programs it links as the driver's binaries in its cache folder: a run that finds
// every program there never starts the driver's GLSL compiler, which would otherwise build its library of
// built-in functions (megabytes, for the whole run) even when its shader cache answers every compile.
void PlayerRenderer::UseProgramCache()
{
    const std::string root = Tvr::HostPlatform::GetUserCacheRoot();
    mImpl->renderSystem.SetProgramCacheFolder(root.empty() ? std::string() : root + "/tavrel-player/programs");
}

bool PlayerRenderer::StartWindowed(const char* title, int width, int height)
{
    UseProgramCache();
    Tvr::Platform::WindowDesc desc;
    desc.title = title;
    desc.width = width;
    desc.height = height;
    mImpl->window = Tvr::Platform::Window::Create(desc);
    if (mImpl->window == nullptr)
    {
        return false;
    }
    RenderProgram::sShaderSearchDirectory = "shaders/glsl/";
    Tvr::Gpu::InitDesc init = MakeInitDesc(*mImpl->window);
    // The player draws nothing into the window but the game's frames, so each frame is shown at the start of
    // the next one and the driver rasterizes it while the engine runs that next frame.
    init.presentLater = true;
    mImpl->started = mImpl->renderSystem.Initialize(init);
    mImpl->window->GetDrawableSize(mImpl->width, mImpl->height);
    return mImpl->started;
}

bool PlayerRenderer::StartHeadless(int width, int height)
{
    UseProgramCache();
    RenderProgram::sShaderSearchDirectory = "shaders/glsl/";
    mImpl->headless = true;
    mImpl->started = mImpl->renderSystem.InitializeHeadless(width, height);
    mImpl->width = width;
    mImpl->height = height;
    return mImpl->started;
}

bool PlayerRenderer::IsHeadless() const
{
    return mImpl->headless;
}

uint32_t PlayerRenderer::GetWindowId() const
{
    return mImpl->window != nullptr ? mImpl->window->GetWindowId() : 0;
}

void PlayerRenderer::GetDrawableSize(int& width, int& height) const
{
    if (mImpl->window != nullptr)
    {
        mImpl->window->GetDrawableSize(width, height);
        return;
    }
    width = mImpl->width;
    height = mImpl->height;
}

void PlayerRenderer::BeginFrame()
{
    if (mImpl->started)
    {
        mImpl->renderSystem.BeginFrame(true);
    }
}

void PlayerRenderer::EndFrame()
{
    if (mImpl->started)
    {
        mImpl->renderSystem.EndFrame();
    }
}

void PlayerRenderer::Resize(int width, int height)
{
    if (!mImpl->started || width < 1 || height < 1)
    {
        return;
    }
    mImpl->width = width;
    mImpl->height = height;
    if (mImpl->headless)
    {
        mImpl->renderSystem.ResizeHeadless(width, height);
        return;
    }
    Tvr::Gpu::reset(width, height, mImpl->window->GetWindowFrameBuffer());
    mImpl->renderSystem.ResizeFrameBuffer(0, width, height);
}

bool PlayerRenderer::RequestScreenshot()
{
    sScreenshot = Screenshot();
    return mImpl->started && mImpl->renderSystem.RequestScreenShot(OnScreenshot);
}

bool PlayerRenderer::IsScreenshotReady() const
{
    return sScreenshot.delivered;
}

bool PlayerRenderer::WriteScreenshot(const std::string& path)
{
    if (!sScreenshot.delivered || sScreenshot.width <= 0 || sScreenshot.height <= 0 ||
        sScreenshot.pixels.size() < static_cast<size_t>(sScreenshot.width) * sScreenshot.height * 4)
    {
        return false;
    }
    return stbi_write_png(path.c_str(), sScreenshot.width, sScreenshot.height, 4, sScreenshot.pixels.data(),
                          sScreenshot.width * 4) != 0;
}

void PlayerRenderer::Shutdown()
{
    if (mImpl->started)
    {
        mImpl->renderSystem.Shutdown();
        mImpl->started = false;
    }
    mImpl->window.reset();
}
