#pragma once
// Where the editor's frames go: a window with an OpenGL 3.3 context, or a headless context whose window
// is a frame buffer; owns the context and the render back end on it. Kept apart from the client because
// the platform layer's namespace and the engine's platform-services class share a name.

#include <cstdint>
#include <memory>

class RenderSystem_Base;

class EditorRenderer
{
public:
    EditorRenderer();
    ~EditorRenderer();
    EditorRenderer(const EditorRenderer&) = delete;
    EditorRenderer& operator=(const EditorRenderer&) = delete;

    // A hidden window of width x height points; false when there is no display or no GL 3.3 context.
    bool StartWindowed(const char* title, int width, int height);
    bool StartHeadless(int width, int height);
    // 0 when headless.
    uint32_t GetWindowId() const;
    // The window frame buffer in pixels.
    void GetDrawableSize(int& width, int& height) const;
    RenderSystem_Base& GetRenderSystem();
    // The GPU layer follows a new drawable size.
    void Resize(int width, int height);
    // The back end and the context; safe to call twice.
    void Shutdown();

    struct Impl;

private:
    std::unique_ptr<Impl> mImpl;
};
