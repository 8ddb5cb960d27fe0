/*
 * Drives ListDatabase, a store of identified lists made of rows of cells, through its public calls
 * and checks both the resulting contents and the change notifications. For each test the fixture
 * creates an object pool, a database in that pool and a Recorder registered as observer, which
 * turns each notification into a line of text that tests compare as a whole sequence. MakeList
 * clears that record after filling a list, so a test sees just the notifications of its own edits.
 * Contents are mostly read back through FirstCells, which flattens each row to its first cell as
 * text.
 */
#include "engine/data/ListDatabase.h"
#include "engine/app/AppRoot.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/StringObject.h"
#include "engine/data/VariableDatabase.h"
#include "engine/data/VariableScopes.h"
#include "tests/support/ListItems.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace
{
using Tvr::Handle;
using Tvr::ListDatabase;
using Tvr::StringObject;
using Tvr::ValueReference;
using Item = ListDatabase::ListItem;

// Records every notification as one line, in call order.
struct Recorder : ListDatabase::ChangeObserver
{
    std::vector<std::string> calls;
    // INT_MIN stands for "no index", so that real indexes, including -1, would still be printed:
    // Add("row changed", 5, 1) records "row changed 5 1", while Add("created", 5) records "created
    // 5".
    void Add(const char* what, uint64_t list, int index = INT_MIN)
    {
        std::string line = std::string(what) + " " + std::to_string(list);
        if (index != INT_MIN)
        {
            line += " " + std::to_string(index);
        }
        calls.push_back(line);
    }
    void OnListCreated(uint64_t list) override { Add("created", list); }
    void OnListRemoved(uint64_t list) override { Add("removed", list); }
    void OnListRenamed(uint64_t list) override { Add("renamed", list); }
    void OnAllListsRemoved() override { calls.push_back("all removed"); }
    void OnRowChanged(uint64_t list, int row) override { Add("row changed", list, row); }
    void OnRowInserted(uint64_t list, int row) override { Add("row inserted", list, row); }
    void OnRowRemoved(uint64_t list, int row) override { Add("row removed", list, row); }
    void OnReordered(uint64_t list) override { Add("reordered", list); }
    void OnCleared(uint64_t list) override { Add("cleared", list); }
    void OnReplacedAll(uint64_t list) override { Add("replaced", list); }
    void OnColumnNameChanged(uint64_t list, int column) override { Add("column name", list, column); }
};

// Shared setup for the tests below. Members are destroyed in reverse order of declaration, so
// mRecorder goes before the handle in mDatabase.
class ListDatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mPool = Tvr::ObjectTracker::GetInstance()->CreatePool();
        // The pool has to exist first, because the database is created inside it.
        mDatabase = Handle<ListDatabase>(Tvr::ObjectTracker::CreateObject<ListDatabase>(mPool));
        mDatabase->AddChangeObserver(&mRecorder);
    }
    // The database was given the address of mRecorder, so the registration has to end while the
    // recorder is still alive.
    void TearDown() override { mDatabase->RemoveChangeObserver(&mRecorder); }

    static Item Number(double value) { return Tvr::Test::NumberCell(value); }
    Item Text(const char* text) const { return Tvr::Test::TextCell(text, mPool); }
    // A list whose rows hold one string cell each.
    uint64_t MakeList(std::initializer_list<const char*> rows)
    {
        const uint64_t list = mDatabase->CreateList();
        for (const char* row : rows)
        {
            mDatabase->Push(list, Text(row));
        }
        // Drops everything recorded so far, not just the creation and pushes of this list. A test
        // that needs earlier notifications must check them before calling this again.
        mRecorder.calls.clear();
        return list;
    }
    // The first cell of each row as text ("" for an empty row, the number for a value cell).
    std::vector<std::string> FirstCells(uint64_t list) const
    {
        std::vector<std::string> out;
        for (int row = 0; row < mDatabase->GetListRowCount(list); ++row)
        {
            // Fetching the cell before checking the width relies on Get answering an out-of-range
            // column with a reference to sEmptyValue.
            const Item& item = mDatabase->Get(list, row, 0);
            // The width decides whether a row is empty. The cell cannot, because Get hands back a
            // cell even when the row has none.
            if (mDatabase->GetRowColumnCount(list, row) == 0)
            {
                out.push_back("");
            }
            else if (item.mKind == static_cast<uint32_t>(ListDatabase::ItemKind::Value))
            {
                char buffer[32];
                // %g drops trailing zeros, so the value 10 becomes "10" and expectations can be
                // written as short strings.
                std::snprintf(buffer, sizeof(buffer), "%g", item.mValue.GetLiteral());
                out.push_back(buffer);
            }
            else
            {
                // Every kind other than Value lands here, so asset cells are shown by their text
                // just like string cells.
                out.push_back(item.mText->CString());
            }
        }
        return out;
    }

    int mPool = 0;
    Handle<ListDatabase> mDatabase;
    Recorder mRecorder;
};

