#include "editor/windows/EditorRenderer.h"

#include "client/backend/ContextInit.h"
#include "client/backend/RenderSystem_Base.h"
#include "client/host/HostFwd.h"
#include "gpu/Gpu.h"
#include "platform/Platform.h"

struct EditorRenderer::Impl
{
    std::unique_ptr<Tvr::Platform::Window> window;
    RenderSystem_Base renderSystem;
    int width = 0;
    int height = 0;
};

EditorRenderer::EditorRenderer() : mImpl(std::make_unique<Impl>())
{
    gRenderSystem = &mImpl->renderSystem;
}

EditorRenderer::~EditorRenderer()
{
    Shutdown();
    if (gRenderSystem == &mImpl->renderSystem)
    {
        gRenderSystem = nullptr;
    }
}

bool EditorRenderer::StartWindowed(const char* title, int width, int height)
{
    Tvr::Platform::WindowDesc desc;
    desc.title = title;
    desc.width = width;
    desc.height = height;
    desc.hidden = true;
    mImpl->window = Tvr::Platform::Window::Create(desc);
    if (mImpl->window == nullptr)
    {
        return false;
    }
    mImpl->window->GetDrawableSize(mImpl->width, mImpl->height);
    return mImpl->renderSystem.Initialize(MakeInitDesc(*mImpl->window));
}

bool EditorRenderer::StartHeadless(int width, int height)
{
    mImpl->width = width;
    mImpl->height = height;
    return mImpl->renderSystem.InitializeHeadless(width, height);
}

uint32_t EditorRenderer::GetWindowId() const
{
    return mImpl->window != nullptr ? mImpl->window->GetWindowId() : 0;
}

void EditorRenderer::GetDrawableSize(int& width, int& height) const
{
    if (mImpl->window != nullptr)
    {
        mImpl->window->GetDrawableSize(width, height);
        return;
    }
    width = mImpl->width;
    height = mImpl->height;
}

RenderSystem_Base& EditorRenderer::GetRenderSystem()
{
    return mImpl->renderSystem;
}

void EditorRenderer::Resize(int width, int height)
{
    if (width < 1 || height < 1)
    {
        return;
    }
    if (mImpl->window == nullptr)
    {
        mImpl->renderSystem.ResizeHeadless(width, height);
    }
    else
    {
        Tvr::Gpu::reset(width, height, mImpl->window->GetWindowFrameBuffer());
    }
    mImpl->width = width;
    mImpl->height = height;
}

void EditorRenderer::Shutdown()
{
    if (mImpl->renderSystem.IsInitialized())
    {
        mImpl->renderSystem.Shutdown();
    }
    mImpl->window.reset();
}
