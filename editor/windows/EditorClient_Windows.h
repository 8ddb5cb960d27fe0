#pragma once
// The editor's client: start-up, one editor frame, shut-down; the project it opens, the files dropped on
// its window, the project folder's watch, input for the engine and the thumbnails of the project tree.
//
// The interface (the shell's menu, panes and dock space) is drawn by the interface drawer inside the
// frame; the tool server has its place in the frame but is not built yet.

#include "editor/windows/ClientCommon_Windows.h"
#include "editor/windows/DropManager_Windows.h"
#include "editor/windows/FramePacer.h"
#include "editor/windows/ProjectTree.h"
#include "editor/windows/Thumbnails.h"
#include "editor/windows/UpdateFeed.h"
#include "editor/windows/WindowPlacement.h"
#include "engine/core/Handle.h"
#include "platform/FolderWatch.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Tvr
{
class Archive;
}

class EditorRenderer;
class StageViewHost;

struct EditorOptions
{
    // A project folder to open instead of the last one.
    std::string projectFolder;
    // Off-screen (EGL) instead of a window.
    bool headless = false;
    // Frames to run before closing; below 0 the editor runs until it is closed.
    int frames = -1;
    // Prints the seconds from start to the first presented frame and the peak memory at the end.
    bool reportStartup = false;
    // The desktop's light or dark preference, or one mode whatever the desktop prefers.
    ClientCommon_Windows::ThemeChoice theme = ClientCommon_Windows::ThemeChoice::Desktop;
    // Frames only while something changes (the window's editor); off, every Update draws one (off-screen
    // runs, the capture mode, a set number of frames).
    bool sleepWhenIdle = false;
};

class EditorClient_Windows : public ClientCommon_Windows
{
public:
    EditorClient_Windows();
    ~EditorClient_Windows() override;

    void SetOptions(const EditorOptions& options) { mOptions = options; }

    /* Life */
    void Initialize(ClientDescription& description, ClientInputDescription& inputDescription) override;
    void Update() override;
    void Shutdown() override;

    /* Window */
    void UpdateWindowTitle() override;
    void ResizeClient(int width, int height) override;
    bool HandleInputEvent(const Tvr::HostPlatform::HostEvent& event) override;
    // Controllers into the input frame (slots 0 to 3; the highest-numbered supplies buttons and triggers).
    void PollGamepads();
    // A double click (left or right) arrived this frame; the interface asks when it tells a double click
    // on an item from two single ones.
    void NoteDoubleClick() { mDoubleClickThisFrame = true; }
    bool WasDoubleClickThisFrame() const { return mDoubleClickThisFrame; }

    /* Projects */
    // Loads the folder's project file (the only .tvp in it; with several the user picks one, with none it is
    // "<folder>/<folder name>.tvp", said first), watches and scans the folder and asks for its thumbnails. A
    // folder that does not exist is opened all the same (the engine reports the failed load; the tree
    // stays empty and nothing is watched); a path that names a file is refused.
    void OpenProjectFolder(const std::string& folder);
    // Rescans the project tree and asks for thumbnails again (found ones are reused).
    void RescanProjectFiles();
    void WatchProjectFolder(const std::string& folder);
    // Opens the folder with that project file of it (OpenProjectFolder chose it).
    void OpenProjectFile(const std::string& folder, const std::string& projectFile);
    // Removes the temporaries of dead processes' saves from the folder and the folders below it.
    void SweepAbandonedTemporaries(const std::string& folder);
    // Logs each change, rescans and reloads the changed files; a lost batch (the system's queue
    // overflowed) rescans only.
    void PollProjectFolderChanges();