using Strings = std::vector<std::string>;

TEST_F(ListDatabaseTest, NewListIsEmptyAndUnknownIdentifiersChangeNothing)
{
    const uint64_t list = mDatabase->CreateList();
    // Zero must not be handed out as an identifier: Reorder uses it for empty folders and the name
    // search returns it for no match.
    ASSERT_NE(0u, list);
    EXPECT_EQ(Strings{"created " + std::to_string(list)}, mRecorder.calls);
    EXPECT_EQ(nullptr, mDatabase->GetListName(list));
    // The odd start value shows whether the call writes the count. A known list without columns
    // sets it to 0, while the unknown list further down leaves -7 in place.
    int count = -7;
    EXPECT_EQ(nullptr, mDatabase->GetColumnNameList(list, &count));
    EXPECT_EQ(0, count);
    EXPECT_EQ(0, mDatabase->GetListRowCount(list));

    mRecorder.calls.clear();
    // Just one list exists, so the next number is certain to be unused.
    const uint64_t unknown = list + 1;
    mDatabase->SetListName(unknown, "X");
    mDatabase->Push(unknown, Number(1));
    mDatabase->InsertRow(unknown, Number(1), 0);
    mDatabase->Set(unknown, Number(1), 0, 0);
    mDatabase->SortLowToHigh(unknown);
    mDatabase->ShuffleRows(unknown);
    mDatabase->ClearList(unknown);
    mDatabase->SetColumnName(unknown, 0, "A");
    mDatabase->SetListFirstRowIsHeader(unknown, true);
    mDatabase->DeleteList(unknown);
    mDatabase->DeleteList(~uint64_t(0));
    EXPECT_EQ(0.0, mDatabase->Pop(unknown).mValue.GetLiteral());
    // Compares addresses, since the promise is a reference to the one shared empty cell and not
    // merely an equal value.
    EXPECT_EQ(&ListDatabase::sEmptyValue, &mDatabase->Get(unknown, 0, 0));
    EXPECT_EQ(-1, mDatabase->GetColumnIndexByName(unknown, "A"));
    EXPECT_EQ(nullptr, mDatabase->GetRows(unknown));
    count = -7;
    EXPECT_EQ(nullptr, mDatabase->GetColumnNameList(unknown, &count));
    EXPECT_EQ(-7, count);
    // One check covers all the calls above: an unknown identifier must not produce a notification
    // for any of them.
    EXPECT_TRUE(mRecorder.calls.empty());
    std::vector<uint64_t> order;
    mDatabase->GetLists(order);
    EXPECT_EQ(std::vector<uint64_t>{list}, order);
}

TEST_F(ListDatabaseTest, NamesAreMadeUniqueIgnoringCase)
{
    const uint64_t a = MakeList({});
    const uint64_t b = MakeList({});
    const uint64_t c = MakeList({});
    mDatabase->SetListName(a, "Item");
    mDatabase->SetListName(b, "Item");
    mDatabase->SetListName(c, "Item");
    EXPECT_STREQ("Item", mDatabase->GetListName(a));
    EXPECT_STREQ("Item (2)", mDatabase->GetListName(b));
    EXPECT_STREQ("Item (3)", mDatabase->GetListName(c));

    // Its own name does not count against the first match, but does against the variants.
    mDatabase->SetListName(a, "Item");
    EXPECT_STREQ("Item", mDatabase->GetListName(a));
    // Frees "Item (3)". List b is still called "Item (2)", so its request for "item" first
    // collides with list a, then "item (2)" collides with b's own present name, and "item (3)" is
    // the first free variant.
    mDatabase->DeleteList(c);
    mDatabase->SetListName(b, "item");
    EXPECT_STREQ("item (3)", mDatabase->GetListName(b));
    // Exact here means the whole name; letter case is still ignored.
    EXPECT_EQ(a, mDatabase->GetListByExactName("ITEM"));
    EXPECT_TRUE(mDatabase->HasListName("item (3)"));

    // Renaming tells the observers even when nothing changed.
    mRecorder.calls.clear();
    mDatabase->SetListName(a, "Item");
    EXPECT_EQ(Strings{"renamed " + std::to_string(a)}, mRecorder.calls);
}

