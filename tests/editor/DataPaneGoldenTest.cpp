// The data panes drawn by the real back end on a headless context, against small golden images: variables
// in a folder with an empty folder beside them, lists with their row counts, one list in its editor window,
// and text keys in a folder with a translation that lacks one of them.
#include "editor/panes/ListEditorPane.h"
#include "editor/panes/ListsPane.h"
#include "editor/panes/TextDBEditorPane.h"
#include "editor/panes/VariablesPane.h"
#include "tests/editor/FieldFixture.h"
#include "tests/editor/FieldSheetRender.h"

namespace
{
using namespace Tvr::Test;

class DataPaneGoldenTest : public FieldFormTest
{
};

TEST_F(DataPaneGoldenTest, VariablesPane)
{
    Tvr::SetVariableValue(Tvr::CreateVariable("Player/health", 0), 0, 75.0);
    Tvr::CreateVariable("Player/coins", 0);
    Tvr::CreateVariable("doorOpen", 0);
    const uint64_t ids[] = {Tvr::CreateVariable("chapter", 1), 0};
    const char* names[] = {"chapter", "Saves"};
    const uint64_t old[] = {ids[0]};
    const char* oldNames[] = {"chapter"};
    Tvr::ReorderVariables(1, old, oldNames, 1, ids, names, 2);
    VariablesPane pane;
    EXPECT_TRUE(SheetMatchesGolden(260, 420, false, 4, PaneAlone(pane, 260, 420), "variables_pane"));
}

TEST_F(DataPaneGoldenTest, ListsPane)
{
    const uint64_t items = Tvr::CreateList("Shop/Items", 1, 0);
    Tvr::InsertListRow(-1, 1.0, items, 1, 0);
    Tvr::InsertListRow(-1, 2.0, items, 1, 0);
    Tvr::CreateList("Scores", 1, 0);
    Tvr::CreateList("Stones", 0, 0);
    ListsPane pane;
    EXPECT_TRUE(SheetMatchesGolden(260, 300, false, 4, PaneAlone(pane, 260, 300), "lists_pane"));
}

TEST_F(DataPaneGoldenTest, ListEditorWindow)
{
    const uint64_t list = Tvr::CreateList("Loot", 1, 0);
    for (int32_t i = 0; i < 3; ++i)
    {
        Tvr::InsertListRow(-1, static_cast<double>(i + 1), list, 1, 0);
    }
    Tvr::AppendListColumn(list, 1, 0);
    Tvr::SetListItemText(1, 1, "gold", list, 1, 0);
    const char* columns[] = {"Count", "Kind"};
    Tvr::SetListColumnNames(2, columns, list, 1, 0);
    ListEditorPane pane(list, 1, 0);
    EXPECT_TRUE(SheetMatchesGolden(420, 200, false, 4, PaneAlone(pane, 420, 200), "list_editor_window"));
}

TEST_F(DataPaneGoldenTest, TextDatabaseEditor)
{
    Tvr::SetTextDatabaseText("Default", "Greeting", "Hello there");
    Tvr::SetTextDatabaseText("Default", "Farewell", "Goodbye");
    Tvr::SetTextDatabaseFolder("Default", "Farewell", "Menu");
    Tvr::SetTextDatabaseText("French", "Greeting", "Bonjour");
    TextDBEditorPane pane;
    pane.folderOpen["Menu"] = true;
    pane.keyOpen["Greeting"] = true;
    EXPECT_TRUE(SheetMatchesGolden(520, 220, false, 4, PaneAlone(pane, 520, 220), "text_database_editor"));
}
} // namespace