    /* Project, scene and snapshot commands (the menus and panes ask through the shell's hooks). What
       they need of the editor interface, which sits above this folder, the program plugs in. Commands that
       ask for a file finish when the dialog closes, in a later frame. */
    struct SceneOperations
    {
        // The interface's scene save (renames the scene asset); false when nothing was written.
        bool (*saveCurrentScene)(const char* path) = nullptr;
        // Tells the user why a scene was not saved.
        void (*alert)(const char* message) = nullptr;
        // A new project record and text databases.
        void (*newProject)() = nullptr;
        bool (*saveProjectFile)(const char* path) = nullptr;
        // Whether the text databases or the project file (at the path) hold edits not in their files yet.
        bool (*projectDataUnsaved)(const char* projectFile) = nullptr;
        // A captured frame (RGBA rows from the top) becomes a snapshot inserted at base (-1: at the end),
        // or replaces the pixels of snapshot index.
        void (*recordSnapshot)(const uint8_t* pixels, int32_t width, int32_t height, int32_t base) = nullptr;
        void (*updateSnapshot)(int32_t index, const uint8_t* pixels, int32_t width, int32_t height) = nullptr;
    };
    static void SetSceneOperations(const SceneOperations& operations);
    // "<folder>/<folder's name>.tvp": a new project's file.
    static std::string ProjectFilePath(const std::string& folder);
    // With a path, opens that folder; without one, asks for a folder first.
    void OpenProjectCommand(const char* path);
    // A new project record, then a folder to keep it in: the project file and an empty default text
    // database are written there and the folder opened.
    void NewProjectCommand();
    // The folder the New Project and Export browsers last showed (the shell keeps it in the preferences),
    // and where they open: that folder while it exists, else the home folder.
    std::string& BrowseFolder() { return mBrowseFolder; }
    std::string BrowseStartFolder() const;
    // The open project's file (a damaged one only once the user agreed to replace it); false when it was due
    // and not written.
    bool SaveProjectFileCommand();
    // Whether a question can be put to the user now: not in a headless editor left with the desktop's
    // dialogs (nobody would answer), nor without dialogs.
    bool CanAskUser() const override;
    const std::string& GetProjectFile() const { return mProjectFile; }
    // The open scene's file, or a folder holding it, renamed or moved within the project (paths relative to
    // it): the scene keeps its edits and is saved to the file where it now is. A move reported after the
    // file went on elsewhere (the folder watch reports the editor's own moves and their undo late) changes
    // nothing: it is followed only while the file is where the move took it.
    void FollowRenamedSceneFile(const std::string& from, const std::string& to);
    // False with no project open or a scene file that could not be read (the user is told; the scene open
    // before stays, saved to its own file); otherwise true (also when cancelled). Without a path, an open
    // dialog asks for the scene.
    bool OpenSceneCommand(const char* path, bool skipPrompt);
    bool NewSceneCommand(bool skipPrompt);
    // 1 done (saved, or nothing to save), 2 cancelled; 0 while its save dialog shows, and then done hears
    // 1 or 2 when it closes. The project file is saved after the scene either way.
    int32_t SaveSceneCommand(std::function<void(int32_t)> done = nullptr);
    // Without a path, the save dialog asks for one. True once the scene was written to the path given.
    bool SaveSceneAsCommand(const char* path);
    // Asks for a new file of that extension in the project folder (the name field holding
    // "<defaultName>.<extension>"); done hears the chosen path, and nothing happens when it is cancelled
    // or no project is open.
    void NewAssetFileCommand(const char* extension, const char* defaultName, std::function<void(const char*)> done);
    // The save of the unsaved-changes question before closing: true when the scene is in its file now. A
    // scene never saved asks for a file first; when that dialog answers in a later frame, the editor then
    // closes after a successful save and stays after a cancelled one.
    bool SaveSceneBeforeClosing();
    // The open scene written to the file; when it cannot be (its folder gone or not writable) the user is told
    // and the scene keeps its unsaved changes. False then, and until the next save that succeeds.
    bool SaveSceneToFile(const std::string& file);
    // An error the user must see: in the log and in the shared alert. Told before the alert is there (a project
    // opened at start-up, before the program attached its shell), it waits for the first frame after.
    void TellUser(const std::string& message);
    // The window's close path: the unsaved-changes question, then the end of the editor.
    void QuitCommand() { RequestClose(); }
    // The next frame's picture becomes a new snapshot (inserted at base; -1: at the end) or replaces
    // snapshot index; false when no picture can be taken.
    bool RecordSnapshotCommand(int32_t base);
    bool UpdateSnapshotCommand(int32_t index);
    // The next read-back goes to this consumer instead of the snapshots (one-off frame captures); taken
    // and cleared when the pixels arrive.
    using FrameConsumer = std::function<void(const uint8_t* pixels, int32_t width, int32_t height, int32_t channels)>;
    void SetPendingReadBack(FrameConsumer consumer) { mPendingReadBack = std::move(consumer); }
    // The picture the stage pane shows (the running game's while a game plays in the editor, the editor's
    // stage otherwise) goes to the consumer once the render target is the pane's size: one taken while the
    // pane or its target changed size is taken again. A later call replaces an unanswered consumer; false
    // (the consumer called with no pixels) when no picture can be taken.
    bool ReadBackStageFrame(FrameConsumer consumer);
    void OnFrameCaptured(const uint8_t* pixels, int32_t width, int32_t height);
    void OnStageFrameCaptured(const uint8_t* pixels, int32_t width, int32_t height);
    // Pixels that arrive after this client is gone go nowhere.
    void ForgetSnapshotCapture();
    // Runs after a captured frame became a new or updated snapshot (the Snapshots pane reloads then).
    void SetSnapshotsChangedHandler(std::function<void()> handler) { mSnapshotsChanged = std::move(handler); }
    // A snapshot thumbnail (RGBA8, rows from the top) as a texture the interface can show; 0xFFFF when
    // there is no GPU or the picture is unusable. The caller destroys it. Point sampled, enlarged pixels stay
    // sharp.
    static uint16_t CreateThumbnailTexture(const uint8_t* pixels, int32_t width, int32_t height,
                                           bool pointSampled = false);
    static void DestroyThumbnailTexture(uint16_t handle);
    // The renderer's last frame times in milliseconds; false without a renderer.
    static bool GetRenderTimings(double& cpuMs, double& gpuMs, double& waitRenderMs, double& waitSubmitMs);