TEST_F(ListDatabaseTest, NameVariantsStopAtNinetyNine)
{
    std::vector<uint64_t> lists;
    // The first list keeps the plain name and the list at index n gets the number n + 1, so index
    // 98 reaches "(99)". Indexes 99 and 100 lie past the limit and repeat that name, which means
    // names are not unique beyond it.
    for (int index = 0; index < 101; ++index)
    {
        lists.push_back(mDatabase->CreateList());
        mDatabase->SetListName(lists.back(), "Loot");
    }
    EXPECT_STREQ("Loot", mDatabase->GetListName(lists[0]));
    EXPECT_STREQ("Loot (98)", mDatabase->GetListName(lists[97]));
    EXPECT_STREQ("Loot (99)", mDatabase->GetListName(lists[98]));
    EXPECT_STREQ("Loot (99)", mDatabase->GetListName(lists[99]));
    EXPECT_STREQ("Loot (99)", mDatabase->GetListName(lists[100]));

    // An over-long request is cut to the 256-byte buffer rather than overflowing it.
    const std::string longName(400, 'n');
    // Two lists ask for the same 400 letters, so the second request also meets a name already
    // taken. The result holds 255 characters, which with the terminating zero fill the 256 bytes.
    mDatabase->SetListName(lists[1], longName.c_str());
    mDatabase->SetListName(lists[2], longName.c_str());
    EXPECT_EQ(255u, std::string(mDatabase->GetListName(lists[2])).size());
}

TEST_F(ListDatabaseTest, PartialNameSearchPrefersFullNamesThenShorterTails)
{
    struct Row
    {
        const char* label;
        std::vector<const char*> names;
        const char* query;
        int expected; // index into names, -1 for none
    };
    // Wherever two names compete, the winner is created second, so a search that merely returned
    // the first match would fail. For "Boss", the name "Enemies/Boss" leaves one folder in front
    // of the match and "Levels/Enemies/Boss" leaves two, so the former wins.
    const Row rows[] = {
        {"full name beats a tail", {"Enemies/Boss", "Boss"}, "boss", 1},
        {"full name of a folder path", {"Levels/Enemies/Boss", "Enemies/Boss"}, "Enemies/Boss", 1},
        {"one folder shorter wins", {"Levels/Enemies/Boss", "Enemies/Boss"}, "Boss", 1},
        {"deep tail", {"A/B/C/Deep"}, "deep", 0},
        {"no match", {"A/B"}, "C", -1},
        {"middle part is not a tail", {"A/B/C"}, "B", -1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.label);
        // Names left over from the previous case could match the query or force a numbered
        // variant.
        mDatabase->RemoveAll();
        std::vector<uint64_t> ids;
        for (const char* name : row.names)
        {
            ids.push_back(mDatabase->CreateList());
            mDatabase->SetListName(ids.back(), name);
        }
        EXPECT_EQ(row.expected < 0 ? 0 : ids[static_cast<size_t>(row.expected)],
                  mDatabase->GetListByPartialName(row.query));
    }
    EXPECT_EQ(0u, mDatabase->GetListByPartialName(nullptr));
}

TEST_F(ListDatabaseTest, ReorderKeepsFoldersAndRenamesLists)
{
    const uint64_t a = MakeList({});
    const uint64_t b = MakeList({});
    // The two arrays run in parallel. An identifier of 0 marks an entry that is just a folder,
    // whose name is then taken from the same position in names.
    const uint64_t ids[] = {b, 0, a};
    const char* names[] = {"Enemies/Orc", "Empty Folder", "Enemies/Elf"};
    mDatabase->Reorder(ids, names, 3);
    std::vector<uint64_t> order;
    mDatabase->GetLists(order);
    EXPECT_EQ((std::vector<uint64_t>{b, 0, a}), order);
    EXPECT_STREQ("Enemies/Orc", mDatabase->GetListName(b));
    // The argument is a position in the order, not an identifier. Position 0 holds a list and 3
    // and -1 lie outside, so those give an empty string instead of null.
    EXPECT_STREQ("Empty Folder", mDatabase->GetEmptyFolderName(1));
    EXPECT_STREQ("", mDatabase->GetEmptyFolderName(0));
    EXPECT_STREQ("", mDatabase->GetEmptyFolderName(3));
    EXPECT_STREQ("", mDatabase->GetEmptyFolderName(-1));

    mDatabase->DeleteList(b);
    mDatabase->GetLists(order);
    // Folder entries are independent of lists: deleting b removes its own entry and leaves the
    // folder, which moves up to position 0.
    EXPECT_EQ((std::vector<uint64_t>{0, a}), order);
    mDatabase->RemoveAll();
    mDatabase->GetLists(order);
    EXPECT_TRUE(order.empty());
    EXPECT_EQ("all removed", mRecorder.calls.back());
}

