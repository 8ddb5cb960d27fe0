/*
 * Derives the stage's geometry from two inputs, the window size that the host reports and the
 * project's stage settings, and passes window, address, quit and advertisement requests on to host
 * callbacks. The settings are fetched anew on each call and nothing derived is cached, so a
 * changed project or window shows in the next result. The callbacks are shared by the whole
 * process, while the window size belongs to the device. A request whose callback is not set is
 * dropped, except that an advertisement request is answered through its completion.
 */
#include "engine/game/Device.h"

#include "engine/app/AppRoot.h"
#include "engine/core/DebugManager.h"
#include "engine/core/Log.h"
#include "engine/core/TextUtilities.h"
#include "engine/core/TimeManager.h"
#include "engine/game/Project.h"

#include <cstdio>

namespace Tvr
{
namespace
{
// Compared with a squared distance, so it stands for a change of about 0.003 units.
constexpr float kWindowSizeTolerance = 0.00001f;

// One source for all pools; it is handed the pool so that it can tell instances apart.
Device::StageSettingsSource sStageSettingsSource = nullptr;

// The three corner rules, shared by the viewport and the window.
Vector2 CenterOf(Vector2 size, uint32_t origin)
{
    // A 1024 × 768 area has its centre at (512, 384) when the origin is the bottom left corner,
    // and at (0, 0) when the origin is the centre.
    return origin == static_cast<uint32_t>(Device::OriginLocation::BottomLeft) ? size * 0.5f : Vector2::ZERO;
}

Vector2 BottomLeftOf(Vector2 size, uint32_t origin)
{
    // With a centred origin a 1024 × 768 area starts at (-512, -384).
    return origin == static_cast<uint32_t>(Device::OriginLocation::Center) ? size * -0.5f : Vector2::ZERO;
}

Vector2 TopRightOf(Vector2 size, uint32_t origin)
{
    if (origin == static_cast<uint32_t>(Device::OriginLocation::BottomLeft))
    {
        return size;
    }
    if (origin == static_cast<uint32_t>(Device::OriginLocation::Center))
    {
        return size * 0.5f;
    }
    // An origin number that is neither of the two gives zero here, as it does in the other two
    // rules.
    return Vector2::ZERO;
}
} // namespace

void Device::SetStageSettingsSource(StageSettingsSource source)
{
    sStageSettingsSource = source;
}

Device::StageSettings Device::GetStageSettings(int pool)
{
    if (sStageSettingsSource != nullptr)
    {
        return sStageSettingsSource(pool);
    }
    // The defaults stay in force when the pool has no instance or the instance has no project.
    StageSettings settings;
    if (const Handle<AppRoot> root = AppRoot::GetInstance(pool); root.Valid())
    {
        if (const Handle<Project> project = root->GetProject(); project.Valid())
        {
            settings.mStageWidth = project->GetStageWidth();
            settings.mStageHeight = project->GetStageHeight();
            settings.mOriginLocation = static_cast<uint32_t>(project->GetOriginLocation());
            settings.mResizeBehaviour = project->GetResizeBehavior();
        }
    }
    return settings;
}

void Device::Init()
{
    mWindowSize = Vector2::ZERO;
    mWindowSizeFrame = 0;
}

void Device::SetWindowSize(Vector2 size)
{
    // The comparison is with the stored size, not the one last offered, so a window that creeps in
    // tiny steps is still updated once the steps add up.
    if (size.DistanceSquared(mWindowSize) < kWindowSizeTolerance)
    {
        return;
    }
    mWindowSize = size;
    // The frame stays 0 when there is no instance or no time manager to ask.
    uint32_t frame = 0;
    if (const Handle<AppRoot> root = AppRoot::GetInstance(GetPool()); root.Valid())
    {
        if (const Handle<TimeManager> time = root->GetTimeManager(); time.Valid())
        {
            frame = time->GetFrameCounter();
        }
    }
    mWindowSizeFrame = frame;
}

Vector2 Device::GetRealViewportSize() const
{
    const StageSettings settings = GetStageSettings(GetPool());
    if (settings.mResizeBehaviour == static_cast<uint32_t>(ResizeBehaviour::MatchWindow))
    {
        return mWindowSize;
    }
    return Vector2(static_cast<float>(settings.mStageWidth), static_cast<float>(settings.mStageHeight));
}

Vector2 Device::GetViewportCenter() const
{
    return CenterOf(GetRealViewportSize(), GetStageSettings(GetPool()).mOriginLocation);
}

Vector2 Device::GetViewportBottomLeft() const
{
    return BottomLeftOf(GetRealViewportSize(), GetStageSettings(GetPool()).mOriginLocation);
}

Vector2 Device::GetViewportTopRight() const
{
    return TopRightOf(GetRealViewportSize(), GetStageSettings(GetPool()).mOriginLocation);
}

Vector2 Device::GetWindowCenter() const
{
    return CenterOf(mWindowSize, GetStageSettings(GetPool()).mOriginLocation);
}

Vector2 Device::GetWindowBottomLeft() const
{
    return BottomLeftOf(mWindowSize, GetStageSettings(GetPool()).mOriginLocation);
}

Vector2 Device::GetWindowTopRight() const
{
    return TopRightOf(mWindowSize, GetStageSettings(GetPool()).mOriginLocation);
}

bool Device::IsPlayerInstance() const
{
    const Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    return root.Valid() && root->GetMode() == AppRoot::Mode::Player;
}

void Device::GetViewportScaleAndOffset(Vector2* scale, Vector2* offset) const
{
    const StageSettings settings = GetStageSettings(GetPool());
    const float sw = static_cast<float>(settings.mStageWidth);
    const float sh = static_cast<float>(settings.mStageHeight);
    const float ww = mWindowSize.x;
    const float wh = mWindowSize.y;
    const bool player = IsPlayerInstance();

    Vector2 fit = Vector2::ONE;
    if (player)
    {
        // A stage without area would divide by zero below; its ratios stay at 1 and the two
        // aspect-keeping cases leave the scale at 1.
        const bool stageHasArea = sw != 0.0f && sh != 0.0f;
        const float rx = stageHasArea ? ww / sw : 1.0f;
        const float ry = stageHasArea ? wh / sh : 1.0f;
        switch (static_cast<ResizeBehaviour>(settings.mResizeBehaviour))
        {
        case ResizeBehaviour::StretchToFill:
            // An axis is stretched on its own. A stage side of 0 yields the window side itself as
            // the scale, and a window side of 0 yields 0.
            fit.x = (ww != 0.0f && sw != 0.0f) ? ww / sw : ww;
            fit.y = (wh != 0.0f && sh != 0.0f) ? wh / sh : wh;
            break;
        case ResizeBehaviour::GrowToFit:
            // The larger ratio: the stage covers the window and is cropped.
            if (stageHasArea)
            {
                // For a 1024 × 768 stage in a 1920 × 1080 window rx is 1.875 and ry is 1.40625.
                // The spare height is 1080 - 1440 = -360 and the spare width is 1920 - 1440 = 480,
                // so rx is taken and 360 pixels of height are cropped.
                const float both = (wh - rx * sh > ww - ry * sw) ? ry : rx;
                fit = Vector2(both, both);
            }
            break;
        case ResizeBehaviour::PreserveAspect:
        {
            // The smaller ratio: the whole stage fits, letterboxed.
            if (stageHasArea)
            {
                // In the same 1920 × 1080 window rx would make the stage 1440 high, more than
                // 1080, so ry = 1.40625 is taken and the stage is shown at 1440 × 1080.
                float both = rx;
                if (rx * sh > wh)
                {
                    both = ry;
                }
                else if (ry * sw > ww)
                {
                    both = rx;
                }
                else
                {
                    // Reached when neither ratio overflows the window, which means that they are
                    // equal apart from rounding.
                    both = ww > wh ? ry : rx;
                }
                fit = Vector2(both, both);
            }
            break;
        }
        // DontResize and MatchWindow end here with a scale of 1.
        default:
            break;
        }
    }

    Vector2 shift = Vector2::ZERO;
    if (settings.mOriginLocation == static_cast<uint32_t>(OriginLocation::Center))
    {
        // A centred origin lies in the middle of the window whatever the scale, and this holds
        // outside player instances too.
        shift = Vector2(ww / 2.0f, wh / 2.0f);
    }
    else if (player)
    {
        // Centres what the scale leaves over: 1920 - 1440 leaves 240 pixels on the left. A stage
        // larger than the window gets 0 rather than a negative offset.
        shift.x = ww > fit.x * sw ? (ww - fit.x * sw) / 2.0f : 0.0f;
        shift.y = wh > fit.y * sh ? (wh - fit.y * sh) / 2.0f : 0.0f;
    }

    // Either output may be null when the caller wants just the other.
    if (scale != nullptr)
    {
        *scale = fit;
    }
    if (offset != nullptr)
    {
        *offset = shift;
    }
}

void Device::SetWindowMode(WindowMode mode)
{
    if (const Tvr_Callback_SetWindowMode callback = HostCallbacks::Get().mSetWindowMode; callback != nullptr)
    {
        callback(static_cast<int>(mode));
    }
}

Device::WindowMode Device::GetWindowMode() const
{
    if (const Tvr_Callback_GetWindowMode callback = HostCallbacks::Get().mGetWindowMode; callback != nullptr)
    {
        // The host's number is cast without a range check, so the host has to use the numbering of
        // WindowMode.
        return static_cast<WindowMode>(callback());
    }
    return WindowMode::Windowed;
}

void Device::OpenURL(const char* url)
{
    if (IsWebURL(url))
    {
        if (const Tvr_Callback_OpenURL callback = HostCallbacks::Get().mOpenURL; callback != nullptr)
        {
            callback(url);
        }
        // Returns even when no callback is set: the address was acceptable, so nothing is logged
        // as refused.
        return;
    }
    // A scripted or typed address could otherwise make the host open local files or run handlers.
    char message[DebugManager::kMaxLineBytes] = {};
    // snprintf cuts a long address to the buffer and still terminates it.
    std::snprintf(message, sizeof(message), "** Open URL refused: \"%s\" is not an http or https address.",
                  url != nullptr ? url : "");
    // The message goes in as an argument, not as the format, because an address may contain
    // percent signs.
    LogDebugEvent(GetPool(), DebugTag::Error, "%s", message);
    TVR_LOG_MESSAGE("%s", message);
}

void Device::Quit()
{
    if (const Tvr_Callback_Quit callback = HostCallbacks::Get().mQuit; callback != nullptr)
    {
        callback();
    }
}

void Device::ShowAd(const char* placement, uint64_t userData, Tvr_Callback_AdCompletion completion)
{
    if (completion == nullptr)
    {
        // The host would call it when the advertisement closes.
        TVR_LOG_MESSAGE("ShowAd needs a completion function; no advertisement shown for \"%s\"",
                        placement != nullptr ? placement : "");
        return;
    }
    if (const Tvr_Callback_ShowAd callback = HostCallbacks::Get().mShowAd; callback != nullptr)
    {
        callback(placement, userData, completion);
        return;
    }
    // Runs before ShowAd returns, so the caller must have whatever userData refers to ready before
    // calling.
    completion(userData, false);
}

void Device::SetOpenURLCallback(Tvr_Callback_OpenURL callback)
{
    HostCallbacks::Set(&HostCallbacks::mOpenURL, callback);
}

void Device::SetShowAdCallback(Tvr_Callback_ShowAd callback)
{
    HostCallbacks::Set(&HostCallbacks::mShowAd, callback);
}

void Device::SetQuitCallback(Tvr_Callback_Quit callback)
{
    HostCallbacks::Set(&HostCallbacks::mQuit, callback);
}

void Device::SetSetWindowModeCallback(Tvr_Callback_SetWindowMode callback)
{
    HostCallbacks::Set(&HostCallbacks::mSetWindowMode, callback);
}

void Device::SetGetWindowModeCallback(Tvr_Callback_GetWindowMode callback)
{
    HostCallbacks::Set(&HostCallbacks::mGetWindowMode, callback);
}
} // namespace Tvr