    /* Export into player builds. The deployment itself and the macOS zip rewrite sit above this folder:
       the program plugs them in. Player builds are read from "Players" beside the program: "Linux",
       "Windows" and "WindowsSteam" folders, "MacOS.zip" and "MacOSSteam.zip". */
    struct ExportOperations
    {
        // Writes the target's package into the folder (a standalone game's) or file (a plain package).
        void (*startDeployment)(const char* location, uint64_t target) = nullptr;
        // False with the reason in failure.
        bool (*updatePlayerZip)(const std::string& source, const std::string& destination, const std::string& oldPrefix,
                                const std::string& newPrefix, const std::string& packagePath,
                                const std::string& memberName, std::string& failure) = nullptr;
        // Tells the user why an export did not start.
        void (*alert)(const char* message) = nullptr;
        // Why the target's game could not start (its first scene missing or unreadable); empty when it can.
        // Asked before anything is chosen or made.
        std::string (*describeUnstartable)(uint64_t target) = nullptr;
    };
    static void SetExportOperations(const ExportOperations& operations);
    // Where the player builds are; "<program folder>/Players" unless set (tests).
    static void SetPlayersFolder(const std::string& folder);
    static std::string GetPlayersFolder();
    // The export menu's commands, by deploy kind: a game folder named after the game inside a folder the
    // user picks; a package file from a save dialog; the temporary folder for the publishing service.
    void ExportGameToFolder(uint64_t target);
    // The deployment started for the target into the location (ExportOperations::startDeployment).
    void StartDeployment(const char* location, uint64_t target);
    // Before an export, which packages the files on disk: true to go on. Unsaved changes are saved without a
    // question (a tool's export); a scene never saved (which needs the save browser) stops the export.
    bool SaveBeforeExport();
    // The menu's form: unsaved changes are saved after a question, whose answer may come frames later; then the
    // export goes on in exportNow (No goes on without them; Cancel, or a save that did not happen, stops).
    void SaveBeforeExport(std::function<void()> exportNow);
    // The export menu's game export without its dialog: the game folder (named after the game) is made
    // inside parent and the deployment started. An existing game folder is written into only when
    // replaceExisting is set; a game folder inside the project is refused.
    enum class GameExportStart
    {
        Started,
        InsideProject,
        FolderExists,
        CannotCreate,
    };
    GameExportStart StartGameExport(uint64_t target, const std::string& parent, bool replaceExisting,
                                    std::string& gameFolder);
    void ExportPackageFileCommand(uint64_t target);
    // The game folder of the export the menu started last, until the shell has told its end; then cleared.
    const std::string& GetMenuExportFolder() const { return mMenuExportFolder; }
    void ClearMenuExportFolder() { mMenuExportFolder.clear(); }
    // Shows an absolute folder in the desktop's file manager (xdg-open, started without a shell, the path
    // handed over as a file address so that no part of it reads as an option or another address); false
    // when it could not be started.
    static bool OpenFolderOnDesktop(const std::string& folder);
    void ExportForPublishingCommand(uint64_t target);
    // The standalone builder's assemble-game step for the package it wrote into the game folder; false with
    // what failed in `why`, and then nothing this export wrote is left in the game folder (the package
    // included), nor the folder itself once empty.
    bool ExportPlayerForTarget(const char* packagePath, uint64_t target, std::string& why);
    bool ExportMacGame(const std::string& packagePath, const std::string& gameFolder, uint64_t target,
                       std::string& why);
    bool ExportWindowsGame(const std::string& gameFolder, uint64_t target, std::string& why);
    bool ExportLinuxGame(const std::string& packagePath, const std::string& gameFolder, std::string& why);
    // Copies every file and folder; goes on after a failure and then answers false.
    static bool CopyFolderRecursive(const std::string& source, const std::string& destination);
    // The project's title made safe as a file name.
    static std::string GetGameName();

