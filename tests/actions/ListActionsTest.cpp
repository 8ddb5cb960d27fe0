/*
 * Runs list and variable actions inside a one-off action sequence, then checks the resulting scene
 * state as text rows, variable values or object positions. Two fixtures carry the work: Make
 * builds a new sequence holding one action, the test adjusts that action, and RunIt starts the
 * sequence that Make stored last. List rows and columns are numbered from 1 in the actions but
 * from 0 in direct database calls. Actions that produce a number write it to the variable linked
 * as their value, which the list fixture presets to -1 so that an untouched result can be told
 * apart from 0.
 */
#include "engine/actions/ManipulateListAction.h"
#include "engine/actions/ManipulateVariablesAction.h"
#include "engine/core/Archive.h"
#include "engine/core/Vector2.h"
#include "engine/data/ListDatabase.h"
#include "tests/actions/LogicFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace Tvr::Test
{
namespace
{
using Rows = std::vector<std::string>;
using Op = ManipulateListAction::Operation;

// Items is deliberately ragged, with rows of 2, 1 and 3 cells, so that row operations, column
// counts and padding give different results for each row. Other starts with one row, which shows
// whether a copy landed before it, after it or in its place.
class ListActionsTest : public LogicFixture
{
protected:
    void SetUp() override
    {
        LogicFixture::SetUp();
        mOwner = AddObject("Owner");
        mDatabase = mScene->GetListDatabase();
        mItems = MakeList("Items", {{30, 2}, {10}, {20, 9, 4}});
        mOther = MakeList("Other", {{1}});
        mResult = SceneVariable("Result", -1.0);
    }

    // Builds all rows in memory and stores them with one SetRows call, so rows may differ in
    // length and an inner empty vector gives a row without cells. Each number becomes a literal
    // ValueReference, not a link. The returned identifier is the only way the tests address the
    // list later, so callers must keep it.
    uint64_t MakeList(const char* name, const std::vector<std::vector<double>>& rows)
    {
        const uint64_t list = mDatabase->CreateList();
        mDatabase->SetListName(list, name);
        std::vector<ListDatabase::Row> cells;
        for (const std::vector<double>& row : rows)
        {
            ListDatabase::Row cellRow;
            for (double value : row)
            {
                ListDatabase::ListItem item;
                item.mValue = ValueReference(value);
                cellRow.push_back(item);
            }
            cells.push_back(cellRow);
        }
        mDatabase->SetRows(list, cells);
        // Three names are set whatever the row lengths, which matches the widest row used here,
        // {20, 9, 4}.
        const char* names[] = {"a", "b", "c"};
        mDatabase->SetColumnNameList(list, names, 3);
        return list;
    }

    // Each row as its cells joined by ",": numbers with %g, texts as they stand.
    Rows Dump(uint64_t list)
    {
        Rows rows;
        // The indices here start at 0, so the action's row 2 is r == 1. The column count is asked
        // per row because rows differ in length.
        for (int r = 0; r < mDatabase->GetListRowCount(list); ++r)
        {
            std::string text;
            for (int c = 0; c < mDatabase->GetRowColumnCount(list, r); ++c)
            {
                const ListDatabase::ListItem& item = mDatabase->Get(list, r, c);
                text += c > 0 ? "," : "";
                // Kind 0 is a number and is resolved through its reference at the time of the
                // dump, so a cell linked to a variable shows that variable's current value. Any
                // other kind is read as text, and a missing string becomes an empty cell.
                if (item.mKind == 0)
                {
                    char number[32];
                    std::snprintf(number, sizeof(number), "%g", item.mValue.Get(mPool));
                    text += number;
                }
                else
                {
                    text += item.mText.Valid() ? item.mText->CString() : "";
                }
            }
            rows.push_back(text);
        }
        return rows;
    }

    // Scene lists are referenced with a null object handle; lists that belong to a game object
    // pass that object instead, as the hero lists further down do.
    ListReference Ref(uint64_t list) { return mDatabase->GetListReference(list, Handle<GameObject>()); }

    // Replaces mSequence, so a later RunIt runs only the newest action. The references are taken
    // from mItems and mOther at this moment: a test that recreates a list must do so before
    // calling Make, or set the reference again. Linking the value to mResult gives counting,
    // searching and reading operations a place to write; operations that store a value need it
    // replaced, or they would use the variable itself.
    Handle<ManipulateListAction> Make(uint32_t operation)
    {
        mSequence = MakeSequence();
        Handle<ManipulateListAction> action = mSequence->AddAction<ManipulateListAction>();
        action->GetList() = Ref(mItems);
        action->GetCopyToList() = Ref(mOther);
        action->SetOperation(operation);
        action->GetValue() = Linked(mResult);
        return action;
    }
    // Can be called repeatedly after one Make. The same action then runs again with whatever
    // settings it has been given in between.
    void RunIt() { Start(mSequence, mOwner); }

    Handle<GameObject> mOwner;
    Handle<ListDatabase> mDatabase;
    Handle<ActionSequence> mSequence;
    uint64_t mItems = 0;
    uint64_t mOther = 0;
    uint64_t mResult = 0;
};

// One row of the operation table. configure runs after Make has set the lists, the operation and
// the linked value, so it states only what the case adds or overrides. items and other are the
// expected dumps of both lists, checked even when an operation should touch just one of them, and
// result is the expected content of the Result variable.
struct ListCase
{
    const char* name;
    uint32_t operation;
    std::function<void(ManipulateListAction&)> configure;
    Rows items;
    Rows other;
    double result;
};

TEST_F(ListActionsTest, EveryOperationWithOneBasedRows)
{
    const Rows start = {"30,2", "10", "20,9,4"};
    // Placement 0 means top, 1 means bottom and 2 means the row given in the second argument. The
    // row is set in each case but matters only for 2: placement(2, 2) on Items picks {10}.
    auto placement = [](uint32_t where, double row = 1.0)
    {
        return [where, row](ManipulateListAction& a)
        {
            a.SetPlacement(where);
            a.GetRow() = ValueReference(row);
        };
    };
    // Both numbers start at 1, so at(3, 2) is the 9 in {20, 9, 4}. Removing it leaves "20,4".
    auto at = [](double row, double column)
    {
        return [row, column](ManipulateListAction& a)
        {
            a.GetRow() = ValueReference(row);
            a.GetColumn() = ValueReference(column);
        };
    };
    // Swaps the link to Result for a plain number after applying another configuration. Without
    // this, adding a row or writing a cell would take its value from Result.
    auto literal = [](double value, std::function<void(ManipulateListAction&)> then)
    {
        return [value, then](ManipulateListAction& a)
        {
            then(a);
            a.GetValue() = ValueReference(value);
        };
    };
    // Direction 0 sorts ascending and 1 descending; other values leave the order alone, as the
    // cases with 5 and 2 check. The row matters only when the cells of a single row are sorted.
    // Whole rows are ordered by their first cell here, so {20, 9, 4} goes between {10} and {30,
    // 2}.
    auto direction = [](uint32_t d, double row = 1.0)
    {
        return [d, row](ManipulateListAction& a)
        {
            a.SetSortDirection(d);
            a.GetRow() = ValueReference(row);
        };
    };
    // Two placements are involved: where and before describe the destination, from and row the
    // source. copyTo(1, 1, 2, 3) takes row 3 of Items and puts it at the bottom of Other, giving
    // "1" and then "20,9,4"; before is ignored because where is not 2.
    auto copyTo = [](uint32_t where, double before = 1.0, uint32_t from = 0, double row = 1.0)
    {
        return [where, before, from, row](ManipulateListAction& a)
        {
            a.SetCopyToPlacement(where);
            a.GetInsertBeforeRow() = ValueReference(before);
            a.SetPlacement(from);
            a.GetRow() = ValueReference(row);
        };
    };
    auto none = [](ManipulateListAction&) {};
    // Matches the value Result is reset to before each case, so it means that the operation wrote
    // nothing. A lookup that finds nothing writes 0 instead.
    const double unchanged = -1.0;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The table fixes the edge rules. Inserting at row 0 appends, while inserting past the end
    // does nothing. Removing row -3 or row 1e12 does nothing, but a NaN row acts as row 1. Writing
    // to column 3 of {10} pads with 0 and gives "10,0,7", yet a missing row is not created.
    // Removing a row's last cell removes the row. A move whose destination row is out of reach
    // keeps the source row, so nothing is lost. Unknown operation numbers change nothing.
    const ListCase cases[] = {
        {"add top", Op::AddRow, literal(5, placement(0)), {"5", "30,2", "10", "20,9,4"}, {"1"}, unchanged},
        {"add bottom", Op::AddRow, literal(5, placement(1)), {"30,2", "10", "20,9,4", "5"}, {"1"}, unchanged},
        {"add at row 2", Op::AddRow, literal(5, placement(2, 2)), {"30,2", "5", "10", "20,9,4"}, {"1"}, unchanged},
        {"add at row 0 appends",
         Op::AddRow,
         literal(5, placement(2, 0)),
         {"30,2", "10", "20,9,4", "5"},
         {"1"},
         unchanged},
        {"add beyond the end", Op::AddRow, literal(5, placement(2, 9)), start, {"1"}, unchanged},
        {"remove top", Op::RemoveRow, placement(0), {"10", "20,9,4"}, {"1"}, unchanged},
        {"remove bottom", Op::RemoveRow, placement(1), {"30,2", "10"}, {"1"}, unchanged},
        {"remove row 2", Op::RemoveRow, placement(2, 2), {"30,2", "20,9,4"}, {"1"}, unchanged},
        {"remove row -3", Op::RemoveRow, placement(2, -3), start, {"1"}, unchanged},
        {"remove huge row", Op::RemoveRow, placement(2, 1e12), start, {"1"}, unchanged},
        {"remove NaN row", Op::RemoveRow, placement(2, nan), {"10", "20,9,4"}, {"1"}, unchanged},
        {"sort low to high", Op::SortRows, direction(0), {"10", "20,9,4", "30,2"}, {"1"}, unchanged},
        {"sort high to low", Op::SortRows, direction(1), {"30,2", "20,9,4", "10"}, {"1"}, unchanged},
        {"sort other direction", Op::SortRows, direction(5), start, {"1"}, unchanged},
        {"sort columns", Op::SortColumnsInRow, direction(0, 3), {"30,2", "10", "4,9,20"}, {"1"}, unchanged},
        {"sort columns of row 1", Op::SortColumnsInRow, direction(0, 1), {"2,30", "10", "20,9,4"}, {"1"}, unchanged},
        {"sort columns other direction", Op::SortColumnsInRow, direction(2, 3), start, {"1"}, unchanged},
        {"remove cell", Op::RemoveCell, at(3, 2), {"30,2", "10", "20,4"}, {"1"}, unchanged},
        {"remove last cell drops row", Op::RemoveCell, at(2, 1), {"30,2", "20,9,4"}, {"1"}, unchanged},
        {"cell to variable", Op::CopyCellToVariable, at(3, 3), start, {"1"}, 4.0},
        {"cell outside to variable", Op::CopyCellToVariable, at(9, 1), start, {"1"}, 0.0},
        {"value to cell", Op::CopyValueToCell, literal(7, at(2, 3)), {"30,2", "10,0,7", "20,9,4"}, {"1"}, unchanged},
        {"value to missing row", Op::CopyValueToCell, literal(7, at(5, 1)), start, {"1"}, unchanged},
        {"row count", Op::SetVariableToRowCount, none, start, {"1"}, 3.0},
        {"column count", Op::SetVariableToColumnCount, at(3, 1), start, {"1"}, 3.0},
        {"column count outside", Op::SetVariableToColumnCount, at(-4, 1), start, {"1"}, 0.0},
        {"duplicate", Op::DuplicateList, none, start, start, unchanged},
        {"copy row to top", Op::CopyRowToList, copyTo(0), start, {"30,2", "1"}, unchanged},
        {"copy row to bottom", Op::CopyRowToList, copyTo(1, 1, 2, 3), start, {"1", "20,9,4"}, unchanged},
        {"copy row before row 0 appends", Op::CopyRowToList, copyTo(2, 0), start, {"1", "30,2"}, unchanged},
        {"copy missing row", Op::CopyRowToList, copyTo(0, 1, 2, 8), start, {"1"}, unchanged},
        {"clear", Op::ClearList, none, {}, {"1"}, unchanged},
        {"list into list bottom", Op::CopyListIntoList, placement(1), start, {"1", "30,2", "10", "20,9,4"}, unchanged},
        {"list into list top", Op::CopyListIntoList, placement(0), start, {"30,2", "10", "20,9,4", "1"}, unchanged},
        {"move row", Op::MoveRowToList, copyTo(1, 1, 2, 3), {"30,2", "10"}, {"1", "20,9,4"}, unchanged},
        {"move row beyond destination", Op::MoveRowToList, copyTo(2, 7, 0), start, {"1"}, unchanged},
        {"move row before row -2", Op::MoveRowToList, copyTo(2, -2, 0), {"10", "20,9,4"}, {"1", "30,2"}, unchanged},
        {"search value",
         Op::SearchForValue,
         [&](ManipulateListAction& a)
         {
             at(1, 1)(a);
             // The stored cell is 10, so a match here requires comparison with a tolerance. The
             // result is the row number counted from 1, hence 2.
             a.GetSearchValue() = ValueReference(10.0000001);
         },
         start,
         {"1"},
         2.0},
        {"search value missing",
         Op::SearchForValue,
         [&](ManipulateListAction& a)
         {
             at(1, 1)(a);
             a.GetSearchValue() = ValueReference(99.0);
         },
         start,
         {"1"},
         0.0},
        {"search text",
         Op::SearchForText,
         [&](ManipulateListAction& a)
         {
             // Column 2 holds numbers only, and the row {10} has no second cell at all, so the
             // search finds nothing and writes 0.
             at(1, 2)(a);
             a.SetSearchText("x");
         },
         start,
         {"1"},
         0.0},
        {"operation 18", 18, none, start, {"1"}, unchanged},
        {"operation 4000000000", 4000000000u, none, start, {"1"}, unchanged},
    };
    for (const ListCase& c : cases)
    {
        // Both lists are recreated for each case, as the previous one may have emptied, sorted or
        // extended them. This must come before Make, which copies the new identifiers into the
        // action's references.
        mDatabase->DeleteList(mItems);
        mDatabase->DeleteList(mOther);
        mItems = MakeList("Items", {{30, 2}, {10}, {20, 9, 4}});
        mOther = MakeList("Other", {{1}});
        SetSceneValue(mResult, -1.0);
        Handle<ManipulateListAction> action = Make(c.operation);
        c.configure(*action.Get());
        RunIt();
        EXPECT_EQ(Dump(mItems), c.items) << c.name;
        EXPECT_EQ(Dump(mOther), c.other) << c.name;
        EXPECT_EQ(SceneValue(mResult), c.result) << c.name;
    }
}

TEST_F(ListActionsTest, ShufflesKeepTheCellsAndSearchForTextFindsStrings)
{
    // The expectations below compare sorted contents, so they hold for every order a shuffle can
    // produce and don't depend on this seed.
    std::srand(7);
    Make(Op::ShuffleRows);
    RunIt();
    Rows rows = Dump(mItems);
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (Rows{"10", "20,9,4", "30,2"}));
    Handle<ManipulateListAction> columns = Make(Op::ShuffleColumnsInRow);
    columns->GetRow() = ValueReference(3.0);
    RunIt();
    rows = Dump(mItems);
    // After the row shuffle, row 3 can be any of the three rows. The one that began as "20,9,4" is
    // found by its length of 6, which reordering its cells can't change; the other dumps have 4
    // and 2 characters.
    const auto third = std::find_if(rows.begin(), rows.end(), [](const std::string& r) { return r.size() == 6; });
    ASSERT_NE(third, rows.end());
    std::string sorted = *third;
    std::sort(sorted.begin(), sorted.end());
    // The comma sorts before the digits in character order, so the two separators come first,
    // followed by 0, 2, 4 and 9.
    EXPECT_EQ(sorted, ",,0249");

    ListDatabase::ListItem text;
    text.mKind = 1;
    text.mText = StringObject::CreateFromCString("Sword", mPool);
    // Database indices start at 0, so this is row 2, column 2 for the actions. That is why the
    // search below uses column 2 and expects row 2.
    mDatabase->Set(mItems, text, 1, 1);
    Handle<ManipulateListAction> search = Make(Op::SearchForText);
    search->SetSearchText("Sword");
    search->GetColumn() = ValueReference(2.0);
    RunIt();
    EXPECT_EQ(SceneValue(mResult), 2.0);
    // A text cell leaves the destination unchanged.
    SetSceneValue(mResult, -1.0);
    Handle<ManipulateListAction> read = Make(Op::CopyCellToVariable);
    read->GetRow() = ValueReference(2.0);
    read->GetColumn() = ValueReference(2.0);
    RunIt();
    EXPECT_EQ(SceneValue(mResult), -1.0);
}

TEST_F(ListActionsTest, MoveRowWithinOneListMovesTheChosenRow)
{
    mDatabase->DeleteList(mItems);
    mItems = MakeList("Items", {{1}, {2}, {3}});
    Handle<ManipulateListAction> move = Make(Op::MoveRowToList);
    move->GetCopyToList() = Ref(mItems);
    move->SetPlacement(2);
    move->GetRow() = ValueReference(3.0);
    move->SetCopyToPlacement(0);
    RunIt();
    EXPECT_EQ(Dump(mItems), (Rows{"3", "1", "2"}));
    // Downwards: row 1 before row 3.
    move->GetRow() = ValueReference(1.0);
    // The target row is counted before the moved row is taken out. From 3, 1, 2, moving row 1
    // before row 3 puts the 3 in front of the 2, giving 1, 3, 2. Counting after the removal would
    // aim past the two remaining rows.
    move->SetCopyToPlacement(2);
    move->GetInsertBeforeRow() = ValueReference(3.0);
    RunIt();
    EXPECT_EQ(Dump(mItems), (Rows{"1", "3", "2"}));
}

TEST_F(ListActionsTest, LinkedCellsFollowTheirVariableUnlessValueOnly)
{
    const uint64_t health = SceneVariable("Health", 50.0);
    Handle<ManipulateListAction> add = Make(Op::AddRow);
    add->SetPlacement(1);
    add->GetValue() = Linked(health);
    RunIt();
    // The first run stored a link to Health, while this second one stores the number 50. Raising
    // Health to 75 afterwards therefore changes only the first of the two new rows.
    add->SetCopyValueOnly(true);
    RunIt();
    SetSceneValue(health, 75.0);
    EXPECT_EQ(Dump(mItems), (Rows{"30,2", "10", "20,9,4", "75", "50"}));

    // A variable of an object stays linked only inside that object's own lists.
    Handle<GameObject> hero = AddObject("Hero");
    Handle<GameObject> other = AddObject("Other");
    const uint64_t speed = hero->GetVariables()->Create("Speed", 4.0);
    const ValueReference heroSpeed = Linked(speed, Reference(hero));
    const uint64_t heroList = hero->GetLists()->CreateList();
    const uint64_t otherList = other->GetLists()->CreateList();
    // Whether a link may be stored depends on who owns the variable. Literals and scene variables
    // are accepted, the latter in scene lists and object lists alike. A variable of hero is
    // accepted only for a list of hero, not for a scene list or a list of another object.
    EXPECT_TRUE(ManipulateListAction::CanValBeCopiedToList(ValueReference(3.0), Ref(mItems)));
    EXPECT_TRUE(ManipulateListAction::CanValBeCopiedToList(Linked(health), Ref(mItems)));
    EXPECT_TRUE(
        ManipulateListAction::CanValBeCopiedToList(Linked(health), hero->GetLists()->GetListReference(heroList, hero)));
    EXPECT_FALSE(ManipulateListAction::CanValBeCopiedToList(heroSpeed, Ref(mItems)));
    EXPECT_TRUE(
        ManipulateListAction::CanValBeCopiedToList(heroSpeed, hero->GetLists()->GetListReference(heroList, hero)));
    EXPECT_FALSE(
        ManipulateListAction::CanValBeCopiedToList(heroSpeed, other->GetLists()->GetListReference(otherList, other)));

    // Written into a scene list, the object's variable arrives as its number.
    Handle<ManipulateListAction> write = Make(Op::CopyValueToCell);
    write->GetValue() = heroSpeed;
    write->GetRow() = ValueReference(2.0);
    write->GetColumn() = ValueReference(2.0);
    RunIt();
    // Speed was 4 when the cell was written. The cell must still read 4 after the change to 8,
    // which shows that no link was stored.
    hero->GetVariables()->UpdateValue(speed, 8.0);
    EXPECT_EQ(Dump(mItems)[1], "10,4");
}

TEST_F(ListActionsTest, MissingListsDoNothingAndTheArchiveRoundTrips)
{
    Handle<ManipulateListAction> orphan = Make(Op::ClearList);
    orphan->GetList() = ListReference();
    RunIt();
    // Covers a second way for a list to be missing: the reference now holds an identifier that
    // belongs to none of the lists created here, rather than being empty.
    orphan->GetList().mList = 0x777;
    RunIt();
    Handle<ManipulateListAction> copy = Make(Op::CopyRowToList);
    copy->GetCopyToList() = ListReference();
    RunIt();
    EXPECT_EQ(Dump(mItems), (Rows{"30,2", "10", "20,9,4"}));
    // A list that can't be resolved appears as question marks in the summary instead of a name.
    EXPECT_TRUE(orphan->GetSummary()->Equals("Clear List for list ????"));

    Handle<ManipulateListAction> action = Make(Op::SearchForText);
    action->SetSearchText("Needle");
    action->GetColumn() = ValueReference(2.0);
    action->SetCopyValueOnly(true);
    Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(mPool));
    action->Serialize(archive, -1, true);
    Handle<ManipulateListAction> read(ObjectTracker::CreateObject<ManipulateListAction>(mPool));
    // The entry was written at the root, parent -1, and is found again by its type tag. The tag
    // used here must therefore stay the same as the one Serialize writes.
    read->Deserialize(archive, archive->FindChildIDByType(MakeTypeID("ATML"), -1));
    EXPECT_EQ(read->GetList().mList, mItems);
    EXPECT_EQ(read->GetColumn().Get(mPool), 2.0);
    EXPECT_TRUE(read->GetCopyValueOnly());
    EXPECT_TRUE(read->GetSummary()->Equals("Search for Text for list Items"));

    // Missing value-reference children read as a literal 0, not the defaults of 1.
    Handle<Archive> bare(ObjectTracker::CreateObject<Archive>(mPool));
    const int entry = bare->AddValue(MakeTypeID("ATML"), -1, uint8_t(0));
    // The same action object is read into again, so values left from the first read would show up:
    // the row must become 0 and the list identifier must drop from mItems to 0.
    read->Deserialize(bare, entry);
    EXPECT_EQ(read->GetRow().Get(mPool), 0.0);
    EXPECT_EQ(read->GetList().mList, 0u);
}

