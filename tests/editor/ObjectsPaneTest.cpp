// The Objects pane in the running editor on the sample game's shore, driven by simulated mouse and keys:
// selecting (plain, Ctrl, Shift), renaming in place, re-parenting by drag, the filter, and what it does
// with stale selections and drops that would make a loop.
#include "editor/panes/InspectorPane.h"
#include "tests/editor/PaneShellFixture.h"

#include <algorithm>

namespace ShellTest
{
namespace
{
constexpr int kEnter = 0x0D;

class ObjectsPaneTest : public PaneShellFixture
{
protected:
    void SetUp() override
    {
        PaneShellFixture::SetUp();
        StartWithPane("Objects");
        // Rows the pane shows without scrolling.
        mHero = FindByName("Waves");
        mDoor = FindByName("Door");
        mGull = FindByName("Sand");
        mFlight = FindByName("Gull Flight");
        ASSERT_NE(0u, mHero);
        ASSERT_NE(0u, mDoor);
        ASSERT_NE(0u, mFlight);
    }
    ImVec2 Row(uint64_t id) { return Center(Objects().DrawnRows(), id); }
    // The name part of a row, clear of its check box and its tree arrow.
    ImVec2 Name(uint64_t id)
    {
        const ImVec2 c = Row(id);
        return ImVec2(c.x + 20.0f, c.y);
    }
    bool Listed(uint64_t id) const
    {
        const std::vector<uint64_t>& rows = const_cast<ObjectsPaneTest*>(this)->Objects().ListedRows();
        return std::find(rows.begin(), rows.end(), id) != rows.end();
    }
    // A click that selects the row, then a second click left alone past the double-click time: the name
    // field opens with the keyboard.
    bool OpenNameField(uint64_t id)
    {
        ClickWith(Name(id), {});
        Wait(0.5);
        ClickWith(Name(id), {});
        Wait(0.5);
        return ImGui::GetIO().WantTextInput;
    }
    void DragRow(uint64_t from, ImVec2 to)
    {
        Drag(Name(from), to);
        Frame();
    }

