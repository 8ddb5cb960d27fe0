#pragma once

#include "engine/app/HostCallbacks.h"
#include "engine/core/Object.h"
#include "engine/core/Vector2.h"

#include <cstdint>

namespace Tvr
{
// The host's window as the engine instance sees it: the window size, the stage's viewport with its
// corners for the project's origin location, the scale and offset that fit the stage into the window,
// and the requests that only the host can carry out. Corners and centres are in stage units measured
// from the stage origin. Main thread only.
class Device : public Object
{
public:
    enum class WindowMode : int32_t
    {
        FullScreen = 0,
        Windowed = 1,
    };

    enum class OriginLocation : uint32_t
    {
        BottomLeft = 0,
        Center = 1,
    };

    enum class ResizeBehaviour : uint32_t
    {
        DontResize = 0,
        StretchToFill = 1,
        GrowToFit = 2,
        PreserveAspect = 3,
        MatchWindow = 4,
    };

    // The project's settings that decide the geometry. The defaults, those of a fresh project, hold for a
    // device outside an engine instance.
    struct StageSettings
    {
        int32_t mStageWidth = 1024;
        int32_t mStageHeight = 768;
        uint32_t mOriginLocation = 1;
        uint32_t mResizeBehaviour = 3;
    };
    // Replaces the instance's project as the source of the settings (tests, tools); null restores it.
    using StageSettingsSource = StageSettings (*)(int pool);
    static void SetStageSettingsSource(StageSettingsSource source);
    static StageSettings GetStageSettings(int pool);

    void Init() override;

    // Nothing when the new size is within 0.00001 (squared distance) of the stored one.
    void SetWindowSize(Vector2 size);
    Vector2 GetWindowSize() const { return mWindowSize; }
    // The time manager's frame counter when the window size last changed.
    uint32_t GetWindowSizeFrame() const { return mWindowSizeFrame; }

    // The stage size, or the window size when the stage follows the window.
    Vector2 GetRealViewportSize() const;
    Vector2 GetViewportCenter() const;
    Vector2 GetViewportBottomLeft() const;
    Vector2 GetViewportTopRight() const;
    Vector2 GetWindowCenter() const;
    Vector2 GetWindowBottomLeft() const;
    Vector2 GetWindowTopRight() const;
    // What the host uses to place the stage in its window: window pixel = stage pixel × scale + offset.
    // Scaling applies in player instances only.
    void GetViewportScaleAndOffset(Vector2* scale, Vector2* offset) const;

    void SetWindowMode(WindowMode mode);
    // Windowed when the host has not said how to ask.
    WindowMode GetWindowMode() const;
    // Only http and https addresses reach the host; anything else is refused and logged.
    void OpenURL(const char* url);
    void Quit();
    // Without a host that shows advertisements the completion hears at once that nothing was shown.
    void ShowAd(const char* placement, uint64_t userData, Tvr_Callback_AdCompletion completion);

    static void SetOpenURLCallback(Tvr_Callback_OpenURL callback);
    static void SetShowAdCallback(Tvr_Callback_ShowAd callback);
    static void SetQuitCallback(Tvr_Callback_Quit callback);
    static void SetSetWindowModeCallback(Tvr_Callback_SetWindowMode callback);
    static void SetGetWindowModeCallback(Tvr_Callback_GetWindowMode callback);

private:
    bool IsPlayerInstance() const;

    Vector2 mWindowSize;
    uint32_t mWindowSizeFrame = 0;
};
} // namespace Tvr
