// The Debug Log pane in the editor's own frame on the sample game: the play's log shown as it runs, the tag
// filter, Select None and the search narrowing what is shown, the copy of every filtered line, and the
// profile's sums over recorded frames.
#include "editor/panes/DebugLogPane.h"
#include "engine/app/AppRoot.h"
#include "engine/core/DebugManager.h"
#include "tests/editor/FieldFixture.h"
#include "tests/editor/FieldSheetRender.h"
#include "tests/editor/PaneFixture.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

using namespace ShellTest;

namespace
{
class DebugLogPaneTest : public PaneFixture
{
protected:
    void SetUp() override
    {
        PaneFixture::SetUp();
        StartWithPane(EditorShell::kDebugLog);
        DockHost::Get().UndockWindow("Debug Log");
        Frame();
        ImGui::SetWindowPos("Debug Log", ImVec2(100, 40));
        ImGui::SetWindowSize("Debug Log", ImVec2(1000, 500));
        Frame(2);
    }
    DebugLogPane& Log() const { return *static_cast<DebugLogPane*>(Fixed(EditorShell::kDebugLog)); }
    static Tvr::Handle<Tvr::DebugManager> Debug() { return Tvr::GetAppRoot()->GetDebugManager(); }
    // The lines of a small log: what the sample game could say, of several tags.
    static void WriteLog()
    {
        Debug()->ClearLog();
        Debug()->LogEvent("Start: Shore", DebugTag::Start);
        Debug()->LogEvent("Click: Door", DebugTag::Click);
        Debug()->LogEvent("Drag: Brass Key onto Door", DebugTag::Drag);
        Debug()->LogEvent("** No object named Lamp", DebugTag::Error);
        Debug()->LogEvent("Dialog: Keeper Dialog block start", DebugTag::Dialog);
        Debug()->RecomputeLogFilter();
    }
    const DebugLogPane::DrawnItem* Item(const char* name) const
    {
        for (const DebugLogPane::DrawnItem& item : Log().drawnItems)
        {
            if (item.name == name)
            {
                return &item;
            }
        }
        return nullptr;
    }
    void ClickItem(const char* name)
    {
        const DebugLogPane::DrawnItem* item = Item(name);
        ASSERT_NE(nullptr, item) << name;
        ClickAt(ImVec2((item->rect[0] + item->rect[2]) * 0.5f, (item->rect[1] + item->rect[3]) * 0.5f));
        Frame();
    }
};

TEST_F(DebugLogPaneTest, PlaysLogIsShownWhileItRuns)
{
    ASSERT_TRUE(mClient->OpenSceneCommand((mProject + "/Shore.sne").c_str(), true));
    Frame(2);
    EditorShell::Get().StartPlayMode();
    // Play mode fills the window with the stage; the pane is brought back over it.
    EditorShell::Get().OpenAndFocus(EditorShell::kDebugLog);
    Frame(30);
    EXPECT_GT(Tvr::GetFilteredDebugLogCount(), 0);
    EXPECT_GT(Tvr::GetDebugLogCount(), 0);
    EditorShell::Get().StopPlayMode();
    Frame(2);
    // The log stays readable once the play ended.
    EXPECT_GT(Tvr::GetDebugLogCount(), 0);
}

TEST_F(DebugLogPaneTest, TagFilterSelectNoneAndSearchNarrowTheLines)
{
    WriteLog();
    Frame(2);
    ASSERT_EQ(5, Tvr::GetFilteredDebugLogCount());
    EXPECT_EQ(5, Log().drawnLines);

    // The filter menu: Error unchecked hides the error line.
    ClickItem("Filter");
    Frame();
    ClickItem("Error");
    Frame();
    EXPECT_EQ(0u, Log().tagMask & (uint64_t{1} << 16));
    EXPECT_EQ(4, Tvr::GetFilteredDebugLogCount());
    Key(0x1B, true);
    Key(0x1B, false);
    Frame();

    // Select None hides every line, and the tab shows only its controls.
    ClickItem("Select None");
    EXPECT_EQ(0, Tvr::GetFilteredDebugLogCount());
    Frame();
    EXPECT_EQ(nullptr, Child("Debug Log", "scrolling"));
    ClickItem("Select All");
    EXPECT_EQ(5, Tvr::GetFilteredDebugLogCount());

    // The search keeps the lines holding its text; the X empties it.
    ClickItem("##filterlayerstext");
    TypeText("Door");
    Frame();
    EXPECT_EQ("Door", Log().searchText);
    EXPECT_EQ(2, Tvr::GetFilteredDebugLogCount());
    ClickItem("X##quickfilter");
    EXPECT_TRUE(Log().searchText.empty());
    EXPECT_EQ(5, Tvr::GetFilteredDebugLogCount());
}

// A pane too narrow for the controls' row puts "Search:" on a line of its own.
TEST_F(DebugLogPaneTest, NarrowPaneMovesTheSearchToItsOwnLine)
{
    const DebugLogPane::DrawnItem* filter = Item("Filter");
    const DebugLogPane::DrawnItem* search = Item("##filterlayerstext");
    ASSERT_NE(nullptr, filter);
    ASSERT_NE(nullptr, search);
    EXPECT_LT(search->rect[1], filter->rect[3] + 8.0f);
    ImGui::SetWindowSize("Debug Log", ImVec2(500, 500));
    Frame(2);
    EXPECT_GT(Item("##filterlayerstext")->rect[1], Item("Filter")->rect[3]);
}

// "Copy to clipboard" copies every filtered line, not only the ones in view.
TEST_F(DebugLogPaneTest, CopyTakesEveryFilteredLine)
{
    Debug()->ClearLog();
    for (int i = 0; i < 10000; ++i)
    {
        Debug()->LogEvent(("Line " + std::to_string(i)).c_str(), DebugTag::Info);
    }
    Debug()->RecomputeLogFilter();
    Frame(2);
    ASSERT_EQ(10000, Tvr::GetFilteredDebugLogCount());
    // Only what is in view is drawn, and the view follows the newest line.
    EXPECT_LT(Log().drawnLines, 200);
    ImGuiWindow* lines = Child("Debug Log", "scrolling");
    ASSERT_NE(nullptr, lines);
    EXPECT_EQ(lines->ScrollMax.y, lines->Scroll.y);
    ClickItem("Copy to clipboard");
    EXPECT_EQ(10000, Log().copiedLines);
    const char* clipboard = ImGui::GetClipboardText();
    if (clipboard != nullptr && clipboard[0] != '\0')
    {
        const std::string text = clipboard;
        EXPECT_EQ(10000, std::count(text.begin(), text.end(), '\n') + (text.back() == '\n' ? 0 : 1));
        EXPECT_NE(std::string::npos, text.find("Line 9999"));
    }
}

// Two samples of one name per frame over 300 frames count 2.00 per frame; a sample nested in another counts
// in its own name's total but not in the frame's, so the names' shares add up to more than 100 %.
TEST_F(DebugLogPaneTest, ProfileSumsSamplesByNameAndLeavesNestedOnesOutOfTheFrameTotal)
{
    Tvr::Handle<Tvr::DebugManager> debug = Debug();
    for (int frame = 0; frame < 300; ++frame)
    {
        debug->StartFrame();
        for (int k = 0; k < 2; ++k)
        {
            debug->PushSample("Update");
            debug->PushSample("Physics");
            debug->PopSample();
            debug->PopSample();
        }
        debug->EndFrame();
    }
    const DebugLogPane::Profile profile = DebugLogPane::BuildProfile();
    ASSERT_EQ(300, profile.frames);
    ASSERT_EQ(2u, profile.rows.size());
    double shares = 0.0;
    for (const DebugLogPane::ProfileRow& row : profile.rows)
    {
        EXPECT_EQ(600, row.count) << row.name;
        EXPECT_EQ(300u, row.series.size()) << row.name;
        shares += row.totalNanoseconds / profile.grandTotalNanoseconds;
    }
    EXPECT_EQ("Update", profile.rows[0].name);
    EXPECT_GT(shares, 1.0);
    EXPECT_DOUBLE_EQ(profile.grandTotalNanoseconds, profile.rows[0].totalNanoseconds);
}

// A project whose text database is damaged raises an alert as it opens; with the Debug Log open from the last
// session, the pane's window first appears in the frame the alert's modal is first begun.
class DebugLogStartTest : public PaneFixture
{
protected:
    void SetUp() override
    {
        PaneFixture::SetUp();
        // What the editor program plugs in: what the author is told goes into the shared alert.
        EditorClient_Windows::SceneOperations operations;
        operations.alert = &TellInAlert;
        EditorClient_Windows::SetSceneOperations(operations);
    }
    // How many lines of the current log (every line, as the MCP server's get_log reads them) hold the text,
    // and how many the Debug Log pane's filtered list shows.
    static int LinesWith(const std::string& text)
    {
        int found = 0;
        for (int32_t line = 0; line < Tvr::GetDebugLogCount(); ++line)
        {
            found += std::string(Tvr::GetDebugLogTextAbsolute(line)).find(text) != std::string::npos ? 1 : 0;
        }
        return found;
    }
    static int ShownLinesWith(const std::string& text)
    {
        const int32_t count = Tvr::GetFilteredDebugLogCount();
        Tvr::PreloadDebugLogRange(0, 0, count);
        int found = 0;
        for (int32_t line = 0; line < count; ++line)
        {
            found += std::string(Tvr::GetDebugLogText(line)).find(text) != std::string::npos ? 1 : 0;
        }
        return found;
    }
    void Misspell(const char* file, const char* from, const char* to)
    {
        const std::string path = mProject + "/" + file;
        std::ifstream in(path, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t at = text.find(from);
        ASSERT_NE(std::string::npos, at) << from;
        text.replace(at, std::strlen(from), to);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }
};

// What is found wrong as the project opens, before the Debug Log is first drawn, is in it once when it opens;
// a dialog script's problem found at a scene load is said there too, and again, once, in a play's log.
TEST_F(DebugLogStartTest, ProblemsFoundAtStartAndSceneLoadAreInTheLog)
{
    {
        std::ofstream file(mProject + "/Text Database.txt", std::ios::binary | std::ios::app);
        file << std::string(4000, '\0');
    }
    Misspell("Keeper.txt", "<ref KeeperGreeting>", "<ref KeeperGreting>");
    StartEditor();
    Frame(2);
    EditorShell::Get().OpenAndFocus(EditorShell::kDebugLog);
    Frame(3);
    const std::string damage = "Text Database.txt: 4000 bytes are not UTF-8 text";
    EXPECT_EQ(1, ShownLinesWith(damage));

    ASSERT_TRUE(mClient->OpenSceneCommand((mProject + "/Lighthouse.sne").c_str(), true));
    Frame(3);
    const std::string misspelt = "Keeper.txt, line 2: the text key \"KeeperGreting\" does not exist";
    EXPECT_EQ(1, ShownLinesWith(misspelt));
    EXPECT_EQ(1, LinesWith(misspelt));
    // Entering the scene again says nothing new.
    ASSERT_TRUE(mClient->OpenSceneCommand((mProject + "/Lighthouse.sne").c_str(), true));
    Frame(3);
    EXPECT_EQ(1, LinesWith(misspelt));

    EditorShell::Get().StartPlayMode();
    EditorShell::Get().OpenAndFocus(EditorShell::kDebugLog);
    Frame(10);
    EXPECT_EQ(1, LinesWith(misspelt));
    EXPECT_EQ(1, ShownLinesWith(misspelt));
    EditorShell::Get().StopPlayMode();
    Frame(2);
}

TEST_F(DebugLogStartTest, OpensBesideTheDamageAlertRaisedAtStart)
{
    StartWithPane(EditorShell::kDebugLog);
    Stop();
    {
        std::ofstream file(mProject + "/Text Database.txt", std::ios::binary | std::ios::app);
        file << std::string(4000, '\0');
    }
    StartEditor();
    Frame(3);
    EXPECT_TRUE(WindowActive("Alert"));
    EXPECT_TRUE(Fixed(EditorShell::kDebugLog)->open);
    EXPECT_TRUE(WindowActive("Debug Log"));
}

// The lines in their tags' colours, drawn on a headless context against a golden image (an instance that
// runs no frames, so every line carries the same frame and time).
class DebugLogGoldenTest : public Tvr::Test::FieldFormTest
{
};

TEST_F(DebugLogGoldenTest, LinesInTheirTagColours)
{
    Tvr::Handle<Tvr::DebugManager> debug = mRoot->GetDebugManager();
    ASSERT_TRUE(debug.Valid());
    debug->SetDebugFileName((mFolder / "Last Run Log").c_str());
    const DebugTag tags[] = {DebugTag::Start,     DebugTag::Idle,   DebugTag::Trigger, DebugTag::Click,
                             DebugTag::Drag,      DebugTag::Hover,  DebugTag::Enabled, DebugTag::Focus,
                             DebugTag::Animation, DebugTag::Dialog, DebugTag::Error,   DebugTag::Info,
                             DebugTag::None};
    for (const DebugTag tag : tags)
    {
        const char* name = DebugLogPane::TagName(static_cast<int32_t>(tag));
        debug->LogEvent((std::string("A line of ") + (name != nullptr ? name : "no tag")).c_str(), tag);
    }
    debug->RecomputeLogFilter();
    DebugLogPane pane;
    EXPECT_TRUE(Tvr::Test::SheetMatchesGolden(900, 320, true, 4, Tvr::Test::PaneAlone(pane, 900, 320), "debug_log"));
}
} // namespace