TEST_F(ListDatabaseTest, CellEditsAndTheirNotifications)
{
    const uint64_t list = MakeList({"a", "b", "c"});
    const std::string id = std::to_string(list);

    // Set extends a short row with default cells; it never adds rows.
    mDatabase->AppendColumn(list, Text("a2"), 1);
    // Row 1 has two cells at this point. Writing column 4 fills columns 2 and 3 with zero values,
    // giving five cells, and is reported once instead of once per added cell.
    mDatabase->Set(list, Number(7), 1, 4);
    EXPECT_EQ(5, mDatabase->GetRowColumnCount(list, 1));
    EXPECT_EQ(0.0, mDatabase->Get(list, 1, 2).mValue.GetLiteral());
    EXPECT_EQ(static_cast<uint32_t>(ListDatabase::ItemKind::Value), mDatabase->Get(list, 1, 3).mKind);
    EXPECT_EQ(7.0, mDatabase->Get(list, 1, 4).mValue.GetLiteral());
    // Row 3 is one past the last row, so the call is refused and leaves no line in the record
    // compared below.
    mDatabase->Set(list, Number(1), 3, 0);
    EXPECT_EQ(3, mDatabase->GetListRowCount(list));

    // An index of -1 appends, and observers receive the resolved position, here 3, not the -1 that
    // was passed.
    mDatabase->InsertRow(list, Text("end"), -1);
    mDatabase->InsertRow(list, Text("start"), 0);
    // The rows are now start, a, b, c, end, so index 4 is "end".
    mDatabase->RemoveRow(list, 4);
    mDatabase->RemoveColumn(list, 3, 0); // the only cell of row 3 ("c")
    // Removing the last remaining cell of a row takes the row with it, so the final entry says
    // "row removed" where a wider row would have said "row changed".
    EXPECT_EQ((Strings{"row changed " + id + " 1", "row changed " + id + " 1", "row inserted " + id + " 3",
                       "row inserted " + id + " 0", "row removed " + id + " 4", "row removed " + id + " 3"}),
              mRecorder.calls);
    EXPECT_EQ((Strings{"start", "a", "b"}), FirstCells(list));

    // Pop returns the first cell of the last row and drops the whole row.
    mRecorder.calls.clear();
    const Item popped = mDatabase->Pop(list);
    EXPECT_STREQ("b", popped.mText->CString());
    EXPECT_EQ(2, mDatabase->GetListRowCount(list));
    EXPECT_EQ(Strings{"row removed " + id + " 2"}, mRecorder.calls);

    mDatabase->ClearList(list);
    mRecorder.calls.clear();
    // Popping an empty list gives a zero value cell and notifies nobody, so the value alone cannot
    // tell it from a popped 0.
    EXPECT_EQ(0.0, mDatabase->Pop(list).mValue.GetLiteral());
    EXPECT_TRUE(mRecorder.calls.empty());
}

TEST_F(ListDatabaseTest, OutOfRangeIndexesDoNothing)
{
    const uint64_t list = MakeList({"a", "b"});
    // With two rows, 2 is the nearest invalid row index. The extremes would expose index
    // arithmetic that overflows.
    const int bad[] = {-1, 2, INT_MAX, INT_MIN};
    for (int index : bad)
    {
        SCOPED_TRACE(index);
        mDatabase->Set(list, Number(1), index, 0);
        // Column 2 would be valid for Set, which widens the row, so -1 replaces it. SetColumnName
        // below needs the same substitution.
        mDatabase->Set(list, Number(1), 0, index < 0 || index == INT_MAX ? index : -1);
        mDatabase->RemoveRow(list, index);
        mDatabase->AppendColumn(list, Number(1), index);
        mDatabase->RemoveColumn(list, index, 0);
        mDatabase->RemoveColumn(list, 0, index);
        mDatabase->SortColumnsLowToHigh(list, index);
        mDatabase->ShuffleColumns(list, index);
        mDatabase->MoveRow(list, index, 0);
        // A target equal to the row count is a legal move to the end, so the first invalid target
        // for two rows is 3.
        mDatabase->MoveRow(list, 0, index == 2 ? 3 : index);
        mDatabase->SetColumnName(list, index < 0 || index == INT_MAX ? index : -1, "x");
        EXPECT_EQ(&ListDatabase::sEmptyValue, &mDatabase->Get(list, index, 0));
        // Each row has one cell, which makes column 1 the nearest one out of range for reading.
        EXPECT_EQ(&ListDatabase::sEmptyValue, &mDatabase->Get(list, 0, index == 2 ? 1 : index));
        EXPECT_EQ(0, mDatabase->GetRowColumnCount(list, index));
    }
    // Kept out of the loop because -1 is a valid argument here and means append.
    mDatabase->InsertRow(list, Number(1), 3);
    mDatabase->InsertRow(list, Number(1), INT_MAX);
    // Beyond the cap even a valid row is not stretched to millions of cells.
    mDatabase->Set(list, Number(1), 0, ListDatabase::kMaxColumnIndex + 1);
    mDatabase->SetColumnName(list, ListDatabase::kMaxColumnIndex + 1, "x");
    EXPECT_TRUE(mRecorder.calls.empty());
    EXPECT_EQ((Strings{"a", "b"}), FirstCells(list));
    EXPECT_EQ(1, mDatabase->GetRowColumnCount(list, 0));
    // Refused column names must not leave default header names behind either.
    EXPECT_EQ(0, mDatabase->GetHeaderColumnCount(list));
}

