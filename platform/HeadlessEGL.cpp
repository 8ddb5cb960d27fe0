// The headless context: EGL on Mesa's surfaceless platform, an OpenGL 3.3 core context with no surface,
// and a frame buffer object that stands for the window.
#include "platform/Platform.h"

#include "engine/core/Log.h"
#include "platform/Egl.h"

#include <epoxy/gl.h>

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

namespace Tvr::Platform
{
namespace
{
EGLDisplay sDisplay = EGL_NO_DISPLAY;
// The process that brought the display up. A child forked after that which ends with exit() rather than
// exec (a test bus's watcher process does) runs the same exit handlers on a copy of the driver's state
// without its threads, which fork does not copy: only the owner terminates the display.
pid_t sDisplayOwner = 0;

// llvmpipe keeps a pool of worker threads for as long as its display lives, and Mesa's own exit handler
// leaves an initialised display alone. Terminating it as the process ends joins those threads, so that
// nothing runs while the process goes down: a leak check that stops every thread at exit could otherwise
// catch a pool thread half-way (and crash in its tracer under load). Registered once the display is up,
// after the sanitizer's own exit handler, so that it runs before it.
void TerminateDisplayAtExit()
{
    if (sDisplay == EGL_NO_DISPLAY || getpid() != sDisplayOwner)
    {
        return;
    }
    // Terminating unloads the driver, and with it the globals through which a leak check still finds what
    // the driver keeps for the process: the driver stays mapped instead.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*)
        {
            const char* name = info->dlpi_name;
            const size_t length = name != nullptr ? std::strlen(name) : 0;
            if (length > 7 && std::strcmp(name + length - 7, "_dri.so") == 0)
            {
                dlopen(name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            }
            return 0;
        },
        nullptr);
    eglMakeCurrent(sDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglTerminate(sDisplay);
    eglReleaseThread();
    sDisplay = EGL_NO_DISPLAY;
}

// The display is process-wide and stays initialised until exit: Mesa shares it between contexts, and
// terminating it while another context lives would pull that context away.
EGLDisplay GetDisplay()
{
    static const bool sInitialised = []
    {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        EGLDisplay display = EGL_NO_DISPLAY;
        if (getPlatformDisplay != nullptr)
        {
            display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        }
        EGLint major = 0;
        EGLint minor = 0;
        if (display == EGL_NO_DISPLAY || eglInitialize(display, &major, &minor) != EGL_TRUE)
        {
            return false;
        }
        sDisplay = display;
        sDisplayOwner = getpid();
        std::atexit(TerminateDisplayAtExit);
        return true;
    }();
    return sInitialised ? sDisplay : EGL_NO_DISPLAY;
}
} // namespace

struct HeadlessContext::Impl
{
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    GLuint fbo = 0;
    GLuint colour = 0;
    int width = 0;
    int height = 0;

    ~Impl()
    {
        if (context == EGL_NO_CONTEXT)
        {
            return;
        }
        if (eglGetCurrentContext() != context &&
            eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context) != EGL_TRUE)
        {
            // The display is gone (the process is ending): so is everything made on it.
            return;
        }
        glDeleteFramebuffers(1, &fbo);
        glDeleteRenderbuffers(1, &colour);
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(display, context);
    }

    void MakeTarget(int w, int h)
    {
        width = w > 0 ? w : 1;
        height = h > 0 ? h : 1;
        if (colour == 0)
        {
            glGenRenderbuffers(1, &colour);
            glGenFramebuffers(1, &fbo);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, colour);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
};

std::unique_ptr<HeadlessContext> HeadlessContext::Create(int width, int height)
{
    auto impl = std::make_unique<Impl>();
    impl->display = GetDisplay();
    if (impl->display == EGL_NO_DISPLAY || eglBindAPI(EGL_OPENGL_API) != EGL_TRUE)
    {
        TVR_LOG_MESSAGE("Platform: no surfaceless EGL display for OpenGL");
        return nullptr;
    }
    const EGLint attributes[] = {
        EGL_CONTEXT_MAJOR_VERSION,           3,       EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    impl->context = eglCreateContext(impl->display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (impl->context == EGL_NO_CONTEXT ||
        eglMakeCurrent(impl->display, EGL_NO_SURFACE, EGL_NO_SURFACE, impl->context) != EGL_TRUE)
    {
        TVR_LOG_MESSAGE("Platform: no OpenGL 3.3 core context on EGL (error 0x%x)", unsigned(eglGetError()));
        if (impl->context != EGL_NO_CONTEXT)
        {
            eglDestroyContext(impl->display, impl->context);
            impl->context = EGL_NO_CONTEXT;
        }
        return nullptr;
    }
    impl->MakeTarget(width, height);
    return std::unique_ptr<HeadlessContext>(new HeadlessContext(std::move(impl)));
}

HeadlessContext::HeadlessContext(std::unique_ptr<Impl> impl) : mImpl(std::move(impl)) {}

HeadlessContext::~HeadlessContext() = default;

bool HeadlessContext::MakeCurrent()
{
    return eglMakeCurrent(mImpl->display, EGL_NO_SURFACE, EGL_NO_SURFACE, mImpl->context) == EGL_TRUE;
}

void HeadlessContext::GetDrawableSize(int& width, int& height) const
{
    width = mImpl->width;
    height = mImpl->height;
}

uint32_t HeadlessContext::GetWindowFrameBuffer() const
{
    return mImpl->fbo;
}

void HeadlessContext::Resize(int width, int height)
{
    mImpl->MakeTarget(width, height);
}

std::vector<uint8_t> HeadlessContext::ReadWindowPixels() const
{
    const size_t row = size_t(mImpl->width) * 4;
    std::vector<uint8_t> pixels(row * size_t(mImpl->height));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, mImpl->fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, mImpl->width, mImpl->height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL delivers the bottom row first.
    std::vector<uint8_t> flipped(pixels.size());
    for (int y = 0; y < mImpl->height; ++y)
    {
        std::memcpy(flipped.data() + size_t(y) * row, pixels.data() + size_t(mImpl->height - 1 - y) * row, row);
    }
    return flipped;
}

void ReleaseCurrentContext()
{
    const EGLDisplay display = eglGetCurrentDisplay();
    if (display != EGL_NO_DISPLAY)
    {
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
}
} // namespace Tvr::Platform
