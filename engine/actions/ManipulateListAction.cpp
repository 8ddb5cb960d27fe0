#include "engine/actions/ManipulateListAction.h"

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
constexpr int32_t kType = MakeTypeID("ATML");
constexpr int32_t kMLLR = MakeTypeID("MLLR");
constexpr int32_t kMLOP = MakeTypeID("MLOP");
constexpr int32_t kMLPL = MakeTypeID("MLPL");
constexpr int32_t kMLIX = MakeTypeID("MLIX");
constexpr int32_t kSRCH = MakeTypeID("SRCH");
constexpr int32_t kSRTX = MakeTypeID("SRTX");
constexpr int32_t kMLIR = MakeTypeID("MLIR");
constexpr int32_t kMLIC = MakeTypeID("MLIC");
constexpr int32_t kSMLN = MakeTypeID("SMLN");
constexpr int32_t kCOLN = MakeTypeID("COLN");
constexpr int32_t kMLSD = MakeTypeID("MLSD");
constexpr int32_t kMLVL = MakeTypeID("MLVL");
constexpr int32_t kMLVR = MakeTypeID("MLVR");
constexpr int32_t kMLCL = MakeTypeID("MLCL");
constexpr int32_t kMLCT = MakeTypeID("MLCT");
constexpr int32_t kMLCR = MakeTypeID("MLCR");
constexpr int32_t kMLVO = MakeTypeID("MLVO");
constexpr int32_t kMLCH = MakeTypeID("MLCH");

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
const int32_t kShowCopyPlacement[] = {12, 15};
const int32_t kShowValueOnly[] = {0, 8, 12, 15};
const int32_t kShowHeaders[] = {14};

const FieldInfo kFields[] = {
    MakeField(kMLLR, "List", FieldType::ListReference),
    MakeField(kMLOP, "Operation", FieldType::StringList, kOperations, 18),
    MakeField(kMLPL, "Placement", FieldType::StringList, kPlacements, 3, kMLOP, kShowPlacement,
              static_cast<int32_t>(std::size(kShowPlacement))),
    MakeField(kMLIX, "Row", FieldType::Integer, nullptr, 0, kMLPL, kShowRowIndex,
              static_cast<int32_t>(std::size(kShowRowIndex))),
    MakeField(kSRCH, "Value to find", FieldType::Float, nullptr, 0, kMLOP, kShowSearchValue,
              static_cast<int32_t>(std::size(kShowSearchValue))),
    MakeField(kSRTX, "Text to find", FieldType::String, nullptr, 0, kMLOP, kShowSearchText,
              static_cast<int32_t>(std::size(kShowSearchText))),
    MakeField(kMLIR, "Row", FieldType::Integer, nullptr, 0, kMLOP, kShowRow, static_cast<int32_t>(std::size(kShowRow))),
    MakeField(kMLIC, "Column", FieldType::Integer, nullptr, 0, kMLOP, kShowColumn,
              static_cast<int32_t>(std::size(kShowColumn))),
    MakeField(kSMLN, "", FieldType::SameLine, nullptr, 0, kMLOP, kShowColumn,
              static_cast<int32_t>(std::size(kShowColumn))),
    MakeField(kCOLN, "", FieldType::DynamicStringList, nullptr, 0, kMLOP, kShowColumn,
              static_cast<int32_t>(std::size(kShowColumn))),
    MakeField(kMLSD, "Sort direction", FieldType::StringList, kDirections, 2, kMLOP, kShowDirection,
              static_cast<int32_t>(std::size(kShowDirection))),
    MakeField(kMLVL, "Value to insert", FieldType::Float, nullptr, 0, kMLOP, kShowInsertValue,
              static_cast<int32_t>(std::size(kShowInsertValue))),
    MakeField(kMLVR, "Destination variable", FieldType::Float, nullptr, 0, kMLOP, kShowDestination,
              static_cast<int32_t>(std::size(kShowDestination))),
    MakeField(kMLCL, "Copy to list", FieldType::ListReference, nullptr, 0, kMLOP, kShowCopyTo,
              static_cast<int32_t>(std::size(kShowCopyTo))),
    MakeField(kMLCT, "Copy to", FieldType::StringList, kPlacements, 3, kMLOP, kShowCopyPlacement,
              static_cast<int32_t>(std::size(kShowCopyPlacement))),
    MakeField(kMLCR, "Insert before row", FieldType::Integer, nullptr, 0, kMLCT, kShowRowIndex,
              static_cast<int32_t>(std::size(kShowRowIndex))),
    MakeField(kMLVO, "Copy value only", FieldType::Boolean, nullptr, 0, kMLOP, kShowValueOnly,
              static_cast<int32_t>(std::size(kShowValueOnly))),
    MakeField(kMLCH, "Copy list header names", FieldType::Boolean, nullptr, 0, kMLOP, kShowHeaders,
              static_cast<int32_t>(std::size(kShowHeaders))),
};
const StructDescription sDescription = {kType, "Manipulate List", "Changes a list.",
                                        static_cast<int32_t>(sizeof(kFields) / sizeof(kFields[0])), kFields};
