/*
 * Runs the editor around one dock space: it creates and deletes the panes, builds the main menu
 * and the default layouts, starts and stops play, and ties the engine's callbacks to the host.
 * CreatePanesAndMenu prepares this state and Shutdown takes it down. In between, a frame calls
 * BeginDockSpace, which leaves its ImGui window begun, then DrawMainWindow, which ends that
 * window, then FinishFrame; PumpMcpServer belongs between frames. Work reaches the host through
 * function pointers that may be null, so they are tested before use. Closed editor windows wait in
 * deleteQueue until the next BeginDockSpace, and layoutState carries a layout request over two
 * frames.
 */
#include "editor/shell/EditorShell.h"

#include "editor/interface/EditorInterface.h"
#include "editor/shell/Alert.h"
#include "editor/shell/DockHost.h"
#include "editor/shell/EditorWidgets.h"
#include "editor/shell/FloatingPlacement.h"
#include "editor/shell/MainMenu.h"
#include "editor/undo/UndoManager.h"
#include "editor/windows/EditorClient_Windows.h"
#include "editor/windows/FramePacer.h"
#include "editor/windows/ImGui_BgFX.h"
#include "editor/windows/ShakedownHarness.h"
#include "engine/core/DebugManager.h"

#include <imgui/imgui_internal.h>

#include <cstdio>
#include <cstring>

namespace
{
constexpr const char* kDockSpaceWindow = "Editor DockSpace";
// The order is relied on by index: GetShadowTexture takes entry 0 and DrawNoProjectScreen draws
// entry 2. A picture added elsewhere than at the end shifts those.
constexpr const char* kImageFiles[4] = {"shadow.png", "logo_a.png", "logo_b.png", "controller.png"};
// Windows virtual-key codes, ImGui's key indexes here.
constexpr int kKeyLeftShift = 0xA0;
constexpr int kKeyRightShift = 0xA1;
constexpr int kKeyLeftControl = 0xA2;
constexpr int kKeyRightControl = 0xA3;
// The codes without a side. DispatchShortcuts takes a modifier as held when either this or a sided
// code is down, and lets go of the three codes together.
constexpr int kKeyControl = 0x11;
constexpr int kKeyShift = 0x10;

// The engine's keyboard query also ends up here, possibly with no ImGui context, and GetIO needs
// one. ImGui settles WantTextInput when a frame begins, so a field that becomes active during a
// frame counts from the next one.
bool TextFieldHasKeyboard()
{
    return ImGui::GetCurrentContext() != nullptr && ImGui::GetIO().WantTextInput;
}

// Gives the text state of the active item, which can be null even while ImGui wants text:
// GetInputTextState answers only when the active id is the one its state belongs to. Callers test
// the result.
ImGuiInputTextState* FocusedTextField()
{
    if (!TextFieldHasKeyboard())
    {
        return nullptr;
    }
    return ImGui::GetInputTextState(ImGui::GetActiveID());
}

// Tests for a text state behind the active id, not for WantTextInput, so that a button or slider
// held at this moment stays active.
void LetGoOfTextField()
{
    if (ImGui::GetCurrentContext() != nullptr && ImGui::GetActiveID() != 0 &&
        ImGui::GetInputTextState(ImGui::GetActiveID()) != nullptr)
    {
        ImGui::ClearActiveID();
    }
}

// The platform's command modifier and a key pressed into ImGui for the text field (menu commands only).
void PressIntoTextField(int key, bool shift)
{
    EditorShell& shell = EditorShell::Get();
    // The keys are only queued here. PumpMcpServer puts them down before the next frame and
    // FinishFrame lifts them at its end, so the field sees the combination one frame after the
    // menu click. With its Mac behaviours on, ImGui expects the command key in place of Ctrl.
    shell.PressKey(ImGui::GetIO().ConfigMacOSXBehaviors ? 0x5B : kKeyControl);
    if (shift)
    {
        shell.PressKey(kKeyLeftShift);
    }
    shell.PressKey(key);
}

// The argument tells the two callers apart: a menu item passes the shell, DispatchShortcuts passes
// null. With a text field active, a shortcut has already reached the field as a key press, so
// nothing is done; pressing it again would paste twice. A menu click sent no key, so one is
// pressed on its behalf.
void ClipboardCommand(void* argument, int key, void (*objects)())
{
    if (!TextFieldHasKeyboard())
    {
        objects();
    }
    else if (argument != nullptr)
    {
        PressIntoTextField(key, false);
    }
}

void CopyCommand(void* argument)
{
    ClipboardCommand(argument, 'C', &Tvr::CopySelectedObjects);
}
void CutCommand(void* argument)
{
    ClipboardCommand(argument, 'X', &Tvr::CutSelectedObjects);
}
void PasteCommand(void* argument)
{
    ClipboardCommand(argument, 'V', &Tvr::PasteObjects);
}

// These own the text that the shell's undo and redo memos point into. The engine's title is
// copied, so a memo does not depend on how long the engine keeps its string.
std::string sUndoMemo;
std::string sRedoMemo;

// A null title makes the memo null and is not the same as an empty one: null says that there is
// nothing to undo or redo. A non-null memo points into the storage, so memo and storage have to be
// changed together.
void SetMemo(const char*& memo, std::string& storage, const char* title)
{
    if (title == nullptr)
    {
        memo = nullptr;
        return;
    }
    storage = title;
    memo = storage.c_str();
}

// An undone or redone rename or move that could not go that way (its place was taken since), or files it
// left as they were: said where the author looks.
void SayWhatAMoveLeft()
{
    if (const std::string left = Tvr::TakeFileMoveWarning(); !left.empty())
    {
        ShowWarning(left.c_str());
    }
}

// The Edit menu's labels from the history itself: after an undo or redo (a refused one moves nothing), and
// each frame, so that a history cleared by a scene change or an export offers nothing of before.
bool SameTitle(const char* memo, const char* title)
{
    // Two nulls are the same title and a null never equals a text; strcmp is reached only with two
    // strings.
    return memo == nullptr ? title == nullptr : title != nullptr && std::strcmp(memo, title) == 0;
}

// Runs in each frame outside play, so it compares first and calls the host's label update only
// when a title has changed. CheckpointAdded writes the same memos when a step is recorded, which
// leaves nothing to do here for that step.
void SyncUndoLabels()
{
    EditorShell& shell = EditorShell::Get();
    const char* undo = Tvr::GetUndoTitle();
    const char* redo = Tvr::GetRedoTitle();
    if (SameTitle(shell.undoTitleMemo, undo) && SameTitle(shell.redoTitleMemo, redo))
    {
        return;
    }
    SetMemo(shell.undoTitleMemo, sUndoMemo, undo);
    SetMemo(shell.redoTitleMemo, sRedoMemo, redo);
    if (shell.updateUndoLabels != nullptr)
    {
        shell.updateUndoLabels(shell.undoTitleMemo, shell.redoTitleMemo);
    }
}

void UndoOrRedoCommand(void* argument, bool redo)
{
    ImGuiInputTextState* field = FocusedTextField();
    // A field with steps of its own goes first: after typing, Undo takes back the typing and
    // leaves the scene alone. Once its count is 0, the same command moves on to the editor's
    // history.
    if (field != nullptr && (redo ? field->GetRedoAvailCount() : field->GetUndoAvailCount()) > 0)
    {
        // Only a menu click has to send the key. With the shortcut the field handles the press
        // itself, and a second one would undo two steps.
        if (argument != nullptr)
        {
            PressIntoTextField('Z', redo);
        }
        return;
    }
    // An active ImGui field keeps its own copy of the text and would go on showing, and might
    // write back, the value from before the undo. It is let go before the history moves.
    LetGoOfTextField();
    if (redo)
    {
        Tvr::PerformRedo();
    }
    else
    {
        Tvr::PerformUndo();
    }
    SayWhatAMoveLeft();
    SyncUndoLabels();
}

void UndoCommand(void* argument)
{
    UndoOrRedoCommand(argument, false);
}

void RedoCommand(void* argument)
{
    UndoOrRedoCommand(argument, true);
}

// An undone or redone settings edit was written to the project file at once: so is its undo.
void WriteProjectFileAgain()
{
    EditorShell::Get().SaveProject();
}

// While a field has the keyboard the scene's selection stays as it is, since the field answers to
// the same shortcut for its text.
void SelectAllCommand(void*)
{
    if (!TextFieldHasKeyboard())
    {
        Tvr::SelectAllObjects();
    }
}

// The zoom is given in tenths because it is a template argument: 5 becomes 0.5 and 20 becomes 2.0.
// The menu binds these commands to the bare digits 1 to 3, so the text field test keeps a typed
// digit from zooming the stage.
template <int Tenths> void ZoomCommand(void*)
{
    if (!TextFieldHasKeyboard())
    {
        Tvr::SetStageZoom(Tenths / 10.0);
    }
}

// One menu item over the selection is one undo step.
template <void (*Command)(uint64_t)> void ForEachSelected(void*)
{
    const Tvr::UndoGroupScope step;
    // The identifiers are gathered before the first command runs, so a command that changes the
    // selection cannot shift the indexes under the loop.
    std::vector<uint64_t> selected;
    for (int32_t i = 0; i < Tvr::GetSelectionCount(); ++i)
    {
        selected.push_back(Tvr::GetSelectedObject(i));
    }
    for (const uint64_t object : selected)
    {
        Command(object);
    }
}

// The kinds as the Order menu uses them: 0 brings forward, 1 sends backward, 2 brings to the
// front, 3 sends to the back.
template <int Kind> void OrderCommand(void*)
{
    Tvr::ChangeSelectionOrder(Kind);
}

// Gives a function without parameters the signature that menu items and shortcuts call; the
// argument is dropped.
template <void (*Command)()> void Run(void*)
{
    Command();
}

template <int Pane> void OpenPaneCommand(void*)
{
    EditorShell::Get().OpenAndFocus(Pane);
}

void AudioSetMade(const char* path)
{
    if (path == nullptr)
    {
        return;
    }
    // The Project pane shows the asset by its path in the project (the browser gave the full path).
    const std::string made = Tvr::CreateAudioSetAsset(path);
    EditorShell::Get().RequestProjectRefresh();
    if (!made.empty())
    {
        EditorShell::Get().SelectProjectFile(made.c_str());
    }
}

// Button 0 is the one ShowAlert was given, "Delete"; "Cancel" is added after it. Changing the
// order of the buttons in ClearSaveDataCommand changes what is deleted here.
void ClearSaveDataDone(const AlertResult& result)
{
    if (result.button == 0)
    {
        Tvr::DeleteAllSaveGames();
    }
}

// A null argument deletes at once, without a question. The menu item passes the shell and
// therefore asks first, so whoever calls this with null takes on the confirming.
void ClearSaveDataCommand(void* argument)
{
    if (argument == nullptr)
    {
        Tvr::DeleteAllSaveGames();
        return;
    }
    ShowAlert("Really delete save game data for this project?", "Delete", &ClearSaveDataDone);
    AddAlertButton("Cancel");
    SetAlertDetail("This cannot be undone.");
}

// The argument points at the index stored in the clicked menu item, as RefreshExportMenu set it.
// The package's id is looked up now, and its deploy kind picks the host's hook; a kind outside 0
// to 2, or a hook that is not set, does nothing.
void ExportPackageCommand(void* argument)
{
    EditorShell& shell = EditorShell::Get();
    const ExportPackageSource& source = shell.exportPackages;
    if (argument == nullptr || source.idAt == nullptr || source.deployKind == nullptr)
    {
        return;
    }
    const uint64_t id = source.idAt(*static_cast<int32_t*>(argument));
    void (*hook)(uint64_t) = nullptr;
    switch (source.deployKind(id))
    {
    case 0:
        hook = shell.exportPublish;
        break;
    case 1:
        hook = shell.exportPlainData;
        break;
    case 2:
        hook = shell.exportStandalone;
        break;
    default:
        break;
    }
    // The id travels by value and not as the pointer into the menu item, because RefreshExportMenu
    // may throw the items away before the hook runs.
    if (hook != nullptr)
    {
        // The export may ask whether to save first: asked once the menu is gone from the window.
        shell.RunAfterMenusClose(hook, id);
    }
}

void SelectTextDatabaseCommand(void* argument)
{
    if (argument == nullptr)
    {
        return;
    }
    // Copied out of the menu item first: RefreshTextDatabaseMenu below clears the items, and this
    // argument points into one of them.
    const int32_t index = *static_cast<int32_t*>(argument);
    const char** names = Tvr::GetTextDatabaseNames();
    // The index dates from when the menu was filled, and the list of databases may have shrunk
    // since, so it is checked against the present count.
    if (names == nullptr || index < 0 || index >= Tvr::GetTextDatabaseCount())
    {
        return;
    }
    EditorShell& shell = EditorShell::Get();
    shell.activeTextDatabase = names[index];
    Tvr::SetCurrentTextDatabase(shell.activeTextDatabase.c_str());
    // Rebuilds the submenu so that the check mark moves to the database just chosen.
    shell.RefreshTextDatabaseMenu();
}

// Text after "##" is part of ImGui's id but is not shown, and the running counter keeps the names
// distinct across the menus that share it.
void Separator(MenuModel& model, const char* path, int& counter)
{
    char name[32];
    std::snprintf(name, sizeof(name), "##_Separator%d", counter++);
    AddMenuItem(model, name, path, "", nullptr, nullptr, false, 0);
}

void ProgressBegin(const char* title)
{
    // The cast is not checked at run time, so a pane maker that supplies its own pane for this
    // slot has to return a ProgressBar or a type derived from it. ProgressUpdate relies on the
    // same.
    if (auto* progress = static_cast<ProgressBar*>(EditorShell::Get().fixedPanes[EditorShell::kProgress]))
    {
        std::snprintf(progress->titleText, sizeof(progress->titleText), "%s", title != nullptr ? title : "");
        // A task that finished (fraction 1) closes the bar: the next one starts from nothing.
        progress->text[0] = '\0';
        progress->fraction = 0.0f;
        progress->open = true;
    }
}

void ProgressUpdate(const char* text, double fraction)
{
    if (auto* progress = static_cast<ProgressBar*>(EditorShell::Get().fixedPanes[EditorShell::kProgress]))
    {
        std::snprintf(progress->text, sizeof(progress->text), "%s", text != nullptr ? text : "");
        progress->fraction = static_cast<float>(fraction);
    }
}

void ProgressEnd()
{
    if (Pane* progress = EditorShell::Get().fixedPanes[EditorShell::kProgress])
    {
        progress->open = false;
    }
}

// Serves as both the selection and the scene callback. During play neither refreshes the editor,
// and before the host has set onEditRefresh the calls are dropped.
void EditRefreshUnlessPlaying()
{
    EditorShell& shell = EditorShell::Get();
    if (!shell.playing && shell.onEditRefresh != nullptr)
    {
        shell.onEditRefresh();
    }
}

// A question, file dialog or alert is open: it has every key, and nothing behind it (the stage, the panes, the
// shortcuts) acts on them.
bool ModalHasInput()
{
    const EditorShell& shell = EditorShell::Get();
    return (shell.hostDialogOpen != nullptr && shell.hostDialogOpen()) ||
           (ImGui::GetCurrentContext() != nullptr && ImGui::GetTopMostPopupModal() != nullptr);
}

// A pane's claim counts here only as long as it is renewed: DrawMainWindow clears keyboardClaimed
// before the panes draw, so a pane that wants the keys sets it again in that frame.
bool KeyboardCaptured()
{
    return TextFieldHasKeyboard() || EditorShell::Get().keyboardClaimed || ModalHasInput();
}

// A new step ends what could be redone, so the redo memo becomes null without asking the engine.
// The labels change at once and do not wait for the next frame's SyncUndoLabels.
void CheckpointAdded(const char* title)
{
    EditorShell& shell = EditorShell::Get();
    SetMemo(shell.undoTitleMemo, sUndoMemo, title);
    shell.redoTitleMemo = nullptr;
    if (shell.updateUndoLabels != nullptr)
    {
        shell.updateUndoLabels(shell.undoTitleMemo, nullptr);
    }
}

void PauseFromDebugger()
{
    // A pause request that comes while nothing plays, or when the player is paused already,
    // changes nothing.
    if (EditorShell::Get().playing && !Tvr::IsPlayerPaused())
    {
        Tvr::PausePlayer();
    }
}
} // namespace

