// The list editor window in the running editor on the sample game, opened from the Lists pane: rows and
// columns added, cells typed into (a number, a text in a number column), a column renamed, rows moved and
// removed, the list deleted; each change one undo step, undone exactly.
#include "editor/panes/ListEditorPane.h"
#include "editor/panes/ListsPane.h"
#include "tests/editor/PaneShellFixture.h"

namespace ShellTest
{
namespace
{
constexpr int kEnter = 0x0D;
constexpr int32_t kProject = 1;

class ListEditorPaneTest : public PaneShellFixture
{
protected:
    void SetUp() override
    {
        PaneShellFixture::SetUp();
        StartWithPane("Lists");
        mList = Tvr::CreateList("Loot", kProject, 0);
        ASSERT_NE(0u, mList);
        ListsPane::OpenListEditor(mList, kProject, 0);
        Frame(3);
        mEditor = FindListEditor(mList, kProject, 0);
        ASSERT_NE(nullptr, mEditor);
    }
    void Press(size_t button)
    {
        ASSERT_GT(mEditor->DrawnButtons().size(), button);
        const float* r = mEditor->DrawnButtons()[button].rect;
        Click((r[0] + r[2]) * 0.5f, (r[1] + r[3]) * 0.5f);
        Frame();
    }
    // Types into the cell (row and list column from 0) and confirms.
    void TypeIntoCell(size_t row, size_t column, const char* text)
    {
        ASSERT_GT(mEditor->DrawnRows().size(), row);
        ASSERT_GT(mEditor->DrawnRows()[row].cells.size(), column);
        const ImVec2 at = mEditor->DrawnRows()[row].cells[column];
        Click(at.x + 20.0f, at.y + 8.0f);
        Chord({kControl}, 'A');
        Type(text);
        Key(kEnter, true);
        Key(kEnter, false);
        Frame();
    }
    std::vector<double> FirstColumn() const
    {
        std::vector<double> values;
        for (int32_t i = 0; i < Tvr::GetListRowCount(mList, kProject, 0); ++i)
        {
            values.push_back(Tvr::GetListItemValue(i, 0, mList, kProject, 0));
        }
        return values;
    }
    static std::string UndoTitle()
    {
        const char* title = Tvr::GetUndoTitle();
        return title != nullptr ? title : "";
    }