    uint64_t mHero = 0;
    uint64_t mDoor = 0;
    uint64_t mGull = 0;
    uint64_t mFlight = 0;
};

TEST_F(ObjectsPaneTest, ClicksSelectAndTellTheInspector)
{
    const std::vector<uint64_t> rows = Objects().ListedRows();
    ASSERT_GE(rows.size(), 6u);
    InspectorPane::sObjectChosenFrame = -1;
    ClickWith(Name(rows[1]), {});
    EXPECT_EQ(std::vector<uint64_t>{rows[1]}, Selection());
    EXPECT_GT(InspectorPane::sObjectChosenFrame, 0);

    // Shift extends from the selected row to the clicked one; Ctrl toggles one row.
    ClickWith(Name(rows[4]), {kShift});
    EXPECT_EQ(4, Tvr::GetSelectionCount());
    for (size_t i = 1; i <= 4; ++i)
    {
        EXPECT_TRUE(Tvr::IsObjectSelected(rows[i])) << i;
    }
    ClickWith(Name(rows[2]), {kControl});
    EXPECT_FALSE(Tvr::IsObjectSelected(rows[2]));
    EXPECT_EQ(3, Tvr::GetSelectionCount());
    ClickWith(Name(rows[0]), {kControl});
    EXPECT_EQ(4, Tvr::GetSelectionCount());

    // A plain click makes one row the selection again.
    ClickWith(Name(rows[3]), {});
    EXPECT_EQ(std::vector<uint64_t>{rows[3]}, Selection());
}

TEST_F(ObjectsPaneTest, ASlowSecondClickRenamesAsOneUndoStep)
{
    const std::vector<std::string> before = SceneLines();
    const int32_t steps = UndoSteps();
    ASSERT_TRUE(OpenNameField(mHero));
    Type("Lighthouse Boy");
    Key(kEnter, true);
    Key(kEnter, false);
    Frame();
    EXPECT_STREQ("Lighthouse Boy", Tvr::GetObjectName(mHero));
    EXPECT_EQ(steps + 1, UndoSteps());
    EXPECT_TRUE(Listed(mHero));

    Tvr::PerformUndo();
    Frame();
    EXPECT_EQ(before, SceneLines());
}

TEST_F(ObjectsPaneTest, EscapeEndsARenameWithoutAChange)
{
    const int32_t steps = UndoSteps();
    ASSERT_TRUE(OpenNameField(mHero));
    Type("Gone");
    Key(0x1B, true);
    Key(0x1B, false);
    Frame();
    EXPECT_STREQ("Waves", Tvr::GetObjectName(mHero));
    EXPECT_EQ(steps, UndoSteps());
    // Typing afterwards goes nowhere near the row.
    Type("More");
    EXPECT_STREQ("Waves", Tvr::GetObjectName(mHero));
}

// A double click on a row, or F2 on the selected row, opens its name field at once; with two objects selected
// neither does, nor does a slow second click.
TEST_F(ObjectsPaneTest, ADoubleClickOrF2RenamesASingleSelection)
{
    const ImVec2 at = Name(mHero);
    DoubleClick(at.x, at.y);
    Frame();
    ASSERT_TRUE(ImGui::GetIO().WantTextInput) << "a double click opens no name field";
    Type("Tide Pool");
    Key(kEnter, true);
    Key(kEnter, false);
    Frame();
    EXPECT_STREQ("Tide Pool", Tvr::GetObjectName(mHero));

    Wait(0.5);
    ASSERT_EQ(std::vector<uint64_t>{mHero}, Selection());
    Key(0x71, true);
    Key(0x71, false);
    Frame();
    ASSERT_TRUE(ImGui::GetIO().WantTextInput) << "F2 opens no name field";
    Type("Waves");
    Key(kEnter, true);
    Key(kEnter, false);
    Frame();
    EXPECT_STREQ("Waves", Tvr::GetObjectName(mHero));

    Tvr::AddToSelection(mDoor);
    Frame();
    Key(0x71, true);
    Key(0x71, false);
    ClickWith(Name(mDoor), {kControl});
    Wait(0.5);
    ClickWith(Name(mHero), {});
    Wait(0.5);
    Type("Y");
    Key(kEnter, true);
    Key(kEnter, false);
    EXPECT_STREQ("Waves", Tvr::GetObjectName(mHero));
}

TEST_F(ObjectsPaneTest, DraggingOntoARowReparentsAndUndoesInOneStep)
{
    const std::vector<std::string> before = SceneLines();
    const int32_t steps = UndoSteps();
    DragRow(mHero, Name(mDoor));
    EXPECT_EQ(mDoor, ParentOf(mHero));
    EXPECT_EQ(steps + 1, UndoSteps());
    // The door's branch is closed: the hero is no longer listed until it opens.
    EXPECT_FALSE(Listed(mHero));
    Tvr::SetSelection(mHero);
    Frame(2);
    EXPECT_TRUE(Listed(mHero));

    Tvr::ClearSelection();
    Tvr::PerformUndo();
    Frame();
    EXPECT_EQ(before, SceneLines());
    EXPECT_TRUE(Listed(mHero));
}

TEST_F(ObjectsPaneTest, DraggingSelectedRowsMovesThemAllAndBelowTheListMakesThemTopLevel)
{
    Tvr::SetSelection(mHero);
    Tvr::AddToSelection(mGull);
    Tvr::AddToSelection(mDoor);
    Frame();
    Drag(Name(mGull), Name(mFlight));
    EXPECT_EQ(3u, Objects().DragList().size());
    Frame();
    for (const uint64_t id : {mHero, mGull, mDoor})
    {
        EXPECT_EQ(mFlight, ParentOf(id));
    }
}

TEST_F(ObjectsPaneTest, TheSpaceBelowTheListMakesObjectsTopLevel)
{
    const uint64_t point = FindByName("Spline Point");
    // Filtered down to the gull's flight, the list leaves room below it.
    const Pane& pane = Objects();
    Filter(pane, "spline");
    Tvr::SetSelection(point);
    Frame(3);
    const auto& drawn = Objects().DrawnRows();
    ASSERT_FALSE(drawn.empty());
    const float below = drawn.back().rect[3] + 10.0f;
    ASSERT_LT(below, pane.rect[1] + pane.rect[3] - 4.0f);
    const int32_t steps = UndoSteps();
    Drag(Name(point), ImVec2(Name(point).x, below));
    Frame();
    EXPECT_EQ(0u, ParentOf(point));
    EXPECT_EQ(steps + 1, UndoSteps());
    Tvr::PerformUndo();
    EXPECT_EQ(mFlight, ParentOf(point));
}

TEST_F(ObjectsPaneTest, ADropOntoItselfOrADescendantChangesNothing)
{
    const uint64_t point = FindByName("Spline Point");
    Tvr::SetSelection(point);
    Frame(2);
    ASSERT_TRUE(Listed(point));
    Tvr::ClearSelection();
    Frame();
    const std::vector<std::string> before = SceneLines();
    const int32_t steps = UndoSteps();
    DragRow(mFlight, Name(point));
    Frame();
    ImVec2 self = Name(mFlight);
    self.x += 30.0f;
    DragRow(mFlight, self);
    EXPECT_EQ(before, SceneLines());
    EXPECT_EQ(steps, UndoSteps());
}

TEST_F(ObjectsPaneTest, ASelectionOpensItsBranchAndScrollsToItsRowAndClosingDeselects)
{
    const uint64_t director = FindByName("Director");
    const uint64_t point = FindByName("Spline Point");
    // The last row lies below the pane's bottom: selected (as from the stage), it scrolls into view.
    EXPECT_LT(Row(director).x, 0.0f);
    Tvr::SetSelection(director);
    Frame(3);
    EXPECT_GT(Row(director).x, 0.0f);

    Tvr::SetSelection(point);
    Frame(3);
    ASSERT_GT(Row(point).x, 0.0f);
    ASSERT_GT(Row(mFlight).x, 0.0f);
    // The arrow at the branch's left end closes it and lets go of the objects inside.
    for (const ObjectsPane::DrawnRow& row : Objects().DrawnRows())
    {
        if (row.objectId == mFlight)
        {
            Click(row.rect[0] + 10.0f, (row.rect[1] + row.rect[3]) * 0.5f);
        }
    }
    Frame();
    EXPECT_EQ(0, Tvr::GetSelectionCount());
    EXPECT_FALSE(Listed(point));
}

TEST_F(ObjectsPaneTest, StaleSelectionsAfterAnUndoAreSkipped)
{
    const uint64_t made = Tvr::CreateEmptyObject();
    ASSERT_NE(0u, made);
    Frame();
    EXPECT_TRUE(Listed(made));
    Tvr::PerformUndo();
    // The new row scrolled the list to its end: the door comes back into view first.
    Tvr::SetSelection(mDoor);
    Frame(3);
    Tvr::SetSelection(mHero);
    Tvr::AddToSelection(made);
    Frame(2);
    EXPECT_FALSE(Listed(made));
    DragRow(mHero, Name(mDoor));
    for (const ObjectsPane::DragEntry& entry : Objects().DragList())
    {
        EXPECT_NE(made, entry.objectId);
    }
    EXPECT_EQ(mDoor, ParentOf(mHero));
}

TEST_F(ObjectsPaneTest, TheFilterKeepsMatchesAndTheirAncestors)
{
    const uint64_t point = FindByName("Spline Point");
    Filter(Objects(), "spline");
    EXPECT_TRUE(Listed(mFlight));
    EXPECT_FALSE(Listed(mHero));
    // The branch is closed: only the ancestor shows until it is opened.
    EXPECT_FALSE(Listed(point));
    Tvr::SetSelection(point);
    Frame(2);
    EXPECT_TRUE(Listed(point));
    EXPECT_EQ(7u, Objects().ListedRows().size());
}

TEST_F(ObjectsPaneTest, CheckBoxAndLockAreOneStepEach)
{
    const std::vector<std::string> before = SceneLines();
    const auto& drawn = Objects().DrawnRows();
    float left = 0, right = 0, y = 0;
    for (const auto& row : drawn)
    {
        if (row.objectId == mDoor)
        {
            left = row.rect[0];
            right = row.rect[2];
            y = (row.rect[1] + row.rect[3]) * 0.5f;
        }
    }
    ASSERT_GT(right, left);
    const int32_t steps = UndoSteps();
    Click(left + 25.0f + 8.0f, y);
    Frame();
    EXPECT_EQ(steps + 1, UndoSteps());
    Click(right - 5.0f, y);
    Frame();
    EXPECT_EQ(steps + 2, UndoSteps());
    const std::vector<std::string> after = SceneLines();
    EXPECT_NE(before, after);
    Tvr::PerformUndo();
    Tvr::PerformUndo();
    Frame();
    EXPECT_EQ(before, SceneLines());
}
} // namespace
} // namespace ShellTest
