#include "engine/app/HostCallbacks.h"

namespace Tvr
{
namespace
{
HostCallbacks sHostCallbacks;
} // namespace

const HostCallbacks& HostCallbacks::Get()
{
    return sHostCallbacks;
}

void HostCallbacks::SetZoomChanged(Tvr_Callback_ZoomChanged callback)
{
    sHostCallbacks.mZoomChanged = callback;
}

void HostCallbacks::SetPanCenterChanged(Tvr_Callback_PanCenterChanged callback)
{
    sHostCallbacks.mPanCenterChanged = callback;
}

void HostCallbacks::SetOpenURL(Tvr_Callback_OpenURL callback)
{
    sHostCallbacks.mOpenURL = callback;
}

void HostCallbacks::SetShowAd(Tvr_Callback_ShowAd callback)
{
    sHostCallbacks.mShowAd = callback;
}

void HostCallbacks::SetQuit(Tvr_Callback_Quit callback)
{
    sHostCallbacks.mQuit = callback;
}

void HostCallbacks::SetSetWindowMode(Tvr_Callback_SetWindowMode callback)
{
    sHostCallbacks.mSetWindowMode = callback;
}

void HostCallbacks::SetGetWindowMode(Tvr_Callback_GetWindowMode callback)
{
    sHostCallbacks.mGetWindowMode = callback;
}

void HostCallbacks::Reset()
{
    sHostCallbacks = HostCallbacks();
}
} // namespace Tvr
