// The SDL2 window with its GL 3.3 core context, on SDL's offscreen video driver (EGL underneath), so
// that it runs without a display.
#include "gpu/Gpu.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
using namespace Tvr;

TEST(PlatformWindow, OpensACoreContextTheGpuLayerStartsOn)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    Platform::WindowDesc desc;
    desc.title = "Tavrel test";
    desc.width = 160;
    desc.height = 90;
    desc.vsync = false;
    desc.hidden = true;
    std::unique_ptr<Platform::Window> window = Platform::Window::Create(desc);
    ASSERT_NE(window, nullptr);
    int width = 0;
    int height = 0;
    window->GetDrawableSize(width, height);
    EXPECT_GE(width, 160);
    EXPECT_GE(height, 90);
    EXPECT_EQ(window->GetWindowFrameBuffer(), 0u);

    Gpu::InitDesc init;
    init.width = width;
    init.height = height;
    init.present = &Platform::GraphicsContext::PresentCallback;
    init.presentUser = window.get();
    ASSERT_TRUE(Gpu::init(init));
    Gpu::setViewClear(0, Gpu::kClearColor, 0x204060FF);
    Gpu::touch(0);
    EXPECT_EQ(Gpu::frame(), 1u);
    Gpu::shutdown();
}
} // namespace