bool EditorShell::ModalHasInput()
{
    // The leading colons are needed: inside the member, the plain name would mean the member
    // itself, and the call would never end.
    return ::ModalHasInput();
}

EditorShell::EditorShell() = default;

// Covers a shell that is destroyed without Shutdown. After a Shutdown the lists are empty and the
// pointers null, so nothing is deleted twice. A pane must be in editorWindows or in deleteQueue
// but never in both, since both lists are deleted.
EditorShell::~EditorShell()
{
    StopMcpServer();
    for (Pane*& pane : fixedPanes)
    {
        delete pane;
        pane = nullptr;
    }
    for (Pane* pane : editorWindows)
    {
        delete pane;
    }
    for (Pane* pane : deleteQueue)
    {
        delete pane;
    }
    delete mainMenu;
}

// Built at the first call and destroyed at program exit. The menu commands and callbacks above
// take no shell parameter and reach it through here.
EditorShell& EditorShell::Get()
{
    static EditorShell sShell;
    return sShell;
}

ModalDialog* EditorShell::GetAlert() const
{
    return static_cast<ModalDialog*>(fixedPanes[kAlert]);
}

// [SECTION] Life

namespace
{
PaneMakers sPaneMakers;
McpServerHooks sMcpServerHooks;

template <typename Standin> Pane* MakeFixedPane(int32_t fixedIndex)
{
    Pane* pane = sPaneMakers.fixedPane != nullptr ? sPaneMakers.fixedPane(fixedIndex) : nullptr;
    return pane != nullptr ? pane : new Standin();
}

// A pane the shell has no window of its own for: a placeholder with the pane's identity.
Pane* MakeFixedPane(int32_t fixedIndex, const char (&id)[5], const char* title, bool openAtStart)
{
    // The id parameter accepts a literal of exactly four characters plus its terminator; a shorter
    // or longer code does not compile.
    Pane* pane = sPaneMakers.fixedPane != nullptr ? sPaneMakers.fixedPane(fixedIndex) : nullptr;
    return pane != nullptr ? pane : new PlaceholderPane(PaneId(id), title, openAtStart);
}

// A modal pane the shell has no contents of its own for: an empty modal window with the pane's identity.
Pane* MakeFixedModalPane(int32_t fixedIndex, const char (&id)[5], const char* title)
{
    Pane* pane = sPaneMakers.fixedPane != nullptr ? sPaneMakers.fixedPane(fixedIndex) : nullptr;
    return pane != nullptr ? pane : new ModalPane(PaneId(id), title);
}

// Index 0 is the editor's own Stage pane; StartAdditionalPlayer passes 1 and up for the windows of
// further network players.
StagePane* MakeStagePane(int32_t playerIndex)
{
    StagePane* pane = sPaneMakers.stagePane != nullptr ? sPaneMakers.stagePane(playerIndex) : nullptr;
    return pane != nullptr ? pane : new StagePane(playerIndex);
}
} // namespace

void EditorShell::SetPaneMakers(const PaneMakers& makers)
{
    sPaneMakers = makers;
}

void EditorShell::SetMcpServerHooks(const McpServerHooks& hooks)
{
    sMcpServerHooks = hooks;
}

