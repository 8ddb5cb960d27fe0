// The editor client's window side. Sections:
//   [SECTION] Log output
//   [SECTION] Window state and events
//   [SECTION] Closing
#include "editor/windows/ClientCommon_Windows.h"

#include "engine/setup/HostInterface.h"
#include "platform/EditorEvents.h"
#include "platform/HostServices.h"

#include <cstdio>
#include <cstring>

namespace
{
std::atomic<ClientCommon_Windows::LogSink> sLogSink{nullptr};
ClientCommon_Windows::CheckpointSource sCheckpointSource = nullptr;
ClientCommon_Windows::SaveScene sSaveScene = nullptr;

int32_t CurrentCheckpoint()
{
    return sCheckpointSource != nullptr ? sCheckpointSource() : 0;
}
} // namespace

std::atomic<bool> ClientCommon_Windows::sTerminationRequested{false};

ClientCommon_Windows::ClientCommon_Windows() : mDialogs(HostDialogs::CreateDesktop()) {}

ClientCommon_Windows::~ClientCommon_Windows() = default;

// [SECTION] Log output

void ClientCommon_Windows::SetLogSink(LogSink sink)
{
    sLogSink.store(sink);
}

void ClientCommon_Windows::WriteLog(const char* prefix, const char* format, va_list arguments)
{
    char text[1024];
    std::vsnprintf(text, sizeof(text), format != nullptr ? format : "", arguments);
    // One write per line, so lines from worker threads never interleave.
    char line[1024 + 16];
    std::snprintf(line, sizeof(line), "%s%s\n", prefix, text);
    if (LogSink sink = sLogSink.load(); sink != nullptr)
    {
        sink(line);
        return;
    }
    std::fputs(line, stderr);
}

#define TVR_EDITOR_LOG(name, prefix)                                                                                   \
    void ClientCommon_Windows::name(const char* format, ...)                                                           \
    {                                                                                                                  \
        va_list arguments;                                                                                             \
        va_start(arguments, format);                                                                                   \
        WriteLog(prefix, format, arguments);                                                                           \
        va_end(arguments);                                                                                             \
    }
TVR_EDITOR_LOG(Log_Error, "ERROR: ")
TVR_EDITOR_LOG(Log_Warning, "WARNING: ")
TVR_EDITOR_LOG(Log_Info, "INFO: ")
TVR_EDITOR_LOG(Log_Debug, "DEBUG: ")
#undef TVR_EDITOR_LOG

void ClientCommon_Windows::Tvr_Callback_Logger(const char* text)
{
    if (gClient != nullptr)
    {
        gClient->Log_Debug("%s", text != nullptr ? text : "");
    }
}

void ClientCommon_Windows::Tvr_Callback_LoggerError(const char* text)
{
    if (gClient != nullptr)
    {
        gClient->Log_Error("%s", text != nullptr ? text : "");
    }
}

void ClientCommon_Windows::OpenURLWithShell(const char* url)
{
    // The engine has already refused what is not an http or https address.
    if (url != nullptr && url[0] != '\0')
    {
        Tvr::HostPlatform::OpenAddress(url);
    }
}

// [SECTION] Window state and events

void ClientCommon_Windows::ShowClientWindow()
{
    if (mWindowId != 0)
    {
        Tvr::HostPlatform::ShowWindow(mWindowId, true);
    }
    mRunning = true;
    mActive = true;
    ResumeSound();
}

void ClientCommon_Windows::HideClientWindow()
{
    if (mWindowId != 0)
    {
        Tvr::HostPlatform::ShowWindow(mWindowId, false);
    }
    mActive = false;
    PauseSound();
}

void ClientCommon_Windows::SetTitle(const std::string& title)
{
    if (title == mWindowTitle)
    {
        return;
    }
    mWindowTitle = title;
    Tvr::HostPlatform::SetWindowTitle(mWindowId, title.c_str());
}