class ValuesActionsTest : public LogicFixture
{
protected:
    // Methods used by these tests are 0 for shuffle, 1 for sort, 2 for fill and 3 for randomize.
    // Targets are variables unless the test switches the action to objects.
    Handle<ManipulateVariablesAction> Make(uint32_t method)
    {
        mSequence = MakeSequence();
        Handle<ManipulateVariablesAction> action = mSequence->AddAction<ManipulateVariablesAction>();
        action->SetMethod(method);
        return action;
    }
    // Each run adds a new Owner object to the scene. It isn't among an action's targets, so
    // repeated runs don't affect the results.
    void RunIt() { Start(mSequence, AddObject("Owner")); }

    Handle<ActionSequence> mSequence;
};

TEST_F(ValuesActionsTest, VariablesShuffleSortFillAndRandomize)
{
    const uint64_t a = SceneVariable("a", 1.0);
    const uint64_t b = SceneVariable("b", 2.0);
    const uint64_t c = SceneVariable("c", 3.0);
    const uint64_t d = SceneVariable("d", 0.0);
    std::srand(3);
    Handle<ManipulateVariablesAction> shuffle = Make(0);
    shuffle->GetVariables() = {Linked(a), Linked(b), Linked(c)};
    RunIt();
    std::vector<double> values = {SceneValue(a), SceneValue(b), SceneValue(c)};
    std::sort(values.begin(), values.end());
    EXPECT_EQ(values, (std::vector<double>{1.0, 2.0, 3.0}));

    // The shuffle left the three values in an unknown order, so they are set again before the
    // sort.
    SetSceneValue(c, 3.0);
    SetSceneValue(a, 1.0);
    SetSceneValue(b, 2.0);
    Handle<ManipulateVariablesAction> sort = Make(1);
    // Sorting keeps the listed order of the variables and hands out the values in ascending order.
    // The list c, a, b holds 3, 1, 2, so c receives 1, a receives 2 and b receives 3.
    sort->GetVariables() = {Linked(c), Linked(a), Linked(b)};
    RunIt();
    EXPECT_EQ(SceneValue(c), 1.0);
    EXPECT_EQ(SceneValue(a), 2.0);
    EXPECT_EQ(SceneValue(b), 3.0);

    Handle<ManipulateVariablesAction> fill = Make(2);
    // The literal 9 can't be written to and is skipped without using up a step: the four variables
    // get 10, 15, 20 and 25, with no gap between b and c.
    fill->GetVariables() = {Linked(a), Linked(b), ValueReference(9.0), Linked(c), Linked(d)};
    fill->GetStart() = ValueReference(10.0);
    fill->GetIncrement() = ValueReference(5.0);
    RunIt();
    EXPECT_EQ((std::vector<double>{SceneValue(a), SceneValue(b), SceneValue(c), SceneValue(d)}),
              (std::vector<double>{10.0, 15.0, 20.0, 25.0}));
    // Leaves a, b and the literal. The summary counts list entries, including the literal that a
    // run would skip.
    fill->GetVariables().resize(3);
    EXPECT_TRUE(fill->GetSummary()->Equals("Fill 3 Variables"));

    Handle<ManipulateVariablesAction> randomize = Make(3);
    randomize->GetVariables() = {Linked(a), Linked(b)};
    // With equal bounds the random result is known in advance, so the value can be checked
    // directly.
    randomize->GetRandomMin() = ValueReference(5.0);
    randomize->GetRandomMax() = ValueReference(5.0);
    RunIt();
    EXPECT_FLOAT_EQ(SceneValue(a), 5.0);
    EXPECT_FLOAT_EQ(SceneValue(b), 5.0);
    randomize->GetRandomMin() = ValueReference(-2.0);
    randomize->GetRandomMax() = ValueReference(2.0);
    RunIt();
    EXPECT_GT(SceneValue(a), -2.0);
    EXPECT_LT(SceneValue(a), 2.0);
}