TEST_F(ListDatabaseTest, MoveRowLandsInFrontOfTheTargetPosition)
{
    struct Row
    {
        int from;
        int to;
        Strings expected;
        bool told;
    };
    // The target counts positions before the row is taken out. Moving 0 to 2 puts A in front of C
    // and gives B, A, C; moving 0 to 3 puts it at the end. A move from 1 to 1 changes nothing but
    // is still reported, unlike the two invalid moves.
    const Row rows[] = {
        {0, 2, {"B", "A", "C"}, true}, {0, 3, {"B", "C", "A"}, true},  {2, 0, {"C", "A", "B"}, true},
        {1, 1, {"A", "B", "C"}, true}, {3, 0, {"A", "B", "C"}, false}, {0, 4, {"A", "B", "C"}, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::to_string(row.from) + " -> " + std::to_string(row.to));
        const uint64_t list = MakeList({"A", "B", "C"});
        mDatabase->MoveRow(list, row.from, row.to);
        EXPECT_EQ(row.expected, FirstCells(list));
        EXPECT_EQ(row.told ? 1u : 0u, mRecorder.calls.size());
    }
}

TEST_F(ListDatabaseTest, SortOrdersValuesBeforeTextsAndEmptyRowsFirst)
{
    const uint64_t list = mDatabase->CreateList();
    mDatabase->Push(list, Number(10));
    mDatabase->Push(list, Text("b"));
    mDatabase->Push(list, Number(2));
    // Push always brings a cell with it, so a row without cells has to be added directly to the
    // row storage.
    mDatabase->GetRows(list)->push_back(ListDatabase::Row());
    mDatabase->Push(list, Text("B"));

    mDatabase->SortLowToHigh(list);
    // Numbers compare by value, so 2 comes before 10, which a text comparison would reverse. "B"
    // precedes "b" because texts are compared byte by byte with case kept, unlike the name
    // lookups.
    EXPECT_EQ((Strings{"", "2", "10", "B", "b"}), FirstCells(list));
    mDatabase->SortHighToLow(list);
    EXPECT_EQ((Strings{"b", "B", "10", "2", ""}), FirstCells(list));

    // Texts compare as unsigned bytes, a prefix first; asset cells come after string cells.
    const uint64_t texts = mDatabase->CreateList();
    Item asset = Text("a.png");
    asset.mKind = static_cast<uint32_t>(ListDatabase::ItemKind::Asset);
    mDatabase->Push(texts, asset);
    // The first byte is 195 when unsigned and sorts after "a" at 97. Read as a signed char it
    // would be negative and come first.
    mDatabase->Push(texts, Text("\xC3\xA9"));
    mDatabase->Push(texts, Text("ab"));
    mDatabase->Push(texts, Text("a"));
    mDatabase->SortLowToHigh(texts);
    // By text alone "a.png" would stand before "ab"; its kind is compared first and puts it last.
    EXPECT_EQ((Strings{"a", "ab", "\xC3\xA9", "a.png"}), FirstCells(texts));

    // Cells within a row, and a NaN that must not upset the sort.
    const uint64_t cells = mDatabase->CreateList();
    mDatabase->Push(cells, Number(3));
    // NaN compares false with everything, which breaks the consistent ordering std::sort relies
    // on, so the comparison needs its own rule for it. The NaNs end up after the numbers and
    // before the texts.
    for (double value : {std::nan(""), -1.0, 5.0, std::nan(""), 0.5})
    {
        mDatabase->AppendColumn(cells, Number(value), 0);
    }
    mDatabase->AppendColumn(cells, Text("z"), 0);
    mRecorder.calls.clear();
    mDatabase->SortColumnsLowToHigh(cells, 0);
    // Sorting the cells of one row counts as a change to that row, not as a reordering of the
    // list.
    EXPECT_EQ(Strings{"row changed " + std::to_string(cells) + " 0"}, mRecorder.calls);
    const ListDatabase::Row& row = (*mDatabase->GetRows(cells))[0];
    ASSERT_EQ(7u, row.size());
    EXPECT_EQ(-1.0, row[0].mValue.GetLiteral());
    EXPECT_EQ(0.5, row[1].mValue.GetLiteral());
    EXPECT_EQ(3.0, row[2].mValue.GetLiteral());
    EXPECT_EQ(5.0, row[3].mValue.GetLiteral());
    EXPECT_TRUE(std::isnan(row[4].mValue.GetLiteral()));
    EXPECT_STREQ("z", row[6].mText->CString());
    mDatabase->SortColumnsHighToLow(cells, 0);
    EXPECT_STREQ("z", (*mDatabase->GetRows(cells))[0][0].mText->CString());
}