const ActionDescription sInfo = {1, &sDescription, 7};

const FieldInfo* Info(int32_t id)
{
    const int index = GetFieldIndex(sDescription, id);
    return index >= 0 ? &kFields[index] : nullptr;
}

// The row member answers to 'MLIX' for the operations that place rows, to 'MLIR' otherwise; the value
// member to 'MLVL' for the operations that write a cell, to 'MLVR' otherwise.
int32_t RowField(uint32_t operation)
{
    return operation == 0 || operation == 1 || operation == 12 || operation == 14 || operation == 15 ? kMLIX : kMLIR;
}
int32_t ValueField(uint32_t operation)
{
    return operation == 0 || operation == 8 ? kMLVL : kMLVR;
}

bool IsScoped(const Handle<GameObjectReference>& reference)
{
    return reference.Valid() && reference->GetValue() != 0;
}

// A value cell: the reference itself when it may stay linked, else its current number.
ListDatabase::ListItem ValueCell(const ValueReference& value, bool valueOnly, const ListReference& list, int pool)
{
    ListDatabase::ListItem item;
    item.mKind = static_cast<uint32_t>(ListDatabase::ItemKind::Value);
    if (!valueOnly && ManipulateListAction::CanValBeCopiedToList(value, list))
    {
        item.mValue = value;
    }
    else
    {
        item.mValue = ValueReference(value.Get(pool));
    }
    return item;
}
} // namespace

ManipulateListAction::ManipulateListAction() : Action(kType, sInfo) {}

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

void ManipulateListAction::Init()
{
    mList = ListReference();
    mOperation = 0;
    mPlacement = 0;
    mRow = ValueReference(1.0);
    mColumn = ValueReference(1.0);
    mSortDirection = 0;
    mValue = ValueReference(0.0);
    mCopyValueOnly = 0;
    mCopyHeaderNames = 0;
    mCopyToList = ListReference();
    mCopyToPlacement = 0;
    mInsertBeforeRow = ValueReference(1.0);
    mSearchValue = ValueReference(0.0);
    mSearchText = StringObject::CreateFromCString("", GetPool());
    MakeFields(sDescription);
}

void ManipulateListAction::SetSearchText(const char* text)
{
    mSearchText->Set(text != nullptr ? text : "");
}

void ManipulateListAction::Store(double value)
{
    mValue.Set(value, GetPool());
}

void ManipulateListAction::Run()
{
    const int pool = GetPool();
    Handle<ListDatabase> database = mList.mList != 0 ? mList.GetSourceDatabase(pool) : Handle<ListDatabase>();
    if (!database.Valid())
    {
#if TVR_EDITOR_BUILD
        char line[256];
        std::snprintf(line, sizeof(line), "** Manipulate Lists action is missing a valid list in object %s, skipped!",
                      ObjectNameOrUnknown(FindSceneObject(pool, GetOwnerObjectID())));
        LogActionLine(pool, line, DebugTag::Error);
#endif
        return;
    }
    const double rowValue = mRow.Get(pool);
    const double columnValue = mColumn.Get(pool);
    if (mOperation >= OperationCount)
    {
        return;
    }
    const uint64_t list = mList.mList;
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
        const int at = mPlacement == 0 ? 0 : mPlacement == 1 ? -1 : r;
        database->InsertRow(list, ValueCell(mValue, mCopyValueOnly != 0, mList, pool), at);
        break;
    }
    case RemoveRow:
        database->RemoveRow(list, placed);
        break;
    case SortRows:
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
        const int at = mPlacement == 0 ? 0 : mPlacement == 1 ? copyTo->GetListRowCount(mCopyToList.mList) : r;
        copyTo->InsertFromList(mCopyToList.mList, list, database, at);
        int count = 0;
        const char* const* names = mCopyHeaderNames != 0 ? database->GetColumnNameList(list, &count) : nullptr;
        if (names != nullptr)
        {
            // The array belongs to the source list; copy it before the target changes anything.
            const std::vector<std::string> copies(names, names + count);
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
        Store(static_cast<double>(database->FindFirstRowWithValue(list, mSearchValue, c)) + 1.0);
        break;
    case SearchForText:
        Store(static_cast<double>(database->FindFirstRowWithString(list, mSearchText->CString(), c)) + 1.0);
        break;
    default:
        break;
    }
}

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
        destination = TruncateToInt32(mInsertBeforeRow.Get(pool) - 1.0);
    }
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
        const bool sameList = copyTo.Equal(database) && target == list;
        // Inserting at or above the source row within one list pushed the source one row down.
        database->RemoveRow(list, sameList && destination <= source ? source + 1 : source);
    }
}