    /* Thumbnails */
    static void RequestThumbnail(FileDescription& file, int maxWidth, int maxHeight);
    // Uploads the most recently finished thumbnail, if any; true when one was taken.
    bool UploadOneThumbnail();
    ThumbnailQueue& GetThumbnailQueue() { return *mThumbnails; }
    // Thumbnails asked for and not yet shown; 0 once the queue is gone (after shutdown).
    size_t GetPendingThumbnailCount() { return mThumbnails != nullptr ? mThumbnails->GetPendingCount() : 0; }

    /* Interface pictures: a PNG of the editor's own "ui" asset folder, by its plain file name, as a texture
       that lives as long as the renderer. False (and the handle 0xFFFF) for a name with a folder in it, a
       file that is missing or does not decode; such a name is logged and not read again. */
    bool LoadInterfaceImage(const char* fileName, uint16_t& handle, int32_t& width, int32_t& height);

    /* Drops: the handler receives each completed drop's paths once, in order (the Project pane's
       import plugs in here) */
    void SetDroppedFilesHandler(std::function<void(const std::vector<std::string>&)> handler)
    {
        mDroppedFilesHandler = std::move(handler);
    }
    DropManager_Windows& GetDropTarget() { return mDropTarget; }

    // The editor's own asset folder, from the working folder: "../Assets", else "Assets", else the
    // "Assets" folder beside the program.
    static std::string FindAssetFolder();

    /* Interface: drawn every frame between the interface renderer's frame start and end (the shell's
       menu and panes plug in here) */
    void SetInterfaceDrawer(std::function<void()> drawer) { mInterfaceDrawer = std::move(drawer); }
    // Called every frame before the interface's frame starts (and before the engine tick).
    void SetBeforeInterfaceFrame(std::function<void()> step) { mBeforeInterfaceFrame = std::move(step); }

    /* Stages: the render targets handed to the stage panes and the mouse routed into them */
    StageViewHost& GetStageViews() { return *mStageViews; }

