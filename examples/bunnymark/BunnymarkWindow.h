#pragma once
// The bunnymark's window: an SDL window with an OpenGL 3.3 context, vsync off, and the render back end
// started on it. Kept apart from the engine's headers: the platform layer's namespace and the engine's
// platform class share a name.

#include <memory>

class RenderSystem_Base;

class BunnymarkWindow
{
public:
    BunnymarkWindow();
    ~BunnymarkWindow();
    BunnymarkWindow(const BunnymarkWindow&) = delete;
    BunnymarkWindow& operator=(const BunnymarkWindow&) = delete;

    // False when there is no display or the back end does not start on the window.
    bool Open(RenderSystem_Base& backEnd, int width, int height);
    // True once the window was closed or the program was asked to end; drains the window's events.
    bool QuitAsked();

    struct Impl;

private:
    std::unique_ptr<Impl> mImpl;
};