// Puts the shell back to its starting state and can be called again for a new set of panes. It
// clears the host's function pointers as well, so the host has to set its own after this call and
// not before. The menu is built only after the clearing, because updateUndoLabels is set along
// with it.
void EditorShell::CreatePanesAndMenu()
{
    // A new set of windows cascades from the corner again.
    FloatingPlacement::Reset();
    for (Pane*& pane : fixedPanes)
    {
        delete pane;
        pane = nullptr;
    }
    // Made in the order of their dependencies; stored in the order drawing, preferences and layouts use.
    fixedPanes[kStage] = MakeStagePane(0);
    fixedPanes[kInspector] = MakeFixedPane(kInspector, "INSP", "Inspector", true);
    fixedPanes[kProject] = MakeFixedPane(kProject, "PROJ", "Project", true);
    fixedPanes[kSnapshots] = MakeFixedPane(kSnapshots, "SNAP", "Snapshots", true);
    fixedPanes[kTools] = MakeFixedPane(kTools, "TOOL", "Tools", true);
    fixedPanes[kLayers] = MakeFixedPane(kLayers, "LAYR", "Layers", true);
    fixedPanes[kObjects] = MakeFixedPane(kObjects, "OBJS", "Objects", true);
    fixedPanes[kVariables] = MakeFixedPane(kVariables, "VARS", "Variables", true);
    fixedPanes[kProjectSettings] = MakeFixedPane(kProjectSettings, "PSET", "Project Settings", false);
    fixedPanes[kLogin] = MakeFixedPane<LoginPlaceholderPane>(kLogin);
    fixedPanes[kProgress] = MakeFixedPane<ProgressBar>(kProgress);
    fixedPanes[kTextDatabaseEditor] = MakeFixedPane(kTextDatabaseEditor, "TXDB", "Text Database Editor", true);
    fixedPanes[kAlert] = MakeFixedPane<ModalDialog>(kAlert);
    fixedPanes[kAbout] = MakeFixedModalPane(kAbout, "ABOT", "About Tavrel");
    fixedPanes[kLists] = MakeFixedPane(kLists, "LIST", "Lists", true);
    fixedPanes[kDebugLog] = MakeFixedPane(kDebugLog, "DBUG", "Debug Log", true);
    fixedPanes[kChannels] = MakeFixedPane(kChannels, "CHAN", "Channels", true);
    fixedPanes[kActionPalette] = MakeFixedPane(kActionPalette, "APAL", "Action Palette", false);
    fixedPanes[kNetwork] = MakeFixedPane(kNetwork, "NETW", "Network", true);

    // The undo and redo items point into the menu being deleted, so they are cleared below
    // together with it.
    delete mainMenu;
    mainMenu = nullptr;
    // Building the menu registers shortcuts anew. Without the clearing, CTRL+Y would be registered
    // twice after a second call, and one press could redo two steps.
    shortcuts.Clear();
    undoTitleMemo = nullptr;
    redoTitleMemo = nullptr;
    undoItem = nullptr;
    redoItem = nullptr;
    onEditRefresh = nullptr;
    openProject = nullptr;
    openScene = nullptr;
    newProject = nullptr;
    checkForUpdates = nullptr;
    newScene = nullptr;
    save = nullptr;
    saveSceneAs = nullptr;
    exportPlainData = nullptr;
    exportStandalone = nullptr;
    exportPublish = nullptr;
    exit = nullptr;
    recordSnapshot = nullptr;
    updateSnapshot = nullptr;
    pendingReadBack = nullptr;
    getRenderTimings = nullptr;
    rescanProject = nullptr;
    loadTexture = nullptr;
    // The pictures' textures went with the host's renderer.
    for (UIImage& image : images)
    {
        image = UIImage();
    }
    requestThumbnail = nullptr;
    updateUndoLabels = nullptr;
    writeWindowPlacement = nullptr;
    readWindowPlacement = nullptr;
    saveProjectFile = nullptr;
    newAssetFile = nullptr;
    exportPackages = ExportPackageSource();
    // In this mode mainMenu stays null, which is why its users test it first. DrawMainWindow then
    // draws no menu bar and dispatches no shortcuts either.
    if (!IsShakedownMode())
    {
        BuildMainMenu();
        updateUndoLabels = &UpdateUndoLabels;
    }
    InstallInterfaceCallbacks();
    doubleClickPending = false;
    selectFirstTabsRequested = true;

    // The dock tree comes from the layout file read at the first frame (else the default layout).
    DockHost& host = DockHost::Get();
    host.Clear();
    // These functions look the pane up by name at each call and hold no pane pointer, so they stay
    // valid when panes are deleted or replaced. An unknown name counts as not open.
    host.isOpen = [](const std::string& name)
    {
        const Pane* pane = EditorShell::Get().FindDockablePane(name);
        return pane != nullptr && pane->IsWindowOpen();
    };
    host.isKnown = [](const std::string& name) { return EditorShell::Get().FindDockablePane(name) != nullptr; };
    host.closeWindow = [](const std::string& name)
    {
        Pane* pane = EditorShell::Get().FindDockablePane(name);
        if (pane != nullptr)
        {
            pane->CloseWindow();
        }
    };
    host.labelOf = [](const std::string& name)
    {
        const Pane* pane = EditorShell::Get().FindDockablePane(name);
        return pane != nullptr ? std::string(pane->title) : name;
    };
    // Said where the author looks: an alert, the Debug Log once it keeps its lines, and the editor's own log.
    host.tellDamagedLayout = [](const char* message)
    {
        TellInAlert(message);
        Tvr::LogDebugEvent(Tvr::DebugManager::kCurrentInstance, DebugTag::Error, "%s", message);
        if (gClient != nullptr)
        {
            gClient->Log_Warning("%s", message);
        }
    };
    // ImGui reads its settings file when its first frame begins. By then the functions above must
    // be in place, because whether a saved layout is accepted depends on the names isKnown
    // recognises.
    host.InstallSettingsHandler();
}

Pane* EditorShell::FindDockablePane(const std::string& name)
{
    // Panes are matched by key and not by full title: "Walk *###Anim/7" and "Run###Anim/7" both
    // give "###Anim/7", so a renamed or modified item still finds its window. Modal panes are
    // passed over and never dock.
    const std::string key = DockHost::KeyOf(name);
    for (Pane* pane : fixedPanes)
    {
        if (pane != nullptr && !pane->IsModal() && DockHost::KeyOf(pane->title) == key)
        {
            return pane;
        }
    }
    // Of the editor windows only those kept by a "###" key dock: a layout naming another (a player's stage)
    // could not be read back before that window exists.
    for (Pane* pane : editorWindows)
    {
        if (!pane->IsModal() && key.compare(0, 3, "###") == 0 && DockHost::KeyOf(pane->title) == key)
        {
            return pane;
        }
    }
    return nullptr;
}

// Shutdown sets these same callbacks back to null; one added here needs its counterpart there.
void EditorShell::InstallInterfaceCallbacks()
{
    Tvr::SetSelectionChangedCallback(&EditRefreshUnlessPlaying);
    Tvr::SetSceneChangedCallback(&EditRefreshUnlessPlaying);
    Tvr::SetProgressCallbacks(&ProgressBegin, &ProgressUpdate, &ProgressEnd);
    Tvr::SetKeyboardCapturedQuery(&KeyboardCaptured);
    Tvr::SetCheckpointAddedCallback(&CheckpointAdded);
    Tvr::SetProjectFileUndoneCallback(&WriteProjectFileAgain);
    Tvr::SetPausePlayerCallback(&PauseFromDebugger);
}

void EditorShell::Shutdown()
{
    // The server is stopped first, then preferences and layout are written while the panes they
    // describe still exist, and only after that are the panes deleted.
    StopMcpServer();
    WritePreferences();
    // The layout is written now, while the dock tree is whole; an editor closed before its first frame never read
    // it and would replace it with an empty one.
    if (ImGui::GetCurrentContext() != nullptr && ImGui::GetCurrentContext()->SettingsLoaded &&
        ImGui::GetIO().IniFilename != nullptr)
    {
        ImGui::SaveIniSettingsToDisk(ImGui::GetIO().IniFilename);
    }
    for (Pane*& pane : fixedPanes)
    {
        delete pane;
        pane = nullptr;
    }
    for (Pane* pane : editorWindows)
    {
        delete pane;
    }
    // The lists are emptied along with the deletions so that the destructor, which walks them
    // again, finds nothing left.
    editorWindows.clear();
    for (Pane* pane : deleteQueue)
    {
        delete pane;
    }
    deleteQueue.clear();
    delete mainMenu;
    mainMenu = nullptr;
    undoItem = nullptr;
    redoItem = nullptr;
    shortcuts.Clear();
    // The engine can go on running after the editor's panes are gone, so it is cut off from the
    // shell here.
    Tvr::SetSelectionChangedCallback(nullptr);
    Tvr::SetSceneChangedCallback(nullptr);
    Tvr::SetProgressCallbacks(nullptr, nullptr, nullptr);
    Tvr::SetKeyboardCapturedQuery(nullptr);
    Tvr::SetCheckpointAddedCallback(nullptr);
    Tvr::SetProjectFileUndoneCallback(nullptr);
    Tvr::SetPausePlayerCallback(nullptr);
    playing = false;
    projectOpen = false;
    layoutState = 0;
    fullScreenLastFrame = false;
    // Strings handed out by FormatTemp end here.
    mScratch.clear();
}

// [SECTION] Frame

void EditorShell::BeginDockSpace(const uint16_t*)
{
    // The windows closed during the last frame go now, when no drawing loop is running and no pane
    // is in the middle of its own code.
    for (Pane* pane : deleteQueue)
    {
        delete pane;
    }
    deleteQueue.clear();
    // Asked in each frame, because the host may set loadTexture only after the panes were made.
    LoadUIImages();

    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->Pos, ImGuiCond_Always, ImVec2(0, 0));
    ImGui::SetNextWindowSize(viewport->Size, ImGuiCond_Always);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                             ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoBackground |
                             ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoNavFocus |
                             ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollbar |
                             ImGuiWindowFlags_NoScrollWithMouse;
    if (mainMenu != nullptr)
    {
        flags |= ImGuiWindowFlags_MenuBar;
    }
    // The matching End is at the bottom of DrawMainWindow. The panes are begun in between, while
    // this window is still open.
    ImGui::Begin(kDockSpaceWindow, nullptr, flags);
    // The dock space covers the whole window: it stays behind the panes docked over it, or it would take
    // their mouse input (a click on its tab bars may have brought it forward).
    ImGui::BringWindowToDisplayBack(ImGui::GetCurrentWindow());
    // The three styles matter only while this window begins. They are dropped at once so that the
    // panes begun later keep their own rounding, border and padding.
    ImGui::PopStyleVar(3);

    DockHost& host = DockHost::Get();
    // Without a saved arrangement (none, or one that was refused) the default layout is built.
    if (resetLayoutOnStart || (host.IsEmpty() && layoutState == 0))
    {
        // A saved arrangement set aside because the preferences it was saved with are gone is said, as a
        // damaged one is: the panes it shows would not match the panes the defaults open.
        if (resetLayoutOnStart && !host.IsEmpty() && host.tellDamagedLayout)
        {
            host.tellDamagedLayout("The saved dock layout (layout.ini) was replaced by the default layout: the "
                                   "preferences file saved with it (tavrel.prefs) is missing or damaged.");
        }
        // Falls through to the building below in this same frame, so an empty dock space is never
        // drawn first.
        layoutState = 1;
        resetLayoutOnStart = false;
    }
    mLayoutBuiltThisFrame = false;
    // State 1 asks for the default layout and 3 for the simple one. Building moves them to 2 and
    // 4, which DrawMainWindow turns into 0 a frame later, after FinishLayout. Choosing Simple, for
    // example, runs 3, BuildLayout(3), 4, FinishLayout(4), 0.
    if (layoutState == 1 || layoutState == 3)
    {
        BuildLayout(layoutState);
        layoutState = layoutState == 3 ? 4 : 2;
        mLayoutBuiltThisFrame = true;
    }
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    // The dock space begins below the menu bar: with the window at height 0, 1000 pixels high and
    // a bar of 20, it covers 20 to 1000. Without a menu the bar's height is 0 and the whole window
    // is used.
    const ImRect area(ImVec2(window->Pos.x, window->Pos.y + window->MenuBarHeight()), window->Pos + window->Size);
    // Comes after a layout was built and before the panes begin, so that a new tree has its
    // rectangles by the time the panes are drawn.
    host.Draw(area);

    // However many requests came in since the last frame, one scan serves them. The order counts:
    // the scan comes before the databases are loaded, because loading walks the project tree, and
    // the menu comes last, because it lists the names loaded.
    if (projectRefreshRequested)
    {
        if (rescanProject != nullptr)
        {
            rescanProject();
        }
        Tvr::CheckForRemovedTextDatabases();
        LoadTextDatabaseFiles();
        if (mainMenu != nullptr)
        {
            RefreshTextDatabaseMenu();
        }
        projectRefreshRequested = false;
    }
}

void EditorShell::LoadTextDatabaseFiles()
{
    if (projectTree == nullptr)
    {
        return;
    }
    // Looks only at the tree's direct children, not inside their folders. The 13 characters
    // compared are the length of "Text Database", so "Text Database 2" matches and "My Text
    // Database" does not.
    for (const auto& item : projectTree->children)
    {
        if (item->kind == 0 && item->name.compare(0, 13, "Text Database") == 0)
        {
            Tvr::LoadTextDatabaseForFile(item->name.c_str());
        }
    }
}

