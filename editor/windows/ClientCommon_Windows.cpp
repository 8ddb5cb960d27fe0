// The editor client's window side. Sections:
//   [SECTION] Log output
//   [SECTION] Window state and events
//   [SECTION] Closing
#include "editor/windows/ClientCommon_Windows.h"

#include "editor/windows/ImGui_BgFX.h"
#include "engine/setup/HostInterface.h"
#include "platform/HostEvents.h"
#include "platform/HostServices.h"

#include <imgui/imgui.h>

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace
{
ClientCommon_Windows::CheckpointSource sCheckpointSource = nullptr;
ClientCommon_Windows::CheckpointSource sSceneStateSource = nullptr;
void (*sStopMerging)() = nullptr;
ClientCommon_Windows::SaveScene sSaveScene = nullptr;
ClientCommon_Windows::ThemeHandler sThemeHandler = nullptr;

// The one shutdown question the update feed's thread may have waiting for the main thread.
struct ShutdownQuestion
{
    std::mutex lock;
    std::condition_variable answered;
    bool pending = false;
    bool hasAnswer = false;
    bool answer = false;
    bool closed = false;
    // The main thread shows the question; its answer has not come yet.
    bool asking = false;
};
ShutdownQuestion sQuestion;

int32_t CurrentCheckpoint()
{
    return sCheckpointSource != nullptr ? sCheckpointSource() : 0;
}

int32_t CurrentSceneState()
{
    return sSceneStateSource != nullptr ? sSceneStateSource() : CurrentCheckpoint();
}
} // namespace

std::atomic<bool> ClientCommon_Windows::sTerminationRequested{false};
std::atomic<bool> ClientCommon_Windows::sShutdownPosted{false};

ClientCommon_Windows::ClientCommon_Windows() : mDialogs(HostDialogs::CreateDesktop()) {}

void ClientCommon_Windows::SetThemeHandler(ThemeHandler handler)
{
    sThemeHandler = handler;
}

void ClientCommon_Windows::ApplySystemTheme()
{
    if (sThemeHandler == nullptr || !ImGui_BgFX::IsCreated())
    {
        return;
    }
    const bool dark = mThemeChoice == ThemeChoice::Desktop ? mDesktopTheme.IsDark() : mThemeChoice == ThemeChoice::Dark;
    // The mode's style is laid over ImGui's own, not over the other mode's.
    ImGui::GetStyle() = ImGuiStyle();
    sThemeHandler(dark);
}

ClientCommon_Windows::~ClientCommon_Windows() = default;

// [SECTION] Log output

