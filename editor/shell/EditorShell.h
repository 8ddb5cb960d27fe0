#pragma once
// The editor's user-interface core: one process-wide instance that owns the 19 fixed panes and the
// per-item editor windows, the main menu and its shortcuts, the dock space and its layouts, the play-mode
// state and the four interface images. The host constructs nothing of it: it fills the host hooks (the
// requests the shell cannot do itself: open, save, export, quit...) and calls, every frame inside the
// ImGui frame, BeginDockSpace, DrawMainWindow and FinishFrame. A hook left null makes its request do
// nothing (false or empty where a result is expected). Main thread only.

#include "editor/shell/Pane.h"
#include "editor/shell/ReferenceOverlay.h"
#include "editor/windows/ProjectTree.h"
#include "editor/windows/Shortcuts.h"
#include "editor/windows/StageViewFrame.h"

#include <cstdarg>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct MenuItem;
class ModalDialog;
class EditorClient_Windows;
class McpServerHolder;

struct UIImage
{
    uint16_t handle = 0xFFFF;
    int32_t width = 0;
    int32_t height = 0;
};

// How a standalone export into a named folder began: started, or refused before anything was written.
enum class GameFolderExport
{
    Started,
    InsideProject,
    FolderExists,
    CannotCreate,
};

// What the export menu lists; the export services fill it (null: no targets).
struct ExportPackageSource
{
    int32_t (*count)() = nullptr;
    const char* (*nameAt)(int32_t index) = nullptr;
    uint64_t (*idAt)(int32_t index) = nullptr;
    int32_t (*deployKind)(uint64_t id) = nullptr;
    bool (*signingUsable)(uint64_t id) = nullptr;
};

// Who makes the panes: the panes library installs its makers when the program starts. A maker that is
// missing, or that answers null for a fixed pane, leaves the shell's own stand-in (a placeholder window).
struct PaneMakers
{
    Pane* (*fixedPane)(int32_t fixedIndex) = nullptr;
    StagePane* (*stagePane)(int32_t playerIndex) = nullptr;
    // What the shell's snapshot commands ask of the Snapshots pane: its selected snapshot (-1 none) and
    // deleting that one. Missing: nothing is selected and nothing is deleted.
    int32_t (*selectedSnapshot)() = nullptr;
    void (*deleteSelectedSnapshot)() = nullptr;
    // Selects a project file (its project-relative path) in the Project pane. Missing: nothing is selected.
    void (*selectProjectFile)(const char* relativePath) = nullptr;
};

// The renderer's last frame, in milliseconds.
struct RenderTimings
{
    double cpuFrameMs = 0.0;
    double gpuFrameMs = 0.0;
    double waitRenderMs = 0.0;
    double waitSubmitMs = 0.0;
};
// Takes one captured frame: RGBA rows from the top, 4 channels a pixel.
using FrameReceiver = void (*)(const uint8_t* pixels, int32_t width, int32_t height, int32_t channels);

// The MCP server sits above the shell: its library installs the holder's operations at start-up. Without
// them the editor has no server.
struct McpServerHooks
{
    McpServerHolder* (*create)() = nullptr;
    void (*destroy)(McpServerHolder* holder) = nullptr;
    void (*start)(McpServerHolder& holder, int32_t port) = nullptr;
    void (*stop)(McpServerHolder& holder) = nullptr;
    void (*pump)(McpServerHolder& holder) = nullptr;
    bool (*hasServer)(const McpServerHolder& holder) = nullptr;
    bool (*running)(const McpServerHolder& holder) = nullptr;
};

class EditorShell
{
public:
    static constexpr int32_t kFixedPaneCount = 19;
    enum FixedPane : int32_t
    {
        kStage = 0,
        kInspector = 1,
        kProject = 2,
        kSnapshots = 3,
        kTools = 4,
        kObjects = 5,
        kLayers = 6,
        kVariables = 7,
        kProjectSettings = 8,
        kLogin = 9,
        kProgress = 10,
        kTextDatabaseEditor = 11,
        kAlert = 12,
        kAbout = 13,
        kLists = 14,
        kDebugLog = 15,
        kChannels = 16,
        kActionPalette = 17,
        kNetwork = 18,
    };

    EditorShell();
    ~EditorShell();
    static EditorShell& Get();
    // A question, file dialog or alert is open (asked this frame included): it has the keys, the wheel and the
    // pointer, and nothing behind it (the stage, the panes, the shortcuts) acts on them.
    static bool ModalHasInput();

    /* Life */
    static void SetPaneMakers(const PaneMakers& makers);
    static void SetMcpServerHooks(const McpServerHooks& hooks);
    void CreatePanesAndMenu();
    void InitPreferences();
    bool ReadPreferences();
    void WritePreferences();
    void Shutdown();

    /* Per frame, in this order */
    // Before the ImGui frame: the queued tool calls (once the tool server exists) and the keys pressed for
    // a text field.
    void PumpMcpServer();
    void BeginDockSpace(const uint16_t* stageTextures);
    void DrawMainWindow(const uint16_t* stageTextures);
    void FinishFrame();

