#pragma once
// The platform side of the player's client: SDL2 events into the input system's raw state, the
// controllers, log output, the engine's open-address, window-mode and quit requests, and the
// application's one-way termination.

#include "client/desktop/ClientDesktop.h"

#include <cstdint>
#include <string>

namespace Tvr::HostPlatform
{
struct HostEvent;
}

class ClientCommon_MacOS : public ClientDesktop
{
public:
    /* Log output: formatted into 1024 bytes (longer text is cut), the same for every level, no prefix */
    void Log_Error(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    void Log_Warning(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    void Log_Info(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    void Log_Debug(const char* format, ...) override __attribute__((format(printf, 2, 3)));

    /* Engine callbacks */
    static void Tvr_Callback_Logger(const char* text);
    static void Tvr_Callback_LoggerError(const char* text);
    // Addresses the desktop cannot open are ignored.
    static void OpenUrlCallback(const char* url) { OpenAddressCallback(url); }
    // 0 full screen, 1 windowed.
    static int GetWindowModeCallback();
    static void SetWindowModeCallback(int mode);
    // Ends the application on the next pass of the event pump.
    static void QuitCallback();

    /* Application */
    // Approves termination once: the flag is set and the client's Shutdown runs, both exactly once.
    void ApplicationShouldTerminate();
    bool ApplicationHasTerminated() const { return mTerminationApproved; }

    /* Events */
    // Records one event with the input system (pointer, buttons and keys through its queue), or acts on a
    // window event. Events of another window are left alone. With suppressInput only key releases are
    // recorded.
    bool HandleEvent(const Tvr::HostPlatform::HostEvent& event, bool suppressInput);
    // Reads the controllers into the input system's controller block.
    void ReadJoystickState();
    // Window pixels with y upward from the bottom edge of the drawable.
    void MousePointFromEvent(const Tvr::HostPlatform::HostEvent& event, float& x, float& y) const;

    /* Window notifications */
    virtual void WindowDidResize() {}
    virtual void WindowDidBecomeKey() { mWindowIsKey = true; }
    virtual void WindowDidResignKey() { mWindowIsKey = false; }
    virtual void WindowThemeChanged() {}

    bool IsWindowKey() const { return mWindowIsKey; }
    uint32_t GetWindowId() const { return mWindowId; }
    // The window the client's events belong to (0 when headless) and how its points map to pixels.
    void SetWindowGeometry(uint32_t windowId, float backingScale, int drawableHeight);

protected:
    std::string mProjectFileUrl;
    bool mHasTerminated = false;
    bool mWindowIsKey = false;
    uint32_t mWindowId = 0;
    float mBackingScale = 1.0f;
    int mDrawableHeight = 0;

private:
    bool mTerminationApproved = false;
};
