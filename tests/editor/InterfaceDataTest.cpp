// Variables, lists, text databases, channels and project settings through the editor interface, on the
// editor's real engine instance: each change checked by its undo step and by the saved scene and project
// coming back byte for byte after undo and redo.
#include "tests/editor/InterfaceDataFixture.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/components/TextComponent.h"
#include "engine/data/TextDatabase.h"
#include "engine/data/TextDatabaseManager.h"
#include "engine/data/TextMarkup.h"
#include "engine/data/VariableDatabase.h"
#include "engine/network/NetworkSync.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace Tvr::Test
{
/* Variables */

TEST_F(InterfaceDataTest, VariableChangesAreStepsThatRestoreTheSavedBytes)
{
    // The same cycle runs on three sources; the scope test below shows that 0 is the scene and 1
    // the project.
    for (int32_t source : {0, 1, 2})
    {
        SCOPED_TRACE(source);
        // Drops the steps of the previous round, so titles and counts belong to this source alone.
        mUndo->Clear();
        const Bytes empty = Save();
        const uint64_t gold = CreateVariable("Gold", source);
        ASSERT_NE(0u, gold);
        EXPECT_EQ("Add Variable", UndoTitle());
        // The round trip ends with the step redone, so the variable exists for the edits that
        // follow.
        ExpectRoundTrip(empty);

        Bytes before = Save();
        // Chosen to lie 0.000001 from the 1.0 set next, which is within the limit below which no
        // step is recorded.
        SetVariableValue(gold, source, 1.000001);
        EXPECT_EQ("Change Value", UndoTitle());
        ExpectRoundTrip(before);
        // Less than 1e-5 apart: the value changes, no step is recorded.
        const int32_t steps = Steps();
        SetVariableValue(gold, source, 1.0);
        EXPECT_EQ(steps, Steps());
        // An exact comparison, since the tiny change has to be stored even though it has no step.
        EXPECT_EQ(1.0, GetVariableValue(gold, source));

        // Letter by letter: one step whose undo goes back to the first name; the same name records nothing.
        before = Save();
        // The three renames share one step, because each keeps changing the same variable. Its
        // identifier stays the same under the new names.
        RenameVariable(gold, source, "C");
        RenameVariable(gold, source, "Co");
        RenameVariable(gold, source, "Coins");
        RenameVariable(gold, source, "Coins");
        EXPECT_EQ(steps + 1, Steps());
        EXPECT_EQ("Rename Variable", UndoTitle());
        ExpectRoundTrip(before);

        before = Save();
        DeleteVariable(gold, source);
        EXPECT_EQ("Delete Variable", UndoTitle());
        // The second argument is an object to search as well, not a source; 0 means none. A
        // deleted variable has no name and reads as null.
        EXPECT_EQ(nullptr, GetVariableName(gold, 0));
        ExpectRoundTrip(before);
    }
}

TEST_F(InterfaceDataTest, VariableOperationsRefuseWhatNamesNoVariable)
{
    const uint64_t a = AddObject("A");
    const uint64_t b = AddObject("B");
    // Source 3 needs exactly one selected object; 4 and unknown sources name no database.
    ClearSelection();
    // With nothing selected there is no object to own the variable, and with two selected, as
    // below, the choice would be unclear.
    EXPECT_EQ(0u, CreateVariable("x", 3));
    SetSelection(a);
    AddToSelection(b);
    EXPECT_EQ(0u, CreateVariable("x", 3));
    for (int32_t source : {4, 6, -1})
    {
        EXPECT_EQ(0u, CreateVariable("x", source));
    }
    EXPECT_EQ(0u, CreateVariable("", 1));
    EXPECT_EQ(0u, CreateVariable(nullptr, 1));
    // Objects added by the fixture go straight into the scene and record no step, so the count is
    // still 0 here.
    EXPECT_EQ(0, Steps());

    const uint64_t v = CreateVariable("v", 1);
    const int32_t steps = Steps();
    // v + 1 is an identifier that names no variable in this test.
    DeleteVariable(v + 1, 1);
    SetVariableValue(v + 1, 1, 4.0);
    RenameVariable(v, 1, "");
    RenameVariable(v, 1, nullptr);
    EXPECT_EQ(steps, Steps());
    EXPECT_STREQ("v", GetVariableName(v, 0));
    EXPECT_EQ(0.0, GetVariableValue(v + 1, 1));

    // Odd starting values show what the search writes: a miss sets the identifier to 0 and leaves
    // the scope at 42.
    uint64_t found = 99;
    int32_t scope = 42;
    FindVariableByName("no such variable", 0, found, scope);
    EXPECT_EQ(0u, found);
    EXPECT_EQ(42, scope);
    FindVariableByName("v", 0, found, scope);
    EXPECT_EQ(v, found);
    EXPECT_EQ(1, scope);
}

TEST_F(InterfaceDataTest, CreatingATakenNameNeverUndoesTheVariableAway)
{
    const uint64_t v = CreateVariable("Lives", 1);
    SetVariableValue(v, 1, 3.0);
    const Bytes before = Save();
    // A taken name gives back the existing variable and sets its value to 0. The step is therefore
    // a changed value and not an added variable, so undoing it brings back the 3 and does not
    // remove the variable.
    EXPECT_EQ(v, CreateVariable("Lives", 1));
    EXPECT_EQ(0.0, GetVariableValue(v, 1));
    EXPECT_EQ("Change Value", UndoTitle());
    ExpectRoundTrip(before);
    mUndo->Undo();
    EXPECT_EQ(3.0, GetVariableValue(v, 1));
    EXPECT_STREQ("Lives", GetVariableName(v, 0));
}

// A variable that reads through a getter, as the system's own do, reads through it again once its deletion
// is undone, and its redo takes it away again.
TEST_F(InterfaceDataTest, AnUndoneDeletionKeepsTheVariablesGetter)
{
    const uint64_t v = CreateVariable("Clock", 1);
    Handle<VariableDatabase> variables = GetVariableDatabaseForSource(1);
    ASSERT_TRUE(variables.Valid());
    // The getter is code, which the saved bytes cannot hold, so the test reads the value and does
    // not compare files.
    variables->SetCustomGetterSetter(
        v, [](uint64_t, Handle<GameObjectReference>, int) { return 42.0; }, nullptr);
    ASSERT_NEAR(42.0, GetVariableValue(v, 1), 1e-9);
    DeleteVariable(v, 1);
    EXPECT_FALSE(variables->Exists(v));
    mUndo->Undo();
    // A variable rebuilt from its stored value alone would lose the getter and not answer 42.
    EXPECT_NEAR(42.0, GetVariableValue(v, 1), 1e-9);
    mUndo->Redo();
    EXPECT_FALSE(variables->Exists(v));
}

TEST_F(InterfaceDataTest, ObjectVariablesFollowTheOnlySelectedObject)
{
    const uint64_t a = AddObject("A");
    // Source 3 takes its object from the selection, so this has to come before the variable is
    // created.
    SetSelection(a);
    const Bytes before = Save();
    const uint64_t hp = CreateVariable("HP", 3);
    ASSERT_NE(0u, hp);
    SetVariableValue(hp, 3, 7.0);
    EXPECT_STREQ("HP", GetVariableName(hp, a));
    // The name is found only when the owning object is passed; without one, object variables are
    // not searched.
    EXPECT_EQ(nullptr, GetVariableName(hp, 0));
    const Bytes after = Save();
    // Creating and setting the value are two steps, so two undos are needed to reach the bytes
    // from before.
    mUndo->Undo();
    mUndo->Undo();
    EXPECT_TRUE(before == Save());
    mUndo->Redo();
    mUndo->Redo();
    EXPECT_TRUE(after == Save());
}

TEST_F(InterfaceDataTest, ReorderDeletesOneDroppedVariableOrMovesThemAndIgnoresTheRest)
{
    const uint64_t a = CreateVariable("a", 1);
    const uint64_t b = CreateVariable("b", 1);
    const uint64_t c = CreateVariable("c", 1);
    // A value other than 0, so that b can be recognised when its deletion is undone.
    SetVariableValue(b, 1, 8.0);
    // The caller passes the order it last saw and the one it wants, each as parallel lists of
    // identifiers and names with a count.
    const uint64_t old[] = {a, b, c};
    const char* oldNames[] = {"a", "b", "c"};

    // Dropping two, or adding one, changes nothing.
    const int32_t steps = Steps();
    // Going from three entries to one would drop both b and c.
    const uint64_t dropTwo[] = {a};
    const char* dropTwoNames[] = {"a"};
    ReorderVariables(1, old, oldNames, 3, dropTwo, dropTwoNames, 1);
    const uint64_t addOne[] = {a, b, c, 12345};
    const char* addOneNames[] = {"a", "b", "c", "d"};
    ReorderVariables(1, old, oldNames, 3, addOne, addOneNames, 4);
    // A negative count, and on the next line null lists with a count of 3, must be refused before
    // anything is read from them.
    ReorderVariables(1, old, oldNames, -1, addOne, addOneNames, 4);
    ReorderVariables(1, nullptr, nullptr, 3, addOne, addOneNames, 4);
    EXPECT_EQ(steps, Steps());
    EXPECT_STREQ("c", GetVariableName(c, 0));

    Bytes before = Save();
    // Moves c to the front and renames it in the same call; both belong to one step.
    const uint64_t moved[] = {c, a, b};
    const char* movedNames[] = {"Folder/c", "a", "b"};
    ReorderVariables(1, old, oldNames, 3, moved, movedNames, 3);
    EXPECT_EQ("Change variables", UndoTitle());
    EXPECT_STREQ("Folder/c", GetVariableName(c, 0));
    ExpectRoundTrip(before);

    before = Save();
    const uint64_t withoutB[] = {c, a};
    const char* withoutBNames[] = {"Folder/c", "a"};
    // The old order passed here is the one the previous call produced, and b is the only entry
    // missing from the new one.
    ReorderVariables(1, moved, movedNames, 3, withoutB, withoutBNames, 2);
    EXPECT_EQ("Delete variable", UndoTitle());
    EXPECT_EQ(nullptr, GetVariableName(b, 0));
    mUndo->Undo();
    EXPECT_EQ(8.0, GetVariableValue(b, 1));
    // Equal bytes mean that b also came back to its old place and not to the end.
    EXPECT_TRUE(before == Save());
}

TEST_F(InterfaceDataTest, VariablesInScopeGroupTheirSourcesBetweenSeparators)
{
    const uint64_t parent = AddObject("Parent");
    const uint64_t child = AddObject("Child", parent);
    // The variables of source 3 go to the parent, though the scope is later asked for the child.
    SetSelection(parent);
    CreateVariable("a", 3);
    CreateVariable("b", 3);
    CreateVariable("s", 0);
    CreateVariable("p", 1);
    CreateVariable("n", 5);

    // The ancestors' own variables without their built-in ones, then all of the object's (its built-in
    // "This/..." ones included).
    const std::vector<std::string> labelled = Names(child, true);
    ASSERT_GE(labelled.size(), 4u);
    EXPECT_EQ("Parents/a", labelled[0]);
    EXPECT_EQ("Parents/b", labelled[1]);
    // A search backwards from position 0 can match only at the start, so this tests for the
    // prefix.
    EXPECT_EQ(0u, labelled[2].rfind("This/", 0));
    // Searched for by name, because the number of built-in variables before it is not fixed by
    // this test.
    const auto separator = std::find(labelled.begin(), labelled.end(), "-GameObjectSeparator");
    ASSERT_NE(labelled.end(), separator);
    const std::vector<std::string> expected = {"s", "-SceneSeparator", "p", "-ProjectSeparator"};
    // Seven entries from here on: this separator, the four expected ones, the network separator
    // and "n". That keeps the range compared below inside the list.
    ASSERT_GE(labelled.end() - separator, 7);
    // The scene and project separators follow the entries they belong to.
    EXPECT_EQ(expected, std::vector<std::string>(separator + 1, separator + 5));
    // The shared group's separator leads it.
    EXPECT_EQ("-NetworkSeparator", labelled[labelled.size() - 2]);
    EXPECT_EQ("n", labelled.back());
    // Without labels the ancestor's variable still comes first but keeps its plain name.
    EXPECT_EQ("a", Names(child, false)[0]);

    // The pane's flat list: the object's own variables, no ancestors, no separators.
    VariableList list;
    GetVisibleVariables(list, parent, false);
    ASSERT_GT(list.count, 0);
    bool anySeparator = false;
    for (int32_t i = 0; i < list.count; ++i)
    {
        // The separators are told from variables by their leading dash.
        anySeparator |= list.records[i].name[0] == '-';
    }
    EXPECT_FALSE(anySeparator);
    // The list's records are given back through the interface, so they must not be read after
    // this.
    FreeVariableList(list);
}

TEST_F(InterfaceDataTest, SharedVariablesReachPlayersAndPlayerEditsRecordNothing)
{
    const uint64_t n = CreateVariable("Score", 5);
    SetVariableValue(n, 5, 2.0);
    const int32_t steps = Steps();
    // The player's instance is the current one from here until it is stopped, so the same calls
    // with source 5 now work on the player's variables.
    Handle<AppRoot> player = StartPlayer();
    ASSERT_TRUE(player.Valid());
    EXPECT_EQ(2.0, GetVariableValue(n, 5));
    SetVariableValue(n, 5, 6.0);
    RenameVariable(n, 5, "Points");
    // Read from the player directly, to show that the change went there.
    EXPECT_EQ(6.0, player->GetNetworkSync()->GetVariables()->Get(n));
    EXPECT_EQ(steps, Steps());
    StopPlayer();
    // The editor's own value was never touched: the player had a copy that went away with it.
    EXPECT_EQ(2.0, GetVariableValue(n, 5));
    EXPECT_STREQ("Score", GetVariableName(n, 0));
}

/* Lists */

TEST_F(InterfaceDataTest, ListChangesAreStepsThatRestoreTheSavedBytes)
{
    const Bytes empty = Save();
    const uint64_t list = CreateList("Items", 1, 0);
    ASSERT_NE(0u, list);
    EXPECT_EQ("Create list", UndoTitle());
    ExpectRoundTrip(empty);

    struct Case
    {
        const char* title;
        std::function<void()> change;
    };
    // The cases run in order on one list. The first cells go from 3 to 1, 3 when a row is inserted
    // in front; the move puts them at 3, 1, and only then does sorting have something to change.
    // Deleting comes last because it removes the list.
    const Case cases[] = {
        {"Insert list row", [&] { InsertListRow(-1, 3.0, list, 1, 0); }},
        {"Insert list row", [&] { InsertListRow(0, 1.0, list, 1, 0); }},
        {"Insert list column", [&] { AppendListColumn(list, 1, 0); }},
        {"Set entry value", [&] { SetListItemValue(0, 1, 9.0, list, 1, 0); }},
        {"Move list row", [&] { MoveListRow(0, 2, list, 1, 0); }},
        {"Sort rows", [&] { SortListRows(1, list, 1, 0); }},
        {"Remove list row", [&] { RemoveListRow(1, list, 1, 0); }},
        {"Rename list", [&] { RenameList("Things", list, 1, 0); }},
        {"Remove list", [&] { DeleteList(list, 1, 0); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.title);
        const Bytes before = Save();
        // Each round ends redone, so its step stays and the count is taken anew.
        const int32_t steps = Steps();
        c.change();
        EXPECT_EQ(steps + 1, Steps());
        EXPECT_EQ(c.title, UndoTitle());
        ExpectRoundTrip(before);
    }
}

TEST_F(InterfaceDataTest, InsertedRowsAreAsWideAsTheWidestRow)
{
    const uint64_t list = CreateList("L", 0, 0);
    // A row index of -1 adds the row at the end.
    InsertListRow(-1, 1.0, list, 0, 0);
    // Writing to column 2 of a row with one cell widens it to three cells.
    SetListItemValue(0, 2, 5.0, list, 0, 0);
    InsertListRow(-1, 4.0, list, 0, 0);
    ASSERT_EQ(2, GetListRowCount(list, 0, 0));
    // The new row takes its width from the widest row: 4, then two zeros.
    EXPECT_EQ(3, GetListRowColumnCount(1, list, 0, 0));
    EXPECT_EQ(4.0, GetListItemValue(1, 0, list, 0, 0));
    EXPECT_EQ(0.0, GetListItemValue(1, 1, list, 0, 0));
    EXPECT_EQ(0.0, GetListItemValue(1, 2, list, 0, 0));
    EXPECT_EQ(3, GetListColumnCount(list, 0, 0));
}

TEST_F(InterfaceDataTest, TextEditsAndRenamesOfOneListMergeIntoOneStep)
{
    const uint64_t list = CreateList("Words", 1, 0);
    InsertListRow(-1, 0.0, list, 1, 0);
    InsertListRow(-1, 0.0, list, 1, 0);
    SetListItemText(0, 0, "old", list, 1, 0);
    // Closes the step that wrote "old"; otherwise the edits below would join it and undo would go
    // back past "old".
    mUndo->StopMerging();
    const Bytes before = Save();
    const int32_t steps = Steps();
    // Two cells and then the list's name change, and all of it joins the step of the first edit,
    // which keeps its title.
    SetListItemText(0, 0, "h", list, 1, 0);
    SetListItemText(0, 0, "hi", list, 1, 0);
    SetListItemText(1, 0, "yo", list, 1, 0);
    RenameList("Greetings", list, 1, 0);
    EXPECT_EQ(steps + 1, Steps());
    EXPECT_EQ("Set list entry", UndoTitle());
    // Kind 2 is a text cell; a number is 0 and a reference 1.
    EXPECT_EQ(2, GetListItemKind(1, 0, list, 1, 0));
    EXPECT_STREQ("yo", GetListItemText(1, 0, list, 1, 0));
    ExpectRoundTrip(before);
    mUndo->Undo();
    EXPECT_STREQ("old", GetListItemText(0, 0, list, 1, 0));
    // This cell held the number 0 before, and a number read as text is empty.
    EXPECT_STREQ("", GetListItemText(1, 0, list, 1, 0));
    EXPECT_STREQ("Words", GetListName(list, 1, 0));
}

TEST_F(InterfaceDataTest, ReferenceCellsReadAsKindOneUntilAValueReplacesThem)
{
    const uint64_t v = CreateVariable("Speed", 1);
    SetVariableValue(v, 1, 12.0);
    const uint64_t list = CreateList("L", 1, 0);
    InsertListRow(-1, 0.0, list, 1, 0);
    ListItemReference reference;
    // Only the identifier is filled in; the name read back below is looked up from the variable.
    reference.variableIdentifier = v;
    SetListItemReference(0, 0, reference, list, 1, 0);
    EXPECT_EQ("Set list entry", UndoTitle());
    EXPECT_EQ(1, GetListItemKind(0, 0, list, 1, 0));
    // The cell holds no number of its own and answers with the variable's current value.
    EXPECT_EQ(12.0, GetListItemValue(0, 0, list, 1, 0));
    ListItemReference read;
    GetListItemReference(read, 0, 0, list, 1, 0);
    EXPECT_EQ(v, read.variableIdentifier);
    EXPECT_STREQ("Speed", read.variableName);
    // Writing a value drops the reference, so the cell is a plain number afterwards.
    SetListItemValue(0, 0, 2.5, list, 1, 0);
    EXPECT_EQ(0, GetListItemKind(0, 0, list, 1, 0));
    EXPECT_EQ(2.5, GetListItemValue(0, 0, list, 1, 0));
}

TEST_F(InterfaceDataTest, SortingPutsEmptyRowsFirstAndTextsLast)
{
    const uint64_t list = CreateList("Mixed", 1, 0);
    for (int i = 0; i < 3; ++i)
    {
        InsertListRow(-1, 0.0, list, 1, 0);
    }
    SetListItemValue(0, 0, 3.0, list, 1, 0);
    SetListItemText(1, 0, "word", list, 1, 0);
    SetListItemValue(2, 0, 1.0, list, 1, 0);
    // A row without cells (removing a row's last cell through the interface removes the row).
    mRoot->GetProject()->GetProjectLists()->GetRows(list)->emplace_back();
    ASSERT_EQ(4, GetListRowCount(list, 1, 0));

    const auto firstCells = [&]
    {
        std::vector<std::string> cells;
        for (int32_t row = 0; row < 4; ++row)
        {
            // The width has to be checked first: a missing cell reads as kind 0 with the value 0,
            // so an empty row would pass for a number.
            if (GetListRowColumnCount(row, list, 1, 0) == 0)
            {
                cells.emplace_back("empty");
            }
            else if (GetListItemKind(row, 0, list, 1, 0) == 2)
            {
                cells.emplace_back(GetListItemText(row, 0, list, 1, 0));
            }
            else
            {
                cells.push_back(std::to_string(static_cast<int>(GetListItemValue(row, 0, list, 1, 0))));
            }
        }
        return cells;
    };
    SortListRows(1, list, 1, 0);
    EXPECT_EQ((std::vector<std::string>{"empty", "1", "3", "word"}), firstCells());
    // -1 reverses the whole order, so the texts come first and the empty row last.
    SortListRows(-1, list, 1, 0);
    EXPECT_EQ((std::vector<std::string>{"word", "3", "1", "empty"}), firstCells());
}

TEST_F(InterfaceDataTest, ListIndicesOutsideTheListAreRefusedWithoutAStep)
{
    const uint64_t list = CreateList("L", 1, 0);
    // One row with one cell, so row 1 and column 1 are already outside.
    InsertListRow(-1, 1.0, list, 1, 0);
    const Bytes before = Save();
    const int32_t steps = Steps();
    // -1 means the end and is valid; -2 is the first index below it.
    InsertListRow(-2, 1.0, list, 1, 0);
    InsertListRow(5, 1.0, list, 1, 0);
    MoveListRow(0, 9, list, 1, 0);
    MoveListRow(-1, 0, list, 1, 0);
    RemoveListRow(1, list, 1, 0);
    RemoveListRow(-1, list, 1, 0);
    ShuffleListRowCells(3, list, 1, 0);
    SetListItemText(1, 0, "x", list, 1, 0);
    SetListItemText(0, -1, "x", list, 1, 0);
    // A column a little past the end would widen the row, but one this large is refused.
    SetListItemValue(0, 70000, 1.0, list, 1, 0);
    SetListItemValue(-5, 0, 1.0, list, 1, 0);
    // Here the list does not exist, and on the next line the source does not.
    SetListItemValue(0, 0, 1.0, list + 1, 1, 0);
    SetListItemValue(0, 0, 1.0, list, 7, 0);
    EXPECT_EQ(0u, CreateList("x", 3, 0));
    EXPECT_EQ(steps, Steps());
    EXPECT_TRUE(before == Save());

    // Readers answer a missing cell with plain defaults: kind 0, an empty text and 0.
    EXPECT_EQ(0, GetListItemKind(4, 4, list, 1, 0));
    EXPECT_STREQ("", GetListItemText(-1, 0, list, 1, 0));
    EXPECT_EQ(0.0, GetListItemValue(0, 9, list, 1, 0));
    // Columns without names are numbered from 1, so index 0 reads "1". Past the last column there
    // is no name at all.
    EXPECT_STREQ("1", GetListColumnName(0, list, 1, 0));
    EXPECT_EQ(nullptr, GetListColumnName(1, list, 1, 0));
    EXPECT_EQ(nullptr, GetListColumnName(-1, list, 1, 0));
    EXPECT_EQ(0u, GetListId(1, 1, 0));
    EXPECT_EQ(0u, GetListId(-1, 1, 0));
    EXPECT_EQ(list, GetListId(0, 1, 0));
    EXPECT_EQ(0, GetListCount(9, 0));
    ListOrder order;
    GetListOrder(order, 1, 0);
    ASSERT_EQ(1, order.count);
    EXPECT_STREQ("L", order.entries[0].name);
    FreeListOrder(order);
}

TEST_F(InterfaceDataTest, AListReorderThatDropsAListIsIgnored)
{
    const uint64_t a = CreateList("a", 1, 0);
    const uint64_t b = CreateList("b", 1, 0);
    const uint64_t old[] = {a, b};
    const char* oldNames[] = {"a", "b"};
    const uint64_t dropped[] = {a};
    const int32_t steps = Steps();
    // The names of the old order are reused, as a count of 1 means that only the first is read.
    ReorderLists(old, oldNames, 2, dropped, oldNames, 1, 1, 0);
    EXPECT_EQ(steps, Steps());
    EXPECT_EQ(a, GetListId(0, 1, 0));

    const Bytes before = Save();
    // An identifier of 0 is an entry of the order without a list behind it, so it may be added
    // where dropping a list may not.
    const uint64_t swapped[] = {0, b, a};
    const char* swappedNames[] = {"Empty", "b", "a"};
    ReorderLists(old, oldNames, 2, swapped, swappedNames, 3, 1, 0);
    EXPECT_EQ("Change lists", UndoTitle());
    // The entry without a list counts too and takes index 0, which moves b to index 1.
    EXPECT_EQ(3, GetListOrderCount(1, 0));
    EXPECT_EQ(0u, GetListId(0, 1, 0));
    EXPECT_EQ(b, GetListId(1, 1, 0));
    ExpectRoundTrip(before);
}
TEST_F(InterfaceDataTest, SharedListsReachPlayersAndPlayerEditsRecordNothing)
{
    const uint64_t list = CreateList("Scores", 5, 0);
    InsertListRow(-1, 4.0, list, 5, 0);
    const int32_t steps = Steps();
    Handle<AppRoot> player = StartPlayer();
    ASSERT_TRUE(player.Valid());
    EXPECT_EQ(4.0, GetListItemValue(0, 0, list, 5, 0));
    SetListItemValue(0, 0, 9.0, list, 5, 0);
    // Widens the player's row to two cells, so the check at the end can tell whether the editor's
    // row was widened with it.
    SetListItemText(0, 1, "nine", list, 5, 0);
    EXPECT_EQ(9.0, player->GetNetworkSync()->GetLists()->Get(list, 0, 0).mValue.Get(player->GetPool()));
    EXPECT_EQ(steps, Steps());
    StopPlayer();
    EXPECT_EQ(4.0, GetListItemValue(0, 0, list, 5, 0));
    // Still one cell: the player worked on a copy of the list.
    EXPECT_EQ(1, GetListRowColumnCount(0, list, 5, 0));
}

TEST_F(InterfaceDataTest, ListsMadeFromATextFileFollowIt)
{
    const std::string folder = ::testing::TempDir() + "tvr-interface-lists/";
    std::filesystem::create_directories(folder);
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before it is read.
    std::ofstream(folder + "items.csv") << "name,count\nrope,1\nlamp,2\n";
    mRoot->GetAssetDatabase()->SetAssetDirectory(folder.c_str());
    // Source 9 names no lists, so nothing is made, and the single step counted below belongs to
    // the second call.
    CreateListFromTextAsset("items.csv", "Items", true, true, 9, 0);
    EXPECT_EQ(0, GetListCount(1, 0));
    CreateListFromTextAsset("items.csv", "Items", true, true, 1, 0);
    ASSERT_EQ(1, GetListCount(1, 0));
    const uint64_t list = GetListId(0, 1, 0);
    EXPECT_STREQ("Items", GetListName(list, 1, 0));
    EXPECT_TRUE(IsListLinkedToAsset(list, 1, 0));
    // The file has two lines below its header, so at least those must be rows.
    EXPECT_GE(GetListRowCount(list, 1, 0), 2);
    EXPECT_EQ(1, Steps());
    std::filesystem::remove_all(folder);
}

/* Text databases */

namespace
{
// Every loaded database as its file holds it.
std::string TextFiles()
{
    std::string files;
    // The names may be null, which the loop checks, so the result is then an empty string.
    const char** names = GetTextDatabaseNames();
    for (int32_t i = 0; names != nullptr && i < GetTextDatabaseCount(); ++i)
    {
        const std::string name = names[i];
        // Each part starts with the database's name, so a key that moved from one database to
        // another changes the result.
        files += name + ":\n" + GetAppRoot()->GetTextDatabaseManager()->GetTextDatabase(name.c_str())->WriteText();
    }
    return files;
}
} // namespace

TEST_F(InterfaceDataTest, TextDatabaseFileNamesGiveTheirDatabaseNames)
{
    // The name is what stands in the brackets. Without a closing bracket the rest of the file name
    // is taken, ending included; a file that does not fit the pattern gives an empty name.
    const std::pair<const char*, const char*> cases[] = {
        {"Text Database.txt", "Default"},          {"Text Database (French).txt", "French"},
        {"Text Database (Pt-BR.txt", "Pt-BR.txt"}, {"Text Database.txt.bak", ""},
        {"Text Database French.txt", ""},
    };
    for (const auto& [file, name] : cases)
    {
        EXPECT_EQ(name, TextDatabaseNameForFile(file)) << file;
    }
    LoadTextDatabaseForFile("Text Database (French).txt");
    // The loaded database is registered under the name derived from the file, not under the file
    // name.
    EXPECT_TRUE(GetAppRoot()->GetTextDatabaseManager()->HasTextDatabase("French"));
}

TEST_F(InterfaceDataTest, TypingATextIsOneStepPerKey)
{
    // Makes the key exist with an empty text, and the next line closes that step, so typing is
    // measured on its own.
    SetTextDatabaseText("Default", "greeting", "");
    mUndo->StopMerging();
    const std::string before = TextFiles();
    const int32_t steps = Steps();
    for (const char* typed : {"H", "He", "Hel", "Hello"})
    {
        SetTextDatabaseText("Default", "greeting", typed);
    }
    EXPECT_EQ(steps + 1, Steps());
    EXPECT_EQ("Change text", UndoTitle());
    EXPECT_STREQ("Hello", GetTextDatabaseText("Default", "greeting"));
    const std::string after = TextFiles();
    mUndo->Undo();
    EXPECT_EQ(before, TextFiles());
    mUndo->Redo();
    EXPECT_EQ(after, TextFiles());

    // Another key starts a step of its own; a missing key is an added key that undo removes.
    SetTextDatabaseText("Default", "farewell", "Bye");
    EXPECT_EQ(steps + 2, Steps());
    EXPECT_TRUE(HasTextDatabaseKey("Default", "farewell"));
    // Takes back only the new key; the typed greeting belongs to the earlier step and stays.
    mUndo->Undo();
    EXPECT_FALSE(HasTextDatabaseKey("Default", "farewell"));
    EXPECT_EQ(after, TextFiles());
}

TEST_F(InterfaceDataTest, CommentsAndFoldersOfMissingKeysAddThemForOneStep)
{
    // Loaded first so that the text taken before the edit already contains this database, and the
    // comparison shows only the key.
    LoadTextDatabaseByName("Default");
    const std::string before = TextFiles();
    SetTextDatabaseComment("Default", "note", "Said by the keeper");
    EXPECT_EQ("Change comment", UndoTitle());
    EXPECT_STREQ("Said by the keeper", GetTextDatabaseComment("Default", "note"));
    const std::string after = TextFiles();
    mUndo->Undo();
    EXPECT_EQ(before, TextFiles());
    mUndo->Redo();
    EXPECT_EQ(after, TextFiles());

    // The key exists by now, so only its folder changes, in a step apart from the comment's.
    SetTextDatabaseFolder("Default", "note", "Keeper");
    EXPECT_EQ("Change folder", UndoTitle());
    const std::string folded = TextFiles();
    mUndo->Undo();
    EXPECT_EQ(after, TextFiles());
    mUndo->Redo();
    EXPECT_EQ(folded, TextFiles());
}

TEST_F(InterfaceDataTest, RemovingAKeyFromAllDatabasesIsOneStepThatPutsEveryEntryBack)
{
    SetTextDatabaseText("Default", "first", "1");
    // The key stands between two others and has a comment and a folder, so undo has to restore its
    // place and all its parts, not just the text.
    SetTextDatabaseText("Default", "door", "Door");
    SetTextDatabaseComment("Default", "door", "The lighthouse door");
    SetTextDatabaseFolder("Default", "door", "Shore");
    SetTextDatabaseText("Default", "last", "3");
    SetTextDatabaseText("French", "door", "Porte");
    SetTextDatabaseText("German", "first", "Erste");
    // Makes sure German has no such key: undoing the removal must not add one there.
    RemoveTextKey("German", "door");
    const std::string before = TextFiles();
    const int32_t steps = Steps();
    // One call takes the key out of two databases, yet a single undo has to bring both entries
    // back.
    RemoveTextKeyFromAllDatabases("door");
    EXPECT_EQ(steps + 1, Steps());
    EXPECT_EQ("Remove text", UndoTitle());
    EXPECT_FALSE(HasTextDatabaseKey("Default", "door"));
    EXPECT_FALSE(HasTextDatabaseKey("French", "door"));
    const std::string after = TextFiles();
    mUndo->Undo();
    EXPECT_EQ(before, TextFiles());
    mUndo->Redo();
    EXPECT_EQ(after, TextFiles());
}

TEST_F(InterfaceDataTest, RenamingAKeyNeverLosesAnEntryInAnyDatabase)
{
    SetTextDatabaseText("Default", "old", "Old");
    SetTextDatabaseText("Default", "taken", "Taken");
    SetTextDatabaseText("French", "old", "Vieux");
    SetTextDatabaseText("German", "new", "Neu");
    // Frees the new key in the named database, so that only German holds it when the rename runs.
    RemoveTextKey("Default", "new");
    const int32_t steps = Steps();
    // Onto a key the named database holds: nothing.
    RenameTextKey("Default", "old", "taken");
    // A key that does not exist and an empty new key are refused in the same way.
    RenameTextKey("Default", "missing", "other");
    RenameTextKey("Default", "old", "");
    EXPECT_EQ(steps, Steps());

    const std::string before = TextFiles();
    // Only one database is named, but the key is renamed in the others as well, as the French text
    // shows.
    RenameTextKey("Default", "old", "new");
    EXPECT_EQ("Change key", UndoTitle());
    EXPECT_STREQ("Vieux", GetTextDatabaseText("French", "new"));
    // German held "new" already: its own entry stays, under its own key, through undo and redo.
    EXPECT_STREQ("Neu", GetTextDatabaseText("German", "new"));
    const std::string after = TextFiles();
    mUndo->Undo();
    EXPECT_EQ(before, TextFiles());
    EXPECT_STREQ("Neu", GetTextDatabaseText("German", "new"));
    mUndo->Redo();
    EXPECT_EQ(after, TextFiles());
}

// The open scene's text boxes that show a renamed key follow it, in the rename's own undo step; a box of
// another key keeps its own.
TEST_F(InterfaceDataTest, RenamingAKeyRepointsTheTextBoxesThatShowIt)
{
    SetTextDatabaseText("Default", "old", "Old");
    SetTextDatabaseText("Default", "other", "Other");
    Handle<TextComponent> boxes[2];
    const char* keys[2] = {"old", "other"};
    for (int i = 0; i < 2; ++i)
    {
        Handle<GameObject> object = FindGameObjectByUniqueID(AddObject(keys[i]));
        boxes[i] = object->AddComponent<TextComponent>();
        // Each box shows the key its object is named after: the first the one to be renamed, the
        // second one that must not change.
        boxes[i]->SetTextKey(keys[i]);
    }
    const int32_t steps = Steps();
    RenameTextKey("Default", "old", "new");
    EXPECT_EQ(steps + 1, Steps());
    EXPECT_EQ("new", boxes[0]->GetTextKey());
    // The text is unchanged because the entry moved to the new key together with the box.
    EXPECT_EQ("Old", boxes[0]->GetText());
    EXPECT_EQ("other", boxes[1]->GetTextKey());
    // The key in the database and the key of the box go back together; otherwise the box would
    // name a key that no longer exists.
    mUndo->Undo();
    EXPECT_EQ("old", boxes[0]->GetTextKey());
    EXPECT_EQ("Old", boxes[0]->GetText());
    mUndo->Redo();
    EXPECT_EQ("new", boxes[0]->GetTextKey());
}

TEST_F(InterfaceDataTest, TextDatabaseReadersRefuseEntriesOutsideTheDatabase)
{
    // The folder is entry 0 and the key added next is entry 1, so both kinds can be told apart by
    // index.
    AddTextDatabaseFolder("Default", "Shore");
    SetTextDatabaseText("Default", "door", "Door");
    ASSERT_EQ(2, GetTextDatabaseEntryCount("Default"));
    EXPECT_TRUE(IsTextDatabaseEntryFolder("Default", 0));
    EXPECT_FALSE(IsTextDatabaseEntryFolder("Default", 1));
    // Below the list, the first index past its two entries, and one far beyond.
    for (int32_t index : {-1, 2, 1 << 30})
    {
        EXPECT_FALSE(IsTextDatabaseEntryFolder("Default", index));
        EXPECT_STREQ("", GetTextDatabaseEntryComment("Default", index));
    }
    // Folders count as entries but not as keys: two entries, one key.
    EXPECT_EQ(1, GetTextDatabaseKeyCount("Default"));
    EXPECT_STREQ("door", GetTextDatabaseKeys("Default")[0]);
    EXPECT_EQ(nullptr, GetTextDatabaseKeys("Empty"));
    EXPECT_EQ(nullptr, GetTextDatabaseEntries("Empty"));
    EXPECT_EQ(nullptr, GetTextDatabaseText(nullptr, "door"));
    EXPECT_FALSE(HasTextDatabaseKey("Default", nullptr));

    // Lists the old index for each new position, so {1, 0} puts the key in front of the folder.
    const int32_t order[] = {1, 0};
    ReorderTextDatabase(order, 2);
    EXPECT_EQ("Move key/folder", UndoTitle());
    EXPECT_FALSE(IsTextDatabaseEntryFolder("Default", 0));
    const int32_t steps = Steps();
    // Names entry 0 twice and entry 1 not at all, so applying it would lose the key. The next
    // order points outside, and the last call gives one index for two entries.
    const int32_t broken[] = {0, 0};
    ReorderTextDatabase(broken, 2);
    const int32_t outside[] = {0, 7};
    ReorderTextDatabase(outside, 2);
    ReorderTextDatabase(order, 1);
    EXPECT_EQ(steps, Steps());
}

TEST_F(InterfaceDataTest, TypedCharactersJoinTheCurrentDatabaseWithoutControlCharacters)
{
    const std::string before = GetTextDatabaseUniqueCharacters();
    // A tab, a line break and the delete character, none of which may be stored.
    AddTypedCharactersToTextDatabase("\t\n\x7f");
    AddTypedCharactersToTextDatabase(nullptr);
    EXPECT_EQ(before, GetTextDatabaseUniqueCharacters());
    AddTypedCharactersToTextDatabase("\xC3\xA9");
    // The two bytes are one character in UTF-8 and have to be found together, not split.
    EXPECT_NE(std::string::npos, GetTextDatabaseUniqueCharacters().find("\xC3\xA9"));
}

TEST_F(InterfaceDataTest, PlayersGetTheirOwnCurrentLanguage)
{
    SetPlayerTextDatabase("");
    // The call asks for the player without having it made, so a valid answer means it already
    // exists.
    Handle<AppRoot> player = GetEditorPlayerRoot(false, 0);
    ASSERT_TRUE(player.Valid());
    SetPlayerTextDatabase("French");
    EXPECT_STREQ("French", player->GetTextDatabaseManager()->GetCurrentTextDatabaseName());
    // The editor's own text databases are looked at with its pool as the current one; the pop
    // below puts the previous one back.
    PushCurrentPool(mRoot->GetPool());
    EXPECT_STRNE("French", mRoot->GetTextDatabaseManager()->GetCurrentTextDatabaseName());
    PopCurrentPool();
}

TEST_F(InterfaceDataTest, AddressableStringsAreClassified)
{
    // 0 is an ordinary text, 1 an address that is begun but incomplete and 2 a complete one. A
    // list address needs both a row and a column, so "list:Items[1]" is still 1.
    const std::pair<const char*, int32_t> cases[] = {
        {nullptr, 0}, {"", 0},          {"plain text", 0},       {"list:", 1},
        {"text:", 1}, {"text:door", 2}, {"list:Items[1][2]", 2}, {"list:Items[1]", 1},
    };
    for (const auto& [text, expected] : cases)
    {
        EXPECT_EQ(expected, ClassifyAddressableString(text)) << (text != nullptr ? text : "(null)");
    }
    TextMarkupTags tags;
    ParseTextMarkup(tags, "Hello");
    // Text without any markup still yields a record.
    EXPECT_GE(tags.count, 1);
    FreeTextMarkupTags(tags);
    // Freeing also clears the pointer, so the same struct can be filled again by the next call.
    EXPECT_EQ(nullptr, tags.records);
    ParseTextMarkup(tags, nullptr);
    EXPECT_EQ(0, tags.count);
}
} // namespace Tvr::Test