    /* Update feed: the program sets its address and starts it; the "check for updates" command checks */
    UpdateFeed& GetUpdateFeed() { return mUpdateFeed; }
    void CheckForUpdates() { mUpdateFeed.CheckUpdateWithUi(); }

    /* Start-up seams */
    // Whether the editor opens the last project: tests hold Alt through this.
    using KeyQuery = bool (*)();
    static void SetAltKeyQuery(KeyQuery query);
    // The last project in the preferences file ("tavrel.prefs", chunk 'LPRJ'), which the shell writes.
    static std::string ReadLastProjectPath(const std::string& localDataFolder);
    // The preferences file decoded; empty when it is missing, empty or damaged.
    static Tvr::Handle<Tvr::Archive> ReadPreferencesArchive(const std::string& localDataFolder);
    // The preferences file opens with a checksum chunk ('PSUM') over every chunk after it, so that a changed
    // byte anywhere (a flag's value as much as a chunk's type or the count of chunks) is told from the
    // preferences the editor wrote. Seal writes the checksum and then the top-level chunks into sealed;
    // IsSealedWhole is false for an archive whose checksum does not match or is not first, true for one that
    // matches or (a file from before checksums) has none and holds only the chunks such a file held.
    static void SealPreferencesArchive(const Tvr::Archive& chunks, Tvr::Archive& sealed);
    static bool IsSealedWhole(const Tvr::Archive& archive);
    // At start-up: the window where the preferences file left it, inside the nearest display's work area.
    void RestoreWindowPlacement();
    // The windowed placement (the one kept from before full screen while full screen), and the preferences'
    // placement applied to the window; both serve as the shell's window hooks.
    Tvr::WindowPlacement GetWindowPlacement() const;
    bool RestoreWindowPlacementFrom(const Tvr::Archive& archive);
    // Runs at the end of every OpenProjectFolder (the shell rereads its preferences and menus then).
    void SetProjectOpenedHandler(std::function<void()> handler) { mProjectOpened = std::move(handler); }
    // Called once for a batch of changes other programs made in the project folder, so that the shell
    // takes up what the tree alone does not show (text databases added, removed or renamed).
    void SetProjectChangedHandler(std::function<void()> handler) { mProjectChanged = std::move(handler); }

    /* State */
    FolderDescription& GetProjectTree() { return mProjectTree; }
    FolderDescription& GetLocalDataTree() { return mLocalDataTree; }
    int GetFramesRun() const { return mFramesRun; }
    FramePacer& GetFramePacer() { return mPacer; }
    bool IsStartupComplete() const { return mStartupComplete; }
    int GetExitCode() const { return mExitCode; }

private:
    std::vector<std::string> mRefusedInterfaceImages;
    // The export commands once the scene was dealt with: the browser for the game folder or the package file,
    // and the publishing package's own temporary folder.
    void ChooseGameFolder(uint64_t target);
    void ChoosePackageFile(uint64_t target);
    void PublishFromTemporaryFolder(uint64_t target);
    // Before another scene replaces one with unsaved edits (they are dropped, or could not all be saved):
    // whether the project's own data still differs from its files, so that Save writes it and closing asks.
    void KeepProjectEditsPastScene(bool sceneHadUnsavedEdits);
    // After a save: the project's data marked unsaved until its files hold it.
    void RecheckProjectEdits();
    void OnWindowMoved() override
    {
        mStageBuffersStale = true;
        FollowDisplayRate();
    }
    // Frames at most at the refresh rate of the display the window is on.
    void FollowDisplayRate();
    void OnAnyEvent() override { PollProjectFolderChanges(); }
    // With sleepWhenIdle: waits for what the next frame is for; false when nothing is due yet (Update then
    // draws nothing).
    bool AwaitFrame();
    // What changes without an event (the folder watch, the desktop's theme, the host's requests): true when
    // something did.
    bool PollIdleSources();
    // After a frame: what asks for the next one.
    void NoteWhatComesNext();
    void HandOverDrops();
    // Once a frame: asks the renderer for the waiting stage read-back when it can be taken as the pane shows it.
    void RequestStageReadBack();
    // Says in one alert what TellUser was told while there was no alert.
    void TellUntold();
    // Mouse, keys, text and focus into the interface.
    void FeedInterface(const Tvr::HostPlatform::HostEvent& event);
    void FeedInterfaceKey(int virtualKey, bool down);
    void ReleaseDeferredModifiers();
    // The open scene's own file, by its path relative to the project folder.
    bool IsOpenSceneFile(const std::string& relativePath) const;