void ClientCommon_Windows::PumpMessages()
{
    Tvr::HostPlatform::EditorEvent event;
    bool closeAsked = false;
    while (Tvr::HostPlatform::PollEditorEvent(event))
    {
        if (event.type == Tvr::HostPlatform::EditorEventType::WindowClose ||
            event.type == Tvr::HostPlatform::EditorEventType::Quit)
        {
            // The window manager may follow a close with a quit: one question per close.
            if (closeAsked)
            {
                continue;
            }
            closeAsked = true;
        }
        HandleEvent(event);
    }
    if (sTerminationRequested.exchange(false))
    {
        if (gClient != nullptr)
        {
            gClient->Log_Info("Termination requested: closing");
        }
        ShutdownNow();
    }
}

void ClientCommon_Windows::HandleEvent(const Tvr::HostPlatform::EditorEvent& event)
{
    using Tvr::HostPlatform::EditorEventType;
    if (event.windowId != 0 && mWindowId != 0 && event.windowId != mWindowId)
    {
        return;
    }
    if (event.type == EditorEventType::WindowClose || event.type == EditorEventType::Quit)
    {
        RequestClose();
        return;
    }
    OnAnyEvent();
    HandleInputEvent(event);
    switch (event.type)
    {
    case EditorEventType::WindowMoved:
        mDescription.x = static_cast<int32_t>(event.x);
        mDescription.y = static_cast<int32_t>(event.y);
        OnWindowMoved();
        break;
    case EditorEventType::WindowMinimized:
        mActive = false;
        PauseSound();
        break;
    case EditorEventType::WindowRestored:
        mActive = true;
        ResumeSound();
        break;
    case EditorEventType::WindowResized:
        if (mRunning)
        {
            ResizeClient(static_cast<int>(event.x), static_cast<int>(event.y));
        }
        break;
    case EditorEventType::KeyDown:
        // Alt+Enter toggles once per press: the key's auto-repeat does not.
        if (event.virtualKey == 0x0D && event.altHeld && !event.repeat && mRunning)
        {
            ToggleFullscreen();
        }
        break;
    default:
        break;
    }
}

void ClientCommon_Windows::ToggleFullscreen()
{
    mModeChanging = true;
    const bool toFullscreen = !mDescription.fullscreen;
    if (toFullscreen)
    {
        mSavedWidth = mDescription.width;
        mSavedHeight = mDescription.height;
        mSavedX = mDescription.x;
        mSavedY = mDescription.y;
    }
    // The window system keeps the windowed geometry and gives it back when full screen ends.
    Tvr::HostPlatform::SetWindowFullscreen(mWindowId, toFullscreen);
    mModeChanging = false;
    mDescription.fullscreen = toFullscreen;
    if (gClient != nullptr)
    {
        gClient->Log_Debug("Window mode: %s", toFullscreen ? "full screen" : "windowed");
    }
}

// [SECTION] Closing

void ClientCommon_Windows::SetCheckpointSource(CheckpointSource source)
{
    sCheckpointSource = source;
}

void ClientCommon_Windows::SetSaveScene(SaveScene save)
{
    sSaveScene = save;
}

bool ClientCommon_Windows::HasUnsavedChanges() const
{
    return mSavedCheckpoint != CurrentCheckpoint();
}

void ClientCommon_Windows::MarkSceneSaved()
{
    mSavedCheckpoint = CurrentCheckpoint();
}

HostDialogs::Answer ClientCommon_Windows::ConfirmUnsavedChanges(bool quitting)
{
    const std::string text = "Save changes to " + mScenePath + (quitting ? " before quitting?" : " before closing?");
    return mDialogs != nullptr ? mDialogs->AskYesNoCancel("Unsaved Changes", text.c_str())
                               : HostDialogs::Answer::Cancel;
}

void ClientCommon_Windows::NoteTerminationSignal()
{
    sTerminationRequested.store(true);
}

void ClientCommon_Windows::RequestClose()
{
    if (!mRunning)
    {
        return;
    }
    if (HasUnsavedChanges())
    {
        const HostDialogs::Answer answer = ConfirmUnsavedChanges(true);
        if (answer == HostDialogs::Answer::Cancel)
        {
            return;
        }
        if (answer == HostDialogs::Answer::Yes && (sSaveScene == nullptr || !sSaveScene()))
        {
            return;
        }
    }
    mRunning = false;
}