TEST_F(ValuesActionsTest, ObjectPositionsInWorldSpace)
{
    Handle<GameObject> parent = AddObject("Parent");
    // The offset parent separates world from local coordinates. If fill wrote 100 as a local x,
    // the child would end up at world x 1100 instead of 100.
    parent->SetLocalPosition({1000.0f, 0.0f});
    Handle<GameObject> one = AddObject("One", parent);
    Handle<GameObject> two = AddObject("Two");
    Handle<GameObject> three = AddObject("Three");
    auto objects = [&](ManipulateVariablesAction& action)
    {
        // Operation 1 makes the action work on object positions instead of variables.
        action.SetOperation(1);
        for (const Handle<GameObject>& object : {one, two, three})
        {
            action.AddObject(object->GetPersistentIdentifier());
        }
        // No object in this test is expected to have this identifier. Runs must pass over it,
        // while the summary still counts it, which gives 4 for three real objects.
        action.AddObject(0x5151);
    };
    Handle<ManipulateVariablesAction> fill = Make(2);
    objects(*fill.Get());
    fill->SetAxis(0);
    fill->GetStart() = ValueReference(100.0);
    fill->GetIncrement() = ValueReference(50.0);
    RunIt();
    EXPECT_EQ(one->GetPosition(), Vector2(100.0f, 100.0f));
    EXPECT_EQ(two->GetPosition(), Vector2(150.0f, 100.0f));
    EXPECT_EQ(three->GetPosition(), Vector2(200.0f, 100.0f));
    EXPECT_TRUE(fill->GetSummary()->Equals("Fill 4 X Position"));

    // Sorting by distance gives the first listed object the position nearest the origin.
    three->SetLocalPosition({1.0f, 1.0f});
    Handle<ManipulateVariablesAction> sort = Make(1);
    objects(*sort.Get());
    // Axis 2 moves whole positions, where 0 is x and 1 is y. The points (100, 100), (150, 100) and
    // (1, 1) lie about 141, 180 and 1.4 from the origin, so they are handed out to one, two and
    // three in the order (1, 1), (100, 100), (150, 100).
    sort->SetAxis(2);
    RunIt();
    EXPECT_EQ(one->GetPosition(), Vector2(1.0f, 1.0f));
    EXPECT_EQ(two->GetPosition(), Vector2(100.0f, 100.0f));
    EXPECT_EQ(three->GetPosition(), Vector2(150.0f, 100.0f));

    // Randomize on axis 1 keeps every x.
    Handle<ManipulateVariablesAction> randomize = Make(3);
    objects(*randomize.Get());
    randomize->SetAxis(1);
    randomize->GetRandomMin() = ValueReference(-7.0);
    randomize->GetRandomMax() = ValueReference(-7.0);
    RunIt();
    EXPECT_EQ(one->GetPosition().x, 1.0f);
    EXPECT_FLOAT_EQ(one->GetPosition().y, -7.0f);
    EXPECT_EQ(three->GetPosition().x, 150.0f);
    EXPECT_FLOAT_EQ(three->GetPosition().y, -7.0f);

    // Shuffling whole positions keeps the set of positions.
    std::srand(11);
    Handle<ManipulateVariablesAction> shuffle = Make(0);
    objects(*shuffle.Get());
    RunIt();
    // Every y is -7 after the previous step, so the x values alone identify the positions.
    std::vector<float> xs = {one->GetPosition().x, two->GetPosition().x, three->GetPosition().x};
    std::sort(xs.begin(), xs.end());
    EXPECT_EQ(xs, (std::vector<float>{1.0f, 100.0f, 150.0f}));
}

