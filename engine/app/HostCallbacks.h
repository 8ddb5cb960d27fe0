#pragma once
// The process-wide requests that only the host can carry out. The host sets each pointer once, for every
// engine instance alike; a request whose pointer is null is skipped by its caller. Main thread only.

#include <cstdint>

namespace Tvr
{
using Tvr_Callback_ZoomChanged = void (*)(int pool, float zoom);
// The translation the host applies to its view of the stage.
using Tvr_Callback_PanCenterChanged = void (*)(int pool, float x, float y);
using Tvr_Callback_OpenURL = void (*)(const char* url);
using Tvr_Callback_AdCompletion = void (*)(uint64_t userData, bool shown);
// Takes over calling the completion, exactly once.
using Tvr_Callback_ShowAd = void (*)(const char* placement, uint64_t userData, Tvr_Callback_AdCompletion completion);
using Tvr_Callback_Quit = void (*)();
using Tvr_Callback_SetWindowMode = void (*)(int mode);
using Tvr_Callback_GetWindowMode = int (*)();

struct HostCallbacks
{
    Tvr_Callback_ZoomChanged mZoomChanged = nullptr;
    Tvr_Callback_PanCenterChanged mPanCenterChanged = nullptr;
    Tvr_Callback_OpenURL mOpenURL = nullptr;
    Tvr_Callback_ShowAd mShowAd = nullptr;
    Tvr_Callback_Quit mQuit = nullptr;
    Tvr_Callback_SetWindowMode mSetWindowMode = nullptr;
    Tvr_Callback_GetWindowMode mGetWindowMode = nullptr;

    static const HostCallbacks& Get();

    static void SetZoomChanged(Tvr_Callback_ZoomChanged callback);
    static void SetPanCenterChanged(Tvr_Callback_PanCenterChanged callback);
    static void SetOpenURL(Tvr_Callback_OpenURL callback);
    static void SetShowAd(Tvr_Callback_ShowAd callback);
    static void SetQuit(Tvr_Callback_Quit callback);
    static void SetSetWindowMode(Tvr_Callback_SetWindowMode callback);
    static void SetGetWindowMode(Tvr_Callback_GetWindowMode callback);

    // Clears every pointer; for a host that shuts down and for tests.
    static void Reset();
};
} // namespace Tvr
