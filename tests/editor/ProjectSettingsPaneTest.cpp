// The Project Settings pane with its embedded Controller Setup and Achievements contents, and the Network
// and About panes, in the editor's own frame on a copy of the sample game, driven by simulated input: each
// edit reaches the project (and the saved project file), values out of range are not stored.
#include "editor/panes/ProjectSettingsPane.h"
#include "editor/panes/AboutPane.h"
#include "editor/panes/NetworkPane.h"
#include "editor/undo/UndoProject.h"
#include "engine/app/AppRoot.h"
#include "engine/core/Archive.h"
#include "engine/core/ObjectTracker.h"
#include "engine/network/SessionManager.h"
#include "engine/setup/AppRootSetup.h"
#include "engine/setup/HostInterface.h"
#include "tests/editor/PaneFixture.h"
#include "tests/support/WaitFor.h"

#include <fstream>
#include <sstream>

using namespace ShellTest;

namespace
{
constexpr int kEnter = 0x0D;
constexpr int kKeyA = 0x41;

class ProjectSettingsPaneTest : public PaneFixture
{
protected:
    void SetUp() override
    {
        PaneFixture::SetUp();
        // As the editor program plugs it in: the project file is written where the project was read.
        EditorClient_Windows::SceneOperations operations;
        operations.saveProjectFile = &Tvr::SaveProjectFile;
        EditorClient_Windows::SetSceneOperations(operations);
        StartEditor();
    }
    void TearDown() override
    {
        NetworkPane::sAddressQuery = nullptr;
        PaneFixture::TearDown();
    }
    ProjectSettingsPane& Settings() { return *static_cast<ProjectSettingsPane*>(Fixed(EditorShell::kProjectSettings)); }
    NetworkPane& Network() { return *static_cast<NetworkPane*>(Fixed(EditorShell::kNetwork)); }
    // The window's pictures take in its rounded corners, so it is put where the dock space behind the corners
    // is the tab bars and panes, not the stage's changing picture.
    void ToWorkCorner(const char* title)
    {
        ImGui::SetWindowPos(title, ImGui::GetMainViewport()->WorkPos);
        Frame(2);
    }
    void OpenSection(const char* name)
    {
        EditorShell::Get().OpenAndFocus(EditorShell::kProjectSettings);
        Frame(3);
        ToWorkCorner("Project Settings");
        ClickOn(Settings().drawn, name);
        Frame(2);
    }
    void ClickOn(const DrawnItems& items, const std::string& name)
    {
        float x = -1, y = -1;
        ASSERT_TRUE(items.FindCentre(name, x, y)) << name;
        Click(x, y);
    }
    // Clicks into the field, selects what it holds and types the text over it.
    void TypeInto(const DrawnItems& items, const std::string& name, const char* text, bool enter = true)
    {
        ClickOn(items, name);
        Chord({kControl}, kKeyA);
        TypeText(text);
        if (enter)
        {
            Key(kEnter, true);
            Key(kEnter, false);
        }
        Frame();
    }
    std::string SavedProject() const
    {
        std::ifstream file(mProject + "/sample-game.tvp", std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    // The saved project file's screen record: width, height, origin location, resize behaviour.
    std::vector<int32_t> SavedScreen() const
    {
        const std::string bytes = SavedProject();
        auto* data = new unsigned char[bytes.size()];
        std::copy(bytes.begin(), bytes.end(), data);
        Tvr::Handle<Tvr::Archive> archive(Tvr::ObjectTracker::CreateObject<Tvr::Archive>(0));
        std::vector<int32_t> screen(4, -1);
        if (archive->DecodeBuffer(data, bytes.size()))
        {
            const int index = archive->FindEntryIndex(Tvr::MakeTypeID("SCRN"), 0);
            for (size_t i = 0; i < screen.size(); ++i)
            {
                archive->ReadValue(index, screen[i], 4 * i);
            }
        }
        return screen;
    }
    // Opens the list of the combo drawn with the id and clicks its row.
    void ChooseRow(const DrawnItems& items, const std::string& id, int row)
    {
        ClickOn(items, id);
        Frame();
        ImGuiWindow* popup = ImGui::FindWindowByName("##TvrCombo_00");
        ASSERT_NE(nullptr, popup) << id;
        const float rowHeight = ImGui::GetFontSize() + ImGui::GetStyle().ItemSpacing.y;
        Click(popup->Pos.x + 30.0f, popup->Pos.y + ImGui::GetStyle().WindowPadding.y - popup->Scroll.y +
                                        rowHeight * (static_cast<float>(row) + 0.5f));
        Frame(2);
    }
    static std::string Title()
    {
        const Tvr::ProjectInfo info = Tvr::GetProjectInfo();
        return info.title != nullptr ? info.title : "";
    }
};
} // namespace

// The title typed in "General" reaches the project and, once the edit ends, the saved project file, as one
// undo step; a stage side of 0 (or past the largest render target) is not stored, a plain size is.
TEST_F(ProjectSettingsPaneTest, GeneralEditsReachTheSavedProjectAndRefuseStageSizesOutOfRange)
{
    OpenSection("General");
    TypeInto(Settings().drawn, "##pset_title", "Harbour Lights");
    EXPECT_EQ("Harbour Lights", Title());
    EXPECT_NE(std::string::npos, SavedProject().find("Harbour Lights"));
    Tvr::PerformUndo();
    Frame();
    EXPECT_NE("Harbour Lights", Title());

    int width = 0, height = 0;
    GetViewportSize(&width, &height);
    TypeInto(Settings().drawn, "##pset_wPixels", "0");
    TypeInto(Settings().drawn, "##pset_hPixels", "99999");
    int afterWidth = 0, afterHeight = 0;
    GetViewportSize(&afterWidth, &afterHeight);
    EXPECT_EQ(width, afterWidth);
    EXPECT_EQ(height, afterHeight);
    TypeInto(Settings().drawn, "##pset_wPixels", "640");
    GetViewportSize(&afterWidth, &afterHeight);
    EXPECT_EQ(640, afterWidth);
    EXPECT_EQ(height, afterHeight);
    EXPECT_TRUE(PaneMatchesGolden("Project Settings", "project-settings-general"));
}

// "Origin Location" and "Resize Behavior" chosen from their lists: each lands in its own field of the project
// and of the saved file's screen record, and the other keeps its value.
TEST_F(ProjectSettingsPaneTest, OriginAndResizeChoicesAreSavedEachInItsOwnPlace)
{
    OpenSection("General");
    const Tvr::ProjectInfo before = Tvr::GetProjectInfo();
    const int origin = before.originLocation == 0 ? 1 : 0;
    const int resize = before.resizeBehaviour == 3 ? 2 : 3;

    ChooseRow(Settings().drawn, "##pset_oLocation", origin);
    EXPECT_EQ(origin, static_cast<int>(Tvr::GetProjectInfo().originLocation));
    EXPECT_EQ(before.resizeBehaviour, Tvr::GetProjectInfo().resizeBehaviour);
    std::vector<int32_t> screen = SavedScreen();
    EXPECT_EQ(origin, screen[2]);
    EXPECT_EQ(static_cast<int32_t>(before.resizeBehaviour), screen[3]);

    ChooseRow(Settings().drawn, "##pset_resizeBehav", resize);
    EXPECT_EQ(origin, static_cast<int>(Tvr::GetProjectInfo().originLocation));
    EXPECT_EQ(resize, static_cast<int>(Tvr::GetProjectInfo().resizeBehaviour));
    screen = SavedScreen();
    EXPECT_EQ(origin, screen[2]);
    EXPECT_EQ(resize, screen[3]);
}

// Grid Units of 0 would draw the grid without end: typed into the pane it is not stored (nor saved), while a
// plain number is.
TEST_F(ProjectSettingsPaneTest, GridUnitsOfZeroAreRefused)
{
    OpenSection("General");
    const uint32_t grid = Tvr::GetProjectInfo().gridUnits;
    ASSERT_GE(grid, 1u);
    TypeInto(Settings().drawn, "##pset_grUnits", "0");
    EXPECT_EQ(grid, Tvr::GetProjectInfo().gridUnits);
    const uint32_t other = grid == 24 ? 25 : 24;
    TypeInto(Settings().drawn, "##pset_grUnits", std::to_string(other).c_str());
    EXPECT_EQ(other, Tvr::GetProjectInfo().gridUnits);
}

// The first clock is the game's own: its fields are disabled and it has no delete button. A clock typed into
// the blank row is added with a time scale of 1 and saved; its delete button removes it.
TEST_F(ProjectSettingsPaneTest, ClocksAreAddedAndDeletedButTheFirstStays)
{
    OpenSection("Clocks");
    const int32_t before = Tvr::GetClockCount();
    ASSERT_GE(before, 1);
    const std::string first = Tvr::GetClockName(0);
    TypeInto(Settings().drawn, "##_clockName_0", "Renamed");
    EXPECT_EQ(first, Tvr::GetClockName(0));
    float x = 0, y = 0;
    EXPECT_FALSE(Settings().drawn.FindCentre("##_delete_0", x, y));

    TypeInto(Settings().drawn, "##_clock_blank", "Slow Motion");
    ASSERT_EQ(before + 1, Tvr::GetClockCount());
    EXPECT_STREQ("Slow Motion", Tvr::GetClockName(before));
    EXPECT_FLOAT_EQ(1.0f, Tvr::GetClockTimeScale(before));
    EXPECT_NE(std::string::npos, SavedProject().find("Slow Motion"));
    // Undo writes no file of its own: the project as a save writes it now.
    const auto saved = [this]
    {
        EXPECT_TRUE(Tvr::SaveProjectFile((mProject + "/sample-game.tvp").c_str()));
        return SavedProject();
    };
    const std::string withClock = saved();
    ClickOn(Settings().drawn, "##_delete_" + std::to_string(before));
    Frame();
    EXPECT_EQ(before, Tvr::GetClockCount());
    const std::string withoutClock = saved();
    // The deletion and the addition are a step each: undone, the project file is as it was saved.
    Tvr::PerformUndo();
    Frame();
    EXPECT_TRUE(withClock == saved());
    Tvr::PerformUndo();
    Frame();
    EXPECT_EQ(before, Tvr::GetClockCount());
    EXPECT_EQ(std::string::npos, saved().find("Slow Motion"));
    Tvr::PerformRedo();
    Tvr::PerformRedo();
    Frame();
    EXPECT_TRUE(withoutClock == saved());
}

// The MCP port field stores only ports: 0 and 70000 are kept in the field (the addresses show them) but not
// in the project; 8123 is stored.
TEST_F(ProjectSettingsPaneTest, McpPortStoresOnlyPorts)
{
    OpenSection("MCP Server");
    const uint32_t port = Tvr::GetMcpServerPort();
    for (const char* typed : {"0", "70000"})
    {
        TypeInto(Settings().drawn, "##mcp_port", typed);
        EXPECT_EQ(std::atoi(typed), Settings().GetPortField()) << typed;
        EXPECT_EQ(port, Tvr::GetMcpServerPort()) << typed;
    }
    TypeInto(Settings().drawn, "##mcp_port", "8123");
    EXPECT_EQ(8123u, Tvr::GetMcpServerPort());
}

// Achievements: "Add Achievement" makes "New Achievement 1" and saves; its name is typed in place; the
// delete button removes it and saves at once.
TEST_F(ProjectSettingsPaneTest, AchievementsAreAddedRenamedAndDeletedWithSaves)
{
    OpenSection("Achievements");
    AchievementsPane& pane = Settings().achievements;
    const int32_t before = Tvr::GetAchievementCount();
    ClickOn(pane.drawn, "Add Achievement");
    Frame();
    ASSERT_EQ(before + 1, Tvr::GetAchievementCount());
    const uint64_t id = Tvr::GetAchievementId(before);
    EXPECT_STREQ(("New Achievement " + std::to_string(before + 1)).c_str(), Tvr::GetAchievementName(id));
    EXPECT_NE(std::string::npos, SavedProject().find("New Achievement"));
    TypeInto(pane.drawn, "##pset_title_" + std::to_string(before), "Lamp Lit");
    EXPECT_STREQ("Lamp Lit", Tvr::GetAchievementName(id));
    EXPECT_NE(std::string::npos, SavedProject().find("Lamp Lit"));
    EXPECT_TRUE(PaneMatchesGolden("Project Settings", "project-settings-achievements"));
    ClickOn(pane.drawn, "X##" + std::to_string(before));
    Frame();
    EXPECT_EQ(before, Tvr::GetAchievementCount());
    EXPECT_EQ(std::string::npos, SavedProject().find("Lamp Lit"));
}

// "Add Virtual Button" makes "Untitled Button" and gives its name field the keyboard at once; the combos'
// previews name one entry, say "Multiple" for more and "None" for none, and keys past bit 31 keep their bits.
TEST_F(ProjectSettingsPaneTest, VirtualButtonsTakeTheFocusAndTheirSetsShowTheirEntries)
{
    OpenSection("Controller");
    ControllerSetupPane& pane = Settings().controllerSetup;
    const int32_t before = Tvr::GetVirtualButtonCount();
    ClickOn(pane.drawn, "Add Virtual Button");
    Frame(2);
    ASSERT_EQ(before + 1, Tvr::GetVirtualButtonCount());
    const uint64_t id = Tvr::GetVirtualButtonId(before);
    const char* name = nullptr;
    int32_t controller = -1;
    bool all = true;
    Tvr::GetVirtualButtonDefinition(id, name, controller, all);
    EXPECT_STREQ("Untitled Button", name);
    // Typed without a click: the new name field has the keyboard.
    ImGuiContext& g = *ImGui::GetCurrentContext();
    EXPECT_NE(0u, ImGui::GetActiveID());
    EXPECT_EQ(g.InputTextState.ID, ImGui::GetActiveID());
    EXPECT_STREQ("Untitled Button", g.InputTextState.InitialTextA.Data);
    TypeText("Jump");
    Tvr::GetVirtualButtonDefinition(id, name, controller, all);
    EXPECT_STREQ("Jump", name);

    const char* const* keys = ControllerSetupPane::KeyNames();
    const int32_t count = ControllerSetupPane::kKeyCount;
    const uint64_t space = uint64_t{1} << 44;
    const uint64_t escape = uint64_t{1} << 58;
    EXPECT_STREQ("None", ControllerSetupPane::SetPreview(0, keys, count));
    EXPECT_STREQ("Space", ControllerSetupPane::SetPreview(space, keys, count));
    EXPECT_STREQ("Multiple", ControllerSetupPane::SetPreview(space | escape, keys, count));
    EXPECT_STREQ("6", ControllerSetupPane::SetPreview(uint64_t{1} << 32, keys, count));
    EXPECT_STREQ("Backspace", ControllerSetupPane::SetPreview(uint64_t{1} << 59, keys, count));
    Tvr::SetVirtualButtonInputs(id, 0, (uint64_t{1} << 32) | (uint64_t{1} << 59), 0);
    uint64_t buttons = 0, storedKeys = 0, mouse = 0;
    Tvr::GetVirtualButtonInputs(id, buttons, storedKeys, mouse);
    EXPECT_EQ((uint64_t{1} << 32) | (uint64_t{1} << 59), storedKeys);
    // The field let go, so that no caret blinks in the picture.
    Key(kEnter, true);
    Key(kEnter, false);
    EXPECT_TRUE(PaneMatchesGolden("Project Settings", "project-settings-controller"));

    // The axes' tab adds axes the same way.
    ClickOn(pane.drawn, "Axes");
    Frame();
    EXPECT_EQ(0, pane.currentTab);
    const int32_t axes = Tvr::GetVirtualAxisCount();
    ClickOn(pane.drawn, "Add Virtual Axis");
    Frame(2);
    ASSERT_EQ(axes + 1, Tvr::GetVirtualAxisCount());
    TypeText("Steer");
    const char* axisName = nullptr;
    bool flag = false;
    uint64_t axisBits = 0;
    Tvr::GetVirtualAxisDefinition(Tvr::GetVirtualAxisId(axes), axisName, controller, flag, axisBits);
    EXPECT_STREQ("Steer", axisName);
}

TEST(NetworkAddresses, LoopbackAndLinkLocalAreLeftOutAndTheRestSorted)
{
    std::vector<std::string> list = {"192.168.1.20", "127.0.0.1", "10.0.0.5", "169.254.3.4", "10.0.0.50"};
    NetworkPane::KeepShareable(list);
    EXPECT_EQ((std::vector<std::string>{"10.0.0.5", "10.0.0.50", "192.168.1.20"}), list);
}

// "Connect over LAN" lists the addresses (none left on a machine with only loopback and link-local ones),
// stores every keystroke of the peer address and shows one stored elsewhere; the status follows player 0's
// session as it hosts and as it joins the session a second player hosts.
TEST_F(ProjectSettingsPaneTest, NetworkPaneKeepsThePeerAndShowsTheSession)
{
    NetworkPane::sAddressQuery = [] { return std::vector<std::string>{"127.0.0.1", "169.254.10.1"}; };
    Tvr::SetMultiplayerTestMode(1);
    EditorShell::Get().OpenAndFocus(EditorShell::kNetwork);
    Network().lastRefresh = -10.0;
    Frame(3);
    ToWorkCorner("Network");
    EXPECT_TRUE(Network().addresses.empty());
    EXPECT_TRUE(PaneMatchesGolden("Network", "network-pane"));

    ImGuiWindow* window = Window("Network");
    ASSERT_NE(nullptr, window);
    const ImGuiID field = window->GetID("##peerEndpoint");
    // The field is the last text field: found by a click on the line under its caption.
    float y = -1;
    for (float probe = window->Pos.y + 20.0f; probe < window->Pos.y + window->Size.y && y < 0; probe += 4.0f)
    {
        Click(window->Pos.x + 60.0f, probe);
        if (ImGui::GetActiveID() == field)
        {
            y = probe;
        }
    }
    ASSERT_GE(y, 0.0f);
    TypeText("10.0.0.7:");
    EXPECT_STREQ("10.0.0.7:", Tvr::GetEditorPlaytestPeerEndpoint());
    TypeText("27015");
    EXPECT_STREQ("10.0.0.7:27015", Tvr::GetEditorPlaytestPeerEndpoint());
    Click(window->Pos.x + window->Size.x - 10.0f, window->Pos.y + window->Size.y - 10.0f);
    Tvr::SetEditorPlaytestPeerEndpoint("192.168.1.20:4000");
    Frame(2);
    EXPECT_EQ("192.168.1.20:4000", Network().peerEndpoint);

    // Local instances: the session runs on the editor's loopback bus between player 0 and player 2.
    Tvr::SetMultiplayerTestMode(0);
    EditorShell::Get().StartPlayMode();
    EditorShell::Get().StartAdditionalPlayer();
    Frame(3);
    ASSERT_TRUE(Tvr::IsPlayerInstanceRunning(1));
    Tvr::Handle<Tvr::SessionManager> first = Tvr::GetEditorPlayerRoot(false, 0)->GetSessionManager();
    Tvr::Handle<Tvr::SessionManager> second = Tvr::GetEditorPlayerRoot(false, 1)->GetSessionManager();
    EXPECT_EQ(0, Tvr::GetPlayerSessionStatus());
    ASSERT_TRUE(first->Host(31880));
    Frame();
    EXPECT_EQ(1, Network().shownStatus);
    first->EndSession();
    ASSERT_TRUE(second->Host(31881));
    ASSERT_TRUE(first->Join("31881"));
    Tvr::Test::WaitFor([this] { return Network().shownStatus == 2; }, [this] { Frame(); });
    EXPECT_EQ(2, Network().shownStatus);
    first = Tvr::Handle<Tvr::SessionManager>();
    second = Tvr::Handle<Tvr::SessionManager>();
}

// The About window: the name, the version and the copyright line; the licence list opens under it and each
// package's row reads the copyright file the system has.
TEST_F(ProjectSettingsPaneTest, AboutShowsTheVersionAndTheLicences)
{
    auto& about = *static_cast<AboutPane*>(Fixed(EditorShell::kAbout));
    about.open = true;
    Frame(3);
    EXPECT_TRUE(WindowActive("About Tavrel"));
    EXPECT_EQ("\xC2\xA9 2026 ", AboutPane::CopyrightLine(2026));
    EXPECT_EQ("\xC2\xA9 2026-2031 ", AboutPane::CopyrightLine(2031));
    EXPECT_NE(std::string::npos, AboutPane::ReadCopyrightFile("zlib1g").find("Copyright"));
    EXPECT_EQ("", AboutPane::ReadCopyrightFile("no-such-package"));
    about.showLicences = true;
    Frame(2);
    ImGuiWindow* window = Window("About Tavrel");
    ASSERT_NE(nullptr, window);
    EXPECT_FLOAT_EQ(480.0f, window->Size.y);
    about.showLicences = false;
    about.shownYear = 2027;
    Frame(2);
    EXPECT_TRUE(PaneMatchesGolden("About Tavrel", "about-pane"));
    about.open = false;
    Frame(2);
    EXPECT_FALSE(WindowActive("About Tavrel"));
}

// A controller number out of range (5, as an older or hand-edited project may hold) draws as "1"; choosing
// "2" in the combo stores 1.
TEST_F(ProjectSettingsPaneTest, AControllerOutOfRangeShowsAsTheFirstAndAChoiceStoresItsIndex)
{
    const uint64_t id = Tvr::CreateVirtualButton();
    ASSERT_NE(0u, id);
    Tvr::SetVirtualButtonDefinition(id, "Fire", 5, false);
    OpenSection("Controller");
    const int32_t index = Tvr::GetVirtualButtonCount() - 1;
    ClickOn(Settings().controllerSetup.drawn, "##pset_type_" + std::to_string(index));
    Frame();
    ImGuiWindow* popup = ImGui::FindWindowByName("##TvrCombo_00");
    ASSERT_NE(nullptr, popup);
    const float rowHeight = ImGui::GetFontSize() + ImGui::GetStyle().ItemSpacing.y;
    Click(popup->Pos.x + 30.0f, popup->Pos.y + ImGui::GetStyle().WindowPadding.y + rowHeight * 1.5f);
    Frame();
    const char* name = nullptr;
    int32_t controller = -1;
    bool all = true;
    Tvr::GetVirtualButtonDefinition(id, name, controller, all);
    EXPECT_EQ(1, controller);
    EXPECT_STREQ("Fire", name);
}

// Targets: "Add Target" makes a package for the machine's own platform and saves; a publishing project name that breaks
// the rules shows the rule in the error colour; a macOS package signing with an identity the host no longer lists takes
// the first listed one and saves it.
TEST_F(ProjectSettingsPaneTest, TargetsAddPackagesAndKeepTheirSigningIdentityListed)
{
    Tvr::SetSigningIdentityCallbacks([] { return 2; },
                                     [](int32_t index) { return index == 0 ? "Developer ID A" : "Developer ID B"; });
    OpenSection("Targets");
    const int32_t before = Tvr::GetExportPackageCount();
    ClickOn(Settings().drawn, "Add Target");
    Frame();
    ASSERT_EQ(before + 1, Tvr::GetExportPackageCount());
    const uint64_t package = Tvr::GetExportPackageId(before);
    EXPECT_EQ(5u, Tvr::GetExportPackageType(package)) << "a new target is for this machine, Linux";
    // The new target with its type is one step.
    Tvr::PerformUndo();
    Frame();
    EXPECT_EQ(before, Tvr::GetExportPackageCount());
    Tvr::PerformRedo();
    Frame();
    ASSERT_EQ(before + 1, Tvr::GetExportPackageCount());
    EXPECT_EQ(5u, Tvr::GetExportPackageType(package));
    Tvr::SetExportPackageType(package, 0);
    Tvr::SetExportPackageSignEnabled(package, true);
    Tvr::SetExportPackageSigningIdentity(package, "Developer ID Gone");
    Frame(2);
    EXPECT_STREQ("Developer ID A", Tvr::GetExportPackageSigningIdentity(package));
    EXPECT_NE(std::string::npos, SavedProject().find("Developer ID A"));

    Tvr::SetExportPackageSignEnabled(package, false);
    Tvr::SetExportPackageType(package, 4);
    Tvr::SetExternalDeploymentAddress(package, "-Harbour");
    for (int32_t i = 0; i < before; ++i)
    {
        Tvr::DeleteExportPackage(Tvr::GetExportPackageId(0));
    }
    Frame(2);
    Tvr::SetSigningIdentityCallbacks(nullptr, nullptr);
    EXPECT_TRUE(PaneMatchesGolden("Project Settings", "project-settings-targets"));
}