void EditorShell::DrawFixedPanes(const uint16_t* stageTextures, bool fullScreen, bool modal)
{
    // DrawMainWindow calls this twice a frame, once for the ordinary panes and once for the modal
    // ones, so a pane is drawn in just one of the passes. Begin, contents and end are called as a
    // set for an open pane.
    for (int32_t i = 0; i < kFixedPaneCount; ++i)
    {
        Pane* pane = fixedPanes[i];
        if (pane == nullptr || !pane->open || pane->IsModal() != modal)
        {
            continue;
        }
        // In full screen only the central leaf is laid out, so the other docked panes have no
        // place to draw. Floating panes are still shown over the stage.
        if (fullScreen && i != kStage && DockHost::Get().IsDocked(pane->title))
        {
            continue;
        }
        pane->BeginWindow(stageTextures);
        pane->DrawContents(stageTextures);
        pane->EndWindow(stageTextures);
    }
}

void EditorShell::DrawMainWindow(const uint16_t* stageTextures)
{
    // The capture test advances once a drawn frame, before the frame's panes.
    if (IsShakedownMode())
    {
        ShakedownHarness::Get().Step();
    }
    // Text from FormatTemp lives until this point of the next frame, so a pane may pass it to
    // ImGui while drawing but must not keep the pointer.
    mScratch.clear();
    // Makes the shell's overlay the current one before the panes draw. It is drawn itself near the
    // end, once they have recorded into it.
    ReferenceOverlay::SetCurrent(&referenceOverlay);
    if (mainMenu != nullptr)
    {
        if (!playing)
        {
            SyncUndoLabels();
        }
        DrawMainMenuBar(*mainMenu);
        // Escape closes an open menu or popup, as anywhere on the desktop (the interface's keyboard navigation,
        // which would, is off); a question or alert keeps its Escape for its answer, a text field for itself.
        if (!ModalHasInput() && !TextFieldHasKeyboard() &&
            ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false) &&
            ImGui::IsPopupOpen(static_cast<ImGuiID>(0), ImGuiPopupFlags_AnyPopupId))
        {
            // With no window given, ImGui closes the whole stack of open popups, submenus
            // included; false leaves the focus where it is.
            ImGui::ClosePopupsOverWindow(nullptr, false);
        }
        DispatchShortcuts();
    }
    if (!playing && onEditRefresh != nullptr)
    {
        // Comes after the menu bar and the shortcuts, so what a command changed is picked up
        // before the panes draw in this same frame.
        onEditRefresh();
    }

    DockHost& host = DockHost::Get();
    // Pausing leaves full screen: the panes come back while the player is paused and go again when
    // it resumes.
    const bool fullScreen = playing && playInFullScreen && !Tvr::IsPlayerPaused();
    const uint32_t central = host.GetCentralNodeId();
    if (fullScreen && !fullScreenLastFrame)
    {
        for (int32_t i = 0; i < kFixedPaneCount; ++i)
        {
            Pane* pane = fixedPanes[i];
            // Docked, open and visible together describe the panes whose tabs are showing in their
            // stacks. They are noted on the first full-screen frame, before the others stop
            // drawing, so that the same tabs can be brought back.
            focusMemo[i] = pane != nullptr && pane->open && pane->docked && pane->visible;
        }
        host.SetHiddenTabBar(central, true);
        // In full screen only the central leaf has a rectangle, so the capture test's stage is
        // moved there wherever the layout had put it.
        if (IsShakedownMode() && central != 0 && fixedPanes[kStage] != nullptr)
        {
            host.DockWindow(fixedPanes[kStage]->title, central);
        }
    }
    // The dock tree was already drawn in BeginDockSpace, so the new arrangement is laid out from
    // the next frame on.
    host.SetFullScreen(fullScreen);
    // Cleared just before the panes draw: a claim lasts one frame, and a pane that stops drawing
    // loses the keyboard by itself.
    keyboardClaimed = false;
    // The modal panes come after every other window of the frame: a window that first appears after a modal
    // begun for the first time in the same frame finds no modal to stand behind, and ImGui asserts (an alert
    // raised while the project opens, with the Debug Log open from the last session).
    DrawFixedPanes(stageTextures, fullScreen, false);
    if (!projectOpen)
    {
        DrawNoProjectScreen();
    }
    if (fullScreenLastFrame && !fullScreen)
    {
        // Focusing a window also selects its tab, so going through the noted panes restores the
        // tab shown in each stack. A pane that was closed or undocked in the meantime is left
        // alone.
        for (int32_t i = 0; i < kFixedPaneCount; ++i)
        {
            Pane* pane = fixedPanes[i];
            if (pane != nullptr && pane->open && focusMemo[i] && host.IsDocked(pane->title))
            {
                host.FocusWindow(pane->title);
            }
        }
        host.SetHiddenTabBar(central, false);
    }
    fullScreenLastFrame = fullScreen;

    // A line along the top edge of the screen shows the loading: at 0.25 on a viewport 1600 wide
    // it is 400 pixels long. It disappears once everything is loaded.
    const float loaded = Tvr::GetAssetLoadingPercent();
    if (loaded < 1.0f)
    {
        const ImGuiViewport* viewport = ImGui::GetMainViewport();
        ImGui::GetForegroundDrawList()->AddLine(ImVec2(0, 0), ImVec2(loaded * viewport->Size.x, 0),
                                                ImGui::GetColorU32(ImGuiCol_PlotHistogram), 10.0f);
    }

    // Editor windows closed while drawing are deleted at the start of the next frame.
    std::vector<Pane*> windows = editorWindows;
    // The loops walk a copy of the list, so a pane may open or close windows while it draws. A
    // window removed meanwhile is still alive in deleteQueue and can be drawn safely from the
    // copy; one that is added first draws in the next frame.
    for (const bool modal : {false, true})
    {
        if (modal)
        {
            DrawFixedPanes(stageTextures, fullScreen, true);
        }
        for (Pane* pane : windows)
        {
            if (pane->IsModal() == modal)
            {
                pane->BeginWindow(stageTextures);
                pane->DrawContents(stageTextures);
                pane->EndWindow(stageTextures);
            }
        }
    }
    // The index stands still after a removal, since the next window has moved into its place.
    // Windows that CloseEditorWindows already queued are no longer in this list and so are not
    // queued again.
    for (size_t i = 0; i < editorWindows.size();)
    {
        if (!editorWindows[i]->open)
        {
            deleteQueue.push_back(editorWindows[i]);
            editorWindows.erase(editorWindows.begin() + static_cast<std::ptrdiff_t>(i));
        }
        else
        {
            ++i;
        }
    }

    // After every pane and editor window recorded its rows and references.
    referenceOverlay.Draw();

    // The first tabs are chosen once, before a new layout's fix-up (which focuses the Inspector).
    if (selectFirstTabsRequested)
    {
        // Starting at the root reaches the leaves of the whole tree. The focus is then cleared so
        // that no pane starts out with the keyboard.
        SelectFirstDockTabs(host.GetRootId());
        ImGui::FocusWindow(nullptr);
        selectFirstTabsRequested = false;
    }
    // A layout built this frame is corrected at the next, when its windows exist.
    if ((layoutState == 2 || layoutState == 4) && !mLayoutBuiltThisFrame)
    {
        // Skipped in the frame that built the layout, so the state stays at 2 or 4 for one more
        // frame. Back at 0, it leaves the user's own changes to the docking alone.
        FinishLayout(layoutState);
        layoutState = 0;
    }
    // Ends the window that BeginDockSpace began.
    ImGui::End();
}

void EditorShell::DrawNoProjectScreen()
{
    // The root's rectangle is the whole dock space, so this screen covers it and leaves the menu
    // bar free. With no tree there is nothing to cover.
    const DockHost::Node* root = DockHost::Get().FindNode(DockHost::Get().GetRootId());
    if (root == nullptr)
    {
        return;
    }
    ImGui::SetNextWindowPos(root->rect.Min, ImGuiCond_Always);
    ImGui::SetNextWindowSize(root->rect.GetSize(), ImGuiCond_Always);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse |
                                   ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings |
                                   ImGuiWindowFlags_NoNavInputs | ImGuiWindowFlags_NoNavFocus;
    ImGui::Begin("No Project", nullptr, flags);
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->Appearing || ImGui::IsWindowAppearing())
    {
        // Raised only in the frame it appears. Raising it later too would put it above windows
        // that opened over it since.
        ImGui::BringWindowToDisplayFront(window);
    }
    ImGui::GetWindowDrawList()->AddRectFilled(window->Pos, window->Pos + window->Size,
                                              ImGui::GetColorU32(ImGuiCol_ModalWindowDimBg));
    const float s = 4.0f * ImGui::GetStyle().ItemSpacing.x;
    const UIImage& logo = images[2];
    const float iw = static_cast<float>(logo.width);
    const float ih = static_cast<float>(logo.height);
    const float w = window->Size.x;
    // Centres the logo, the gap and the 56 high buttons as one block. With a gap of 32, a logo 168
    // high and a window of 856, the block is 256 high and starts at 300; the buttons run from 500
    // to 556, which leaves 300 below.
    const float y = (window->Size.y - (s + ih + 56.0f)) * 0.5f;
    if (logo.handle != 0xFFFF)
    {
        ImGui::SetCursorPos(ImVec2((w - iw) * 0.5f, y));
        ImGui::Image(ImGui_BgFX::MakeTextureId(logo.handle), ImVec2(iw, ih));
    }
    ImGui_BgFX::PushFont(ImGui_BgFX::kFontLarge);
    // The row is two buttons of 200 with the gap between them. The widths here and in the two
    // Button calls have to change together.
    ImGui::SetCursorPos(ImVec2((w - (400.0f + s)) * 0.5f, y + ih + s));
    if (ImGui::Button("New Project", ImVec2(200, 56)))
    {
        if (newProject != nullptr)
        {
            newProject();
        }
        // The editor windows belong to items of the project being left. They are only queued here,
        // so this is allowed in the middle of drawing.
        CloseEditorWindows();
    }
    ImGui::SameLine(0.0f, s);
    if (ImGui::Button("Open Project", ImVec2(200, 56)) && openProject != nullptr)
    {
        openProject(nullptr, false);
    }
    ImGui::PopFont();
    ImGui::End();
}

void EditorShell::FinishFrame()
{
    // The sound follows the focus: the focused stage's player becomes the audible one. When the
    // focus is on another pane, the last choice stays, so clicking in the Inspector does not
    // change what is heard.
    Pane* focusedStage = nullptr;
    if (fixedPanes[kStage] != nullptr && fixedPanes[kStage]->focused)
    {
        focusedStage = fixedPanes[kStage];
    }
    for (size_t i = 0; focusedStage == nullptr && i < editorWindows.size(); ++i)
    {
        const int32_t id = editorWindows[i]->id;
        // The range takes in STG2 as well and relies on PaneId ordering the codes by their last
        // character. Only stage panes may have ids in it, since the result is cast to StagePane
        // below.
        if (editorWindows[i]->focused && id >= PaneId("STG1") && id <= PaneId("STG3"))
        {
            focusedStage = editorWindows[i];
        }
    }
    if (focusedStage != nullptr)
    {
        audiblePlayer = static_cast<StagePane*>(focusedStage)->playerIndex;
    }
    Tvr::SetAudiblePlayerInstance(audiblePlayer);
    if (doubleClickPending)
    {
        // The double click is passed on without a position, and closed panes hear of it too, so
        // the panes themselves have to tell whether it concerns them.
        for (Pane* pane : fixedPanes)
        {
            if (pane != nullptr)
            {
                pane->OnDoubleClick();
            }
        }
        for (Pane* pane : editorWindows)
        {
            pane->OnDoubleClick();
        }
        doubleClickPending = false;
    }
    // Keys pressed for a text field went down before this frame began; they go up at its end.
    for (const int key : mKeysToRelease)
    {
        ImGui_BgFX::AddKeyEvent(0, false, key, true);
    }
    mKeysToRelease.clear();
}