TEST_F(ListDatabaseTest, ShufflesArePermutations)
{
    const uint64_t list = mDatabase->CreateList();
    for (int value = 0; value < 20; ++value)
    {
        mDatabase->Push(list, Number(value));
        // The second cell is 100 times the first, so a row whose cells were mixed with another
        // row's is noticed after the shuffle.
        mDatabase->AppendColumn(list, Number(value * 100), value);
    }
    const uint64_t row = mDatabase->CreateList();
    mDatabase->Push(row, Number(0));
    for (int value = 1; value < 20; ++value)
    {
        mDatabase->AppendColumn(row, Number(value), 0);
    }
    for (unsigned seed : {1u, 2u, 12345u})
    {
        SCOPED_TRACE(seed);
        // The checks hold for whatever order comes out, so they do not depend on the random
        // sequence behind a seed. Each round shuffles the result of the one before.
        std::srand(seed);
        mDatabase->ShuffleRows(list);
        mDatabase->ShuffleColumns(row, 0);
        std::vector<double> firsts;
        for (const ListDatabase::Row& cells : *mDatabase->GetRows(list))
        {
            ASSERT_EQ(2u, cells.size());
            // Rows move whole.
            EXPECT_EQ(cells[0].mValue.GetLiteral() * 100, cells[1].mValue.GetLiteral());
            firsts.push_back(cells[0].mValue.GetLiteral());
        }
        std::vector<double> inRow;
        for (const Item& cell : (*mDatabase->GetRows(row))[0])
        {
            inRow.push_back(cell.mValue.GetLiteral());
        }
        // Sorted again, the values must be exactly 0 to 19, which proves that none was lost or
        // doubled.
        for (std::vector<double>* values : {&firsts, &inRow})
        {
            std::sort(values->begin(), values->end());
            for (int value = 0; value < 20; ++value)
            {
                EXPECT_EQ(value, (*values)[static_cast<size_t>(value)]);
            }
        }
    }
    // A list of fewer than two rows is still reported as reordered.
    const uint64_t single = MakeList({"only"});
    mDatabase->ShuffleRows(single);
    EXPECT_EQ(Strings{"reordered " + std::to_string(single)}, mRecorder.calls);
}

TEST_F(ListDatabaseTest, FindFirstRowMatchesWithinSinglePrecisionAndNeedsColumnNames)
{
    const uint64_t list = mDatabase->CreateList();
    // Row 0 holds the text "0.3" to show that a value search does not convert texts; the match has
    // to come from the number in row 1.
    mDatabase->Push(list, Text("0.3"));
    mDatabase->Push(list, Number(0.300001));
    mDatabase->Push(list, Text("Sword"));
    mDatabase->AppendColumn(list, Number(4), 2);
    mDatabase->Push(list, Number(4));

    // Without column names every column answers -1, even where the cells exist.
    EXPECT_EQ(-1, mDatabase->FindFirstRowWithValue(list, ValueReference(0.3), 0));
    EXPECT_EQ(-1, mDatabase->FindFirstRowWithString(list, "sword", 0));

    const char* names[] = {"Name", "Count"};
    // The number of names sets which columns can be searched, here 0 and 1, regardless of how wide
    // the rows are.
    mDatabase->SetColumnNameList(list, names, 2);
    // The stored 0.300001 differs from 0.3 by 0.000001 and still counts as equal, whereas a search
    // for 0.31 is too far off.
    EXPECT_EQ(1, mDatabase->FindFirstRowWithValue(list, ValueReference(0.3), 0));
    EXPECT_EQ(-1, mDatabase->FindFirstRowWithValue(list, ValueReference(0.31), 0));
    EXPECT_EQ(2, mDatabase->FindFirstRowWithValue(list, ValueReference(4), 1)); // rows without column 1 skip
    EXPECT_EQ(-1, mDatabase->FindFirstRowWithValue(list, ValueReference(4), 2));
    EXPECT_EQ(-1, mDatabase->FindFirstRowWithValue(list, ValueReference(4), -1));
    EXPECT_EQ(2, mDatabase->FindFirstRowWithString(list, "SWORD", 0));
    // Row 2 holds the number 4 in this column, but a string search does not look at value cells.
    EXPECT_EQ(-1, mDatabase->FindFirstRowWithString(list, "4", 1));
    EXPECT_EQ(-1, mDatabase->FindFirstRowWithString(list, nullptr, 0));

    // An asset cell with the same text does not match a string search.
    Item asset = Text("hero.png");
    asset.mKind = static_cast<uint32_t>(ListDatabase::ItemKind::Asset);
    mDatabase->Set(list, asset, 0, 0);
    EXPECT_EQ(-1, mDatabase->FindFirstRowWithString(list, "hero.png", 0));
}

