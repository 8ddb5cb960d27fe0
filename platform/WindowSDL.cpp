// The window: SDL2 with an OpenGL 3.3 core context. SDL reports sizes in points; the GPU layer works in
// the drawable's pixels, which differ on high-DPI displays.
#include "platform/Platform.h"

#include "engine/core/Log.h"

#include <SDL2/SDL.h>

namespace Tvr::Platform
{
struct Window::Impl
{
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool ownsVideo = false;

    ~Impl()
    {
        if (context != nullptr)
        {
            SDL_GL_DeleteContext(context);
        }
        if (window != nullptr)
        {
            SDL_DestroyWindow(window);
        }
        if (ownsVideo)
        {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
    }
};

namespace
{
// SDL falls back to drivers that show nothing when no display answers (no DISPLAY or WAYLAND_DISPLAY, or
// one nobody listens on): a window there would run unseen, with nothing to close it. They are used only
// when asked for by name.
bool ShowsNothing(const char* driver)
{
    return driver == nullptr || SDL_strcasecmp(driver, "offscreen") == 0 || SDL_strcasecmp(driver, "dummy") == 0 ||
           SDL_strcasecmp(driver, "evdev") == 0;
}

bool AskedFor(const char* driver)
{
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    return asked != nullptr && driver != nullptr && SDL_strcasestr(asked, driver) != nullptr;
}
} // namespace

std::unique_ptr<Window> Window::Create(const WindowDesc& desc)
{
    auto impl = std::make_unique<Impl>();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        TVR_LOG_MESSAGE("Platform: no display to open a window on: %s", SDL_GetError());
        return nullptr;
    }
    impl->ownsVideo = true;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (ShowsNothing(driver) && !AskedFor(driver))
    {
        TVR_LOG_MESSAGE("Platform: no display to open a window on (DISPLAY or WAYLAND_DISPLAY is not set or does "
                        "not answer)");
        return nullptr;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    Uint32 flags = SDL_WINDOW_OPENGL;
    flags |= desc.highDpi ? SDL_WINDOW_ALLOW_HIGHDPI : 0;
    flags |= desc.resizable ? SDL_WINDOW_RESIZABLE : 0;
    flags |= desc.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    impl->window = SDL_CreateWindow(desc.title != nullptr ? desc.title : "", SDL_WINDOWPOS_CENTERED,
                                    SDL_WINDOWPOS_CENTERED, desc.width, desc.height, flags);
    if (impl->window == nullptr)
    {
        TVR_LOG_MESSAGE("Platform: SDL cannot open a window: %s", SDL_GetError());
        return nullptr;
    }
    impl->context = SDL_GL_CreateContext(impl->window);
    if (impl->context == nullptr)
    {
        TVR_LOG_MESSAGE("Platform: no OpenGL 3.3 core context: %s", SDL_GetError());
        return nullptr;
    }
    SDL_GL_MakeCurrent(impl->window, impl->context);
    SDL_GL_SetSwapInterval(desc.vsync ? 1 : 0);
    return std::unique_ptr<Window>(new Window(std::move(impl)));
}

Window::Window(std::unique_ptr<Impl> impl) : mImpl(std::move(impl)) {}

Window::~Window() = default;

bool Window::MakeCurrent()
{
    return SDL_GL_MakeCurrent(mImpl->window, mImpl->context) == 0;
}

void Window::Present()
{
    SDL_GL_SwapWindow(mImpl->window);
}

void Window::GetDrawableSize(int& width, int& height) const
{
    SDL_GL_GetDrawableSize(mImpl->window, &width, &height);
}

uint32_t Window::GetWindowId() const
{
    return SDL_GetWindowID(mImpl->window);
}
} // namespace Tvr::Platform
