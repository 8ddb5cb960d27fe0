#pragma once

#include "engine/data/ListReference.h"
#include "engine/data/ValueReference.h"
#include "engine/sequence/ActionKind.h"

#include <cstdint>

namespace Tvr
{
class ListDatabase;

// One of 18 operations on a list: add, remove, sort, shuffle, copy and move rows, read and write cells,
// count and search. Rows and columns count from 1 in its fields.
class ManipulateListAction : public ActionKind<ManipulateListAction, MakeTypeID("ATML")>
{
public:
    enum Operation : uint32_t
    {
        AddRow = 0,
        RemoveRow = 1,
        SortRows = 2,
        SortColumnsInRow = 3,
        ShuffleRows = 4,
        ShuffleColumnsInRow = 5,
        RemoveCell = 6,
        CopyCellToVariable = 7,
        CopyValueToCell = 8,
        SetVariableToRowCount = 9,
        SetVariableToColumnCount = 10,
        DuplicateList = 11,
        CopyRowToList = 12,
        ClearList = 13,
        CopyListIntoList = 14,
        MoveRowToList = 15,
        SearchForValue = 16,
        SearchForText = 17,
        OperationCount = 18,
    };

    static const SettingTable<ManipulateListAction>& Settings();

    void Init() override;
    void Run() override;

    Handle<StringObject> GetSummary() override;

    // Whether a cell may keep the value reference itself (staying linked to its variable): a variable of
    // an object can only be linked into a list of that same object.
    static bool CanValBeCopiedToList(const ValueReference& value, const ListReference& list);

    ListReference& GetList() { return mList; }
    ListReference& GetCopyToList() { return mCopyToList; }
    uint32_t GetOperation() const { return mOperation; }
    void SetOperation(uint32_t operation) { mOperation = operation; }
    void SetPlacement(uint32_t placement) { mPlacement = placement; }
    void SetSortDirection(uint32_t direction) { mSortDirection = direction; }
    void SetCopyToPlacement(uint32_t placement) { mCopyToPlacement = placement; }
    void SetCopyValueOnly(bool only) { mCopyValueOnly = only ? 1 : 0; }
    bool GetCopyValueOnly() const { return mCopyValueOnly != 0; }
    void SetCopyHeaderNames(bool copy) { mCopyHeaderNames = copy ? 1 : 0; }
    ValueReference& GetRow() { return mRow; }
    ValueReference& GetColumn() { return mColumn; }
    ValueReference& GetValue() { return mValue; }
    ValueReference& GetInsertBeforeRow() { return mInsertBeforeRow; }
    ValueReference& GetSearchValue() { return mSearchValue; }
    void SetSearchText(const char* text);

private:
    void CopyRow(const Handle<ListDatabase>& database, bool move, int row);
    void Store(double value);

    ListReference mList;
    uint32_t mOperation = 0;
    uint32_t mPlacement = 0;
    ValueReference mRow;
    ValueReference mColumn;
    uint32_t mSortDirection = 0;
    ValueReference mValue;
    uint8_t mCopyValueOnly = 0;
    uint8_t mCopyHeaderNames = 0;
    ListReference mCopyToList;
    uint32_t mCopyToPlacement = 0;
    ValueReference mInsertBeforeRow;
    ValueReference mSearchValue;
    Handle<StringObject> mSearchText;
};
} // namespace Tvr