TEST_F(ListDatabaseTest, ColumnNamesDefaultToNumbers)
{
    const uint64_t list = mDatabase->CreateList();
    mDatabase->Push(list, Number(1));
    mDatabase->AppendColumn(list, Number(2), 0);
    mDatabase->AppendColumn(list, Number(3), 0);
    int count = 0;
    // The list has no names yet, so they are made from the width of the first row and count from
    // 1: three cells give "1", "2" and "3".
    const char* const* names = mDatabase->GetColumnNameList(list, &count);
    ASSERT_EQ(3, count);
    EXPECT_STREQ("1", names[0]);
    EXPECT_STREQ("3", names[2]);
    EXPECT_EQ(3, mDatabase->GetHeaderColumnCount(list));

    const uint64_t other = mDatabase->CreateList();
    mRecorder.calls.clear();
    // This list has no rows, so the width comes from the index alone. Naming column 2 fills
    // columns 0 and 1 with "1" and "2".
    mDatabase->SetColumnName(other, 2, "Score");
    // A null name is ignored: column 0 keeps its default and no notification follows.
    mDatabase->SetColumnName(other, 0, nullptr);
    names = mDatabase->GetColumnNameList(other, &count);
    ASSERT_EQ(3, count);
    EXPECT_STREQ("1", names[0]);
    EXPECT_STREQ("2", names[1]);
    EXPECT_STREQ("Score", names[2]);
    EXPECT_EQ(2, mDatabase->GetColumnIndexByName(other, "score"));
    // Filling in the default names on the way is not reported, just the column that was asked for.
    EXPECT_EQ(Strings{"column name " + std::to_string(other) + " 2"}, mRecorder.calls);

    // Clearing the names of a list with a non-empty first row brings the defaults back.
    mDatabase->SetColumnNameList(list, nullptr, 0);
    EXPECT_EQ(3, mDatabase->GetHeaderColumnCount(list));
}

TEST_F(ListDatabaseTest, CopyingAndInsertingAListIntoItselfEnds)
{
    const uint64_t list = MakeList({"a", "b"});
    mDatabase->SetColumnName(list, 0, "Name");
    mDatabase->SetListFirstRowIsHeader(list, true);
    mRecorder.calls.clear();
    mDatabase->CopyFromList(list, list, mDatabase);
    EXPECT_EQ((Strings{"a", "b"}), FirstCells(list));
    EXPECT_EQ(0, mDatabase->GetColumnIndexByName(list, "Name"));
    // Source and target are the same rows, so they must not be read while they grow. Inserting a,
    // b in front of row 1 gives a, then a and b, then the old b.
    mDatabase->InsertFromList(list, list, mDatabase, 1);
    EXPECT_EQ((Strings{"a", "a", "b", "b"}), FirstCells(list));
    EXPECT_EQ(2u, mRecorder.calls.size());

    // From another database: name and header flag of the target stay, column names are new objects.
    Handle<ListDatabase> other(Tvr::ObjectTracker::CreateObject<ListDatabase>(mPool));
    const uint64_t source = other->CreateList();
    other->Push(source, Text("x"));
    other->SetColumnName(source, 0, "Col");
    mDatabase->SetListName(list, "Target");
    mDatabase->CopyFromList(list, source, other);
    EXPECT_EQ((Strings{"x"}), FirstCells(list));
    EXPECT_STREQ("Target", mDatabase->GetListName(list));
    EXPECT_FALSE(mDatabase->GetList(list)->mFirstRowIsHeader);
    // Renaming in the source afterwards must not reach the target, which still answers to "Col".
    other->SetColumnName(source, 0, "Changed");
    EXPECT_EQ(0, mDatabase->GetColumnIndexByName(list, "Col"));

    // An empty source inserts nothing and tells nobody; a bad row index does nothing.
    const uint64_t empty = other->CreateList();
    mRecorder.calls.clear();
    // The target has one row here. Unlike InsertRow, a row index of -1 does not mean append and is
    // refused just like 5.
    mDatabase->InsertFromList(list, empty, other, 0);
    mDatabase->InsertFromList(list, source, other, 5);
    mDatabase->InsertFromList(list, source, other, -1);
    // A null database handle also leaves the target untouched.
    mDatabase->CopyFromList(list, source, Handle<ListDatabase>());
    EXPECT_TRUE(mRecorder.calls.empty());
}