FieldInstance* ManipulateListAction::GetInfo(bool duplicate)
{
    FieldInstance* fields = FieldsForInfo(false);
    if (fields == nullptr)
    {
        return nullptr;
    }
    const int pool = GetPool();
    FindField(fields, sDescription, kMLOP)->value.integer = static_cast<int32_t>(mOperation);
    FindField(fields, sDescription, kMLPL)->value.integer = static_cast<int32_t>(mPlacement);
    FindField(fields, sDescription, kMLSD)->value.integer = static_cast<int32_t>(mSortDirection);
    FindField(fields, sDescription, kMLCT)->value.integer = static_cast<int32_t>(mCopyToPlacement);
    mList.InitFieldInstance(FindField(fields, sDescription, kMLLR), Info(kMLLR));
    mCopyToList.InitFieldInstance(FindField(fields, sDescription, kMLCL), Info(kMLCL));
    const int32_t rowField = RowField(mOperation);
    const int32_t valueField = ValueField(mOperation);
    mRow.InitFieldInstance(FindField(fields, sDescription, rowField), Info(rowField));
    mValue.InitFieldInstance(FindField(fields, sDescription, valueField), Info(valueField));
    mColumn.InitFieldInstance(FindField(fields, sDescription, kMLIC), Info(kMLIC));
    mInsertBeforeRow.InitFieldInstance(FindField(fields, sDescription, kMLCR), Info(kMLCR));
    mSearchValue.InitFieldInstance(FindField(fields, sDescription, kSRCH), Info(kSRCH));
    FindField(fields, sDescription, kMLVO)->value.boolean = mCopyValueOnly != 0;
    FindField(fields, sDescription, kMLCH)->value.boolean = mCopyHeaderNames != 0;
    FindField(fields, sDescription, kSRTX)->value.text = mSearchText->CString();
    FieldInstance* columns = FindField(fields, sDescription, kCOLN);
    columns->value.integer = mColumn.IsLiteral() ? TruncateToInt32(mColumn.GetLiteral() - 1.0) : -1;
    columns->dynamicChoices = nullptr;
    columns->dynamicChoicesSize = 0;
    Handle<ListDatabase> database = mList.mList != 0 ? mList.GetSourceDatabase(pool) : Handle<ListDatabase>();
    if (database.Valid())
    {
        int count = 0;
        const char* const* names = database->GetColumnNameList(mList.mList, &count);
        if (names != nullptr)
        {
            columns->dynamicChoices = names;
            columns->dynamicChoicesSize = count * 8;
        }
    }
    return FieldsForInfo(duplicate);
}

void ManipulateListAction::UpdateInfo(const FieldInstance* fields)
{
    if (fields == nullptr || !CheckFieldIntegrity(sDescription, fields))
    {
        return;
    }
    const int pool = GetPool();
    mOperation = static_cast<uint32_t>(FindField(fields, sDescription, kMLOP)->value.integer);
    mPlacement = static_cast<uint32_t>(FindField(fields, sDescription, kMLPL)->value.integer);
    mSortDirection = static_cast<uint32_t>(FindField(fields, sDescription, kMLSD)->value.integer);
    mCopyToPlacement = static_cast<uint32_t>(FindField(fields, sDescription, kMLCT)->value.integer);
    mList.UpdateByFieldInstance(FindField(fields, sDescription, kMLLR), Info(kMLLR), pool);
    mCopyToList.UpdateByFieldInstance(FindField(fields, sDescription, kMLCL), Info(kMLCL), pool);
    const int32_t rowField = RowField(mOperation);
    const int32_t valueField = ValueField(mOperation);
    mRow.UpdateByFieldInstance(FindField(fields, sDescription, rowField), Info(rowField), pool);
    mValue.UpdateByFieldInstance(FindField(fields, sDescription, valueField), Info(valueField), pool);
    mColumn.UpdateByFieldInstance(FindField(fields, sDescription, kMLIC), Info(kMLIC), pool);
    mInsertBeforeRow.UpdateByFieldInstance(FindField(fields, sDescription, kMLCR), Info(kMLCR), pool);
    mSearchValue.UpdateByFieldInstance(FindField(fields, sDescription, kSRCH), Info(kSRCH), pool);
    mCopyValueOnly = FindField(fields, sDescription, kMLVO)->value.boolean ? 1 : 0;
    mCopyHeaderNames = FindField(fields, sDescription, kMLCH)->value.boolean ? 1 : 0;
    SetSearchText(FindField(fields, sDescription, kSRTX)->value.text);
    const FieldInstance* columns = FindField(fields, sDescription, kCOLN);
    if (columns->modified && columns->value.integer >= 0)
    {
        mColumn = ValueReference(static_cast<double>(columns->value.integer) + 1.0);
    }
    if (mOperation == CopyValueToCell && !CanValBeCopiedToList(mValue, mList))
    {
        mCopyValueOnly = 1;
    }
}

