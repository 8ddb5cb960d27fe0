#include "examples/bunnymark/BunnymarkWindow.h"

#include "client/backend/ContextInit.h"
#include "client/backend/RenderSystem_Base.h"
#include "platform/HostEvents.h"

struct BunnymarkWindow::Impl
{
    std::unique_ptr<Tvr::Platform::Window> window;
};

BunnymarkWindow::BunnymarkWindow() : mImpl(std::make_unique<Impl>()) {}

BunnymarkWindow::~BunnymarkWindow() = default;

bool BunnymarkWindow::Open(RenderSystem_Base& backEnd, int width, int height)
{
    Tvr::Platform::WindowDesc desc;
    desc.title = "Tavrel bunnymark";
    desc.width = width;
    desc.height = height;
    desc.vsync = false;
    desc.highDpi = false;
    desc.resizable = false;
    mImpl->window = Tvr::Platform::Window::Create(desc);
    if (mImpl->window == nullptr)
    {
        return false;
    }
    Tvr::HostPlatform::StartHostEvents();
    // As in the player: each frame is shown at the start of the next one, so that the driver rasterizes it
    // while the engine moves the objects and builds the next frame.
    Tvr::Gpu::InitDesc init = MakeInitDesc(*mImpl->window);
    init.presentLater = true;
    return backEnd.Initialize(init);
}

bool BunnymarkWindow::QuitAsked()
{
    bool quit = false;
    Tvr::HostPlatform::HostEvent event;
    while (Tvr::HostPlatform::PollHostEvent(event))
    {
        quit = quit || event.type == Tvr::HostPlatform::HostEventType::Quit ||
               event.type == Tvr::HostPlatform::HostEventType::WindowClose;
    }
    return quit;
}