    /* Requests */
    void OpenProject(const char* path, bool skipPrompt);
    // False when the scene at path was asked for and could not be opened (the host said why).
    bool OpenScene(const char* path, bool skipPrompt);
    void OpenSceneAndNotifyPanes(const char* path);
    void NewScene(bool skipPrompt);
    void SaveProject();
    // False when the scene was not written to path (the host said why).
    bool SaveSceneAs(const char* path);
    void RequestSnapshotRecord(const int32_t* index);
    void RequestSnapshotUpdate(const int32_t* index);
    // The next rendered frame goes to the receiver once, instead of becoming a snapshot; without a capture
    // hook the receiver is told at once that no picture comes (no pixels).
    void CaptureNextFrame(FrameReceiver receiver);
    // False without the host's timings hook.
    bool GetRenderTimings(RenderTimings& out) const;

    /* State and services */
    void StartPlayMode();
    void StopPlayMode();
    void StartAdditionalPlayer();
    // Stops the MCP server, then starts it on the project's port when the project enables it.
    void RestartMcpServer();
    bool IsMcpServerRunning() const;
    void RequestProjectRefresh() { projectRefreshRequested = true; }
    void NoteDoubleClick() { doubleClickPending = true; }
    void NotifySceneEdited();
    void RegisterPane(Pane* pane) { editorWindows.push_back(pane); }
    void FindPanesById(int32_t id, std::vector<Pane*>& list) const;
    // The fixed pane (not a modal one), or the editor window kept by a "###" key, that the dock space knows by
    // that name or key.
    Pane* FindDockablePane(const std::string& name);
    // The Snapshots pane's selected snapshot, -1 for none.
    int32_t GetSelectedSnapshot() const;
    void DeleteSelectedSnapshot();
    // The Project pane selects the file (a full path inside the project folder, or a project-relative one).
    void SelectProjectFile(const char* path);
    // Whether the snapshot selected in the open Snapshots pane records the object.
    bool IsInSelectedSnapshot(uint64_t persistentIdentifier) const;
    Pane* FindHoveredStagePane() const;
    int32_t GetHoveredPlayerIndex() const;
    char* FormatTemp(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void LoadUIImages();
    std::string GetPlayerScenePath() const;
    static const char* GetEditorVersion() { return "0.2.24"; }
    void RefreshExportMenu();
    void RefreshTextDatabaseMenu();
    // Loads every file in the project folder's top level whose name begins with "Text Database".
    void LoadTextDatabaseFiles();
    void OpenTextDatabaseEditor();
    // Opens the pane and gives its window focus (its tab selected when docked).
    void OpenAndFocus(int32_t paneIndex);
    void CloseEditorWindows();
    void* GetShadowTexture() const;

    /* Dock space and layouts */
    void BuildLayout(int32_t kind);
    void FinishLayout(int32_t kind);
    void OrderDockTabs(const int32_t* paneIndices, int32_t count);
    void SelectFirstDockTabs(uint32_t node);

    /* Shortcuts */
    void DispatchShortcuts();
    // Runs the command with the argument once the frame after this one has been shown: a menu item whose
    // command may ask the desktop a question (a box drawn over the last frame shown) asks it over the panes,
    // not over the menu it was chosen in. One at a time: a later one replaces one still waiting.
    void RunAfterMenusClose(void (*command)(uint64_t), uint64_t argument);
    void RegisterShortcut(const char* text, void (*action)(void*)) { shortcuts.Register(text, action); }
    // Presses keys into ImGui for this frame (released by FinishFrame).
    void PressKey(int key);

    /* Members */
    // Lines from references to their rows while the right Alt key is held; the field editors record into it.
    ReferenceOverlay referenceOverlay;
    bool droppedFilesPending = false;
    std::vector<std::string> droppedFiles;
    std::vector<std::unique_ptr<MenuItem>>* mainMenu = nullptr;
    std::vector<Pane*> deleteQueue;
    int32_t audiblePlayer = 0;
    Pane* fixedPanes[kFixedPaneCount] = {};
    std::vector<Pane*> editorWindows;
    // The host's trees (the shell's own empty folders until the host gives its own).
    FolderDescription* projectTree = &mOwnProjectTree;
    FolderDescription* localDataTree = &mOwnLocalDataTree;
    bool doubleClickPending = false;
    bool projectRefreshRequested = false;
    bool keyboardClaimed = false;
    bool playing = false;
    // The Snapshots pane's selected snapshot; -1 for none.
    bool playInFullScreen = true;
    bool showFps = false;
    bool fullScreenLastFrame = false;
    bool focusMemo[kFixedPaneCount] = {};
    bool selectFirstTabsRequested = false;
    ShortcutTable shortcuts;
    std::string activeTextDatabase = "Default";
    // The one MCP server holder, made by the hooks on the first restart.
    McpServerHolder* mcpServer = nullptr;
    // Why the project's MCP server is not serving though it is switched on (its port taken); empty otherwise.
    std::string mcpServerProblem;

    /* Host hooks */
    void (*onEditRefresh)() = nullptr;
    // Whether one of the host's own modal dialogs (a file browser) has the keyboard: no shortcut acts then.
    bool (*hostDialogOpen)() = nullptr;
    void (*openProject)(const char* path, bool skipPrompt) = nullptr;
    bool (*openScene)(const char* path, bool skipPrompt) = nullptr;
    void (*newProject)() = nullptr;
    void (*checkForUpdates)() = nullptr;
    bool (*newScene)(bool skipPrompt) = nullptr;
    void (*save)() = nullptr;
    bool (*saveSceneAs)(const char* path) = nullptr;
    void (*exportPlainData)(uint64_t id) = nullptr;
    void (*exportStandalone)(uint64_t id) = nullptr;
    void (*exportPublish)(uint64_t id) = nullptr;
    // The standalone export without the folder dialog (for tools): see GameFolderExport.
    GameFolderExport (*exportStandaloneInto)(uint64_t id, const char* parentFolder, std::string& gameFolder) = nullptr;
    // For tools: saves unsaved changes of the open scene without asking; false when they could not be.
    bool (*saveBeforeExport)() = nullptr;
    // Whether the open scene has edits its file lacks (settings edits are written to the project at once).
    bool (*hasUnsavedSceneEdits)() = nullptr;
    void (*exit)() = nullptr;
    // The desktop's file manager on a folder (a finished export's "Open Folder").
    bool (*openFolder)(const std::string& folder) = nullptr;
    void (*recordSnapshot)(int32_t index) = nullptr;
    void (*updateSnapshot)(int32_t index) = nullptr;
    // Set by CaptureNextFrame; the capture hook takes and clears it.
    FrameReceiver pendingReadBack = nullptr;
    bool (*getRenderTimings)(RenderTimings& out) = nullptr;
    void (*rescanProject)() = nullptr;
    UIImage (*loadTexture)(const char* fileName) = nullptr;
    void (*requestThumbnail)(FileDescription& file, int32_t width, int32_t height) = nullptr;
    void (*updateUndoLabels)(const char* undoTitle, const char* redoTitle) = nullptr;
    // Window placement into and out of the preferences (the preferences file's own reader and writer).
    void (*writeWindowPlacement)(void* archive) = nullptr;
    bool (*readWindowPlacement)(void* archive) = nullptr;
    void (*saveProjectFile)(EditorShell& shell) = nullptr;
    void (*newAssetFile)(const char* extension, const char* defaultName, void (*done)(const char* path)) = nullptr;
    ExportPackageSource exportPackages;

    float stageDropPosition[2] = {0, 0};
    // The Project pane's selected file (its project-relative path; empty for none), which the Inspector shows.
    std::string selectedProjectFile;
    // The stages' frame record: the host's (its textures in, the panes' sizes out), else the shell's own.
    StageViewFrame* stageView = &mOwnStageView;
    void UseOwnStageView() { stageView = &mOwnStageView; }
    const char* undoTitleMemo = nullptr;
    const char* redoTitleMemo = nullptr;
    MenuItem* undoItem = nullptr;
    MenuItem* redoItem = nullptr;
    std::vector<int> pressedKeys;
    bool resetLayoutOnStart = true;
    bool projectOpen = false;
    int32_t layoutState = 0;
    uint32_t paneDockIds[kFixedPaneCount] = {};
    std::string localDataFolder;
    std::string lastProjectPath;
    // The host's folder for its New Project and Export browsers, kept in the preferences.
    std::string* browseFolder = nullptr;
    int32_t colorScheme = 2;
    UIImage images[4];

    ModalDialog* GetAlert() const;

private:
    void DrawNoProjectScreen();
    void DrawFixedPanes(const uint16_t* stageTextures, bool fullScreen, bool modal);
    void BuildMainMenu();
    void InstallInterfaceCallbacks();
    void StopMcpServer();

    FolderDescription mOwnProjectTree;
    FolderDescription mOwnLocalDataTree;
    StageViewFrame mOwnStageView;
    std::vector<std::unique_ptr<char[]>> mScratch;
    std::vector<int> mKeysToRelease;
    // A save asked for while a text field was being edited: run once the field has ended its edit (it keeps
    // its text in the frame after it lost the keyboard), so that the save holds what was typed.
    void (*mDeferredShortcut)(void*) = nullptr;
    int mDeferredFrames = 0;
    void (*mAfterMenus)(uint64_t) = nullptr;
    uint64_t mAfterMenusArgument = 0;
    int mAfterMenusFrames = 0;
    std::string mUndoTitle;
    std::string mRedoTitle;
    bool mLayoutBuiltThisFrame = false;
};

// The host's side: fills the shell's hooks from the editor's client and draws the shell in the client's
// frame. Call after the client started (its ImGui context exists) and before its first frame.
void AttachShellToHost(EditorClient_Windows& client);
void DetachShellFromHost();
// The shell's part of one host frame (the client's interface drawer).
void DrawShellFrame();
// What the host does after it opened a project: reread the preferences, fill the generated menus, and
// mark the project open.
void ShellProjectOpened();
