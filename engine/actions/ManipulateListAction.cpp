/*
 * Runs one of eighteen operations on a list from a list database, such as adding, sorting, copying
 * or searching rows. The settings table decides which fields each operation shows, and Run turns
 * the one-based row and column into indexes and carries the operation out. The value member has
 * two roles: some operations read it as the content of a new cell, others write their result to it
 * through Store. Cells that receive a value are built by one helper, which decides whether a link
 * to a variable may stay or only its present number is stored.
 */
#include "engine/actions/ManipulateListAction.h"

#include "engine/actions/ActionKinds.h"
#include "engine/core/Archive.h"
#include "engine/core/CoreFwd.h"
#include "engine/core/Fields.h"
#include "engine/core/StringObject.h"
#include "engine/data/ListDatabase.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/sequence/ActionValues.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

namespace Tvr
{
namespace
{
// Two pairs of field ids, each pair standing for one member: the first two for the row, the last
// two for the value. RowField and ValueField pick the id that is in force.
constexpr int32_t kMLIX = MakeTypeID("MLIX");
constexpr int32_t kMLIR = MakeTypeID("MLIR");
constexpr int32_t kMLVL = MakeTypeID("MLVL");
constexpr int32_t kMLVR = MakeTypeID("MLVR");

// A name's place in this array is its operation's number, which GetSummary uses as the index and
// the lists below refer to. Inserting a name in the middle would shift the meaning of each number
// after it.
const char* const kOperations[] = {"Add Row",
                                   "Remove Row",
                                   "Sort Rows",
                                   "Sort Columns in a Row",
                                   "Shuffle Rows",
                                   "Shuffle Columns in a Row",
                                   "Remove Cell",
                                   "Copy Cell to Variable",
                                   "Copy Variable/Value to Cell",
                                   "Set Variable to Number of Rows",
                                   "Set Variable to Number of Columns in Row",
                                   "Duplicate List",
                                   "Copy Row to List",
                                   "Clear List",
                                   "Copy List into List",
                                   "Move Row to List",
                                   "Search for Value",
                                   "Search for Text"};
const char* const kPlacements[] = {"Top of the list", "Bottom of the list", "Row index"};
const char* const kDirections[] = {"Low to High", "High to Low"};

// These lists hold the setting values for which a field is shown. Most are operation numbers, so
// 12 here is "Copy Row to List"; kShowRowIndex instead holds a placement number, 2 for "Row
// index".
const int32_t kShowPlacement[] = {0, 1, 12, 14, 15};
const int32_t kShowRowIndex[] = {2};
const int32_t kShowSearchValue[] = {16};
const int32_t kShowSearchText[] = {17};
const int32_t kShowRow[] = {3, 5, 6, 7, 8, 10};
const int32_t kShowColumn[] = {6, 7, 8, 16, 17};
const int32_t kShowDirection[] = {2, 3};
const int32_t kShowInsertValue[] = {0, 8};
const int32_t kShowDestination[] = {1, 6, 7, 9, 10, 16, 17};
const int32_t kShowCopyTo[] = {11, 12, 14, 15};
// "Copy List into List" (14) is left out because Run takes its target position from the first
// placement setting and not from this second one.
const int32_t kShowCopyPlacement[] = {12, 15};
// These four operations build their cells with ValueCell, the function that the value-only flag is
// passed to.
const int32_t kShowValueOnly[] = {0, 8, 12, 15};
const int32_t kShowHeaders[] = {14};

// The row member answers to 'MLIX' for the operations that place rows, to 'MLIR' otherwise; the value
// member to 'MLVL' for the operations that write a cell, to 'MLVR' otherwise.
int32_t RowField(uint32_t operation)
{
    // For operations 12 and 15 this row picks the source row, while for 14 it picks where the rows
    // go in the target list.
    return operation == 0 || operation == 1 || operation == 12 || operation == 14 || operation == 15 ? kMLIX : kMLIR;
}
int32_t ValueField(uint32_t operation)
{
    // Operations 0 and 8 read the value member as cell content. Under a search such as 16 the same
    // member receives the result, so the answer is the destination field.
    return operation == 0 || operation == 8 ? kMLVL : kMLVR;
}

// The hooks of a field that shares a value member with another: it takes the member back only while the
// operation answers to it, but both show the member, so that the one the operation does not answer to yet
// can still be linked to a variable (an edit that sets the operation and that field at once lands).
template <ValueReference ManipulateListAction::*Member, int32_t (*FieldOf)(uint32_t)> struct OperationField
{
    using Row = SettingRow<ManipulateListAction>;
    static void Show(const ManipulateListAction& kind, const Row& self, FieldInstance& field, int)
    {
        (kind.*Member).InitFieldInstance(&field, &self.field);
    }
    static void Apply(ManipulateListAction& kind, const Row& self, const FieldInstance& field, int pool)
    {
        // Both fields show the same member, so without this test the field not in use could write
        // its old content over the edit. Under operation 16 'MLVR' is taken and 'MLVL' ignored.
        if (FieldOf(kind.GetOperation()) == self.field.id)
        {
            (kind.*Member).UpdateByFieldInstance(&field, &self.field, pool);
        }
    }
};

bool IsScoped(const Handle<GameObjectReference>& reference)
{
    // A missing reference and one whose value is 0 count alike as belonging to no particular
    // object.
    return reference.Valid() && reference->GetValue() != 0;
}

// A value cell: the reference itself when it may stay linked, else its current number.
ListDatabase::ListItem ValueCell(const ValueReference& value, bool valueOnly, const ListReference& list, int pool)
{
    // The list passed in is the one that will receive the cell, since the right to stay linked
    // depends on where the cell ends up.
    ListDatabase::ListItem item;
    item.mKind = static_cast<uint32_t>(ListDatabase::ItemKind::Value);
    if (!valueOnly && ManipulateListAction::CanValBeCopiedToList(value, list))
    {
        item.mValue = value;
    }
    else
    {
        // The number is read now, so later changes of the variable do not reach this cell.
        item.mValue = ValueReference(value.Get(pool));
    }
    return item;
}
} // namespace

// Decides whether a value may stay linked inside a list. A literal has no link to lose, and a
// variable bound to no object may go into any list. A variable bound to object 5 may go only into
// a list bound to object 5; a list bound to object 7, or to none, gets false.
bool ManipulateListAction::CanValBeCopiedToList(const ValueReference& value, const ListReference& list)
{
    if (value.IsLiteral())
    {
        return true;
    }
    if (IsScoped(value.GetObjectReference()) && IsScoped(list.mObject))
    {
        return value.GetObjectReference()->GetValue() == list.mObject->GetValue();
    }
    return !IsScoped(value.GetObjectReference());
}

const SettingTable<ManipulateListAction>& ManipulateListAction::Settings()
{
    using Self = ManipulateListAction;
    using Row = SettingRow<Self>;
    using RowHooks = OperationField<&Self::mRow, RowField>;
    using ValueHooks = OperationField<&Self::mValue, ValueField>;
    static const Row rows[] = {
        ListReferenceSetting<&Self::mList>("MLLR").Shown("List", FieldType::ListReference),
        Setting<&Self::mOperation>("MLOP").Choices("Operation", kOperations).WrittenAt(1),
        Setting<&Self::mPlacement>("MLPL").Choices("Placement", kPlacements).When("MLOP", kShowPlacement).WrittenAt(2),
        // The row is one setting written as 'MLIX' and shown in 'MLIX' or 'MLIR' as the operation asks; a
        // record without it reads as row 0.
        ZeroWhenMissingSetting<&Self::mRow>(kMLIX, 1.0)
            .Shown("Row", FieldType::Integer)
            .When("MLPL", kShowRowIndex)
            .WrittenAt(3)
            .Shows(&RowHooks::Show)
            .Applies(&RowHooks::Apply),
        Setting<&Self::mSearchValue>("SRCH")
            .Shown("Value to find", FieldType::Float)
            .When("MLOP", kShowSearchValue)
            .WrittenAt(12),
        // A record without the text keeps it.
        Setting<&Self::mSearchText>("SRTX")
            .Shown("Text to find", FieldType::String)
            .When("MLOP", kShowSearchText)
            .Flags(kSettingKeepWhenMissing)
            .WrittenAt(13),
        CustomSetting<Self>(0)
            .ShownAs(kMLIR, "Row", FieldType::Integer)
            .When("MLOP", kShowRow)
            .Shows(&RowHooks::Show)
            .Applies(&RowHooks::Apply),
        ZeroWhenMissingSetting<&Self::mColumn>("MLIC", 1.0)
            .Shown("Column", FieldType::Integer)
            .When("MLOP", kShowColumn)
            .WrittenAt(4),
        Decoration<Self>("SMLN", "", FieldType::SameLine).When("MLOP", kShowColumn),
        // The list's column names: picking one sets the column to its place (counting from 1).
        CustomSetting<Self>(0)
            .ShownAs("COLN", "", FieldType::DynamicStringList)
            .When("MLOP", kShowColumn)
            .Shows(
                [](const Self& kind, const Row&, FieldInstance& field, int pool)
                {
                    // The choices count from 0 and columns from 1, so a literal column 1 selects
                    // choice 0. A column linked to a variable has no fixed place and gives -1,
                    // which Applies ignores.
                    field.value.integer =
                        kind.mColumn.IsLiteral() ? TruncateToInt32(kind.mColumn.GetLiteral() - 1.0) : -1;
                    // Cleared first, so that a list that is unset, cannot be found or has no names
                    // leaves the field with no choices.
                    field.dynamicChoices = nullptr;
                    field.dynamicChoicesSize = 0;
                    Handle<ListDatabase> database =
                        kind.mList.mList != 0 ? kind.mList.GetSourceDatabase(pool) : Handle<ListDatabase>();
                    if (database.Valid())
                    {
                        int count = 0;
                        const char* const* names = database->GetColumnNameList(kind.mList.mList, &count);
                        if (names != nullptr)
                        {
                            field.dynamicChoices = names;
                            // The size is eight times the number of names, not the number itself:
                            // three names give 24.
                            field.dynamicChoicesSize = count * 8;
                        }
                    }
                })
            .Applies(
                [](Self& kind, const Row&, const FieldInstance& field, int)
                {
                    // Only a real pick may touch the column, because the assignment replaces a
                    // link to a variable with a fixed number. Picking choice 2 sets column 3.
                    if (field.modified && field.value.integer >= 0)
                    {
                        kind.mColumn = ValueReference(static_cast<double>(field.value.integer) + 1.0);
                    }
                }),
        Setting<&Self::mSortDirection>("MLSD")
            .Choices("Sort direction", kDirections)
            .When("MLOP", kShowDirection)
            .WrittenAt(5),
        // The value is one setting written as 'MLVL' and shown in 'MLVL' or 'MLVR' as the operation asks.
        Setting<&Self::mValue>(kMLVL)
            .Shown("Value to insert", FieldType::Float)
            .When("MLOP", kShowInsertValue)
            .WrittenAt(6)
            .Shows(&ValueHooks::Show)
            .Applies(&ValueHooks::Apply),
        CustomSetting<Self>(0)
            .ShownAs(kMLVR, "Destination variable", FieldType::Float)
            .When("MLOP", kShowDestination)
            .Shows(&ValueHooks::Show)
            .Applies(&ValueHooks::Apply),
        ListReferenceSetting<&Self::mCopyToList>("MLCL")
            .Shown("Copy to list", FieldType::ListReference)
            .When("MLOP", kShowCopyTo)
            .WrittenAt(9),
        Setting<&Self::mCopyToPlacement>("MLCT")
            .Choices("Copy to", kPlacements)
            .When("MLOP", kShowCopyPlacement)
            .WrittenAt(10),
        ZeroWhenMissingSetting<&Self::mInsertBeforeRow>("MLCR", 1.0)
            .Shown("Insert before row", FieldType::Integer)
            .When("MLCT", kShowRowIndex)
            .WrittenAt(11),
        // Copying a value into a cell of a list it may not stay linked to copies the value only.
        Setting<&Self::mCopyValueOnly>("MLVO")
            .Shown("Copy value only", FieldType::Boolean)
            .When("MLOP", kShowValueOnly)
            .Flags(kSettingLowBit)
            .WrittenAt(7)
            .Applies(
                [](Self& kind, const Row&, const FieldInstance& field, int)
                {
                    kind.mCopyValueOnly = field.value.boolean ? 1 : 0;
                    // The flag is forced on for this operation alone. For the others it can stay
                    // clear, as ValueCell repeats the check when the action runs and stores a
                    // plain number where a link is not allowed.
                    if (kind.mOperation == CopyValueToCell && !CanValBeCopiedToList(kind.mValue, kind.mList))
                    {
                        kind.mCopyValueOnly = 1;
                    }
                }),
        Setting<&Self::mCopyHeaderNames>("MLCH")
            .Shown("Copy list header names", FieldType::Boolean)
            .When("MLOP", kShowHeaders)
            .Flags(kSettingLowBit)
            .WrittenAt(8),
    };
    static const SettingTable<Self> table(ActionFacts(kType), rows);
    return table;
}

void ManipulateListAction::Init()
{
    // SetSearchText and the text search in Run use this object without testing it, so Init has to
    // come before either.
    mSearchText = StringObject::CreateFromCString("", GetPool());
    ActionKind::Init();
}

void ManipulateListAction::SetSearchText(const char* text)
{
    // Null becomes the empty text, and the existing string object is changed in place, not
    // replaced.
    mSearchText->Set(text != nullptr ? text : "");
}

void ManipulateListAction::Store(double value)
{
    // The write goes through the same member that "Add Row" and "Copy Variable/Value to Cell" read
    // from; in the operations that call Store it names the destination.
    mValue.Set(value, GetPool());
}

void ManipulateListAction::Run()
{
    const int pool = GetPool();
    // A list id of 0 means that no list was chosen, so no database is looked up.
    Handle<ListDatabase> database = mList.mList != 0 ? mList.GetSourceDatabase(pool) : Handle<ListDatabase>();
    if (!database.Valid())
    {
#if TVR_EDITOR_BUILD
        // Only editor builds report the skipped action, but it is skipped in all builds. A long
        // object name is cut to fit the buffer.
        char line[256];
        std::snprintf(line, sizeof(line), "** Manipulate Lists action is missing a valid list in object %s, skipped!",
                      ObjectNameOrUnknown(FindSceneObject(pool, GetOwnerObjectID())));
        LogActionLine(pool, line, DebugTag::Error);
#endif
        return;
    }
    const double rowValue = mRow.Get(pool);
    const double columnValue = mColumn.Get(pool);
    // Past this point the operation is within range; an unknown number changes neither list nor
    // variable.
    if (mOperation >= OperationCount)
    {
        return;
    }
    const uint64_t list = mList.mList;
    // Settings count from 1 and the database from 0, so row 3 becomes index 2. Row 0 becomes -1,
    // which InsertRow takes as a request to append.
    const int r = TruncateToInt32(rowValue - 1.0);
    const int c = TruncateToInt32(columnValue - 1.0);
    const int rowCount = database->GetListRowCount(list);
    int placed = 0;
    switch (mPlacement)
    {
    case 0:
        placed = 0;
        break;
    case 1:
        // The index of the last existing row: 3 for a list of four rows, and 0 for an empty list,
        // where the plain subtraction would give -1.
        placed = std::max(rowCount, 1) - 1;
        break;
    default:
        placed = r;
        break;
    }

    switch (mOperation)
    {
    case AddRow:
    {
        // The bottom is -1 here and not the index in placed. In a list of four rows placed is 3,
        // which would put the new row before the last one instead of after it.
        const int at = mPlacement == 0 ? 0 : mPlacement == 1 ? -1 : r;
        database->InsertRow(list, ValueCell(mValue, mCopyValueOnly != 0, mList, pool), at);
        break;
    }
    case RemoveRow:
        database->RemoveRow(list, placed);
        break;
    case SortRows:
        // A direction other than 0 or 1 leaves the order as it is, here and in the column sort.
        if (mSortDirection == 0)
        {
            database->SortLowToHigh(list);
        }
        else if (mSortDirection == 1)
        {
            database->SortHighToLow(list);
        }
        break;
    case SortColumnsInRow:
        if (mSortDirection == 0)
        {
            database->SortColumnsLowToHigh(list, r);
        }
        else if (mSortDirection == 1)
        {
            database->SortColumnsHighToLow(list, r);
        }
        break;
    case ShuffleRows:
        database->ShuffleRows(list);
        break;
    case ShuffleColumnsInRow:
        database->ShuffleColumns(list, r);
        break;
    case RemoveCell:
        database->RemoveColumn(list, r, c);
        break;
    case CopyCellToVariable:
    {
        const ListDatabase::ListItem& item = database->Get(list, r, c);
        // Only a value cell has a number to give; for a text or asset cell the variable keeps what
        // it held.
        if (item.mKind == static_cast<uint32_t>(ListDatabase::ItemKind::Value))
        {
            const double value = item.mValue.Get(pool);
            Store(value);
        }
        break;
    }
    case CopyValueToCell:
        database->Set(list, ValueCell(mValue, mCopyValueOnly != 0, mList, pool), r, c);
        break;
    case SetVariableToRowCount:
        // The count was taken before the switch, which is correct here because this operation does
        // not change the list.
        Store(static_cast<double>(rowCount));
        break;
    case SetVariableToColumnCount:
        Store(static_cast<double>(database->GetRowColumnCount(list, r)));
        break;
    case DuplicateList:
    {
        Handle<ListDatabase> copyTo = mCopyToList.GetSourceDatabase(pool);
        if (copyTo.Valid())
        {
            copyTo->CopyFromList(mCopyToList.mList, list, database);
        }
        break;
    }
    case CopyRowToList:
    case MoveRowToList:
        // The first placement chose the source row in placed; CopyRow works out the destination
        // itself from the second placement.
        CopyRow(database, mOperation == MoveRowToList, placed);
        break;
    case ClearList:
        database->ClearList(list);
        break;
    case CopyListIntoList:
    {
        Handle<ListDatabase> copyTo = mCopyToList.GetSourceDatabase(pool);
        if (!copyTo.Valid())
        {
            break;
        }
        // The position belongs to the target list, so the bottom is the target's row count before
        // the insertion: 4, one past the last row, when it has four rows.
        const int at = mPlacement == 0 ? 0 : mPlacement == 1 ? copyTo->GetListRowCount(mCopyToList.mList) : r;
        copyTo->InsertFromList(mCopyToList.mList, list, database, at);
        int count = 0;
        const char* const* names = mCopyHeaderNames != 0 ? database->GetColumnNameList(list, &count) : nullptr;
        if (names != nullptr)
        {
            // The array belongs to the source list; copy it before the target changes anything.
            const std::vector<std::string> copies(names, names + count);
            // These pointers lead into the strings in copies, which therefore must stay unchanged
            // until SetColumnNameList has returned.
            std::vector<const char*> pointers;
            for (const std::string& name : copies)
            {
                pointers.push_back(name.c_str());
            }
            copyTo->SetColumnNameList(mCopyToList.mList, pointers.data(), count);
        }
        break;
    }
    case SearchForValue:
        // The row found counts from 0 and the stored one from 1, so a match at index 4 stores 5, a
        // number the row setting can use directly.
        Store(static_cast<double>(database->FindFirstRowWithValue(list, mSearchValue, c)) + 1.0);
        break;
    case SearchForText:
        Store(static_cast<double>(database->FindFirstRowWithString(list, mSearchText->CString(), c)) + 1.0);
        break;
    default:
        break;
    }
}

// Copies one row in three steps: collect the cells, insert a blank row in the target, then fill
// it. For a move the source row is removed last, so an early return on the way leaves it in place.
void ManipulateListAction::CopyRow(const Handle<ListDatabase>& database, bool move, int source)
{
    const int pool = GetPool();
    Handle<ListDatabase> copyTo = mCopyToList.GetSourceDatabase(pool);
    if (!copyTo.Valid())
    {
        return;
    }
    const uint64_t list = mList.mList;
    const uint64_t target = mCopyToList.mList;
    const int columns = database->GetRowColumnCount(list, source);
    // A row without cells is not copied, and in a move it is not removed either.
    if (columns <= 0)
    {
        return;
    }
    // The cells are built before anything is inserted: inserting into this very list shifts the source row.
    std::vector<ListDatabase::ListItem> cells;
    cells.reserve(static_cast<size_t>(columns));
    for (int k = 0; k < columns; ++k)
    {
        const ListDatabase::ListItem& from = database->Get(list, source, k);
        ListDatabase::ListItem cell;
        cell.mKind = from.mKind;
        if (from.mKind == static_cast<uint32_t>(ListDatabase::ItemKind::Asset))
        {
            cell.mText = from.mText;
            cell.mAsset = from.mAsset;
        }
        else if (from.mKind == static_cast<uint32_t>(ListDatabase::ItemKind::String))
        {
            cell.mText = from.mText;
        }
        else
        {
            // Replaces the whole cell, kind included. The check is made against the target list,
            // so a link that was allowed in the source list can turn into a plain number here.
            cell = ValueCell(from.mValue, mCopyValueOnly != 0, mCopyToList, pool);
        }
        cells.push_back(cell);
    }

    int destination = 0;
    if (mCopyToPlacement == 1)
    {
        destination = -1;
    }
    else if (mCopyToPlacement != 0)
    {
        // Row 1 becomes index 0, the top. Row 0 becomes -1 and so appends, just like the bottom
        // placement.
        destination = TruncateToInt32(mInsertBeforeRow.Get(pool) - 1.0);
    }
    // Comparing the row counts on both sides of the insertion is how a refused insertion is
    // noticed, before any cell is written or the source removed.
    const int before = copyTo->GetListRowCount(target);
    copyTo->InsertRow(target, ListDatabase::ListItem(), destination);
    const int after = copyTo->GetListRowCount(target);
    if (after == before)
    {
        // Nothing was inserted (an index beyond the list): the row stays where it is.
        return;
    }
    if (destination < 0)
    {
        // Every negative index appends, and the cells belong in the row that was appended.
        destination = std::max(after, 1) - 1;
    }
    for (int k = 0; k < columns; ++k)
    {
        copyTo->Set(target, cells[static_cast<size_t>(k)], destination, k);
    }
    if (move)
    {
        // Both the database and the list id must match for the lists to be the same. Moving index
        // 2 to the top of its own list leaves the original at index 3, so 3 is removed; when the
        // row was appended instead, the original is still at 2.
        const bool sameList = copyTo.Equal(database) && target == list;
        // Inserting at or above the source row within one list pushed the source one row down.
        database->RemoveRow(list, sameList && destination <= source ? source + 1 : source);
    }
}

Handle<StringObject> ManipulateListAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    // An operation number outside the table gets a fixed text instead of an index past the array.
    const char* operation = mOperation < OperationCount ? kOperations[mOperation] : "Unknown operation";
    Handle<ListDatabase> database = mList.mList != 0 ? mList.GetSourceDatabase(GetPool()) : Handle<ListDatabase>();
    const char* name = database.Valid() ? database->GetListName(mList.mList) : nullptr;
    // A list that is unset, cannot be found or has an empty name shows as question marks.
    summary->Format("%s for list %s", operation, name != nullptr && name[0] != '\0' ? name : "????");
    return summary;
}
} // namespace Tvr