void EditorShell::PumpMcpServer()
{
    // The server is pumped before the keys go down, so a key that a request queues through
    // PressKey is already down in the coming frame.
    if (mcpServer != nullptr && sMcpServerHooks.pump != nullptr && sMcpServerHooks.hasServer != nullptr &&
        sMcpServerHooks.hasServer(*mcpServer))
    {
        sMcpServerHooks.pump(*mcpServer);
    }
    // Keys go down only between frames (ImGui checks that the modifiers stay as the frame began): those
    // pressed for a text field during the last frame go down now, before the next one.
    if (ImGui::GetCurrentContext() == nullptr)
    {
        return;
    }
    for (const int key : pressedKeys)
    {
        ImGui_BgFX::AddKeyEvent(0, true, key, true);
    }
    // Remembered so that FinishFrame releases them: a key pressed this way is held for one frame.
    mKeysToRelease.insert(mKeysToRelease.end(), pressedKeys.begin(), pressedKeys.end());
    pressedKeys.clear();
}

// A key that is already down is not queued. The user may be holding it, and FinishFrame would
// otherwise release it under their finger. A key already waiting is not queued twice either.
void EditorShell::PressKey(int key)
{
    if (ImGui::GetCurrentContext() == nullptr || ImGui::IsKeyDown(key))
    {
        return;
    }
    for (const int pressed : pressedKeys)
    {
        if (pressed == key)
        {
            return;
        }
    }
    pressedKeys.push_back(key);
}

// There is one slot: a second request made before the first has run replaces it. The argument is
// kept by value until then.
void EditorShell::RunAfterMenusClose(void (*command)(uint64_t), uint64_t argument)
{
    mAfterMenus = command;
    mAfterMenusArgument = argument;
    // This frame still shows the menu; the next one, shown once the one after it begins, does not.
    mAfterMenusFrames = 2;
    FramePacer::RequestAnimationFrame();
}

void EditorShell::DispatchShortcuts()
{
    // A modal question or alert has the keys: nothing acts on the scene or the project behind it (its own text
    // fields still take their editing keys).
    if (ImGui::GetCurrentContext() == nullptr || ModalHasInput())
    {
        return;
    }
    if (mAfterMenus != nullptr)
    {
        // Counts dispatches, so with 2 the command runs at the second one. While a modal has the
        // input, the function returns above, and the count waits with it.
        if (--mAfterMenusFrames <= 0)
        {
            void (*command)(uint64_t) = mAfterMenus;
            // The slot is emptied before the call, so a command that asks for another one through
            // RunAfterMenusClose does not have it wiped out. The deferred shortcut below is
            // handled in the same way.
            mAfterMenus = nullptr;
            command(mAfterMenusArgument);
        }
        else
        {
            FramePacer::RequestAnimationFrame();
        }
    }
    if (mDeferredShortcut != nullptr)
    {
        if (--mDeferredFrames <= 0)
        {
            void (*action)(void*) = mDeferredShortcut;
            mDeferredShortcut = nullptr;
            action(nullptr);
        }
        else
        {
            // The frames it waits for are asked for: a sleeping editor would otherwise hold the save until the
            // next input, and the press would look lost.
            FramePacer::RequestAnimationFrame();
        }
    }
    const bool ctrl =
        ImGui::IsKeyDown(kKeyControl) || ImGui::IsKeyDown(kKeyLeftControl) || ImGui::IsKeyDown(kKeyRightControl);
    const bool shift =
        ImGui::IsKeyDown(kKeyShift) || ImGui::IsKeyDown(kKeyLeftShift) || ImGui::IsKeyDown(kKeyRightShift);
    for (const Shortcut& shortcut : shortcuts.GetShortcuts())
    {
        if (!shortcut.Fires())
        {
            continue;
        }
        // The dialogs that follow swallow the releases of the modifiers: they are let go at the frame's end.
        if (shortcut.key == 'O' || shortcut.key == 'S')
        {
            if (ctrl)
            {
                // Which of the three codes is down is not known here, so all of them are released.
                // FinishFrame does it after the panes have drawn, and the rest of this frame still
                // sees the modifiers as they were.
                mKeysToRelease.insert(mKeysToRelease.end(), {kKeyControl, kKeyLeftControl, kKeyRightControl});
            }
            if (shift)
            {
                mKeysToRelease.insert(mKeysToRelease.end(), {kKeyShift, kKeyLeftShift, kKeyRightShift});
            }
        }
        // A save while a field is being edited ends the edit first: the field keeps its text as the panes draw
        // in the next frame, and the save runs in the one after.
        if (shortcut.key == 'S' && ImGui::GetIO().WantTextInput && ImGui::GetActiveID() != 0)
        {
            ImGui::ClearActiveID();
            mDeferredShortcut = shortcut.action;
            // The countdown stands above this loop, so it starts in the next frame: pressed in
            // frame 10, the save has 1 left in frame 11, where the field hands over its text as
            // the panes draw, and runs in frame 12.
            mDeferredFrames = 2;
            FramePacer::RequestAnimationFrame();
            continue;
        }
        // The null argument marks the call as coming from the keyboard. The clipboard, undo and
        // save data commands act differently on it, so no other value may be passed here.
        shortcut.action(nullptr);
    }
}

// [SECTION] Requests

void EditorShell::OpenProject(const char* path, bool skipPrompt)
{
    if (openProject != nullptr)
    {
        openProject(path, skipPrompt);
    }
}

bool EditorShell::OpenScene(const char* path, bool skipPrompt)
{
    // With no host to open the scene, the call counts as successful.
    const bool opened = openScene == nullptr || openScene(path, skipPrompt);
    for (Pane* pane : fixedPanes)
    {
        if (pane != nullptr)
        {
            pane->OnSceneOpened();
        }
    }
    return opened;
}

void EditorShell::OpenSceneAndNotifyPanes(const char* path)
{
    OpenScene(path, false);
}

void EditorShell::NewScene(bool skipPrompt)
{
    // The editor windows close only when the host really made the new scene. If the user backs out
    // at the question about saving, they stay open.
    if (newScene != nullptr && newScene(skipPrompt))
    {
        CloseEditorWindows();
    }
}

void EditorShell::SaveProject()
{
    if (saveProjectFile != nullptr)
    {
        saveProjectFile(*this);
    }
    // The export targets belong to the project settings just saved, so the submenu that lists them
    // is filled again.
    RefreshExportMenu();
}

bool EditorShell::SaveSceneAs(const char* path)
{
    return saveSceneAs != nullptr && saveSceneAs(path);
}

void EditorShell::RequestSnapshotRecord(const int32_t* index)
{
    if (recordSnapshot != nullptr)
    {
        // A null index becomes -1, the same value GetSelectedSnapshot gives for no selection and
        // CaptureNextFrame passes on.
        recordSnapshot(index != nullptr ? *index : -1);
    }
}

void EditorShell::RequestSnapshotUpdate(const int32_t* index)
{
    // No snapshot to update: the host would take the capture for a new one.
    if (updateSnapshot != nullptr && index != nullptr && *index >= 0)
    {
        updateSnapshot(*index);
    }
}

void EditorShell::CaptureNextFrame(FrameReceiver receiver)
{
    if (receiver == nullptr)
    {
        return;
    }
    // Without a host there is no picture to wait for.
    if (recordSnapshot == nullptr)
    {
        // The receiver is answered at once with a null picture, so a caller waiting for it does
        // not wait for ever. Receivers have to expect null.
        receiver(nullptr, 0, 0, 4);
        return;
    }
    // Stored before the capture is requested, so that it is in place whenever the host has the
    // picture. Only one receiver can wait; a second call before the first picture replaces it.
    pendingReadBack = receiver;
    recordSnapshot(-1);
}

bool EditorShell::GetRenderTimings(RenderTimings& out) const
{
    return getRenderTimings != nullptr && getRenderTimings(out);
}

int32_t EditorShell::GetSelectedSnapshot() const
{
    return sPaneMakers.selectedSnapshot != nullptr ? sPaneMakers.selectedSnapshot() : -1;
}

void EditorShell::DeleteSelectedSnapshot()
{
    if (sPaneMakers.deleteSelectedSnapshot != nullptr)
    {
        sPaneMakers.deleteSelectedSnapshot();
    }
}

void EditorShell::SelectProjectFile(const char* path)
{
    if (path == nullptr || sPaneMakers.selectProjectFile == nullptr)
    {
        return;
    }
    std::string relative = path;
    // Turns a full path into one relative to the project: with the tree at "/work/Game/",
    // "/work/Game/Art/a.png" becomes "Art/a.png". A path that does not start with the project's
    // folder is taken as relative already and passed on unchanged.
    if (projectTree != nullptr && !projectTree->fullPath.empty() &&
        relative.compare(0, projectTree->fullPath.size(), projectTree->fullPath) == 0)
    {
        relative.erase(0, projectTree->fullPath.size());
    }
    sPaneMakers.selectProjectFile(relative.c_str());
}

// False whenever the Snapshots pane is closed, even if a snapshot is still selected in it.
bool EditorShell::IsInSelectedSnapshot(uint64_t persistentIdentifier) const
{
    const Pane* pane = fixedPanes[kSnapshots];
    const int32_t selected = GetSelectedSnapshot();
    return pane != nullptr && pane->open && selected >= 0 && Tvr::IsObjectInSnapshot(persistentIdentifier, selected);
}

// [SECTION] State and services

void EditorShell::CloseEditorWindows()
{
    // Only unhooks and queues the windows. The caller may be one of them or a menu drawn in the
    // same frame, so the deletion waits for the next BeginDockSpace.
    for (Pane* pane : editorWindows)
    {
        pane->open = false;
        deleteQueue.push_back(pane);
    }
    editorWindows.clear();
}