void ManipulateListAction::Serialize(const Handle<Archive>& archive, int parent, bool) const
{
    const int entry = AddActionEntry(archive, kType, parent);
    if (entry < 0)
    {
        return;
    }
    archive->AddValue(kMLLR, entry, mList.SerializeToInfo());
    archive->AddValue(kMLOP, entry, mOperation);
    archive->AddValue(kMLPL, entry, mPlacement);
    archive->AddValue(kMLIX, entry, mRow.SerializeToInfo());
    archive->AddValue(kMLIC, entry, mColumn.SerializeToInfo());
    archive->AddValue(kMLSD, entry, mSortDirection);
    archive->AddValue(kMLVL, entry, mValue.SerializeToInfo());
    archive->AddValue(kMLVO, entry, mCopyValueOnly);
    archive->AddValue(kMLCH, entry, mCopyHeaderNames);
    archive->AddValue(kMLCL, entry, mCopyToList.SerializeToInfo());
    archive->AddValue(kMLCT, entry, mCopyToPlacement);
    archive->AddValue(kMLCR, entry, mInsertBeforeRow.SerializeToInfo());
    archive->AddValue(kSRCH, entry, mSearchValue.SerializeToInfo());
    archive->Add(kSRTX, entry, mSearchText->CString(), static_cast<size_t>(mSearchText->Length()) + 1, true);
}

void ManipulateListAction::Deserialize(const Handle<Archive>& archive, int entry)
{
    if (!archive.Valid() || entry < 0)
    {
        return;
    }
    const int pool = GetPool();
    auto child = [&](int32_t type) { return archive->FindChildIDByType(type, entry); };
    auto list = [&](int32_t type, ListReference& out)
    {
        ListReference::Info info{};
        const bool found = archive->ReadValue(child(type), info);
        out.DeserializeFromInfo(found ? &info : nullptr, pool);
    };
    auto value = [&](int32_t type, ValueReference& out)
    {
        ValueReference::Info info;
        const bool found = archive->ReadValue(child(type), info);
        out.DeserializeFromInfo(found ? &info : nullptr, pool);
    };
    auto number = [&](int32_t type, uint32_t& out)
    {
        out = 0;
        archive->ReadValue(child(type), out);
    };
    auto flag = [&](int32_t type, uint8_t& out)
    {
        uint8_t stored = 0;
        archive->ReadValue(child(type), stored);
        out = stored & 1u;
    };
    list(kMLLR, mList);
    number(kMLOP, mOperation);
    number(kMLPL, mPlacement);
    value(kMLIX, mRow);
    value(kMLIC, mColumn);
    number(kMLSD, mSortDirection);
    value(kMLVL, mValue);
    flag(kMLVO, mCopyValueOnly);
    flag(kMLCH, mCopyHeaderNames);
    list(kMLCL, mCopyToList);
    number(kMLCT, mCopyToPlacement);
    value(kMLCR, mInsertBeforeRow);
    value(kSRCH, mSearchValue);
    const int text = child(kSRTX);
    if (text >= 0)
    {
        archive->ReadString(text, mSearchText);
    }
}

Handle<StringObject> ManipulateListAction::GetSummary()
{
    Handle<StringObject>& summary = SummaryText();
    const char* operation = mOperation < OperationCount ? kOperations[mOperation] : "Unknown operation";
    Handle<ListDatabase> database = mList.mList != 0 ? mList.GetSourceDatabase(GetPool()) : Handle<ListDatabase>();
    const char* name = database.Valid() ? database->GetListName(mList.mList) : nullptr;
    summary->Format("%s for list %s", operation, name != nullptr && name[0] != '\0' ? name : "????");
    return summary;
}
} // namespace Tvr