TEST_F(ValuesActionsTest, ArchiveFormsCurrentAndLegacy)
{
    const uint64_t a = SceneVariable("a", 1.0);
    const uint64_t b = SceneVariable("b", 2.0);
    Handle<ManipulateVariablesAction> action = Make(2);
    action->GetVariables() = {Linked(a), ValueReference(4.0), Linked(b)};
    action->AddObject(77);
    Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(mPool));
    action->Serialize(archive, -1, true);
    Handle<ManipulateVariablesAction> read = Make(0);
    read->Deserialize(archive, archive->FindChildIDByType(MakeTypeID("ATMV"), -1));
    // The current form keeps each entry in its place, including the literal in the middle, so b is
    // still at index 2. Object identifiers are stored as they are, whether or not such an object
    // exists.
    ASSERT_EQ(read->GetVariables().size(), 3u);
    EXPECT_EQ(read->GetVariables()[2].GetVariableIdentifier(), b);
    ASSERT_EQ(read->GetObjects().size(), 1u);
    EXPECT_EQ(read->GetObjects()[0]->GetValue(), 77u);

    // The older ten slots keep only the linked variables and the set objects, in slot order.
    Handle<Archive> old(ObjectTracker::CreateObject<Archive>(mPool));
    const int entry = old->AddValue(MakeTypeID("ATMV"), -1, uint8_t(0));
    // The slots have gaps on purpose. The literal in slot 0 is dropped, so the links in slots 2
    // and 5 become entries 0 and 1. Likewise the zero identifier in object slot 1 counts as unset,
    // and the 99 from slot 3 becomes the only object.
    old->AddValue(MakeTypeID("VAR0"), entry, ValueReference(3.0).SerializeToInfo());
    old->AddValue(MakeTypeID("VAR2"), entry, Linked(b).SerializeToInfo());
    old->AddValue(MakeTypeID("VAR5"), entry, Linked(a).SerializeToInfo());
    old->AddValue(MakeTypeID("OBJ1"), entry, uint64_t(0));
    old->AddValue(MakeTypeID("OBJ3"), entry, uint64_t(99));
    Handle<ManipulateVariablesAction> legacy = Make(0);
    legacy->Deserialize(old, entry);
    ASSERT_EQ(legacy->GetVariables().size(), 2u);
    EXPECT_EQ(legacy->GetVariables()[0].GetVariableIdentifier(), b);
    EXPECT_EQ(legacy->GetVariables()[1].GetVariableIdentifier(), a);
    ASSERT_EQ(legacy->GetObjects().size(), 1u);
    EXPECT_EQ(legacy->GetObjects()[0]->GetValue(), 99u);
}
} // namespace
} // namespace Tvr::Test
