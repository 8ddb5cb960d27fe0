#pragma once
// The window side of the editor's client: the one main window and its state (shown, minimized, full
// screen), the event pump, the close path with its unsaved-changes question, the title, and log output
// with the level prefixes. All of it runs on the main thread.

#include "client/desktop/ClientDesktop.h"
#include "editor/windows/DesktopTheme.h"
#include "editor/windows/HostDialogs.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace Tvr::HostPlatform
{
struct HostEvent;
}

class ClientCommon_Windows : public ClientDesktop
{
public:
    ClientCommon_Windows();
    ~ClientCommon_Windows() override;

    bool IsActive() const override { return mRunning; }

    /* Log output: "ERROR: ", "WARNING: ", "INFO: " or "DEBUG: ", the text cut to 1023 bytes, a line break
       (SetLogSink collects the lines instead) */
    void Log_Error(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    void Log_Warning(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    void Log_Info(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    void Log_Debug(const char* format, ...) override __attribute__((format(printf, 2, 3)));

    /* Engine callbacks */
    static void Tvr_Callback_Logger(const char* text);
    static void Tvr_Callback_LoggerError(const char* text);
    static void OpenURLWithShell(const char* url) { OpenAddressCallback(url); }

    /* Window */
    virtual void UpdateWindowTitle() {}
    // The client area's new size in pixels.
    virtual void ResizeClient(int width, int height) {}
    // True when the event was input for the engine (keys, mouse, text).
    virtual bool HandleInputEvent(const Tvr::HostPlatform::HostEvent& event) { return false; }
    void ShowClientWindow();
    void HideClientWindow();
    // Every waiting event: the close path first, then input, then the window's state.
    // Returns the number of events handled.
    int PumpMessages();
    void HandleEvent(const Tvr::HostPlatform::HostEvent& event);
    void ToggleFullscreen();
    bool IsFullscreen() const { return mDescription.fullscreen; }

    /* Closing */
    // The window's close button or a quit request: asks once when the scene has unsaved changes, and closes in
    // the answer. Cancel, or Yes with a save that did not happen, keeps the editor running; a request while the
    // question is shown asks no second one.
    void RequestClose();
    // Ends without a question (a termination signal): the frame under way finishes first.
    void ShutdownNow() { mRunning = false; }
    // From a signal handler: the next pump ends the editor.
    static void NoteTerminationSignal();
    // From another thread (the update feed's): whether the editor may shut down now. The next event pump
    // answers on the main thread (the quitting question when the scene has unsaved changes) while this
    // waits. False once the editor has stopped answering.
    static bool AskCanShutdown();
    // From any thread: the editor ends after the frame under way, without a question.
    static void PostShutdownRequest();
    // Answers a waiting AskCanShutdown; the event pump calls it.
    void AnswerShutdownQuestion();
    // Off: every waiting and later AskCanShutdown is answered false at once (the editor is shutting down).
    static void SetAnsweringShutdownQuestions(bool answering);
    // A termination signal, a shutdown request or a question waits for the next event pump.
    static bool HasHostRequests();

    /* Dialogs */
    // Dialogs given in place of the desktop's (a test answering as the user would).
    void SetDialogs(std::unique_ptr<HostDialogs> dialogs)
    {
        mDialogs = std::move(dialogs);
        mDesktopDialogs = false;
        mCloseAsked = false;
    }
    HostDialogs* GetDialogs() const { return mDialogs.get(); }
    // Whether there is someone to answer a question (a headless editor driven by tools has no one).
    virtual bool CanAskUser() const { return mDialogs != nullptr; }
    // A Yes, No and Cancel question; the answer comes once, at once or frames later. Cancel at once, said on the
    // log, when no one can be asked or another question or file dialog is waiting for its answer.
    void AskUser(const char* caption, const std::string& text, HostDialogs::Answered answer);
    // The unsaved-changes question; quitting or closing chooses the text's ending.
    void ConfirmUnsavedChanges(bool quitting, HostDialogs::Answered answer);

    /* The scene's saved state. The undo manager that numbers edits plugs in here; without it a scene
       never has unsaved changes. */
    using CheckpointSource = int32_t (*)();
    // stopMerging ends the merging of the current record (a typed text's stream of edits): an edit made
    // after a save must make a record of its own, or it would join the saved one and leave the scene
    // looking saved.
    static void SetCheckpointSource(CheckpointSource source, void (*stopMerging)() = nullptr);
    // The number that moves only with what a save of the scene writes (edits written to the project file at
    // once leave it); without one the checkpoint number serves.
    static void SetSceneStateSource(CheckpointSource source);
    // Saves the scene; false when the save did not happen (cancelled, or saving is not available).
    using SaveScene = bool (*)();
    static void SetSaveScene(SaveScene save);
    // The scene's unsaved edits, or edits of the project's own data (text databases, the project file) that
    // outlived the scene they were made in.
    bool HasUnsavedChanges() const;
    // Whether a save of the scene would write anything new: not after edits already in the project file.
    bool HasUnsavedSceneEdits() const;
    // The open scene is as saved; edits of the project's data kept from an earlier scene stay unsaved.
    void MarkSceneSaved();

    /* Light or dark */
    // Follow the desktop's preference (read at start and again at each of its notices), or keep one mode.
    enum class ThemeChoice
    {
        Desktop,
        Dark,
        Light,
    };
    // Gives the interface the style of a mode (the shell's style); set before the client starts.
    using ThemeHandler = void (*)(bool dark);
    static void SetThemeHandler(ThemeHandler handler);
    // The interface's style back to ImGui's defaults, then the handler with the mode of the choice.
    void ApplySystemTheme();
    DesktopTheme& GetDesktopTheme() { return mDesktopTheme; }

    bool IsRunning() const { return mRunning; }
    bool IsWindowActive() const { return mActive; }
    const std::string& GetProjectFolder() const { return mProjectFolder; }
    const std::string& GetScenePath() const { return mScenePath; }
    uint32_t GetWindowId() const { return mWindowId; }
    std::string GetWindowTitle() const { return mWindowTitle; }

protected:
    void SetTitle(const std::string& title);
    virtual void OnWindowMoved() {}
    // A chance to look at the project folder's changes on every event, as the window would.
    virtual void OnAnyEvent() {}

    const char* mClassName = "tvr_windowClass";
    uint32_t mWindowId = 0;
    bool mRunning = false;
    bool mActive = false;
    int32_t mSavedCheckpoint = 0;
    int32_t mSavedSceneState = 0;
    // The undo history, and with it the count that tells unsaved edits, starts afresh with each scene: unsaved
    // edits of the project's data made before are marked here until a save writes them.
    bool mProjectEditsUnsaved = false;
    std::string mProjectFolder;
    std::string mScenePath;
    std::string mSceneFolder;
    int32_t mSavedWidth = 0;
    int32_t mSavedHeight = 0;
    int32_t mSavedX = 0;
    int32_t mSavedY = 0;
    bool mModeChanging = false;
    std::string mWindowTitle;
    std::unique_ptr<HostDialogs> mDialogs;
    // Still the desktop's own dialogs: a headless editor has no one at the desktop to answer them.
    bool mDesktopDialogs = true;
    // The quitting question is shown, unanswered.
    bool mCloseAsked = false;
    // Yes to the quitting question: the scene saved, and nothing that save asked still waiting for its answer.
    bool SaveBeforeQuitting();
    ThemeChoice mThemeChoice = ThemeChoice::Desktop;
    DesktopTheme mDesktopTheme;
    static std::atomic<bool> sTerminationRequested;
    static std::atomic<bool> sShutdownPosted;
};
