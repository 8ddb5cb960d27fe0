// The shell drawn by the editor's own frame (headless EGL): its panes, the "No Project" screen, the dock
// space with its layouts and saved arrangement, the generated menus, the shared alert and damaged files. Input goes in
// as host events, as the desktop sends them.
#include "editor/services/FlipbookLoaderJob.h"
#include "editor/shell/Alert.h"
#include "editor/windows/ImGui_BgFX.h"
#include "engine/app/FileProblems.h"
#include "engine/core/Archive.h"
#include "tests/editor/PaneFixture.h"
#include "tests/support/WaitFor.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <sstream>

using namespace ShellTest;

namespace
{
class EditorShellTest : public ShellFixture
{
protected:
    static uint32_t NodeOf(int32_t pane) { return DockHost::Get().GetWindowNode(Fixed(pane)->title); }
    static std::string Selected(int32_t pane) { return DockHost::Get().GetSelectedTab(NodeOf(pane)); }
    std::string ReadLayoutFile() const
    {
        std::ifstream in(LayoutFile());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The first tabs are selected again at every start: the arrangement without the selections.
    static std::string WithoutSelections(const std::string& text)
    {
        std::istringstream in(text);
        std::string line;
        std::string kept;
        while (std::getline(in, line))
        {
            if (line.rfind("Selected=", 0) != 0)
            {
                kept += line + "\n";
            }
        }
        return kept;
    }
    // The shared alert is open and says the text.
    static bool AlertHolds(const std::string& text)
    {
        const ModalDialog* alert = EditorShell::Get().GetAlert();
        return alert != nullptr && alert->open && (alert->message + alert->detail).find(text) != std::string::npos;
    }
    void WriteLayoutFile(const std::string& text) const
    {
        std::filesystem::create_directories(std::filesystem::path(LayoutFile()).parent_path());
        std::ofstream(LayoutFile()) << text;
    }
};

// A pane that counts its draws and notes its deletion.
struct CountingPane : Pane
{
    CountingPane(int32_t paneId, bool* deleted) : Pane(paneId, "Counting"), mDeleted(deleted) {}
    ~CountingPane() override { *mDeleted = true; }
    void DrawContents(const uint16_t*) override { ++draws; }
    int draws = 0;
    bool* mDeleted;
};
} // namespace

TEST_F(EditorShellTest, FixedPanesHaveTheirTitlesIdsAndFirstState)
{
    Start();
    const struct
    {
        const char* title;
        int32_t id;
        bool modal;
        bool open;
    } panes[EditorShell::kFixedPaneCount] = {
        {"Stage", PaneId("STAG"), false, true},
        {"Inspector", PaneId("INSP"), false, true},
        {"Project", PaneId("PROJ"), false, true},
        {"Snapshots", PaneId("SNAP"), false, true},
        {"Tools", PaneId("TOOL"), false, true},
        {"Objects", PaneId("OBJS"), false, true},
        {"Layers", PaneId("LAYR"), false, true},
        {"Variables", PaneId("VARS"), false, true},
        {"Project Settings", PaneId("PSET"), false, false},
        {"Sign in to Tavrel", PaneId("LGIN"), true, false},
        {"Progress", PaneId("PROG"), true, false},
        {"Text Database Editor", PaneId("TXDB"), false, true},
        {"Alert", PaneId("MODL"), true, false},
        {"About Tavrel", PaneId("ABOT"), true, false},
        {"Lists", PaneId("LIST"), false, true},
        {"Debug Log", PaneId("DBUG"), false, true},
        {"Channels", PaneId("CHAN"), false, true},
        {"Action Palette", PaneId("APAL"), false, false},
        {"Network", PaneId("NETW"), false, true},
    };
    for (int32_t i = 0; i < EditorShell::kFixedPaneCount; ++i)
    {
        const Pane* pane = Fixed(i);
        ASSERT_NE(nullptr, pane) << i;
        EXPECT_STREQ(panes[i].title, pane->title) << i;
        EXPECT_EQ(panes[i].id, pane->id) << i;
        EXPECT_EQ(panes[i].modal, pane->IsModal()) << i;
        EXPECT_EQ(panes[i].open, pane->open) << i;
    }
    EXPECT_EQ(0x53544147, PaneId("STAG"));
    StagePane third(2);
    EXPECT_STREQ("Player 3", third.title);
    EXPECT_EQ(PaneId("STG2"), third.id);
}

TEST_F(EditorShellTest, NoProjectScreenButtonsGoThroughTheHooks)
{
    Start(false);
    EditorShell& shell = EditorShell::Get();
    EXPECT_FALSE(shell.projectOpen);
    Frame(2);
    ImGuiWindow* screen = ImGui::FindWindowByName("No Project");
    ASSERT_NE(nullptr, screen);
    EXPECT_TRUE(screen->Active);
    // The screen covers the dock space below the menu bar.
    EXPECT_FLOAT_EQ(ImGui::GetFrameHeight(), screen->Pos.y);
    EXPECT_FLOAT_EQ(ImGui::GetMainViewport()->Size.x, screen->Size.x);

    const float s = 4.0f * ImGui::GetStyle().ItemSpacing.x;
    const float y = screen->Pos.y + (screen->Size.y - (s + 56.0f)) * 0.5f + s + 28.0f;
    const float left = (screen->Size.x - (400.0f + s)) * 0.5f;
    const ImVec2 newProject(left + 100.0f, y);
    const ImVec2 openProject(left + 200.0f + s + 100.0f, y);

    // Without hooks the buttons do nothing.
    shell.openProject = nullptr;
    shell.newProject = nullptr;
    Click(newProject.x, newProject.y);
    Click(openProject.x, openProject.y);
    EXPECT_FALSE(shell.projectOpen);

    static int sNewProjects = 0;
    static int sOpens = 0;
    static bool sNullPath = false;
    sNewProjects = 0;
    sOpens = 0;
    shell.newProject = [] { ++sNewProjects; };
    shell.openProject = [](const char* path, bool)
    {
        ++sOpens;
        sNullPath = path == nullptr;
    };
    bool deleted = false;
    shell.RegisterPane(new CountingPane(PaneId("ACTN"), &deleted));
    Click(newProject.x, newProject.y);
    EXPECT_EQ(1, sNewProjects);
    Frame();
    EXPECT_TRUE(deleted) << "New Project closes the editor windows";
    Click(openProject.x, openProject.y);
    EXPECT_EQ(1, sOpens);
    EXPECT_TRUE(sNullPath) << "the folder picker is asked for";

    // The menu stays usable, and a project opened through the host hides the screen.
    EXPECT_NE(nullptr, shell.mainMenu);
    AttachShellToHost(*mClient);
    shell.OpenProject(mProject.c_str(), false);
    EXPECT_TRUE(shell.projectOpen);
    Frame(2);
    EXPECT_FALSE(WindowActive("No Project"));
}

TEST_F(EditorShellTest, WithEveryHookNullCommandsDoNothing)
{
    Start();
    EditorShell& shell = EditorShell::Get();
    shell.CreatePanesAndMenu();
    Frame();
    for (const char* path : {"File/New Scene", "File/New Project...", "File/New Asset/Audio Set", "File/Open Scene...",
                             "File/Open Project", "File/Save...", "File/Save As...", "File/Exit",
                             "About/Check for Updates", "Edit/Capture Snapshot", "Edit/Update Snapshot"})
    {
        RunMenuItem(path);
    }
    const int32_t index = 2;
    shell.RequestSnapshotRecord(&index);
    shell.RequestSnapshotUpdate(nullptr);
    shell.SaveProject();
    Frame(2);
    EXPECT_TRUE(mClient->IsRunning()) << "Exit without its hook";
    for (const UIImage& image : shell.images)
    {
        EXPECT_EQ(0xFFFF, image.handle);
        EXPECT_EQ(0, image.width);
    }
    EXPECT_EQ(nullptr, shell.GetShadowTexture());
}

TEST_F(EditorShellTest, ClosedEditorWindowsAreDrawnThatFrameAndDeletedTheNext)
{
    Start();
    // The first frame builds the default layout, which closes every editor window.
    Frame(2);
    EditorShell& shell = EditorShell::Get();
    bool deleted[3] = {};
    CountingPane* panes[3];
    for (int i = 0; i < 3; ++i)
    {
        panes[i] = new CountingPane(i == 1 ? PaneId("LSTE") : PaneId("DGFL"), &deleted[i]);
        shell.RegisterPane(panes[i]);
    }
    std::vector<Pane*> found;
    shell.FindPanesById(PaneId("DGFL"), found);
    ASSERT_EQ(2u, found.size());
    EXPECT_EQ(panes[0], found[0]);
    EXPECT_EQ(panes[2], found[1]);
    shell.FindPanesById(PaneId("ANED"), found);
    EXPECT_TRUE(found.empty());

    Frame();
    panes[0]->open = false;
    Frame();
    EXPECT_EQ(2, panes[0]->draws) << "drawn in the frame it closed";
    EXPECT_EQ(2, panes[1]->draws);
    EXPECT_EQ(2, panes[2]->draws);
    EXPECT_FALSE(deleted[0]);
    ASSERT_EQ(2u, shell.editorWindows.size());
    Frame();
    EXPECT_TRUE(deleted[0]);
    EXPECT_FALSE(deleted[1]);
    EXPECT_EQ(3, panes[2]->draws);
    shell.NewScene(true);
    EXPECT_FALSE(deleted[1]) << "no scene made without the hook";
}

TEST_F(EditorShellTest, FirstStartBuildsTheDefaultLayout)
{
    Start();
    Frame(3);
    const DockHost& host = DockHost::Get();
    EditorShell& shell = EditorShell::Get();
    EXPECT_EQ(0, shell.layoutState);
    // Stage in the centre; Project over Variables, Lists and Channels on the left; Inspector and Action
    // Palette, Tools, Objects and Layers on the right.
    EXPECT_EQ(host.GetCentralNodeId(), NodeOf(EditorShell::kStage));
    EXPECT_EQ(NodeOf(EditorShell::kVariables), NodeOf(EditorShell::kLists));
    EXPECT_EQ(NodeOf(EditorShell::kVariables), NodeOf(EditorShell::kChannels));
    EXPECT_EQ(NodeOf(EditorShell::kInspector), NodeOf(EditorShell::kActionPalette));
    EXPECT_EQ(NodeOf(EditorShell::kObjects), NodeOf(EditorShell::kLayers));
    EXPECT_EQ("Variables", Selected(EditorShell::kVariables));
    EXPECT_EQ("Inspector", Selected(EditorShell::kInspector));
    EXPECT_EQ("Objects", Selected(EditorShell::kObjects));
    EXPECT_EQ("Inspector", FocusedWindow());
    // The ordered tabs show in their order: Objects before Layers.
    Frame(2);
    ImVec2 objects;
    ImVec2 layers;
    ASSERT_TRUE(TabCenter("Objects", objects));
    ASSERT_TRUE(TabCenter("Layers", layers));
    EXPECT_LT(objects.x, layers.x);
    for (int32_t pane : {EditorShell::kSnapshots, EditorShell::kProjectSettings, EditorShell::kTextDatabaseEditor,
                         EditorShell::kDebugLog, EditorShell::kNetwork})
    {
        EXPECT_FALSE(Fixed(pane)->open) << Fixed(pane)->title;
    }
    EXPECT_TRUE(Fixed(EditorShell::kActionPalette)->open);
    // The shown tabs draw their windows, docked (no close button).
    EXPECT_TRUE(WindowActive("Variables"));
    EXPECT_FALSE(WindowActive("Lists"));
    EXPECT_TRUE(Fixed(EditorShell::kInspector)->docked);
    EXPECT_FALSE(ImGui::FindWindowByName("Inspector")->HasCloseButton);

    // Left 20 % of the width; the right 25 % of the rest; the Tools strip one row of controls high.
    const DockHost::Node* left = host.FindNode(host.FindNode(NodeOf(EditorShell::kProject))->parent);
    const DockHost::Node* root = host.FindNode(host.GetRootId());
    EXPECT_NEAR(0.2f * (root->rect.GetWidth() - DockHost::kSplitterSize), left->rect.GetWidth(), 1.0f);
    const float strip = 2.0f * ImGui::GetStyle().WindowPadding.y + 2.0f * ImGui::GetFrameHeight();
    EXPECT_NEAR(strip, host.FindNode(NodeOf(EditorShell::kTools))->rect.GetHeight(), 1.5f);
    // rect is in framebuffer pixels (scale 1 here): the window's own size.
    const ImGuiWindow* inspector = ImGui::FindWindowByName("Inspector");
    EXPECT_FLOAT_EQ(inspector->Size.x, Fixed(EditorShell::kInspector)->rect[2]);
}

// The preferences outlive the editor: the next start opens the last project, with the panes as they were
// closed or open, and the play options.
TEST_F(EditorShellTest, PreferencesBringBackTheLastProjectAndThePanes)
{
    Start();
    Frame(2);
    EditorShell& shell = EditorShell::Get();
    Fixed(EditorShell::kObjects)->open = false;
    shell.showFps = true;
    Stop();
    Start(false, 1280, 720, true);
    Frame(2);
    EXPECT_EQ(mProject, mClient->GetProjectFolder());
    EXPECT_EQ(mProject, shell.lastProjectPath);
    EXPECT_FALSE(Fixed(EditorShell::kObjects)->open);
    EXPECT_TRUE(Fixed(EditorShell::kInspector)->open);
    EXPECT_TRUE(shell.showFps);
    EXPECT_FALSE(shell.resetLayoutOnStart) << "a file was read: the saved layout stays";
}

// A project opened after the first start (New Project, Open Project from the "No Project" screen) reads the
// preferences again: the panes stay as the default layout arranged them.
TEST_F(EditorShellTest, AProjectOpenedLaterKeepsThePanesOfTheLayout)
{
    Start(false);
    Frame(3);
    std::vector<bool> before;
    for (int32_t i = 0; i < EditorShell::kFixedPaneCount; ++i)
    {
        before.push_back(Fixed(i) != nullptr && Fixed(i)->open);
    }
    mClient->OpenProjectFolder(mProject);
    Frame(3);
    ASSERT_EQ(mProject, mClient->GetProjectFolder());
    for (int32_t i = 0; i < EditorShell::kFixedPaneCount; ++i)
    {
        if (Fixed(i) != nullptr && !Fixed(i)->IsModal())
        {
            EXPECT_EQ(before[static_cast<size_t>(i)], Fixed(i)->open) << Fixed(i)->title;
        }
    }
    EXPECT_FALSE(Fixed(EditorShell::kNetwork)->open);
    EXPECT_TRUE(Fixed(EditorShell::kProject)->open);
}

TEST_F(EditorShellTest, SimpleLayoutClosesTheListedPanes)
{
    Start();
    Frame(3);
    EditorShell& shell = EditorShell::Get();
    bool deleted = false;
    shell.RegisterPane(new CountingPane(PaneId("ACTN"), &deleted));
    // A pane the user floated and closed comes back docked.
    DockHost::Get().UndockWindow("Layers");
    Fixed(EditorShell::kLayers)->open = false;
    Frame();
    RunMenuItem("Window/Layout/Simple");
    Frame(3);
    EXPECT_TRUE(deleted);
    for (int32_t pane : {EditorShell::kVariables, EditorShell::kLists, EditorShell::kChannels,
                         EditorShell::kActionPalette, EditorShell::kObjects})
    {
        EXPECT_FALSE(Fixed(pane)->open) << Fixed(pane)->title;
    }
    for (int32_t pane : {EditorShell::kProject, EditorShell::kStage, EditorShell::kInspector, EditorShell::kTools,
                         EditorShell::kLayers})
    {
        EXPECT_TRUE(Fixed(pane)->open) << Fixed(pane)->title;
        EXPECT_TRUE(DockHost::Get().IsDocked(Fixed(pane)->title)) << Fixed(pane)->title;
    }
    EXPECT_EQ("Inspector", FocusedWindow());
    // A taller window keeps the Tools strip's height in pixels.
    Stop();
    Start(true, 1280, 1000);
    EditorShell::Get().resetLayoutOnStart = true;
    Frame(3);
    const float strip = 2.0f * ImGui::GetStyle().WindowPadding.y + 2.0f * ImGui::GetFrameHeight();
    EXPECT_NEAR(strip, DockHost::Get().FindNode(NodeOf(EditorShell::kTools))->rect.GetHeight(), 1.5f);
}

TEST_F(EditorShellTest, DraggedTabsSplittersAndClosedPanesSurviveARestart)
{
    Start();
    Frame(3);
    DockHost& host = DockHost::Get();
    // Lists' tab dragged onto the stage's stack.
    ImVec2 tab;
    ASSERT_TRUE(TabCenter("Lists", tab));
    const DockHost::Node* central = host.FindNode(host.GetCentralNodeId());
    Drag(tab, central->rect.GetCenter());
    EXPECT_EQ(host.GetCentralNodeId(), NodeOf(EditorShell::kLists));
    EXPECT_EQ("Lists", Selected(EditorShell::kLists));
    Frame();
    EXPECT_TRUE(WindowActive("Lists"));
    EXPECT_FALSE(WindowActive("Stage"));

    // The left column's splitter dragged 60 points to the right.
    const DockHost::Node* project = host.FindNode(NodeOf(EditorShell::kProject));
    const float width = host.FindNode(project->parent)->rect.GetWidth();
    const ImVec2 splitter(project->rect.Max.x + DockHost::kSplitterSize * 0.5f, project->rect.GetCenter().y);
    Drag(splitter, ImVec2(splitter.x + 60.0f, splitter.y));
    const float widened = host.FindNode(host.FindNode(NodeOf(EditorShell::kProject))->parent)->rect.GetWidth();
    EXPECT_NEAR(width + 60.0f, widened, 1.0f);

    // Closed through its tab's menu, reopened by its shortcut into the same stack.
    const uint32_t paletteNode = NodeOf(EditorShell::kActionPalette);
    ASSERT_TRUE(TabCenter("Action Palette", tab));
    Click(tab.x, tab.y, 1);
    Frame();
    ASSERT_FALSE(ImGui::GetCurrentContext()->OpenPopupStack.empty());
    ImGuiWindow* menu = ImGui::GetCurrentContext()->OpenPopupStack.back().Window;
    ASSERT_NE(nullptr, menu);
    // The menu's second row is "Close".
    const ImVec2 close(menu->Pos.x + 20.0f,
                       menu->Pos.y + ImGui::GetStyle().WindowPadding.y + ImGui::GetTextLineHeightWithSpacing() * 1.5f);
    Click(close.x, close.y);
    Frame();
    EXPECT_FALSE(Fixed(EditorShell::kActionPalette)->open);
    EXPECT_FALSE(TabCenter("Action Palette", tab));
    Chord({kControl}, '7');
    EXPECT_TRUE(Fixed(EditorShell::kActionPalette)->open);
    EXPECT_EQ(paletteNode, NodeOf(EditorShell::kActionPalette));
    Frame(2);
    EXPECT_EQ("Action Palette", FocusedWindow());

    const std::string arrangement = host.Serialize();
    Stop();
    EXPECT_NE(std::string::npos, ReadLayoutFile().find("[TavrelDock][Layout]"));
    EXPECT_NE(std::string::npos, ReadLayoutFile().find(arrangement));
    // A restart whose preferences were read: ImGui's settings bring the arrangement back.
    Start();
    EditorShell::Get().resetLayoutOnStart = false;
    Frame(3);
    EXPECT_EQ(WithoutSelections(arrangement), WithoutSelections(host.Serialize()));
    EXPECT_EQ(host.GetCentralNodeId(), NodeOf(EditorShell::kLists));
}

// A hand that presses a tab and starts moving slowly: the press selects the tab first, and the drag passes
// its threshold only frames later. Lists is not the shown tab of its stack; Variables is.
TEST_F(EditorShellTest, AnUnshownTabPressedAndHeldDragsOntoADropTarget)
{
    Start();
    Frame(3);
    DockHost& host = DockHost::Get();
    ASSERT_EQ("Variables", Selected(EditorShell::kLists));
    ImVec2 tab;
    ASSERT_TRUE(TabCenter("Lists", tab));
    const ImVec2 target = host.FindNode(host.GetCentralNodeId())->rect.GetCenter();
    MouseMove(tab.x, tab.y);
    MouseButton(tab.x, tab.y, true);
    // Under the drag threshold for a few frames: the tab is chosen and its window drawn meanwhile.
    for (int i = 1; i <= 3; ++i)
    {
        MouseMove(tab.x + static_cast<float>(i), tab.y);
    }
    EXPECT_EQ("Lists", Selected(EditorShell::kLists));
    for (int i = 1; i <= 6; ++i)
    {
        const float t = static_cast<float>(i) / 6.0f;
        MouseMove(tab.x + (target.x - tab.x) * t, tab.y + (target.y - tab.y) * t);
    }
    EXPECT_TRUE(ImGui::GetCurrentContext()->DragDropActive) << "the tab is being dragged";
    EXPECT_FALSE(host.GetDropTargets("Lists", target).empty()) << "drop targets are offered";
    MouseButton(target.x, target.y, false);
    Frame();
    EXPECT_EQ(host.GetCentralNodeId(), NodeOf(EditorShell::kLists));
    EXPECT_EQ("Lists", Selected(EditorShell::kLists));
    Frame();
    EXPECT_EQ("Lists", FocusedWindow()) << "the moved window takes the focus";

    // A plain click on an unshown tab still gives its window the focus once the button is up.
    ASSERT_TRUE(TabCenter("Channels", tab));
    Click(tab.x, tab.y);
    Frame(2);
    EXPECT_EQ("Channels", Selected(EditorShell::kChannels));
    EXPECT_EQ("Channels", FocusedWindow());
}

TEST_F(EditorShellTest, AFloatedPaneHasACloseButtonAndAShadowAndDocksBack)
{
    Start();
    Frame(3);
    DockHost& host = DockHost::Get();
    const uint32_t node = NodeOf(EditorShell::kInspector);
    const auto vertices = [] { return ImGui::FindWindowByName("Inspector")->DrawList->VtxBuffer.Size; };
    const int dockedVertices = vertices();
    EXPECT_TRUE(Fixed(EditorShell::kInspector)->docked);

    // The tab's menu floats it: from the next frame it has its title bar, a close button and a shadow.
    ImVec2 tab;
    ASSERT_TRUE(TabCenter("Inspector", tab));
    Click(tab.x, tab.y, 1);
    ASSERT_FALSE(ImGui::GetCurrentContext()->OpenPopupStack.empty());
    ImGuiWindow* menu = ImGui::GetCurrentContext()->OpenPopupStack.back().Window;
    Click(menu->Pos.x + 20.0f,
          menu->Pos.y + ImGui::GetStyle().WindowPadding.y + ImGui::GetTextLineHeightWithSpacing() * 0.5f);
    Frame(2);
    EXPECT_FALSE(host.IsDocked("Inspector"));
    EXPECT_FALSE(Fixed(EditorShell::kInspector)->docked);
    ImGuiWindow* window = ImGui::FindWindowByName("Inspector");
    ASSERT_TRUE(window->Active);
    EXPECT_TRUE(window->HasCloseButton);
    EXPECT_GT(vertices(), dockedVertices) << "the shadow's rings";
    EXPECT_EQ("Action Palette", Selected(EditorShell::kActionPalette)) << "the stack shows its other tab";

    // Its close button closes it; Ctrl+3 opens it again, still floating.
    ImGui::SetWindowPos("Inspector", ImVec2(300, 200));
    Frame();
    const ImRect title = window->TitleBarRect();
    Click(title.Max.x - ImGui::GetStyle().FramePadding.x - ImGui::GetFontSize() * 0.5f, title.GetCenter().y);
    EXPECT_FALSE(Fixed(EditorShell::kInspector)->open);
    Chord({kControl}, '3');
    Frame();
    EXPECT_TRUE(Fixed(EditorShell::kInspector)->open);
    EXPECT_FALSE(host.IsDocked("Inspector"));

    // The title bar's menu docks it back into the stack it came from.
    Click(title.Min.x + 30.0f, title.GetCenter().y, 1);
    ASSERT_FALSE(ImGui::GetCurrentContext()->OpenPopupStack.empty());
    menu = ImGui::GetCurrentContext()->OpenPopupStack.back().Window;
    Click(menu->Pos.x + 20.0f,
          menu->Pos.y + ImGui::GetStyle().WindowPadding.y + ImGui::GetTextLineHeightWithSpacing() * 0.5f);
    Frame(2);
    EXPECT_EQ(node, host.GetWindowNode("Inspector"));
    EXPECT_EQ("Inspector", Selected(EditorShell::kInspector));
    EXPECT_TRUE(Fixed(EditorShell::kInspector)->docked);
}

namespace
{
// A drop target asked for by where it is: a stack's centre or side, or a side of the whole dock space.
struct DropCase
{
    const char* what;
    ImGuiDir dir;
    bool outer;
};
const DropCase kDropCases[] = {
    {"the stack's centre", ImGuiDir_None, false}, {"the stack's left", ImGuiDir_Left, false},
    {"the stack's right", ImGuiDir_Right, false}, {"the stack's top", ImGuiDir_Up, false},
    {"the stack's bottom", ImGuiDir_Down, false}, {"the space's left", ImGuiDir_Left, true},
    {"the space's right", ImGuiDir_Right, true},  {"the space's top", ImGuiDir_Up, true},
    {"the space's bottom", ImGuiDir_Down, true},
};

bool TargetOver(const std::string& window, uint32_t leaf, const DropCase& drop, ImVec2& at)
{
    DockHost& host = DockHost::Get();
    for (const DockHost::DropTarget& target : host.GetDropTargets(window, host.FindNode(leaf)->rect.GetCenter()))
    {
        if (target.dir == drop.dir && target.outer == drop.outer)
        {
            at = target.marker.GetCenter();
            return true;
        }
    }
    return false;
}

// After a drop: the window is alone in a new leaf beside what was there (the stack, or the whole old tree).
void ExpectSplitBeside(const std::string& window, uint32_t before, const DropCase& drop)
{
    DockHost& host = DockHost::Get();
    const DockHost::Node* leaf = host.FindNode(host.GetWindowNode(window));
    ASSERT_NE(nullptr, leaf);
    EXPECT_EQ(std::vector<std::string>{window}, leaf->windows);
    const DockHost::Node* split = host.FindNode(leaf->parent);
    ASSERT_NE(nullptr, split);
    const bool first = drop.dir == ImGuiDir_Left || drop.dir == ImGuiDir_Up;
    EXPECT_EQ(drop.dir == ImGuiDir_Left || drop.dir == ImGuiDir_Right ? DockHost::SplitX : DockHost::SplitY,
              split->split);
    EXPECT_EQ(leaf->id, split->children[first ? 0 : 1]);
    if (drop.outer)
    {
        EXPECT_EQ(host.GetRootId(), split->id);
        EXPECT_EQ(before, split->children[first ? 1 : 0]);
    }
    else
    {
        EXPECT_EQ(before, split->id) << "the stack's leaf became the split";
    }
}
} // namespace

TEST_F(EditorShellTest, AFloatingWindowDraggedOntoADropTargetDocksThere)
{
    Start();
    Frame(3);
    DockHost& host = DockHost::Get();
    for (const DropCase& drop : kDropCases)
    {
        SCOPED_TRACE(drop.what);
        RunMenuItem("Window/Layout/Default (Pro)");
        Frame(3);
        host.UndockWindow("Layers");
        Frame(2);
        ImGui::SetWindowPos("Layers", ImVec2(420, 160));
        Frame();
        const uint32_t stage = NodeOf(EditorShell::kStage);
        const uint32_t root = host.GetRootId();
        ImVec2 target;
        ASSERT_TRUE(TargetOver("Layers", stage, drop, target));
        const ImRect title = ImGui::FindWindowByName("Layers")->TitleBarRect();
        Drag(title.GetCenter(), target);
        Frame();
        ASSERT_TRUE(host.IsDocked("Layers"));
        EXPECT_TRUE(Fixed(EditorShell::kLayers)->docked);
        EXPECT_EQ("Layers", Selected(EditorShell::kLayers));
        if (drop.dir == ImGuiDir_None)
        {
            EXPECT_EQ(stage, NodeOf(EditorShell::kLayers));
        }
        else
        {
            ExpectSplitBeside("Layers", drop.outer ? root : stage, drop);
            const ImRect shown = host.FindNode(NodeOf(EditorShell::kLayers))->rect;
            EXPECT_GT(shown.GetWidth(), 0.0f);
            EXPECT_GT(shown.GetHeight(), 0.0f);
        }
        EXPECT_NE(0u, host.GetCentralNodeId());
        EXPECT_EQ(host.GetCentralNodeId(), NodeOf(EditorShell::kStage)) << "the stage keeps the central leaf";
    }

    // Let go away from the targets (over a stack, but not on its squares) the window stays floating.
    host.UndockWindow("Layers");
    Frame(2);
    ImGui::SetWindowPos("Layers", ImVec2(420, 160));
    Frame();
    const ImRect title = ImGui::FindWindowByName("Layers")->TitleBarRect();
    const ImRect stage = host.FindNode(NodeOf(EditorShell::kStage))->rect;
    const ImVec2 away(stage.Min.x + 12.0f, stage.Max.y - 12.0f);
    Drag(title.GetCenter(), away);
    Frame();
    EXPECT_FALSE(host.IsDocked("Layers"));
    EXPECT_NEAR(away.x - title.GetCenter().x, ImGui::FindWindowByName("Layers")->Pos.x - 420.0f, 1.0f)
        << "it moved with the mouse";
    // A click on the title bar with no drag over a target leaves it floating too.
    const ImRect moved = ImGui::FindWindowByName("Layers")->TitleBarRect();
    Click(moved.GetCenter().x, moved.GetCenter().y);
    Frame();
    EXPECT_FALSE(host.IsDocked("Layers"));
}

TEST_F(EditorShellTest, ATabDroppedOnAStacksSideSplitsItAndTheLayoutIsKept)
{
    Start();
    Frame(3);
    DockHost& host = DockHost::Get();
    std::string arrangement;
    for (const DropCase& drop : kDropCases)
    {
        SCOPED_TRACE(drop.what);
        RunMenuItem("Window/Layout/Default (Pro)");
        Frame(3);
        const uint32_t stage = NodeOf(EditorShell::kStage);
        const uint32_t root = host.GetRootId();
        const uint32_t from = NodeOf(EditorShell::kLists);
        ImVec2 tab;
        ImVec2 target;
        ASSERT_TRUE(TabCenter("Lists", tab));
        ASSERT_TRUE(TargetOver("Lists", stage, drop, target));
        Drag(tab, target);
        Frame();
        if (drop.dir == ImGuiDir_None)
        {
            EXPECT_EQ(stage, NodeOf(EditorShell::kLists));
        }
        else
        {
            ExpectSplitBeside("Lists", drop.outer ? root : stage, drop);
        }
        EXPECT_EQ("Lists", Selected(EditorShell::kLists));
        EXPECT_TRUE(std::find(host.FindNode(from)->windows.begin(), host.FindNode(from)->windows.end(), "Lists") ==
                    host.FindNode(from)->windows.end());
        Frame();
        EXPECT_TRUE(WindowActive("Lists"));
        EXPECT_EQ(drop.dir != ImGuiDir_None, WindowActive("Stage")) << "beside the stage, not over it";
        arrangement = host.Serialize();
    }

    // A stack's only tab offers no sides of its own stack (it would leave an empty leaf beside itself).
    const uint32_t lists = NodeOf(EditorShell::kLists);
    for (const DockHost::DropTarget& target : host.GetDropTargets("Lists", host.FindNode(lists)->rect.GetCenter()))
    {
        EXPECT_TRUE(target.outer) << target.dir;
    }

    // The last arrangement (Lists split off the bottom of the whole space) comes back after a restart.
    Stop();
    Start();
    EditorShell::Get().resetLayoutOnStart = false;
    Frame(3);
    EXPECT_EQ(WithoutSelections(arrangement), WithoutSelections(host.Serialize()));
    const DockHost::Node* root = host.FindNode(host.GetRootId());
    EXPECT_EQ(DockHost::SplitY, root->split);
    EXPECT_EQ(root->children[1], NodeOf(EditorShell::kLists));
}

namespace
{
class DockTargetsGoldenTest : public PaneFixture
{
};
} // namespace

TEST_F(DockTargetsGoldenTest, DropTargetsOverAStackInBothLooks)
{
    StartEditor();
    DockHost& host = DockHost::Get();
    for (const auto& [dark, golden] : {std::pair{true, "dock_drop_targets_dark"}, {false, "dock_drop_targets_light"}})
    {
        SCOPED_TRACE(golden);
        ApplyEditorStyle(dark);
        RunMenuItem("Window/Layout/Default (Pro)");
        Frame(3);
        host.UndockWindow("Layers");
        Frame(2);
        ImGui::SetWindowPos("Layers", ImVec2(700, 420));
        Frame();
        // Held over the left square of the Inspector's stack: the cross, its hovered square and the preview's
        // edge, over the dragged window.
        const uint32_t inspector = host.GetWindowNode("Inspector");
        const ImVec2 centre = host.FindNode(inspector)->rect.GetCenter();
        ImVec2 left;
        ASSERT_TRUE(TargetOver("Layers", inspector, {"left", ImGuiDir_Left, false}, left));
        const ImVec2 title = ImGui::FindWindowByName("Layers")->TitleBarRect().GetCenter();
        MouseMove(title.x, title.y);
        MouseButton(title.x, title.y, true);
        for (int i = 1; i <= 6; ++i)
        {
            const float t = static_cast<float>(i) / 6.0f;
            MouseMove(title.x + (left.x - title.x) * t, title.y + (left.y - title.y) * t);
        }
        Frame(2);
        const std::vector<uint8_t> pixels = RenderSystem_Base::GetInstance()->ReadHeadlessWindow();
        ASSERT_FALSE(pixels.empty());
        const int width = static_cast<int>(ImGui::GetIO().DisplaySize.x);
        const int half = static_cast<int>(std::floor(ImGui::GetFontSize() * 1.75f * 2.0f));
        Tvr::Test::Image image;
        image.width = 2 * half;
        image.height = 2 * half;
        image.pixels.resize(size_t(image.width) * size_t(image.height) * 4);
        const int x0 = static_cast<int>(centre.x) - half;
        const int y0 = static_cast<int>(centre.y) - half;
        for (int y = 0; y < image.height; ++y)
        {
            const uint8_t* row = pixels.data() + (size_t(y0 + y) * size_t(width) + size_t(x0)) * 4;
            std::copy(row, row + size_t(image.width) * 4, image.pixels.begin() + size_t(y) * size_t(image.width) * 4);
        }
        EXPECT_TRUE(Tvr::Test::MatchesGolden(image, std::string(TVR_SOURCE_DIR) + "/tests/editor/data", golden));
        MouseButton(left.x, left.y, false);
        Frame();
        EXPECT_EQ(inspector, host.FindNode(host.GetWindowNode("Layers"))->parent);
    }
}

TEST_F(EditorShellTest, ALayoutFileThatCannotBeUsedGivesTheDefaultLayout)
{
    Start();
    Frame(2);
    const std::string good = DockHost::Get().Serialize();
    Stop();
    const auto replace = [&](const std::string& from, const std::string& to)
    {
        std::string text = good;
        const size_t at = text.find(from);
        EXPECT_NE(std::string::npos, at) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    const struct
    {
        const char* what;
        std::string section;
    } cases[] = {
        {"an unknown pane", replace("Tab=7 Lists", "Tab=7 Spreadsheet")},
        {"a modal pane", replace("Tab=7 Lists", "Tab=7 Alert")},
        {"a pane twice", replace("Tab=7 Lists", "Tab=7 Project")},
        {"a ratio of 1.5", replace("Node=1 0 1 0.200000 0", "Node=1 0 1 1.500000 0")},
        {"a ratio of 0", replace("Node=1 0 1 0.200000 0", "Node=1 0 1 0.000000 0")},
        {"a ratio that is not a number", replace("Node=1 0 1 0.200000 0", "Node=1 0 1 nan 0")},
        {"a split with one child", replace("Node=7 2 0 0.500000 0", "Node=7 99 0 0.500000 0")},
        {"a node cut short", replace("Node=7 2 0 0.500000 0", "Node=7 2")},
        {"a tab on a split", replace("Tab=7 Lists", "Tab=1 Lists")},
        {"no central stack", replace("Node=5 3 0 0.500000 1", "Node=5 3 0 0.500000 0")},
        {"a line of another kind", good + "Bogus=1\n"},
    };
    static std::vector<std::string> warnings;
    ClientCommon_Windows::SetLogSink(
        [](const char* line)
        {
            if (std::strncmp(line, "WARNING: ", 9) == 0)
            {
                warnings.emplace_back(line);
            }
        });
    for (const auto& c : cases)
    {
        warnings.clear();
        WriteLayoutFile("[TavrelDock][Layout]\n" + c.section + "\n");
        Start();
        EditorShell::Get().resetLayoutOnStart = false;
        Frame(3);
        EXPECT_EQ(good, DockHost::Get().Serialize()) << c.what;
        EXPECT_EQ("Alert", FocusedWindow()) << c.what << ": the alert that says so comes first";
        // Said in an alert and in the editor's log, once.
        EXPECT_EQ((std::vector<std::string>{"WARNING: The saved dock layout (layout.ini) is damaged or names windows "
                                            "the editor does not have: the default layout is used."}),
                  warnings)
            << c.what;
        EXPECT_TRUE(AlertHolds("The saved dock layout (layout.ini) is damaged")) << c.what;
        Stop();
    }

    // A whole layout whose preferences file is gone is replaced by the default one: said too.
    WriteLayoutFile("[TavrelDock][Layout]\n" + replace("Node=1 0 1 0.200000 0", "Node=1 0 1 0.300000 0") + "\n");
    std::filesystem::remove(mRoot / "config/tavrel/tavrel.prefs");
    warnings.clear();
    Start();
    Frame(3);
    EXPECT_EQ(good, DockHost::Get().Serialize());
    EXPECT_EQ(1u, warnings.size());
    EXPECT_TRUE(AlertHolds("The saved dock layout (layout.ini) was replaced by the default layout"));
    Stop();
    ClientCommon_Windows::SetLogSink(nullptr);
}

// An editor window's key names a window that is not open at the start: the layout keeps its place (its tab
// not shown) rather than throwing the layout away; a plain name the editor has no pane for still does.
TEST_F(EditorShellTest, ALayoutKeepsThePlaceOfAnEditorWindowThatIsNotOpen)
{
    Start();
    Frame(2);
    std::string kept = DockHost::Get().Serialize();
    Stop();
    const std::string lists = "Tab=7 Lists\n";
    ASSERT_NE(std::string::npos, kept.find(lists));
    kept.insert(kept.find(lists) + lists.size(), "Tab=7 ###Action Editor/Start/Click\n");
    kept += "Floating=7 ###List Editor/0//Spare\n";
    WriteLayoutFile("[TavrelDock][Layout]\n" + kept);
    Start();
    EditorShell::Get().resetLayoutOnStart = false;
    Frame(3);
    EXPECT_EQ(WithoutSelections(kept), WithoutSelections(DockHost::Get().Serialize()));
    EXPECT_EQ(7u, DockHost::Get().GetWindowNode("###Action Editor/Start/Click"));
    ImVec2 tab;
    EXPECT_TRUE(TabCenter("Lists", tab));
    EXPECT_FALSE(TabCenter("###Action Editor/Start/Click", tab));
}

// A splitter is taken a few points into the stacks on both sides (over their windows), with the resize
// pointer while the mouse is over it and while it drags.
TEST_F(EditorShellTest, ASplitterIsTakenBesideItsGapWithTheResizePointer)
{
    Start();
    Frame(3);
    DockHost& host = DockHost::Get();
    const float reach = (DockHost::kSplitterGrabSize - DockHost::kSplitterSize) * 0.5f - 0.5f;
    const struct
    {
        const char* what;
        int32_t pane; // the stack before the gap (left or above it)
        bool across;  // a gap between two side by side
    } cases[] = {{"the left column's right edge", EditorShell::kProject, true},
                 {"below the Project pane", EditorShell::kProject, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        RunMenuItem("Window/Layout/Default (Pro)");
        Frame(3);
        // The split whose first child holds the pane, splitting the way asked.
        uint32_t child = NodeOf(c.pane);
        const DockHost::Node* split = host.FindNode(host.FindNode(child)->parent);
        while (split != nullptr &&
               (split->split != (c.across ? DockHost::SplitX : DockHost::SplitY) || split->children[0] != child))
        {
            child = split->id;
            split = host.FindNode(split->parent);
        }
        ASSERT_NE(nullptr, split);
        const ImRect first = host.FindNode(split->children[0])->rect;
        // Inside the stack before the gap, over its docked window.
        const ImVec2 at = c.across ? ImVec2(first.Max.x - reach, first.Min.y + first.GetHeight() * 0.25f)
                                   : ImVec2(first.GetCenter().x, first.Max.y - reach);
        MouseMove(at.x, at.y);
        Frame();
        EXPECT_EQ(c.across ? ImGuiMouseCursor_ResizeEW : ImGuiMouseCursor_ResizeNS, ImGui::GetMouseCursor());
        const float before = c.across ? first.GetWidth() : first.GetHeight();
        const ImVec2 to = c.across ? ImVec2(at.x + 40.0f, at.y) : ImVec2(at.x, at.y + 40.0f);
        MouseButton(at.x, at.y, true);
        for (int i = 1; i <= 4; ++i)
        {
            MouseMove(at.x + (to.x - at.x) * i / 4.0f, at.y + (to.y - at.y) * i / 4.0f);
            EXPECT_EQ(c.across ? ImGuiMouseCursor_ResizeEW : ImGuiMouseCursor_ResizeNS, ImGui::GetMouseCursor());
        }
        MouseButton(to.x, to.y, false);
        Frame();
        const ImRect after = host.FindNode(split->children[0])->rect;
        EXPECT_NEAR(before + 40.0f, c.across ? after.GetWidth() : after.GetHeight(), 1.0f);
    }
}

// The Tools strip squeezed below the style's smallest window by its splitter stays inside its stack: it never
// reaches over the Objects and Layers tabs below it.
TEST_F(EditorShellTest, AStripSqueezedByItsSplitterStaysInItsStack)
{
    Start();
    Frame(3);
    DockHost& host = DockHost::Get();
    const DockHost::Node* tools = host.FindNode(NodeOf(EditorShell::kTools));
    const DockHost::Node* split = host.FindNode(tools->parent);
    ASSERT_EQ(DockHost::SplitY, split->split);
    ASSERT_EQ(tools->id, split->children[0]);
    const ImVec2 splitter(tools->rect.GetCenter().x, tools->rect.Max.y + DockHost::kSplitterSize * 0.5f);
    Drag(splitter, ImVec2(splitter.x, splitter.y - 200.0f));
    Frame(2);
    tools = host.FindNode(NodeOf(EditorShell::kTools));
    const DockHost::Node* below = host.FindNode(host.FindNode(tools->parent)->children[1]);
    ASSERT_LT(tools->rect.GetHeight(), ImGui::GetStyle().WindowMinSize.y) << "the strip was not squeezed";
    const ImGuiWindow* window = ImGui::FindWindowByName("Tools");
    EXPECT_LE(window->Pos.y + window->Size.y, tools->rect.Max.y);
    EXPECT_LT(window->Pos.y + window->Size.y, below->rect.Min.y);
}

// Project Settings, a pane that floats when it opens, opens over the stage's part of the dock space: below the
// menu bar, right of the panes at the left.
TEST_F(EditorShellTest, AFloatingPaneOpensInTheStagesPartOfTheDockSpace)
{
    Start();
    Frame(3);
    const ImRect stage = DockHost::Get().FindNode(DockHost::Get().GetCentralNodeId())->rect;
    EditorShell::Get().OpenAndFocus(EditorShell::kProjectSettings);
    Frame(3);
    ASSERT_FALSE(DockHost::Get().IsDocked("Project Settings"));
    const ImGuiWindow* window = ImGui::FindWindowByName("Project Settings");
    ASSERT_TRUE(window != nullptr && window->Active);
    EXPECT_GE(window->Pos.y, ImGui::GetMainViewport()->WorkPos.y);
    EXPECT_GE(window->Pos.x, stage.Min.x);
    EXPECT_GE(window->Pos.y, stage.Min.y);
}

// A layout file left empty or cut short (an editor killed while writing it) starts the default layout.
TEST_F(EditorShellTest, AnEmptyOrCutLayoutFileGivesTheDefaultLayout)
{
    Start();
    Frame(2);
    const std::string good = DockHost::Get().Serialize();
    Stop();
    for (const std::string& text : {std::string(), std::string("[TavrelDock][Layout]\nNode=1 0 1 0.2")})
    {
        WriteLayoutFile(text);
        Start();
        EditorShell::Get().resetLayoutOnStart = false;
        Frame(3);
        EXPECT_EQ(good, DockHost::Get().Serialize()) << text.size() << " bytes";
        Stop();
    }
}

// A ratio too small to print in six decimals is saved as the smallest that leaves its pane the minimum size,
// with the digits it needs: the next two starts keep the layout, not the default one.
TEST_F(EditorShellTest, ATinyRatioIsSavedSoThatTheLayoutComesBack)
{
    Start();
    Frame(2);
    const std::string good = DockHost::Get().Serialize();
    Stop();
    std::string tiny = good;
    const std::string from = "Node=1 0 1 0.200000 0";
    ASSERT_NE(std::string::npos, tiny.find(from));
    tiny.replace(tiny.find(from), from.size(), "Node=1 0 1 1e-07 0");
    WriteLayoutFile("[TavrelDock][Layout]\n" + tiny);
    for (int start = 0; start < 2; ++start)
    {
        SCOPED_TRACE(start);
        Start();
        EditorShell::Get().resetLayoutOnStart = false;
        Frame(3);
        const std::string layout = DockHost::Get().Serialize();
        EXPECT_NE(good, layout) << "the default layout came back";
        // The second start reads what the first one saved.
        const DockHost::Node* split = DockHost::Get().FindNode(1);
        ASSERT_NE(nullptr, split);
        if (start == 1)
        {
            EXPECT_GT(split->ratio * (split->rect.GetWidth() - DockHost::kSplitterSize), DockHost::kMinimumSize - 1.0f);
        }
        Stop();
        EXPECT_EQ(std::string::npos, ReadLayoutFile().find("Node=1 0 1 0.000000 0"));
    }
}

TEST_F(EditorShellTest, GeneratedSubmenus)
{
    Start();
    EditorShell& shell = EditorShell::Get();
    MenuItem* exports = FindMenuItem(*shell.mainMenu, "File/Export Package");
    ASSERT_NE(nullptr, exports);
    ASSERT_EQ(1u, exports->children.size());
    EXPECT_EQ("No export targets defined in Project Settings.", exports->children[0]->name);
    EXPECT_FALSE(exports->children[0]->enabled);

    // The active text database carries the check mark; choosing another moves it.
    MenuItem* databases = FindMenuItem(*shell.mainMenu, "Run/Active Text Database");
    ASSERT_NE(nullptr, databases);
    ASSERT_EQ(static_cast<size_t>(Tvr::GetTextDatabaseCount()), databases->children.size());
    ASSERT_GE(databases->children.size(), 2u) << "the sample game has English and Japanese";
    const std::string check = " \xEF\x80\x8C";
    int marked = -1;
    for (size_t i = 0; i < databases->children.size(); ++i)
    {
        const std::string& name = databases->children[i]->name;
        if (name.size() > check.size() && name.compare(name.size() - check.size(), check.size(), check) == 0)
        {
            marked = static_cast<int>(i);
        }
    }
    const int other = marked == 0 ? 1 : 0;
    const std::string chosen = Tvr::GetTextDatabaseNames()[other];
    RunMenuItem(("Run/Active Text Database/" + databases->children[other]->name).c_str());
    EXPECT_EQ(chosen, shell.activeTextDatabase);
    databases = FindMenuItem(*shell.mainMenu, "Run/Active Text Database");
    EXPECT_EQ(chosen + check, databases->children[other]->name);
}

// Text databases another program adds, renames or removes in the project folder reach the text database
// menu (and with it the Text Database Editor) without reopening the project.
TEST_F(EditorShellTest, TextDatabasesChangedByAnotherProgramAreTakenUp)
{
    Start();
    EditorShell& shell = EditorShell::Get();
    const auto menuHas = [&shell](const std::string& language)
    {
        MenuItem* databases = FindMenuItem(*shell.mainMenu, "Run/Active Text Database");
        if (databases == nullptr)
        {
            return false;
        }
        return std::any_of(databases->children.begin(), databases->children.end(),
                           [&](const auto& child) { return child->name.compare(0, language.size(), language) == 0; });
    };
    // The folder watch answers within a few frames; the deadline only bounds a failure.
    const auto framesUntil = [this](const std::function<bool()>& done)
    {
        return Tvr::Test::WaitFor(done,
                                  [this]
                                  {
                                      Frame();
                                      usleep(5000);
                                  });
    };
    const std::filesystem::path project = mProject;
    const std::filesystem::path french = project / "Text Database (French).txt";
    const std::filesystem::path german = project / "Text Database (German).txt";
    std::filesystem::copy_file(project / "Text Database (Japanese).txt", french);
    EXPECT_TRUE(framesUntil([&] { return menuHas("French"); }));
    std::filesystem::rename(french, german);
    EXPECT_TRUE(framesUntil([&] { return menuHas("German") && !menuHas("French"); }));
    std::filesystem::remove(german);
    EXPECT_TRUE(framesUntil([&] { return !menuHas("German"); }));
    EXPECT_TRUE(menuHas("Japanese"));
}

TEST_F(EditorShellTest, SharedAlert)
{
    Start();
    Frame(2);
    EditorShell& shell = EditorShell::Get();
    ModalDialog* alert = shell.GetAlert();
    static int sChosen = -1;
    sChosen = -1;
    const AlertCallback remember = [](const AlertResult& result) { sChosen = result.button; };

    // Two alerts in one frame: only the second; a size set before ShowAlert is reset, one set after stays.
    SetAlertSize(300, 100);
    ShowAlert("First", "A", nullptr);
    ShowAlert("Second", "Go", remember);
    EXPECT_EQ("Second", alert->message);
    ASSERT_EQ(1u, alert->buttons.size());
    EXPECT_FLOAT_EQ(500.0f, alert->width);
    EXPECT_FLOAT_EQ(170.0f, alert->height);
    Frame(2);
    ImGuiWindow* window = ImGui::FindWindowByName("Alert");
    ASSERT_NE(nullptr, window);
    EXPECT_TRUE(window->Active);
    EXPECT_FLOAT_EQ(500.0f, window->Size.x);
    EXPECT_FLOAT_EQ(170.0f, window->Size.y);
    // Its one button sits at the right; choosing it closes the alert and reports button 0.
    const float right = window->Pos.x + window->Size.x - ImGui::GetStyle().WindowPadding.x;
    const float bottom = window->Pos.y + window->Size.y - ImGui::GetStyle().WindowPadding.y;
    Click(right - 10.0f, bottom - ImGui::GetFrameHeight() * 0.5f);
    EXPECT_EQ(0, sChosen);
    EXPECT_FALSE(alert->open);
    Frame();
    EXPECT_FALSE(WindowActive("Alert"));

    ShowAlert("Sized", "OK", nullptr);
    SetAlertSize(640, 200);
    Frame(2);
    EXPECT_FLOAT_EQ(640.0f, ImGui::FindWindowByName("Alert")->Size.x);

    // Run/Clear Save Data asks first: "Delete" at the right, "Cancel" left of it.
    RunMenuItem("Run/Clear Save Data");
    EXPECT_EQ("Really delete save game data for this project?", alert->message);
    EXPECT_EQ((std::vector<std::string>{"Delete", "Cancel"}), alert->buttons);
    EXPECT_EQ("This cannot be undone.", alert->detail);
    Frame(2);
    window = ImGui::FindWindowByName("Alert");
    const float cancelX = window->Pos.x + window->Size.x - ImGui::GetStyle().WindowPadding.x -
                          ModalDialog::kButtonWidth - ImGui::GetStyle().ItemSpacing.x - 8.0f;
    Click(cancelX, window->Pos.y + window->Size.y - ImGui::GetStyle().WindowPadding.y - ImGui::GetFrameHeight() * 0.5f);
    EXPECT_FALSE(alert->open) << "Cancel closes it";
}

TEST_F(EditorShellTest, InterfacePicturesComeFromTheEditorsOwnFolder)
{
    const std::filesystem::path assets = mRoot / "assets";
    std::filesystem::create_directories(assets);
    std::filesystem::create_directory_symlink(std::string(TVR_SOURCE_DIR) + "/shaders", assets / "shaders");
    std::filesystem::create_directory_symlink(std::string(TVR_SOURCE_DIR) + "/assets/ui", assets / "ui");
    mAssetFolder = assets.string();
    Start(false);
    Frame(2);
    const EditorShell& shell = EditorShell::Get();
    const int sizes[4][2] = {{96, 96}, {64, 64}, {360, 96}, {320, 200}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NE(0xFFFF, shell.images[i].handle) << i;
        EXPECT_EQ(sizes[i][0], shell.images[i].width) << i;
        EXPECT_EQ(sizes[i][1], shell.images[i].height) << i;
    }
    // The "No Project" screen shows the wordmark.
    const ImDrawList* list = ImGui::FindWindowByName("No Project")->DrawList;
    const ImTextureID logo = ImGui_BgFX::MakeTextureId(shell.images[2].handle);
    EXPECT_TRUE(std::any_of(list->CmdBuffer.begin(), list->CmdBuffer.end(),
                            [&](const ImDrawCmd& command) { return command.TextureId == logo; }));
    EXPECT_EQ(ImGui_BgFX::MakeTextureId(shell.images[0].handle), shell.GetShadowTexture());

    // Only plain names of that folder: nothing else is read, and a refusal stays one.
    for (const char* name : {"../shaders/glsl/vs_imgui.vert", "", "..", "missing.png", "ui/shadow.png"})
    {
        uint16_t handle = 0;
        int32_t width = 1;
        int32_t height = 1;
        EXPECT_FALSE(mClient->LoadInterfaceImage(name, handle, width, height)) << name;
        EXPECT_EQ(0xFFFF, handle) << name;
        EXPECT_EQ(0, width + height) << name;
    }
    // The same picture asked again is the same texture.
    uint16_t again = 0;
    int32_t width = 0;
    int32_t height = 0;
    ASSERT_TRUE(mClient->LoadInterfaceImage("logo_b.png", again, width, height));
    EXPECT_EQ(shell.images[2].handle, again);
}

// The layout file survives an editor closed before its first frame (a refused --scene): it never read the file, and
// used to replace it with an empty one, which the next start then read past its end.
TEST_F(EditorShellTest, AnEditorClosedBeforeItsFirstFrameKeepsTheLayoutFile)
{
    Start();
    Frame(2);
    Stop();
    const std::string layout = mRoot / "config/tavrel/layout.ini";
    const std::string saved = Tvr::Test::ReadWholeFile(layout);
    ASSERT_NE(std::string::npos, saved.find("[Window]"));
    Start();
    Stop();
    EXPECT_EQ(saved, Tvr::Test::ReadWholeFile(layout));
    Start();
    Frame(2);
    EXPECT_TRUE(Fixed(EditorShell::kInspector)->open);
    Stop();
    EXPECT_NE(std::string::npos, Tvr::Test::ReadWholeFile(layout).find("[Window]"));
}

namespace
{
// Yes to the unsaved-changes question; the save browser left open until the test answers it.
class LaterSaveDialogs : public HostDialogs
{
public:
    void Ask(const char*, const std::string&, Answered answer) override { answer(Answer::Yes); }
    void ChooseFile(const FileRequest&, FileAnswer answer) override { waiting = std::move(answer); }
    bool IsChoosing() const override { return waiting != nullptr; }
    FileAnswer waiting;
};
EditorClient_Windows* sClosing = nullptr;
bool SaveBeforeClosing()
{
    return sClosing->SaveSceneBeforeClosing();
}
} // namespace

// A new project, made with File > New Project (which writes an empty text database) or by a tool that writes only
// the project file: it opens with an empty default text database, and no load of one fails on the way.
TEST_F(EditorShellTest, ANewProjectLoadsItsTextDatabaseWithoutAFailure)
{
    static std::vector<std::string> lines;
    ClientCommon_Windows::SetLogSink([](const char* line) { lines.emplace_back(line); });
    EditorClient_Windows::SceneOperations operations;
    operations.newProject = &Tvr::NewProject;
    operations.saveProjectFile = &Tvr::SaveProjectFile;
    EditorClient_Windows::SetSceneOperations(operations);
    Start();
    Frame(2);
    auto owned = std::make_unique<LaterSaveDialogs>();
    LaterSaveDialogs* dialogs = owned.get();
    mClient->SetDialogs(std::move(owned));
    const std::string made = mRoot / "Fresh Game";
    const std::string bare = mRoot / "Bare Game";
    for (const std::string& folder : {made, bare})
    {
        SCOPED_TRACE(folder);
        lines.clear();
        mClient->NewProjectCommand();
        Frame(3);
        ASSERT_TRUE(dialogs->IsChoosing());
        HostDialogs::FileAnswer answer = std::move(dialogs->waiting);
        dialogs->waiting = nullptr;
        answer(folder);
        if (folder == bare)
        {
            // As a tool leaves it: the project file alone, opened again.
            std::filesystem::remove(folder + "/Text Database.txt");
            mClient->OpenProjectCommand(folder.c_str());
        }
        Frame(3);
        EXPECT_EQ(folder, mClient->GetProjectFolder());
        EXPECT_EQ(0, Tvr::GetTextDatabaseEntryCount("Default"));
        // Nothing of a new project's own files is said to have failed, nor any warning or error at all. The
        // editor's own files ("__Internal/") lie beside the program, which this test tree does not copy.
        for (const std::string& line : lines)
        {
            if (line.find("__Internal/") != std::string::npos)
            {
                continue;
            }
            std::string lower = line;
            std::transform(lower.begin(), lower.end(), lower.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            EXPECT_EQ(std::string::npos, lower.find("fail")) << line;
            EXPECT_NE(0u, line.rfind("WARNING: ", 0)) << line;
            EXPECT_NE(0u, line.rfind("ERROR: ", 0)) << line;
        }
    }
    Stop();
    EditorClient_Windows::SetSceneOperations({});
    ClientCommon_Windows::SetLogSink(nullptr);
}

// Quitting with changes to a scene never saved: Yes opens the save browser; once the scene is saved the editor
// closes, and a cancelled browser leaves it open with the changes.
TEST_F(EditorShellTest, QuittingSavesANeverSavedSceneThenCloses)
{
    Start();
    Frame(2);
    // What the editor program plugs in: the undo history's number tells unsaved changes.
    sClosing = mClient.get();
    ClientCommon_Windows::SetSaveScene(&SaveBeforeClosing);
    ClientCommon_Windows::SetCheckpointSource(&Tvr::GetCurrentCheckpointNumber);
    EditorClient_Windows::SceneOperations operations;
    operations.saveCurrentScene = &Tvr::SaveCurrentScene;
    EditorClient_Windows::SetSceneOperations(operations);
    mClient->MarkSceneSaved();
    auto owned = std::make_unique<LaterSaveDialogs>();
    LaterSaveDialogs* dialogs = owned.get();
    mClient->SetDialogs(std::move(owned));
    ASSERT_TRUE(mClient->GetScenePath().empty());
    ASSERT_NE(0u, Tvr::CreateEmptyObject());
    ASSERT_TRUE(mClient->HasUnsavedChanges());

    for (const std::string& chosen : {std::string(), mProject + "/Fresh.sne"})
    {
        SCOPED_TRACE(chosen);
        mClient->QuitCommand();
        Frame();
        ASSERT_TRUE(dialogs->IsChoosing());
        EXPECT_TRUE(mClient->IsRunning()) << "the editor waits for the browser";
        HostDialogs::FileAnswer answer = std::move(dialogs->waiting);
        dialogs->waiting = nullptr;
        answer(chosen);
        EXPECT_EQ(chosen.empty(), mClient->IsRunning());
        EXPECT_EQ(chosen.empty(), mClient->HasUnsavedChanges());
    }
    EXPECT_TRUE(std::filesystem::exists(mProject + "/Fresh.sne"));
    ClientCommon_Windows::SetSaveScene(nullptr);
    ClientCommon_Windows::SetCheckpointSource(nullptr);
    EditorClient_Windows::SetSceneOperations({});
}

namespace
{
std::vector<std::string> sAlerts;
std::vector<std::string> sLogLines;

// The editor as the program runs it, its alerts and log lines recorded and its questions answered by a
// script once it has started.
class DamagedFilesTest : public EditorShellTest
{
protected:
    void TearDown() override
    {
        EditorShellTest::TearDown();
        ClientCommon_Windows::SetLogSink(nullptr);
        ClientCommon_Windows::SetCheckpointSource(nullptr);
        EditorClient_Windows::SetSceneOperations({});
    }
    void StartRecording()
    {
        EditorClient_Windows::SceneOperations operations;
        operations.saveCurrentScene = &Tvr::SaveCurrentScene;
        operations.saveProjectFile = &Tvr::SaveProjectFile;
        operations.alert = [](const char* message) { sAlerts.emplace_back(message); };
        EditorClient_Windows::SetSceneOperations(operations);
        // What the editor program plugs in: the undo history's number tells unsaved changes.
        ClientCommon_Windows::SetCheckpointSource(&Tvr::GetCurrentCheckpointNumber);
        ClientCommon_Windows::SetLogSink([](const char* line) { sLogLines.emplace_back(line); });
        sAlerts.clear();
        sLogLines.clear();
        Start();
        auto owned = std::make_unique<AnsweringDialogs>();
        mDialogs = owned.get();
        mClient->SetDialogs(std::move(owned));
        Frame(2);
    }
    // Frames until done, within a deadline that only bounds a failure.
    bool FramesUntil(const std::function<bool()>& done)
    {
        return Tvr::Test::WaitFor(done,
                                  [this]
                                  {
                                      Frame();
                                      usleep(2000);
                                  });
    }
    static size_t AlertsNaming(const std::string& text)
    {
        return static_cast<size_t>(std::count_if(sAlerts.begin(), sAlerts.end(),
                                                 [&](const std::string& alert)
                                                 { return alert.find(text) != std::string::npos; }));
    }
    // A line at WARNING or above holding the text.
    static bool Logged(const std::string& text)
    {
        return std::any_of(sLogLines.begin(), sLogLines.end(),
                           [&](const std::string& line) {
                               return (line.rfind("WARNING: ", 0) == 0 || line.rfind("ERROR: ", 0) == 0) &&
                                      line.find(text) != std::string::npos;
                           });
    }

    AnsweringDialogs* mDialogs = nullptr;
};
} // namespace

// Text databases cut inside a character or with a flipped bit are read whole, each broken character as U+FFFD in its
// own line, said once as the project opens (the file and the line, in an alert and the log), and a save writes over
// one only when the author says so; every language's file is covered, and the whole ones ask nothing.
TEST_F(DamagedFilesTest, DamagedTextDatabasesAreSaidAndWrittenOverOnlyWhenTheUserAgrees)
{
    using Tvr::Test::ReadWholeFile;
    const std::string japanese = mProject + "/Text Database (Japanese).txt";
    const std::string english = mProject + "/Text Database.txt";
    const std::string mark = "\xEF\xBF\xBD";
    // Cut in the middle of the tagline's entry, inside its first (three-byte) character.
    std::string cut = ReadWholeFile(japanese);
    cut.resize(cut.find("Title Tagline=") + std::strlen("Title Tagline=") + 1);
    // A flipped top bit in the middle of the greeting, the tenth entry.
    std::string flipped = ReadWholeFile(english);
    const size_t flip = flipped.find("KeeperGreeting=") + 20;
    flipped[flip] ^= static_cast<char>(0x80);
    Tvr::Test::WriteWholeFile(japanese, cut);
    Tvr::Test::WriteWholeFile(english, flipped);

    StartRecording();
    const std::string japaneseDamage =
        japanese + " is damaged: line 2 holds a byte that is not UTF-8 text, read as " + mark + " (U+FFFD)";
    const std::string englishDamage =
        english + " is damaged: line 10 holds a byte that is not UTF-8 text, read as " + mark + " (U+FFFD)";
    EXPECT_EQ(1u, AlertsNaming(japaneseDamage));
    EXPECT_EQ(1u, AlertsNaming(englishDamage));
    EXPECT_EQ(2u, sAlerts.size());
    EXPECT_TRUE(Logged(japaneseDamage));
    EXPECT_TRUE(Logged(englishDamage));
    Frame(10);
    EXPECT_EQ(2u, sAlerts.size()) << "said once, not every frame";
    // The editor holds every line, the broken characters as marks, and nothing more.
    EXPECT_STREQ("\xE7\x81\xAF\xE5\x8F\xB0\xE5\xAE\x88", Tvr::GetTextDatabaseText("Japanese", "Game Title"));
    EXPECT_EQ(mark, Tvr::GetTextDatabaseText("Japanese", "Title Tagline"));
    EXPECT_FALSE(Tvr::HasTextDatabaseKey("Japanese", "Title Start"));
    std::string greeting = flipped.substr(flipped.find("KeeperGreeting=") + 15);
    greeting = greeting.substr(0, greeting.find('\n'));
    greeting.replace(5, 1, mark);
    EXPECT_EQ(greeting, Tvr::GetTextDatabaseText("Default", "KeeperGreeting"));
    EXPECT_STREQ("Will you help an old man tonight?", Tvr::GetTextDatabaseText("Default", "KeeperAsk"));
    EXPECT_EQ(21, Tvr::GetTextDatabaseEntryCount("Default"));

    // An edit of each, then a save: each damaged database asks first. No keeps the file as it is, Yes writes.
    Tvr::SetTextDatabaseText("Default", "Fresh", "New text");
    Tvr::SetTextDatabaseText("Japanese", "Fresh", "\xE6\x96\xB0");
    mDialogs->answers = {HostDialogs::Answer::No, HostDialogs::Answer::Yes};
    mClient->SaveSceneAsCommand((mProject + "/Fresh.sne").c_str());
    ASSERT_EQ(2u, mDialogs->asked.size());
    EXPECT_NE(std::string::npos, mDialogs->asked[0].find(englishDamage));
    EXPECT_NE(std::string::npos, mDialogs->asked[1].find(japaneseDamage));
    EXPECT_TRUE(std::filesystem::exists(mProject + "/Fresh.sne")) << "the scene is saved either way";
    EXPECT_EQ(flipped, ReadWholeFile(english));
    EXPECT_TRUE(Logged(english + " was not written over"));
    const std::string written = ReadWholeFile(japanese);
    EXPECT_NE(std::string::npos, written.find("Game Title=\xE7\x81\xAF\xE5\x8F\xB0\xE5\xAE\x88\n"));
    EXPECT_NE(std::string::npos, written.find("Title Tagline=" + mark + "\n")) << "what was read, and the edit";
    EXPECT_NE(std::string::npos, written.find("Fresh=\xE6\x96\xB0\n"));

    // The next save asks about the kept file again, and no more about the one written over.
    mDialogs->asked.clear();
    Tvr::SetTextDatabaseText("Default", "Later", "Later text");
    Tvr::SetTextDatabaseText("Japanese", "Later", "\xE6\x96\xB0\xE3\x81\x97");
    mDialogs->answers = {HostDialogs::Answer::No};
    // The kept file's changes are not saved: the save is not done, and the changes stay marked unsaved.
    EXPECT_EQ(2, mClient->SaveSceneCommand());
    EXPECT_TRUE(mClient->HasUnsavedChanges());
    ASSERT_EQ(1u, mDialogs->asked.size());
    EXPECT_NE(std::string::npos, mDialogs->asked[0].find(englishDamage));
    EXPECT_EQ(flipped, ReadWholeFile(english));
    EXPECT_NE(std::string::npos, ReadWholeFile(japanese).find("Later=\xE6\x96\xB0\xE3\x81\x97\n"));

    // A save while questions are held back, as during a tool call of the MCP server: the author at the window
    // is not asked (a Yes ready or not), the file is kept, the log says why, and the refusal is kept for the
    // call's answer.
    mDialogs->asked.clear();
    mDialogs->answers = {HostDialogs::Answer::Yes};
    Tvr::SetTextDatabaseText("Default", "Unattended", "Tool text");
    Tvr::HoldBackDamagedFileQuestions(true);
    Tvr::TakeDamagedFileRefusals();
    mClient->SaveSceneCommand();
    Tvr::HoldBackDamagedFileQuestions(false);
    EXPECT_TRUE(mDialogs->asked.empty());
    EXPECT_EQ(flipped, ReadWholeFile(english));
    EXPECT_TRUE(Logged(englishDamage + ": it was not written over, as no one was there to agree"));
    EXPECT_EQ(std::vector<std::string>{englishDamage}, Tvr::TakeDamagedFileRefusals());
}

// Damage found while the project opens at start-up, from the command line or as the last project, before the
// program has given the client its alert: said all the same, in the one alert the first frame shows, as a later
// open says it.
TEST_F(DamagedFilesTest, DamageReadAtStartUpIsSaidInTheAlert)
{
    using Tvr::Test::ReadWholeFile;
    const std::string english = mProject + "/Text Database.txt";
    std::string text = ReadWholeFile(english);
    text.replace(text.find("short tale") + 7, 1, "\xE9");
    Tvr::Test::WriteWholeFile(english, text);
    const std::string said = english + " is damaged: line 2 holds a byte that is not UTF-8 text";
    for (const bool lastProject : {false, true})
    {
        SCOPED_TRACE(lastProject ? "the last project" : "the command line's project");
        sLogLines.clear();
        ClientCommon_Windows::SetLogSink([](const char* line) { sLogLines.emplace_back(line); });
        // As the program does it: the client starts (and opens the project), then gets its alert.
        Start(!lastProject, 1280, 720, lastProject);
        EXPECT_EQ(mProject, mClient->GetProjectFolder());
        EditorClient_Windows::SceneOperations operations;
        operations.alert = &TellInAlert;
        EditorClient_Windows::SetSceneOperations(operations);
        Frame(2);
        ModalDialog* alert = EditorShell::Get().GetAlert();
        ASSERT_NE(nullptr, alert);
        EXPECT_TRUE(alert->open);
        EXPECT_NE(std::string::npos, (alert->message + alert->detail).find(said)) << alert->message;
        EXPECT_TRUE(Logged(said));
        EXPECT_STREQ("A short t\xEF\xBF\xBDle of the sea at night",
                     Tvr::GetTextDatabaseText("Default", "Title Tagline"));
        EditorClient_Windows::SetSceneOperations({});
        Stop();
    }
}

// A preferences file with one changed bit (the Project pane's open flag) is not used: the editor says so and
// starts with every pane as it is by default, the Project pane and the Objects tab among them.
TEST_F(DamagedFilesTest, AChangedBitInThePreferencesIsSaidAndThePanesAreTheDefaultOnes)
{
    Start();
    Frame(3);
    ASSERT_TRUE(Fixed(EditorShell::kProject)->open);
    ASSERT_TRUE(Fixed(EditorShell::kObjects)->open);
    Stop();
    const std::string prefs = mRoot / "config/tavrel/tavrel.prefs";
    std::string bytes = Tvr::Test::ReadWholeFile(prefs);
    ASSERT_FALSE(bytes.empty());
    auto* copy = new unsigned char[bytes.size()];
    std::memcpy(copy, bytes.data(), bytes.size());
    Tvr::Archive archive;
    ASSERT_TRUE(archive.DecodeBuffer(copy, bytes.size()));
    const int flag = archive.FindEntryIndex(Tvr::MakeTypeID("PROJ"), 0);
    ASSERT_GE(flag, 0);
    bytes[static_cast<const unsigned char*>(archive.Get(flag)) - copy] ^= 0x01;
    Tvr::Test::WriteWholeFile(prefs, bytes);

    sLogLines.clear();
    ClientCommon_Windows::SetLogSink([](const char* line) { sLogLines.emplace_back(line); });
    Start();
    Frame(3);
    EXPECT_TRUE(Fixed(EditorShell::kProject)->open);
    EXPECT_TRUE(Fixed(EditorShell::kObjects)->open);
    const std::string said =
        "The editor's preferences file is damaged and was not used (its bytes are kept in " + prefs + ".damaged)";
    ModalDialog* alert = EditorShell::Get().GetAlert();
    EXPECT_TRUE(alert->open);
    EXPECT_NE(std::string::npos, (alert->message + alert->detail).find(said)) << alert->message;
    EXPECT_TRUE(Logged(said));
}

// A flipbook cut short, with a flipped byte or of an unknown version is said once with the frames read when a
// scene showing it opens, and a whole one is not; a build that would write over a damaged one asks first.
TEST_F(DamagedFilesTest, DamagedFlipbooksAreSaidAndABuildWritesOverOneOnlyWhenTheUserAgrees)
{
    using Tvr::Test::ReadWholeFile;
    const std::string flipbook = mProject + "/waves.flip";
    const std::string whole = ReadWholeFile(flipbook);
    ASSERT_GT(whole.size(), 1000u);
    std::string flipped = whole;
    flipped[whole.size() * 2 / 3] ^= 0x10;
    std::string version = whole;
    version[4] = 2;
    struct Row
    {
        const char* name;
        std::string bytes;
        // -1: whole, no alert.
        int32_t framesRead;
    };
    const Row rows[] = {
        {"whole", whole, -1},
        {"cut in the middle of an entry", whole.substr(0, whole.size() / 2), -2},
        {"a flipped byte", flipped, -2},
        {"an unknown version", version, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Tvr::Test::WriteWholeFile(flipbook, row.bytes);
        StartRecording();
        ASSERT_TRUE(mClient->OpenSceneCommand((mProject + "/Shore.sne").c_str(), true));
        ASSERT_TRUE(FramesUntil([] { return Tvr::GetFlipbookCompression("waves.flip") >= 0.0f; }));
        Frame(2);
        const std::string said = flipbook + " is damaged; only its first ";
        if (row.framesRead == -1)
        {
            EXPECT_TRUE(sAlerts.empty()) << sAlerts.front();
            Stop();
            continue;
        }
        ASSERT_EQ(1u, sAlerts.size());
        EXPECT_NE(std::string::npos, sAlerts[0].find(said));
        EXPECT_NE(std::string::npos, sAlerts[0].find(" frames were read"));
        if (row.framesRead >= 0)
        {
            EXPECT_NE(std::string::npos, sAlerts[0].find(said + std::to_string(row.framesRead) + " frames"));
        }
        EXPECT_TRUE(Logged(said));
        Stop();
    }

    // Pictures in a folder named like the damaged flipbook build "waves.flip": refused, the file stays; agreed,
    // the build replaces it.
    Tvr::Test::WriteWholeFile(flipbook, flipped);
    std::filesystem::create_directory(mProject + "/waves");
    const std::vector<std::string> pictures = {mProject + "/waves/a.png", mProject + "/waves/b.png"};
    for (const std::string& picture : pictures)
    {
        std::filesystem::copy_file(mProject + "/button.png", picture);
    }
    const char* paths[] = {pictures[0].c_str(), pictures[1].c_str()};
    StartRecording();
    ASSERT_TRUE(mClient->OpenSceneCommand((mProject + "/Shore.sne").c_str(), true));
    ASSERT_TRUE(FramesUntil([] { return Tvr::GetFlipbookCompression("waves.flip") >= 0.0f; }));
    ASSERT_EQ(1u, sAlerts.size());
    mDialogs->answers = {HostDialogs::Answer::No};
    Tvr::BuildFlipbookFromImages(paths, 2, 0.7f);
    ASSERT_TRUE(FramesUntil([this] { return !mDialogs->asked.empty(); }));
    EXPECT_NE(std::string::npos, mDialogs->asked[0].find(flipbook + " is damaged; only its first "));
    EXPECT_EQ(flipped, ReadWholeFile(flipbook));
    mDialogs->answers = {HostDialogs::Answer::Yes};
    Tvr::BuildFlipbookFromImages(paths, 2, 0.7f);
    ASSERT_TRUE(FramesUntil([this] { return mDialogs->asked.size() == 2; }));
    EXPECT_NE(flipped, ReadWholeFile(flipbook));
}

namespace
{
// The editor with everything the program plugs in for saving and for the question before closing.
class ProjectEditsTest : public DamagedFilesTest
{
protected:
    void TearDown() override
    {
        DamagedFilesTest::TearDown();
        ClientCommon_Windows::SetSaveScene(nullptr);
    }
    void StartEditing()
    {
        StartRecording();
        EditorClient_Windows::SceneOperations operations;
        operations.saveCurrentScene = &Tvr::SaveCurrentScene;
        operations.saveProjectFile = &Tvr::SaveProjectFile;
        operations.projectDataUnsaved = &Tvr::ProjectDataDiffersFromFiles;
        operations.alert = [](const char* message) { sAlerts.emplace_back(message); };
        EditorClient_Windows::SetSceneOperations(operations);
        sClosing = mClient.get();
        ClientCommon_Windows::SetSaveScene(&SaveBeforeClosing);
    }
    // Another scene, opened as a double click in the Project pane opens it, the unsaved-changes question
    // answered No: the open scene's edits are thrown away.
    void OpenDiscarding(const char* scene)
    {
        mDialogs->asked.clear();
        mDialogs->answers = {HostDialogs::Answer::No};
        EXPECT_TRUE(EditorShell::Get().OpenScene((mProject + "/" + scene).c_str(), false));
        ASSERT_EQ(1u, mDialogs->asked.size()) << scene;
        EXPECT_NE(std::string::npos, mDialogs->asked[0].find(" before closing?"));
        EXPECT_EQ(scene, mClient->GetScenePath());
        Frame();
    }
};
} // namespace

// Edits of the project's own data (a text database, the project file's lists and achievements) outlive the scene
// they were made in when its changes are thrown away: File > Save writes them, and Exit asks about them and writes
// them on Yes. A scene's own edits thrown away leave nothing to ask about.
TEST_F(ProjectEditsTest, ProjectEditsSurviveAThrownAwaySceneUntilSaved)
{
    using Tvr::Test::ReadWholeFile;
    const std::string texts = mProject + "/Text Database.txt";
    const std::string project = mProject + "/sample-game.tvp";

    StartEditing();
    ASSERT_NE(0u, Tvr::CreateEmptyObject());
    ASSERT_TRUE(mClient->HasUnsavedChanges());
    OpenDiscarding("Title.sne");
    EXPECT_FALSE(mClient->HasUnsavedChanges()) << "only the thrown-away scene had edits";
    mDialogs->asked.clear();
    RunMenuItem("File/Exit");
    EXPECT_TRUE(mDialogs->asked.empty());
    EXPECT_FALSE(mClient->IsRunning());
    Stop();

    struct Kind
    {
        const char* what;
        std::string file;
        void (*edit)(const char* name);
    };
    const Kind kinds[] = {
        {"text database comment", texts,
         [](const char* name) { Tvr::SetTextDatabaseComment("Default", "Title Start", name); }},
        {"project list", project, [](const char* name) { Tvr::CreateList(name, 1, 0); }},
        {"achievement", project, [](const char* name) { Tvr::CreateAchievement(name); }},
    };
    for (const Kind& kind : kinds)
    {
        SCOPED_TRACE(kind.what);
        const std::string saved = std::string("Saved ") + kind.what;
        const std::string asked = std::string("Asked ") + kind.what;
        ASSERT_EQ(std::string::npos, ReadWholeFile(kind.file).find(saved));
        StartEditing();
        ASSERT_TRUE(mClient->GetScenePath().empty()) << "an Untitled Scene";
        kind.edit(saved.c_str());
        OpenDiscarding("Title.sne");
        EXPECT_TRUE(mClient->HasUnsavedChanges());
        EXPECT_EQ("Title.sne*", mClient->GetWindowTitle());
        RunMenuItem("File/Save...");
        EXPECT_NE(std::string::npos, ReadWholeFile(kind.file).find(saved));
        EXPECT_FALSE(mClient->HasUnsavedChanges()) << "all written";

        // Again, then Exit: asked, and Yes writes the edit before the editor closes.
        kind.edit(asked.c_str());
        OpenDiscarding("Lighthouse.sne");
        const std::string before = ReadWholeFile(kind.file);
        mDialogs->asked.clear();
        mDialogs->answers = {HostDialogs::Answer::Yes};
        RunMenuItem("File/Exit");
        EXPECT_EQ(std::vector<std::string>{"Save changes to Lighthouse.sne before quitting?"}, mDialogs->asked);
        EXPECT_FALSE(mClient->IsRunning());
        const std::string after = ReadWholeFile(kind.file);
        EXPECT_EQ(std::string::npos, before.find(asked));
        EXPECT_NE(std::string::npos, after.find(asked));
        Stop();
    }
}

// File > Save As writes the project file with the scene, as File > Save does: a project list made since the last
// save is in it, and nothing is left unsaved.
TEST_F(ProjectEditsTest, SaveAsWritesTheProjectFileWithTheScene)
{
    using Tvr::Test::ReadWholeFile;
    const std::string project = mProject + "/sample-game.tvp";
    StartEditing();
    ASSERT_TRUE(mClient->OpenSceneCommand((mProject + "/Title.sne").c_str(), true));
    Tvr::CreateList("Saved As Project List", 1, 0);
    ASSERT_EQ(std::string::npos, ReadWholeFile(project).find("Saved As Project List"));
    mDialogs->files = {mProject + "/Title Copy.sne"};
    RunMenuItem("File/Save As...");
    Frame(2);
    EXPECT_TRUE(mDialogs->files.empty()) << "the file dialog was asked";
    EXPECT_TRUE(std::filesystem::exists(mProject + "/Title Copy.sne"));
    EXPECT_EQ("Title Copy.sne", mClient->GetScenePath());
    EXPECT_NE(std::string::npos, ReadWholeFile(project).find("Saved As Project List"));
    EXPECT_FALSE(mClient->HasUnsavedChanges()) << "all written";
}

// The folder watch reports the editor's own save of a text database some frames later; what the author typed
// meanwhile is newer than the file and stays (reloading the file would drop it), and the next save writes it.
TEST_F(ProjectEditsTest, AnEditTypedAfterASaveOutlivesTheWatchsReportOfThatSave)
{
    using Tvr::Test::ReadWholeFile;
    const std::string texts = mProject + "/Text Database.txt";
    StartEditing();
    ASSERT_TRUE(mClient->OpenSceneCommand((mProject + "/Title.sne").c_str(), true));
    Tvr::SetTextDatabaseComment("Default", "Title Start", "first note");
    RunMenuItem("File/Save...");
    ASSERT_NE(std::string::npos, ReadWholeFile(texts).find("first note"));
    Tvr::SetTextDatabaseComment("Default", "Title Start", "second note");
    ASSERT_TRUE(FramesUntil(
        [&]
        {
            return std::any_of(sLogLines.begin(), sLogLines.end(),
                               [&](const std::string& line)
                               { return line.find("Modified: " + texts) != std::string::npos; });
        }));
    Frame(2);
    EXPECT_STREQ("second note", Tvr::GetTextDatabaseComment("Default", "Title Start"));
    EXPECT_TRUE(mClient->HasUnsavedChanges());
    RunMenuItem("File/Save...");
    EXPECT_NE(std::string::npos, ReadWholeFile(texts).find("second note"));
}