TEST_F(ListDatabaseTest, DuplicateSharesTextsKeepsKindAndHasNoObservers)
{
    const uint64_t list = MakeList({"a"});
    mDatabase->SetListName(list, "Shared");
    mDatabase->SetSourceKind(1);
    const uint64_t ids[] = {0, list};
    const char* names[] = {"Folder", "Shared"};
    mDatabase->Reorder(ids, names, 2);

    Handle<ListDatabase> copy = mDatabase->Duplicate(mPool);
    EXPECT_EQ(1u, copy->GetSourceKind());
    std::vector<uint64_t> order;
    copy->GetLists(order);
    // The copy keeps the identifiers and the folder entry, so an identifier taken from one
    // database finds the matching list in the other.
    EXPECT_EQ((std::vector<uint64_t>{0, list}), order);
    mRecorder.calls.clear();
    copy->SetListName(list, "Renamed");
    EXPECT_TRUE(mRecorder.calls.empty());
    EXPECT_STREQ("Renamed", mDatabase->GetListName(list)); // the name object is shared
    // Rows, unlike the name object, belong to each database separately, so a push to the copy
    // leaves the original with its single row.
    copy->Push(list, Text("b"));
    EXPECT_EQ(1, mDatabase->GetListRowCount(list));
}

TEST_F(ListDatabaseTest, ObserversAreToldInOrderAndOnce)
{
    Recorder second;
    mDatabase->AddChangeObserver(&second);
    // Adding an observer twice registers it once, as the single recorded call shows, and one
    // removal is then enough. A null observer is ignored.
    mDatabase->AddChangeObserver(&second);
    mDatabase->AddChangeObserver(nullptr);
    const uint64_t list = mDatabase->CreateList();
    EXPECT_EQ(1u, second.calls.size());
    // The second recorder is local to this test while the database outlives it, so it must be
    // removed before the test ends.
    mDatabase->RemoveChangeObserver(&second);
    mDatabase->DeleteList(list);
    EXPECT_EQ(1u, second.calls.size());
    EXPECT_EQ(2u, mRecorder.calls.size());

    // CreateListWithID refuses an identifier already in use.
    mDatabase->CreateListWithID(42);
    // The row serves as a marker: if the second creation replaced the list, the count would drop
    // to 0.
    mDatabase->Push(42, Number(1));
    mDatabase->CreateListWithID(42);
    EXPECT_EQ(1, mDatabase->GetListRowCount(42));
}

// Linked cells need an engine instance whose scopes hold the variable.
TEST_F(ListDatabaseTest, CellsAsTextShowNumbersOrVariableNames)
{
    Handle<Tvr::AppRoot> root(Tvr::ObjectTracker::CreateObject<Tvr::AppRoot>(mPool));
    // Static, because the accessor lambda captures nothing and can then still reach the handle.
    static Handle<Tvr::VariableDatabase> sProject;
    sProject = Handle<Tvr::VariableDatabase>(Tvr::ObjectTracker::CreateObject<Tvr::VariableDatabase>(mPool));
    const uint64_t health = sProject->Create("Health", 75);
    Tvr::VariableScopes::Access access;
    access.projectVariables = [](int) { return sProject; };
    // Linked cells look up their variable through the installed scopes, so this has to come before
    // the first conversion to text.
    Tvr::VariableScopes::Install(access);

    Item linked;
    linked.mValue.LinkToVariable(health, Handle<Tvr::GameObjectReference>());
    // Numbers are written with six decimals. For a linked cell the flag chooses between the
    // variable's name, with false, and its current value, with true.
    EXPECT_STREQ("2.500000", Number(2.5).GetAsString(mPool, false)->CString());
    EXPECT_STREQ("Health", linked.GetAsString(mPool, false)->CString());
    EXPECT_STREQ("75.000000", linked.GetAsString(mPool, true)->CString());
    // Written out in full, 1e300 has 301 digits before the decimal point, so the text has to be
    // cut to stay within 62 characters.
    EXPECT_GE(62, Number(1e300).GetAsString(mPool, false)->Length());
    Item other;
    other.mKind = 7;
    // A kind with no text form gives an invalid handle, which callers must check before use. The
    // link to a removed variable below gives a valid but empty string.
    EXPECT_FALSE(other.GetAsString(mPool, false).Valid());
    sProject->Remove(health);
    EXPECT_STREQ("", linked.GetAsString(mPool, false)->CString());

    // The installed scopes and the static handle outlive this test. Both are reset so that later
    // tests do not reach a database from this test's pool.
    Tvr::VariableScopes::Install(Tvr::VariableScopes::Access());
    sProject = Handle<Tvr::VariableDatabase>();
    Tvr::AppRoot::DeleteInstance(mPool);
}
} // namespace