#define TVR_EDITOR_LOG(name, prefix)                                                                                   \
    void ClientCommon_Windows::name(const char* format, ...)                                                           \
    {                                                                                                                  \
        va_list arguments;                                                                                             \
        va_start(arguments, format);                                                                                   \
        WriteLogLine(prefix, format, arguments);                                                                       \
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

int ClientCommon_Windows::PumpMessages()
{
    Tvr::HostPlatform::HostEvent event;
    bool closeAsked = false;
    int count = 0;
    while (Tvr::HostPlatform::PollHostEvent(event))
    {
        ++count;
        if (event.type == Tvr::HostPlatform::HostEventType::WindowClose ||
            event.type == Tvr::HostPlatform::HostEventType::Quit)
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
    AnswerShutdownQuestion();
    if (sShutdownPosted.exchange(false))
    {
        if (gClient != nullptr)
        {
            gClient->Log_Info("Shutdown requested by the update feed: closing");
        }
        ShutdownNow();
    }
    if (sTerminationRequested.exchange(false))
    {
        if (gClient != nullptr)
        {
            gClient->Log_Info("Termination requested: closing");
        }
        ShutdownNow();
    }
    return count;
}

void ClientCommon_Windows::HandleEvent(const Tvr::HostPlatform::HostEvent& event)
{
    using Tvr::HostPlatform::HostEventType;
    if (event.windowId != 0 && mWindowId != 0 && event.windowId != mWindowId)
    {
        return;
    }
    if (event.type == HostEventType::WindowClose || event.type == HostEventType::Quit)
    {
        RequestClose();
        return;
    }
    OnAnyEvent();
    HandleInputEvent(event);
    switch (event.type)
    {
    case HostEventType::WindowMoved:
        mDescription.x = static_cast<int32_t>(event.x);
        mDescription.y = static_cast<int32_t>(event.y);
        OnWindowMoved();
        break;
    case HostEventType::WindowMinimized:
        mActive = false;
        PauseSound();
        break;
    case HostEventType::WindowRestored:
        mActive = true;
        ResumeSound();
        break;
    case HostEventType::WindowResized:
        if (mRunning)
        {
            ResizeClient(static_cast<int>(event.x), static_cast<int>(event.y));
        }
        break;
    case HostEventType::KeyDown:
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

void ClientCommon_Windows::SetCheckpointSource(CheckpointSource source, void (*stopMerging)())
{
    sCheckpointSource = source;
    sStopMerging = stopMerging;
}

void ClientCommon_Windows::SetSceneStateSource(CheckpointSource source)
{
    sSceneStateSource = source;
}

void ClientCommon_Windows::SetSaveScene(SaveScene save)
{
    sSaveScene = save;
}

bool ClientCommon_Windows::HasUnsavedChanges() const
{
    return mProjectEditsUnsaved || mSavedCheckpoint != CurrentCheckpoint();
}

bool ClientCommon_Windows::HasUnsavedSceneEdits() const
{
    return mSavedSceneState != CurrentSceneState();
}

void ClientCommon_Windows::MarkSceneSaved()
{
    if (sStopMerging != nullptr)
    {
        sStopMerging();
    }
    mSavedCheckpoint = CurrentCheckpoint();
    mSavedSceneState = CurrentSceneState();
}

void ClientCommon_Windows::AskUser(const char* caption, const std::string& text, HostDialogs::Answered answer)
{
    const char* why = !CanAskUser()            ? "no one is at the editor's window to answer it"
                      : mDialogs->IsChoosing() ? "another question or file dialog is waiting for its answer"
                                               : nullptr;
    if (why != nullptr)
    {
        Log_Warning("The question \"%s\" could not be shown (%s); taken as Cancel", caption, why);
        answer(HostDialogs::Answer::Cancel);
        return;
    }
    mDialogs->Ask(caption, text, std::move(answer));
}

void ClientCommon_Windows::ConfirmUnsavedChanges(bool quitting, HostDialogs::Answered answer)
{
    // A scene never saved is named as the window's title names it.
    const std::string name = mScenePath.empty() ? "Untitled Scene" : mScenePath;
    const std::string text = "Save changes to " + name + (quitting ? " before quitting?" : " before closing?");
    AskUser("Unsaved Changes", text, std::move(answer));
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
    if (!HasUnsavedChanges())
    {
        mRunning = false;
        return;
    }
    // The question already shown is the one answer: a second close (the X clicked again, a quit after it) waits
    // for it.
    if (mCloseAsked)
    {
        return;
    }
    mCloseAsked = true;
    ConfirmUnsavedChanges(true,
                          [this](HostDialogs::Answer answer)
                          {
                              mCloseAsked = false;
                              // Ended meanwhile (a termination signal): nothing more to do.
                              if (!mRunning || answer == HostDialogs::Answer::Cancel)
                              {
                                  return;
                              }
                              if (answer == HostDialogs::Answer::Yes && !SaveBeforeQuitting())
                              {
                                  return;
                              }
                              mRunning = false;
                          });
}

bool ClientCommon_Windows::SaveBeforeQuitting()
{
    if (sSaveScene == nullptr || !sSaveScene())
    {
        return false;
    }
    // The save may have asked something of its own (whether to write over a damaged file): the editor stays for
    // the answer, or the edits it would write went with it.
    return mDialogs == nullptr || !mDialogs->IsChoosing();
}

bool ClientCommon_Windows::AskCanShutdown()
{
    std::unique_lock<std::mutex> lock(sQuestion.lock);
    if (sQuestion.closed || sQuestion.pending)
    {
        return false;
    }
    sQuestion.pending = true;
    sQuestion.hasAnswer = false;
    // An idle editor sleeps in its event wait: the question must not wait for the next input.
    Tvr::HostPlatform::WakeHostLoop();
    sQuestion.answered.wait(lock, [] { return sQuestion.hasAnswer || sQuestion.closed; });
    const bool answer = sQuestion.hasAnswer && sQuestion.answer;
    sQuestion.pending = false;
    sQuestion.hasAnswer = false;
    return answer;
}

void ClientCommon_Windows::PostShutdownRequest()
{
    sShutdownPosted.store(true);
    Tvr::HostPlatform::WakeHostLoop();
}

bool ClientCommon_Windows::HasHostRequests()
{
    if (sShutdownPosted.load() || sTerminationRequested.load())
    {
        return true;
    }
    const std::lock_guard<std::mutex> lock(sQuestion.lock);
    return sQuestion.pending && !sQuestion.hasAnswer && !sQuestion.asking;
}

void ClientCommon_Windows::AnswerShutdownQuestion()
{
    {
        const std::lock_guard<std::mutex> lock(sQuestion.lock);
        if (!sQuestion.pending || sQuestion.hasAnswer || sQuestion.asking)
        {
            return;
        }
        sQuestion.asking = true;
    }
    const auto give = [](bool answer)
    {
        const std::lock_guard<std::mutex> lock(sQuestion.lock);
        sQuestion.asking = false;
        sQuestion.answer = answer;
        sQuestion.hasAnswer = true;
        sQuestion.answered.notify_all();
    };
    if (!mRunning || !HasUnsavedChanges())
    {
        give(mRunning);
        return;
    }
    // The question is asked without the lock, and answered perhaps frames later: the asking thread waits.
    ConfirmUnsavedChanges(true,
                          [this, give](HostDialogs::Answer reply)
                          {
                              give(mRunning && (reply == HostDialogs::Answer::No ||
                                                (reply == HostDialogs::Answer::Yes && SaveBeforeQuitting())));
                          });
}

void ClientCommon_Windows::SetAnsweringShutdownQuestions(bool answering)
{
    const std::lock_guard<std::mutex> lock(sQuestion.lock);
    sQuestion.closed = !answering;
    sQuestion.asking = false;
    sQuestion.answered.notify_all();
}