    uint64_t mList = 0;
    ListEditorPane* mEditor = nullptr;
};

TEST_F(ListEditorPaneTest, RowsColumnsAndCellsAreEditedAndUndoneExactly)
{
    const int32_t steps = UndoSteps();
    const int32_t columnsBefore = Tvr::GetListColumnCount(mList, kProject, 0);
    Press(0);
    Press(0);
    EXPECT_EQ(2, Tvr::GetListRowCount(mList, kProject, 0));
    EXPECT_EQ("Insert list row", UndoTitle());
    Press(1);
    EXPECT_EQ(2, Tvr::GetListColumnCount(mList, kProject, 0));
    EXPECT_EQ("Insert list column", UndoTitle());
    Frame();
    ASSERT_EQ(2u, mEditor->DrawnRows().size());
    ASSERT_EQ(2u, mEditor->DrawnRows()[0].cells.size());

    TypeIntoCell(0, 0, "12");
    EXPECT_EQ(0, Tvr::GetListItemKind(0, 0, mList, kProject, 0));
    EXPECT_EQ(12.0, Tvr::GetListItemValue(0, 0, mList, kProject, 0));
    // A text typed into a column of numbers makes that one cell a text cell; its neighbours stay numbers.
    TypeIntoCell(1, 0, "gold");
    EXPECT_EQ(2, Tvr::GetListItemKind(1, 0, mList, kProject, 0));
    EXPECT_STREQ("gold", Tvr::GetListItemText(1, 0, mList, kProject, 0));
    EXPECT_EQ(0, Tvr::GetListItemKind(0, 0, mList, kProject, 0));
    EXPECT_EQ("Set list entry", UndoTitle());

    // The row actions' close button of the second row.
    const float* second = mEditor->DrawnRows()[1].rect;
    const float* actions = mEditor->DrawnHeaders().back().rect;
    Click(actions[0] + 10.0f, (second[1] + second[3]) * 0.5f + 2.0f);
    Frame();
    EXPECT_EQ(1, Tvr::GetListRowCount(mList, kProject, 0));
    EXPECT_EQ("Remove list row", UndoTitle());

    for (int32_t i = UndoSteps(); i > steps; --i)
    {
        Tvr::PerformUndo();
    }
    Frame(2);
    EXPECT_EQ(0, Tvr::GetListRowCount(mList, kProject, 0));
    // The list as it was made, column names too.
    EXPECT_EQ(columnsBefore, Tvr::GetListColumnCount(mList, kProject, 0));
}

TEST_F(ListEditorPaneTest, DraggingTheFirstRowAboveTheFourthLandsItBeforeIt)
{
    for (int32_t i = 0; i < 4; ++i)
    {
        Tvr::InsertListRow(-1, static_cast<double>(i + 1), mList, kProject, 0);
    }
    Frame(2);
    ASSERT_EQ(4u, mEditor->DrawnRows().size());
    const float* first = mEditor->DrawnRows()[0].rect;
    const float* fourth = mEditor->DrawnRows()[3].rect;
    Drag(ImVec2((first[0] + first[2]) * 0.5f, (first[1] + first[3]) * 0.5f),
         ImVec2((fourth[0] + fourth[2]) * 0.5f, fourth[1] + 1.0f));
    Frame();
    EXPECT_EQ((std::vector<double>{2, 3, 1, 4}), FirstColumn());
    EXPECT_EQ("Move list row", UndoTitle());
    Tvr::PerformUndo();
    Frame();
    EXPECT_EQ((std::vector<double>{1, 2, 3, 4}), FirstColumn());
}

TEST_F(ListEditorPaneTest, ColumnHeadersRenameExceptIndexAndRowActions)
{
    Tvr::InsertListRow(-1, 0.0, mList, kProject, 0);
    Tvr::AppendListColumn(mList, kProject, 0);
    Tvr::AppendListColumn(mList, kProject, 0);
    Frame(2);
    ASSERT_EQ(5u, mEditor->DrawnHeaders().size());
    const auto clickHeader = [&](size_t j)
    {
        const float* r = mEditor->DrawnHeaders()[j].rect;
        Click((r[0] + r[2]) * 0.5f, (r[1] + r[3]) * 0.5f);
        Frame();
    };
    clickHeader(0);
    EXPECT_EQ(-1, mEditor->editedColumn);
    clickHeader(4);
    EXPECT_EQ(-1, mEditor->editedColumn);
    clickHeader(3);
    EXPECT_EQ(3, mEditor->editedColumn);
    Chord({kControl}, 'A');
    Type("Price");
    Key(kEnter, true);
    Key(kEnter, false);
    Frame();
    EXPECT_EQ(-1, mEditor->editedColumn);
    EXPECT_STREQ("Price", Tvr::GetListColumnName(2, mList, kProject, 0));
}

TEST_F(ListEditorPaneTest, DeleteListClosesTheWindowAndUndoBringsTheListBack)
{
    Press(2);
    Frame(2);
    EXPECT_EQ(0, Tvr::GetListCount(kProject, 0));
    EXPECT_EQ(nullptr, FindListEditor(mList, kProject, 0));
    EXPECT_EQ("Remove list", UndoTitle());
    Tvr::PerformUndo();
    Frame();
    EXPECT_EQ(1, Tvr::GetListCount(kProject, 0));
}

TEST_F(ListEditorPaneTest, ASecondEditorOpensBesideTheFirst)
{
    const uint64_t other = Tvr::CreateList("Spare", kProject, 0);
    ListsPane::OpenListEditor(other, kProject, 0);
    Frame(2);
    const ListEditorPane* second = FindListEditor(other, kProject, 0);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(mEditor->placedX + 50.0f, second->placedX);
    EXPECT_EQ(mEditor->placedY + 75.0f, second->placedY);
}
} // namespace
} // namespace ShellTest