namespace
{
// Both ends of the id range are included. The loop runs backwards so that a removal does not shift
// the windows still to be checked, and the decrement inside the condition lets the unsigned index
// stop at 0.
void CloseWindowsWithIds(std::vector<Pane*>& windows, std::vector<Pane*>& queue, int32_t first, int32_t last)
{
    for (size_t i = windows.size(); i-- > 0;)
    {
        if (windows[i]->id >= first && windows[i]->id <= last)
        {
            queue.push_back(windows[i]);
            windows.erase(windows.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}
} // namespace

void EditorShell::StartPlayMode()
{
    CloseWindowsWithIds(editorWindows, deleteQueue, PaneId("ACTN"), PaneId("ACTN"));
    const std::string path = GetPlayerScenePath();
    // Without a local data folder there is no scene file to play: the player is not started and
    // playing stays false.
    if (path.empty())
    {
        return;
    }
    Tvr::StartPlayer(path.c_str());
    Tvr::SetPlayerTextDatabase(activeTextDatabase.c_str());
    playing = true;
}

void EditorShell::StopPlayMode()
{
    CloseWindowsWithIds(editorWindows, deleteQueue, PaneId("ACTN"), PaneId("ACTN"));
    // The additional players' windows close before the player is disposed of. They are out of the
    // draw list from then on and are deleted at the next frame.
    CloseWindowsWithIds(editorWindows, deleteQueue, PaneId("STG1"), PaneId("STG3"));
    Tvr::DisposePlayer();
    playing = false;
}

void EditorShell::StartAdditionalPlayer()
{
    // Takes the first free instance after 0, which is the main player. With 1 running, for
    // instance, it starts 2 and returns; with none free it does nothing. The new stage pane has
    // the same index as its player, which links the window to it.
    for (int32_t n = 1; n < Tvr::kPlayerInstanceCount; ++n)
    {
        if (Tvr::IsPlayerInstanceRunning(n))
        {
            continue;
        }
        const std::string path = GetPlayerScenePath();
        if (!path.empty())
        {
            Tvr::StartPlayerInstance(n, path.c_str());
            RegisterPane(MakeStagePane(n));
        }
        return;
    }
}

void EditorShell::RestartMcpServer()
{
    // Set before the hooks are tested, so a project counts as open, and DrawNoProjectScreen stays
    // away, even when there is no server to run.
    projectOpen = true;
    const McpServerHooks& hooks = sMcpServerHooks;
    if (hooks.create == nullptr || hooks.start == nullptr || hooks.stop == nullptr)
    {
        return;
    }
    if (mcpServer == nullptr)
    {
        mcpServer = hooks.create();
    }
    // The one server object is kept and stopped before each start, so that a changed port takes
    // effect. If the server is disabled, or the port is outside 1 to 65535, it simply stays
    // stopped.
    hooks.stop(*mcpServer);
    mcpServerProblem.clear();
    const uint32_t port = Tvr::GetMcpServerPort();
    if (Tvr::IsMcpServerEnabled() && port >= 1 && port <= 65535)
    {
        hooks.start(*mcpServer, static_cast<int32_t>(port));
        // The start returns once the server listens or has failed to: a port another program holds is said
        // where the author looks, not only in the server's log.
        if (hooks.running != nullptr && !hooks.running(*mcpServer))
        {
            mcpServerProblem = "The MCP server could not start on port " + std::to_string(port) +
                               ": another program may be using it. Choose another port in Project Settings.";
            ShowWarning(mcpServerProblem.c_str());
        }
    }
}

bool EditorShell::IsMcpServerRunning() const
{
    return mcpServer != nullptr && sMcpServerHooks.running != nullptr && sMcpServerHooks.running(*mcpServer);
}

void EditorShell::StopMcpServer()
{
    // Both Shutdown and the destructor call this; the null pointer set at the end makes the second
    // call do nothing.
    if (mcpServer == nullptr)
    {
        return;
    }
    if (sMcpServerHooks.stop != nullptr)
    {
        sMcpServerHooks.stop(*mcpServer);
    }
    if (sMcpServerHooks.destroy != nullptr)
    {
        sMcpServerHooks.destroy(mcpServer);
    }
    mcpServer = nullptr;
}

void EditorShell::NotifySceneEdited()
{
    if (!playing && onEditRefresh != nullptr)
    {
        onEditRefresh();
    }
}

// Searches the editor windows only, never the fixed panes. What the list held before is discarded,
// so an empty list means that none was found.
void EditorShell::FindPanesById(int32_t paneId, std::vector<Pane*>& list) const
{
    list.clear();
    for (Pane* pane : editorWindows)
    {
        if (pane->id == paneId)
        {
            list.push_back(pane);
        }
    }
}

// The main stage is asked first, then the additional players' windows. What is returned is a stage
// pane, which GetHoveredPlayerIndex relies on for its cast.
Pane* EditorShell::FindHoveredStagePane() const
{
    if (fixedPanes[kStage] != nullptr && fixedPanes[kStage]->hovered)
    {
        return fixedPanes[kStage];
    }
    for (Pane* pane : editorWindows)
    {
        if (pane->hovered && pane->id >= PaneId("STG1") && pane->id <= PaneId("STG3"))
        {
            return pane;
        }
    }
    return nullptr;
}

int32_t EditorShell::GetHoveredPlayerIndex() const
{
    const Pane* pane = FindHoveredStagePane();
    return pane != nullptr ? static_cast<const StagePane*>(pane)->playerIndex : -1;
}

char* EditorShell::FormatTemp(const char* format, ...)
{
    // Shared by the calls that have no text to give: a null format, a formatting error or an empty
    // result. The caller thus never gets null, but must not write into the result.
    static char sEmpty[1] = {0};
    if (format == nullptr)
    {
        return sEmpty;
    }
    va_list arguments;
    va_start(arguments, format);
    va_list copy;
    va_copy(copy, arguments);
    // The first pass only measures. It works on a copy because a va_list cannot be read twice. "%d
    // px" with 12 measures 5, so 6 bytes are reserved for the text and its terminator.
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length <= 0)
    {
        va_end(arguments);
        return sEmpty;
    }
    auto text = std::make_unique<char[]>(static_cast<size_t>(length) + 1);
    std::vsnprintf(text.get(), static_cast<size_t>(length) + 1, format, arguments);
    va_end(arguments);
    // The vector may move its pointers as it grows, but the text they own stays where it is, so
    // strings returned earlier remain valid.
    mScratch.push_back(std::move(text));
    return mScratch.back().get();
}

void EditorShell::LoadUIImages()
{
    for (int i = 0; i < 4; ++i)
    {
        // The handle 0xFFFF means that there is no texture. A picture that is loaded is not asked
        // for again, while one that failed to load is tried anew in each frame.
        if (images[i].handle == 0xFFFF && loadTexture != nullptr)
        {
            images[i] = loadTexture(kImageFiles[i]);
        }
    }
}

void* EditorShell::GetShadowTexture() const
{
    return images[0].handle != 0xFFFF ? ImGui_BgFX::MakeTextureId(images[0].handle) : nullptr;
}

std::string EditorShell::GetPlayerScenePath() const
{
    std::string path = localDataTree != nullptr ? localDataTree->fullPath : std::string();
    if (path.empty())
    {
        return path;
    }
    // Adds the slash only where it is missing: "/data/Local" and "/data/Local/" both give
    // "/data/Local/playerScene.sne". An empty result tells the callers that play cannot start.
    if (path.back() != '/')
    {
        path += '/';
    }
    return path + "playerScene.sne";
}

// An index out of range or an empty slot is ignored. The pane is marked open before it is focused;
// one not drawn yet takes the focus when its window next begins.
void EditorShell::OpenAndFocus(int32_t paneIndex)
{
    Pane* pane = paneIndex >= 0 && paneIndex < kFixedPaneCount ? fixedPanes[paneIndex] : nullptr;
    if (pane == nullptr)
    {
        return;
    }
    pane->open = true;
    DockHost::Get().FocusWindow(pane->title);
}

void EditorShell::OpenTextDatabaseEditor()
{
    OpenAndFocus(kTextDatabaseEditor);
}

// [SECTION] Menu

void EditorShell::RefreshExportMenu()
{
    if (mainMenu == nullptr)
    {
        return;
    }
    MenuItem* submenu = FindMenuItem(*mainMenu, "File/Export Package");
    if (submenu == nullptr)
    {
        return;
    }
    // Discards the old items together with the indexes their userData points at, so nothing may
    // keep such a pointer past this call.
    submenu->children.clear();
    const int32_t count = exportPackages.count != nullptr ? exportPackages.count() : 0;
    for (int32_t i = 0; i < count; ++i)
    {
        char label[256];
        const char* name = exportPackages.nameAt != nullptr ? exportPackages.nameAt(i) : "";
        std::snprintf(label, sizeof(label), "Export for %s", name != nullptr ? name : "");
        MenuItem* item =
            AddMenuItem(*mainMenu, label, "File/Export Package", "", &ExportPackageCommand, nullptr, false, 0);
        item->index = i;
        // The command receives a pointer to the item's own index, so the item has to stay at its
        // address for as long as the menu can be clicked.
        item->userData = &item->index;
        // A target can be chosen only when the host confirms that its signing is usable. Without
        // the hooks to ask, the item stays disabled.
        item->enabled = exportPackages.signingUsable != nullptr && exportPackages.idAt != nullptr &&
                        exportPackages.signingUsable(exportPackages.idAt(i));
    }
    if (count <= 0)
    {
        MenuItem* item = AddMenuItem(*mainMenu, "No export targets defined in Project Settings.", "File/Export Package",
                                     "", nullptr, nullptr, false, 0);
        item->enabled = false;
    }
}

void EditorShell::RefreshTextDatabaseMenu()
{
    if (mainMenu == nullptr)
    {
        return;
    }
    MenuItem* submenu = FindMenuItem(*mainMenu, "Run/Active Text Database");
    if (submenu == nullptr)
    {
        return;
    }
    submenu->children.clear();
    const char** names = Tvr::GetTextDatabaseNames();
    const int32_t count = names != nullptr ? Tvr::GetTextDatabaseCount() : 0;
    for (int32_t k = 0; k < count; ++k)
    {
        std::string label = names[k] != nullptr ? names[k] : "";
        // Compared before the mark is added. The command finds the database by its index and not
        // by this label, so the mark never gets into a name.
        if (label == activeTextDatabase)
        {
            label += " \xEF\x80\x8C"; // U+F00C, the check mark
        }
        MenuItem* item = AddMenuItem(*mainMenu, label.c_str(), "Run/Active Text Database", "",
                                     &SelectTextDatabaseCommand, nullptr, false, 0);
        item->index = k;
        item->userData = &item->index;
    }
}

void EditorShell::BuildMainMenu()
{
    mainMenu = new MenuModel();
    MenuModel& m = *mainMenu;
    // The top-level entries come first because this fixes their order in the bar, whatever order
    // their children are added in; the children of About, for one, are added before those of File.
    for (const char* top : {"File", "Edit", "Add", "Run", "View", "Window", "About"})
    {
        AddMenuItem(m, top, "", "", nullptr, nullptr, false, std::strcmp(top, "Add") == 0 ? kMenuNotRunning : 0);
        // A top-level item becomes a submenu once it has children.
    }
    // The top-level entries were added as plain items; give them their children below.
    int separator = 0;
    char about[64];
    std::snprintf(about, sizeof(about), "About Tavrel %s", GetEditorVersion());
    AddMenuItem(m, about, "About", "", &OpenPaneCommand<kAbout>, nullptr, false, 0);
    AddMenuItem(m, "Account", "About", "CTRL+8", &OpenPaneCommand<kLogin>, nullptr, false, 0);
    AddMenuItem(
        m, "Check for Updates", "About", "",
        [](void*)
        {
            if (EditorShell::Get().checkForUpdates != nullptr)
            {
                EditorShell::Get().checkForUpdates();
            }
        },
        nullptr, false, 0);

    AddMenuItem(
        m, "New Scene", "File", "CTRL+N", [](void*) { EditorShell::Get().NewScene(false); }, nullptr, false,
        kMenuNotPlaying);
    AddMenuItem(
        m, "New Project...", "File", "",
        [](void*)
        {
            EditorShell& shell = EditorShell::Get();
            if (shell.newProject != nullptr)
            {
                shell.newProject();
            }
            shell.CloseEditorWindows();
        },
        nullptr, false, kMenuNotPlaying);
    AddMenuItem(
        m, "Audio Set", "File/New Asset", "",
        [](void*)
        {
            if (EditorShell::Get().newAssetFile != nullptr)
            {
                EditorShell::Get().newAssetFile("aset", "Untitled Audio Set", &AudioSetMade);
            }
        },
        nullptr, false, kMenuNotPlaying);
    // The submenu came into being through the path of the item above and has no conditions of its
    // own yet. It has to exist by now, since the result is used without a test; "Edit/Order" below
    // is treated in the same way.
    FindMenuItem(m, "File/New Asset")->conditions = kMenuNotPlaying;
    Separator(m, "File", separator);
    AddMenuItem(
        m, "Open Scene...", "File", "CTRL+O", [](void*) { EditorShell::Get().OpenSceneAndNotifyPanes(nullptr); },
        nullptr, false, kMenuNotPlaying);
    AddMenuItem(
        m, "Open Project", "File", "", [](void*) { EditorShell::Get().OpenProject(nullptr, false); }, nullptr, false,
        kMenuNotPlaying);
    Separator(m, "File", separator);
    AddMenuItem(
        m, "Save...", "File", "CTRL+S",
        [](void*)
        {
            if (EditorShell::Get().save != nullptr)
            {
                EditorShell::Get().save();
            }
        },
        nullptr, false, kMenuNotPlaying);
    AddMenuItem(
        m, "Save As...", "File", "CTRL+SHIFT+S", [](void*) { EditorShell::Get().SaveSceneAs(nullptr); }, nullptr, false,
        kMenuNotPlaying);
    Separator(m, "File", separator);
    AddMenuItem(m, "Project Settings...", "File", "", &OpenPaneCommand<kProjectSettings>, nullptr, false,
                kMenuNotPlaying);
    // A submenu that the export refresh fills.
    AddMenuItem(m, "Export Package", "File", "", nullptr, nullptr, false, kMenuNotPlaying);
    Separator(m, "File", separator);
    AddMenuItem(
        m, "Exit", "File", "ALT+F4",
        [](void*)
        {
            if (EditorShell::Get().exit != nullptr)
            {
                EditorShell::Get().exit();
            }
        },
        nullptr, false, 0);

    // The shell is passed as the argument so that the command can tell a menu click from a
    // shortcut, which passes null. Cut, Copy, Paste and Clear Save Data depend on it too; with
    // null here, a click would never reach a text field.
    undoItem = AddMenuItem(m, "Undo", "Edit", "CTRL+Z", &UndoCommand, this, false, kMenuNotPlaying);
    redoItem = AddMenuItem(m, "Redo", "Edit", "SHIFT+CTRL+Z", &RedoCommand, this, false, kMenuNotPlaying);
    // The desktops' other redo key: a shortcut of its own, the item keeps its one label.
    RegisterShortcut("CTRL+Y", &RedoCommand);
    Separator(m, "Edit", separator);
    AddMenuItem(m, "Cut", "Edit", "CTRL+X", &CutCommand, this, false, kMenuNotPlaying);
    AddMenuItem(m, "Copy", "Edit", "CTRL+C", &CopyCommand, this, false, kMenuNotPlaying);
    AddMenuItem(m, "Paste", "Edit", "CTRL+V", &PasteCommand, this, false, kMenuNotPlaying);
    AddMenuItem(m, "Duplicate", "Edit", "CTRL+D", &Run<&Tvr::DuplicateSelectedObjects>, nullptr, false,
                kMenuNotPlaying);
    AddMenuItem(m, "Select All", "Edit", "CTRL+A", &SelectAllCommand, this, false, kMenuNotPlaying);
    Separator(m, "Edit", separator);
    AddMenuItem(m, "Center Pivot", "Edit", "", &ForEachSelected<&Tvr::CenterObjectPivot>, nullptr, false,
                kMenuNotPlaying);
    AddMenuItem(m, "Reset Bounds", "Edit", "", &ForEachSelected<&Tvr::ResetObjectBounds>, nullptr, false,
                kMenuNotPlaying);
    Separator(m, "Edit", separator);
    AddMenuItem(m, "Flip Horizontal", "Edit", "", &ForEachSelected<&Tvr::FlipObjectHorizontally>, nullptr, false,
                kMenuNotPlaying);
    AddMenuItem(m, "Flip Vertical", "Edit", "", &ForEachSelected<&Tvr::FlipObjectVertically>, nullptr, false,
                kMenuNotPlaying);
    AddMenuItem(m, "Bring Forward", "Edit/Order", "CTRL+]", &OrderCommand<0>, nullptr, false, kMenuNotPlaying);
    FindMenuItem(m, "Edit/Order")->conditions = kMenuNotPlaying;
    AddMenuItem(m, "Send Backward", "Edit/Order", "CTRL+[", &OrderCommand<1>, nullptr, false, kMenuNotPlaying);
    AddMenuItem(m, "Bring to Front", "Edit/Order", "CTRL+SHIFT+]", &OrderCommand<2>, nullptr, false, kMenuNotPlaying);
    AddMenuItem(m, "Send to Back", "Edit/Order", "CTRL+SHIFT+[", &OrderCommand<3>, nullptr, false, kMenuNotPlaying);
    Separator(m, "Edit", separator);
    AddMenuItem(m, "Break Snippet Connection", "Edit", "", &ForEachSelected<&Tvr::BreakSnippetConnection>, nullptr,
                false, kMenuNotPlaying);
    Separator(m, "Edit", separator);
    // The snapshot commands work on the Snapshots pane's selected snapshot (-1: none).
    AddMenuItem(
        m, "Capture Snapshot", "Edit", "",
        [](void*)
        {
            const int32_t selected = EditorShell::Get().GetSelectedSnapshot();
            EditorShell::Get().RequestSnapshotRecord(&selected);
        },
        nullptr, false, kMenuNotPlaying);
    AddMenuItem(
        m, "Update Snapshot", "Edit", "",
        [](void*)
        {
            const int32_t selected = EditorShell::Get().GetSelectedSnapshot();
            EditorShell::Get().RequestSnapshotUpdate(&selected);
        },
        nullptr, false, kMenuNotPlaying);
    AddMenuItem(
        m, "Delete Snapshot", "Edit", "", [](void*) { EditorShell::Get().DeleteSelectedSnapshot(); }, nullptr, false,
        kMenuNotPlaying);
    Separator(m, "Edit", separator);
    AddMenuItem(
        m, "Fix Broken Asset Paths", "Edit", "",
        [](void*)
        {
            const bool repointed = Tvr::FixBrokenAssetPaths();
            // What it repointed and rewrote, or that it found nothing: the command always answers.
            if (const std::string report = Tvr::TakeFileMoveWarning(); !report.empty())
            {
                ShowAlert(report.c_str(), "OK", nullptr);
            }
            if (repointed)
            {
                EditRefreshUnlessPlaying();
            }
        },
        nullptr, false, kMenuNotPlaying);

    const int32_t add = kMenuSelection | kMenuNotRunning;
    // Physics has a small function of its own because its call takes an argument, which Run cannot
    // pass on.
    const struct
    {
        const char* name;
        void (*action)(void*);
    } components[] = {
        {"Animation", &Run<&Tvr::AddAnimationComponentToSelection>},
        {"Clickable", &Run<&Tvr::AddClickableComponentToSelection>},
        {"Draggable", &Run<&Tvr::AddDraggableComponentToSelection>},
        {"Event Receiver", &Run<&Tvr::AddEventComponentToSelection>},
        {"Sprite Animation", &Run<&Tvr::AddFrameAnimationComponentToSelection>},
        {"Tag", &Run<&Tvr::AddTagComponentToSelection>},
        {"Dialog Flow", &Run<&Tvr::AddDialogFlowComponentToSelection>},
        {"Action Library", &Run<&Tvr::AddActionLibraryComponentToSelection>},
        {"Time Scale", &Run<&Tvr::AddTimeScaleComponentToSelection>},
        {"Camera", &Run<&Tvr::AddCameraComponentToSelection>},
        {"Path", &Run<&Tvr::AddPathComponentToSelection>},
        {"Follow Path", &Run<&Tvr::AddFollowPathComponentToSelection>},
        {"Navigation Space", &Run<&Tvr::AddNavigationSpaceComponentToSelection>},
        {"Notes", &Run<&Tvr::AddNotesComponentToSelection>},
        {"Focusable", &Run<&Tvr::AddFocusableComponentToSelection>},
        {"Physics", [](void*) { Tvr::AddPhysicsComponentToSelection(true); }},
        {"Physics Shape", &Run<&Tvr::AddPhysicsShapeComponentToSelection>},
        {"Physics Constraint", &Run<&Tvr::AddPhysicsConstraintComponentToSelection>},
        {"Network", &Run<&Tvr::AddNetworkComponentToSelection>},
        {"Outline and Drop Shadow", &Run<&Tvr::AddOutlineComponentToSelection>},
    };
    for (const auto& component : components)
    {
        AddMenuItem(m, component.name, "Add", "", component.action, nullptr, false, add);
    }
    Separator(m, "Add", separator);
    AddMenuItem(
        m, "Empty Game Object", "Add", "", [](void*) { Tvr::CreateEmptyObject(); }, nullptr, false, kMenuNotRunning);
    AddMenuItem(
        m, "Text Box", "Add", "", [](void*) { Tvr::AddFontToScene(nullptr, 0, 0); }, nullptr, false, kMenuNotRunning);
    AddMenuItem(m, "Region", "Add", "", &Run<&Tvr::CreateRegion>, nullptr, false, kMenuNotRunning);
    AddMenuItem(
        m, "Button Object", "Add", "", [](void*) { Tvr::AddButtonObjectToScene(0, 0); }, nullptr, false,
        kMenuNotRunning);
    AddMenuItem(m, "Effect Layer", "Add", "", &Run<&Tvr::CreateEffectLayer>, nullptr, false, kMenuNotRunning);
    AddMenuItem(m, "Clipped View", "Add", "", &Run<&Tvr::CreateClippedView>, nullptr, false, kMenuNotRunning);
    AddMenuItem(m, "Particle Emitter", "Add", "", &Run<&Tvr::CreateParticleEmitter>, nullptr, false, kMenuNotRunning);

    AddMenuItem(
        m, "Play", "Run", "CTRL+P", [](void*) { EditorShell::Get().StartPlayMode(); }, nullptr, false, kMenuNotPlaying);
    AddMenuItem(
        m, "Pause", "Run", "CTRL+SHIFT+P",
        [](void*)
        {
            if (!EditorShell::Get().playing)
            {
                return;
            }
            if (Tvr::IsPlayerPaused())
            {
                Tvr::ResumePlayer();
            }
            else
            {
                Tvr::PausePlayer();
            }
        },
        nullptr, false, kMenuPlaying);
    AddMenuItem(
        m, "Advance", "Run", "CTRL+>",
        [](void*)
        {
            if (EditorShell::Get().playing && Tvr::IsPlayerPaused())
            {
                Tvr::StepPlayer();
            }
        },
        nullptr, false, kMenuPaused);
    AddMenuItem(
        m, "Stop", "Run", "CTRL+.", [](void*) { EditorShell::Get().StopPlayMode(); }, nullptr, false, kMenuPlaying);
    AddMenuItem(
        m, "Start Additional Network Player", "Run", "", [](void*) { EditorShell::Get().StartAdditionalPlayer(); },
        nullptr, false, kMenuPlaying);
    Separator(m, "Run", separator);
    MenuItem* fullScreen = AddMenuItem(
        m, "Play In Full Screen", "Run", "",
        [](void* state) { EditorShell::Get().playInFullScreen = *static_cast<bool*>(state); }, nullptr, true, 0);
    // The menu item keeps its own state, so a menu built anew has to be given the shell's present
    // value; otherwise the mark and the setting would differ until the first click.
    fullScreen->toggleState = playInFullScreen;
    MenuItem* fps = AddMenuItem(
        m, "Show FPS", "Run", "", [](void* state) { EditorShell::Get().showFps = *static_cast<bool*>(state); }, nullptr,
        true, 0);
    fps->toggleState = showFps;
    AddMenuItem(m, "Active Text Database", "Run", "", nullptr, nullptr, false, kMenuNotPlaying);
    AddMenuItem(m, "Clear Save Data", "Run", "", &ClearSaveDataCommand, this, false, kMenuNotPlaying);

    AddMenuItem(
        m, "Ruler", "View", "", [](void* state) { Tvr::SetRulerVisible(*static_cast<bool*>(state)); }, nullptr, true,
        0);
    AddMenuItem(
        m, "Grid", "View", "", [](void* state) { Tvr::SetGridVisible(*static_cast<bool*>(state)); }, nullptr, true, 0);
    Separator(m, "View", separator);
    AddMenuItem(m, "Zoom to 50%", "View", "1", &ZoomCommand<5>, nullptr, false, kMenuNotPlaying);
    AddMenuItem(m, "Recenter View", "View", "2", &ZoomCommand<10>, nullptr, false, kMenuNotPlaying);
    AddMenuItem(m, " Zoom to 200%", "View", "3", &ZoomCommand<20>, nullptr, false, kMenuNotPlaying);

    // Only notes the request. The dock tree is in use while the menu is drawn, so the layout is
    // built at the next BeginDockSpace.
    AddMenuItem(
        m, "Default (Pro)", "Window/Layout", "", [](void*) { EditorShell::Get().layoutState = 1; }, nullptr, false, 0);
    AddMenuItem(
        m, "Simple", "Window/Layout", "", [](void*) { EditorShell::Get().layoutState = 3; }, nullptr, false, 0);
    Separator(m, "Window", separator);
    AddMenuItem(m, "Stage", "Window", "CTRL+1", &OpenPaneCommand<kStage>, nullptr, false, 0);
    AddMenuItem(m, "Project", "Window", "CTRL+2", &OpenPaneCommand<kProject>, nullptr, false, 0);
    AddMenuItem(m, "Inspector", "Window", "CTRL+3", &OpenPaneCommand<kInspector>, nullptr, false, 0);
    AddMenuItem(m, "Tools", "Window", "CTRL+4", &OpenPaneCommand<kTools>, nullptr, false, 0);
    AddMenuItem(m, "Objects", "Window", "CTRL+5", &OpenPaneCommand<kObjects>, nullptr, false, 0);
    AddMenuItem(m, "Layers", "Window", "CTRL+6", &OpenPaneCommand<kLayers>, nullptr, false, 0);
    AddMenuItem(m, "Snapshots", "Window", "", &OpenPaneCommand<kSnapshots>, nullptr, false, 0);
    AddMenuItem(m, "Variables", "Window", "", &OpenPaneCommand<kVariables>, nullptr, false, 0);
    AddMenuItem(
        m, "Text Database", "Window", "", [](void*) { EditorShell::Get().OpenTextDatabaseEditor(); }, nullptr, false,
        0);
    AddMenuItem(m, "Lists", "Window", "", &OpenPaneCommand<kLists>, nullptr, false, 0);
    AddMenuItem(m, "Channels", "Window", "", &OpenPaneCommand<kChannels>, nullptr, false, 0);
    AddMenuItem(m, "Action Palette", "Window", "CTRL+7", &OpenPaneCommand<kActionPalette>, nullptr, false, 0);
    AddMenuItem(m, "Debug Log", "Window", "CTRL+9", &OpenPaneCommand<kDebugLog>, nullptr, false, 0);
    AddMenuItem(m, "Network", "Window", "", &OpenPaneCommand<kNetwork>, nullptr, false, 0);
}

// [SECTION] Layouts

void EditorShell::BuildLayout(int32_t kind)
{
    CloseEditorWindows();
    DockHost& host = DockHost::Get();
    // Every pane that is not modal is closed first, and docking one below opens it again. A pane
    // that neither layout docks, such as the Debug Log, therefore ends up closed.
    for (int32_t i = 0; i < kFixedPaneCount; ++i)
    {
        paneDockIds[i] = 0;
        if (fixedPanes[i] != nullptr && !fixedPanes[i]->IsModal())
        {
            fixedPanes[i]->open = false;
        }
    }
    const uint32_t root = host.ResetRoot();
    const auto dock = [&](int32_t pane, uint32_t node)
    {
        if (fixedPanes[pane] == nullptr)
        {
            return;
        }
        fixedPanes[pane]->open = true;
        // The leaf is noted so that FinishLayout can put the pane back if its window has left it
        // by the next frame. A 0 means that the layout does not place the pane.
        paneDockIds[pane] = node;
        host.DockWindow(fixedPanes[pane]->title, node);
    };
    // Docked before the splits on purpose: in a split the remaining part keeps the windows and the
    // central mark, so the Stage moves along into the centre. Its noted leaf is set to that one
    // further down.
    dock(kStage, root);
    uint32_t left = 0;
    uint32_t rest = 0;
    uint32_t right = 0;
    uint32_t central = 0;
    // The second ratio applies to what the first split left: 0.25 of the remaining 0.80 is 0.20 of
    // the whole. Both side columns are thus equally wide, and the centre keeps about 0.60,
    // splitters aside.
    host.SplitNode(root, ImGuiDir_Left, 0.20f, &left, &rest);
    host.SplitNode(rest, ImGuiDir_Right, 0.25f, &right, &central);
    paneDockIds[kStage] = central;
    if (kind == 3)
    {
        dock(kProject, left);
    }
    else
    {
        uint32_t topLeft = 0;
        uint32_t bottomLeft = 0;
        host.SplitNode(left, ImGuiDir_Up, 0.5f, &topLeft, &bottomLeft);
        dock(kProject, topLeft);
        dock(kVariables, bottomLeft);
        dock(kLists, bottomLeft);
        dock(kChannels, bottomLeft);
    }
    uint32_t topRight = 0;
    uint32_t bottomRight = 0;
    host.SplitNode(right, ImGuiDir_Up, 0.5f, &topRight, &bottomRight);
    // The Tools strip is just high enough for one row of frame-height controls, whatever the window height.
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    const float menu = mainMenu != nullptr ? ImGui::GetFrameHeight() : 0.0f;
    // Half the column without the splitter between the halves, less the splitter below the strip.
    // With a viewport 1080 high, a menu of 20 and splitters of 4, that is 528 - 4 = 524. Padding
    // of 8 and a frame height of 20 make the strip 56, so the ratio is about 0.107.
    const float bottomHeight = ((viewport->Size.y - menu - DockHost::kSplitterSize) * 0.5f) - DockHost::kSplitterSize;
    const float strip = 2.0f * ImGui::GetStyle().WindowPadding.y + 2.0f * ImGui::GetFrameHeight();
    float ratio = bottomHeight > 0.0f ? strip / bottomHeight : 0.5f;
    // SplitNode refuses a ratio outside 0 to 1 and would then create no leaves for Tools and
    // Layers. A window too low for the strip gets an even split instead.
    ratio = ratio > 0.0f && ratio < 1.0f ? ratio : 0.5f;
    uint32_t toolsStrip = 0;
    uint32_t bottomRest = 0;
    host.SplitNode(bottomRight, ImGuiDir_Up, ratio, &toolsStrip, &bottomRest);
    dock(kInspector, topRight);
    dock(kTools, toolsStrip);
    dock(kLayers, bottomRest);
    if (kind != 3)
    {
        dock(kActionPalette, topRight);
        dock(kObjects, bottomRest);
    }
}

void EditorShell::FinishLayout(int32_t kind)
{
    DockHost& host = DockHost::Get();
    // Puts back the panes whose windows are no longer in the leaf that BuildLayout gave them;
    // those the layout did not place have a 0 and are skipped.
    for (int32_t i = 0; i < kFixedPaneCount; ++i)
    {
        if (fixedPanes[i] != nullptr && paneDockIds[i] != 0 &&
            host.GetWindowNode(fixedPanes[i]->title) != paneDockIds[i])
        {
            host.DockWindow(fixedPanes[i]->title, paneDockIds[i]);
        }
    }
    // Only the default layout has stacks with several tabs to put in order; in the simple one each
    // stack holds a single pane.
    if (kind == 2)
    {
        const int32_t lower[] = {kVariables, kLists, kChannels};
        OrderDockTabs(lower, 3);
        const int32_t upperRight[] = {kInspector, kActionPalette};
        OrderDockTabs(upperRight, 2);
        // Layers was docked before Objects, so this is what puts Objects first and selects it.
        const int32_t lowerRight[] = {kObjects, kLayers};
        OrderDockTabs(lowerRight, 2);
    }
    // Comes last so that the Inspector has the focus once the tabs are in order.
    if (fixedPanes[kInspector] != nullptr)
    {
        host.FocusWindow(fixedPanes[kInspector]->title);
    }
}

void EditorShell::OrderDockTabs(const int32_t* paneIndices, int32_t count)
{
    // The count is tested first, because the first index is read right after. The first pane
    // decides which leaf is meant, so without it there is nothing to order.
    if (count <= 0 || fixedPanes[paneIndices[0]] == nullptr)
    {
        return;
    }
    DockHost& host = DockHost::Get();
    const uint32_t node = host.GetWindowNode(fixedPanes[paneIndices[0]]->title);
    if (node == 0)
    {
        return;
    }
    std::vector<std::string> names;
    for (int32_t i = 0; i < count; ++i)
    {
        // Panes that sit in another leaf or float are left out and not pulled in. If Lists has
        // been moved away, only Variables and Channels are ordered. The first pane's tab ends up
        // selected.
        if (fixedPanes[paneIndices[i]] != nullptr && host.GetWindowNode(fixedPanes[paneIndices[i]]->title) == node)
        {
            names.emplace_back(fixedPanes[paneIndices[i]]->title);
        }
    }
    host.OrderTabs(node, names);
    host.SelectTab(fixedPanes[paneIndices[0]]->title);
}

void EditorShell::SelectFirstDockTabs(uint32_t node)
{
    DockHost::Get().SelectFirstTabs(node);
}
