#pragma once
// Where the player's frames go: a window with an OpenGL 3.3 context, or a headless context whose window
// is a frame buffer. Owns the context and the GPU layer on it.

#include <cstdint>
#include <memory>
#include <string>

class PlayerRenderer
{
public:
    PlayerRenderer();
    ~PlayerRenderer();
    PlayerRenderer(const PlayerRenderer&) = delete;
    PlayerRenderer& operator=(const PlayerRenderer&) = delete;

    // The engine's drawing callbacks, served by this renderer; before any project is loaded.
    static void InstallEngineCallbacks();

    // Opens a window of width x height points, centred. False (with a log line) when there is no display.
    bool StartWindowed(const char* title, int width, int height);
    // A context without a display whose frame buffer is width x height pixels.
    bool StartHeadless(int width, int height);
    bool IsHeadless() const;
    // 0 when headless.
    uint32_t GetWindowId() const;
    // The window frame buffer in pixels.
    void GetDrawableSize(int& width, int& height) const;

    /* Per frame */
    void BeginFrame();
    void EndFrame();
    // The window frame buffer's new size in pixels (a headless frame buffer is made anew).
    void Resize(int width, int height);

    /* Screenshots: request, run frames until ready, write */
    bool RequestScreenshot();
    bool IsScreenshotReady() const;
    // The requested frame as a PNG. False when it was not delivered or cannot be written.
    bool WriteScreenshot(const std::string& path);

    // Releases the GPU layer and the context; safe to call twice.
    void Shutdown();

    struct Impl;

private:
    void UseProgramCache();

    std::unique_ptr<Impl> mImpl;
};