    EditorOptions mOptions;
    UpdateFeed mUpdateFeed;
    DropManager_Windows mDropTarget;
    std::unique_ptr<ThumbnailQueue> mThumbnails;
    bool mFirstFrame = false;
    Tvr::HostPlatform::FolderWatch mWatch;
    int32_t mSnapshotToUpdate = -1;
    int32_t mSnapshotToRecord = -1;
    bool mStageBuffersStale = false;
    bool mDoubleClickThisFrame = false;
    FramePacer mPacer;
    // Keys other than the modifiers down in the interface, and modifiers let go meanwhile (FeedInterfaceKey).
    std::vector<int> mKeysDown;
    std::vector<int> mDeferredModifierUps;
    // When the first of them was held back (nanoseconds).
    int64_t mDeferredSince = 0;
    // When each key (by virtual-key code) was last pressed, in nanoseconds: a repeat that soon is a new press.
    std::array<int64_t, 512> mKeyPressedAt{};
    // Counts the project folder's changes seen by PollProjectFolderChanges.
    int64_t mFolderChanges = 0;
    bool mDesktopThemeChanged = false;

    std::unique_ptr<EditorRenderer> mRenderer;
    std::unique_ptr<StageViewHost> mStageViews;
    FolderDescription mProjectTree;
    FolderDescription mLocalDataTree;
    std::function<void(const std::vector<std::string>&)> mDroppedFilesHandler;
    std::function<void()> mInterfaceDrawer;
    FrameConsumer mPendingReadBack;
    // The stage read-back waiting for its picture: asked of the renderer (in flight) or waiting until the
    // renderer is free and the stage's target matches its pane; a stale one in flight was replaced.
    FrameConsumer mStageReadBack;
    bool mStageReadBackInFlight = false;
    bool mStageReadBackStale = false;
    int32_t mStageReadBackTries = 0;
    std::function<void()> mSnapshotsChanged;
    std::function<void()> mProjectOpened;
    std::function<void()> mProjectChanged;
    std::function<void()> mBeforeInterfaceFrame;
    std::vector<std::string> mDroppedFiles;
    bool mStartupComplete = false;
    int mFramesRun = 0;
    // When the frame being drawn began (nanoseconds of the engine's clock).
    int64_t mFrameStart = 0;
    int mExitCode = 0;
    uint64_t mStartNanoseconds = 0;
    bool mShutDown = false;
    // The last scene save could not write its file.
    bool mSaveFailed = false;
    // A write over a damaged file was refused (or put off until the question is answered) since the scene's
    // save began: what it holds stays unsaved, however much else was written.
    bool mDamagedWriteRefused = false;
    // The project folder was moved or deleted by another program (and not yet put back).
    bool mProjectFolderGone = false;
    std::string mLocalDataFolder;
    // The open project's file.
    std::string mProjectFile;

    // The engine's word about files read only in part (the project file, text databases, flipbooks): the
    // editor's own instance's reads are said to the author, and a write over such a file is asked first.
    static void OnDamagedFileRead(int pool, const char* path, const char* description);
    static bool AskToWriteOverDamagedFile(const char* path, const char* description, bool unattended);
    // The author agreed, after the write was refused: the file is written over by saving again.
    void WriteOverDamagedFile(const std::string& file);
    std::string mBrowseFolder;
    std::string mMenuExportFolder;
    // What TellUser could not say yet, oldest first.
    std::vector<std::string> mUntold;
};
