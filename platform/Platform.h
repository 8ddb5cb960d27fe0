#pragma once
// The platform layer: a window with an OpenGL 3.3 core context (SDL2), and a headless context (EGL on
// Mesa, surfaceless) whose window is a frame buffer object. Both hand the GPU layer what it needs:
// a current context, the GL name of the window frame buffer and a way to show a finished frame.
// SDL, GL and EGL stay inside the implementation files.

#include <cstdint>
#include <memory>
#include <vector>

namespace Tvr::Platform
{
class GraphicsContext
{
public:
    virtual ~GraphicsContext() = default;

    virtual bool MakeCurrent() = 0;
    // Shows the window frame buffer (a buffer swap; nothing when headless).
    virtual void Present() = 0;
    // Size of the window frame buffer in pixels (the drawable size, not the window's points).
    virtual void GetDrawableSize(int& width, int& height) const = 0;
    // GL name of the frame buffer that stands for the window (0 for a real window).
    virtual uint32_t GetWindowFrameBuffer() const = 0;

    // For InitDesc::present.
    static void PresentCallback(void* context) { static_cast<GraphicsContext*>(context)->Present(); }
};

struct WindowDesc
{
    const char* title = "";
    int width = 1280; // in window points
    int height = 720;
    bool vsync = true;
    bool highDpi = true;
    bool resizable = true;
    bool hidden = false;
};

class Window : public GraphicsContext
{
public:
    // Null (with a log line) when SDL cannot open the window or the GL 3.3 core context.
    static std::unique_ptr<Window> Create(const WindowDesc& desc);
    ~Window() override;

    bool MakeCurrent() override;
    void Present() override;
    void GetDrawableSize(int& width, int& height) const override;
    uint32_t GetWindowFrameBuffer() const override { return 0; }
    // The SDL window id, to match window events.
    uint32_t GetWindowId() const;

    struct Impl;

private:
    explicit Window(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> mImpl;
};

class HeadlessContext : public GraphicsContext
{
public:
    // Null (with a log line) when EGL offers no surfaceless OpenGL 3.3 core context.
    static std::unique_ptr<HeadlessContext> Create(int width, int height);
    ~HeadlessContext() override;

    bool MakeCurrent() override;
    void Present() override {}
    void GetDrawableSize(int& width, int& height) const override;
    uint32_t GetWindowFrameBuffer() const override;
    // Gives the window frame buffer a new size (its contents are lost).
    void Resize(int width, int height);
    // The window frame buffer as RGBA8, rows from the top.
    std::vector<uint8_t> ReadWindowPixels() const;

    struct Impl;

private:
    explicit HeadlessContext(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> mImpl;
};

// Leaves no context current on this thread.
void ReleaseCurrentContext();
} // namespace Tvr::Platform
