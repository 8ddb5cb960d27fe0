// Lists: the lists pane, the list editor, its cell editor and the MCP tools read and change tables of rows
// of cells here. Indices come from outside (the MCP tools pass them straight through), so each change checks
// them first and refuses, without a step, what would not name a row or cell of the list.
#include "editor/interface/EditorInterface.h"
#include "editor/interface/InterfaceInternal.h"
#include "editor/undo/UndoData.h"
#include "engine/app/AppRoot.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/StringObject.h"
#include "engine/data/ListDatabase.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"

#include <algorithm>

namespace Tvr
{
namespace
{
struct Target
{
    Handle<ListDatabase> database;
    const ListDatabase::List* list = nullptr;
};

// The database of the pair and the list in it; both empty when either is missing.
Target FindList(uint64_t list, int32_t source, uint64_t owner)
{
    Target target;
    target.database = GetListDatabaseForSource(source, owner);
    target.list = target.database.Valid() ? target.database->GetList(list) : nullptr;
    if (target.list == nullptr)
    {
        target.database = Handle<ListDatabase>();
    }
    return target;
}

bool IsRow(const Target& target, int32_t row)
{
    return target.list != nullptr && row >= 0 && static_cast<size_t>(row) < target.list->mRows.size();
}

// A cell that exists, or one a store may create in an existing row (the row grows to reach it).
bool IsStorableCell(const Target& target, int32_t row, int32_t column)
{
    return IsRow(target, row) && column >= 0 && column <= ListDatabase::kMaxColumnIndex;
}

ListDatabase::ListItem NumberCell(double value, int pool)
{
    ListDatabase::ListItem cell;
    cell.mValue.UpdateIdentifierAndValue(0, 0, value, pool);
    cell.mKind = static_cast<uint32_t>(ListDatabase::ItemKind::Value);
    return cell;
}

int32_t ColumnCount(const ListDatabase& database, uint64_t list)
{
    int32_t count = database.GetHeaderColumnCount(list);
    for (int32_t row = 0; row < database.GetListRowCount(list); ++row)
    {
        count = std::max(count, database.GetRowColumnCount(list, row));
    }
    return count;
}

void StoreValueCell(int32_t row, int32_t column, uint64_t variable, uint64_t objectReference, double value,
                    uint64_t list, int32_t source, uint64_t owner, const char* title)
{
    const Target target = FindList(list, source, owner);
    if (!IsStorableCell(target, row, column))
    {
        return;
    }
    // The copy keeps the cell's text and asset; only the number and the kind change. Its value reference starts
    // afresh: a copied one shares its object reference with the cell the undo record holds, and writing through
    // it would change that record's before state too.
    ChangeListWithUndo(source, owner, list, title,
                       [&](ListDatabase& database)
                       {
                           ListDatabase::ListItem cell = database.Get(list, row, column);
                           cell.mValue = ValueReference();
                           cell.mValue.UpdateIdentifierAndValue(variable, objectReference, value, database.GetPool());
                           cell.mKind = static_cast<uint32_t>(ListDatabase::ItemKind::Value);
                           database.Set(list, cell, row, column);
                       });
}
} // namespace

uint64_t CreateList(const char* name, int32_t source, uint64_t owner)
{
    if (!GetListDatabaseForSource(source, owner).Valid())
    {
        return 0;
    }
    return CreateListWithUndo(source, owner, name);
}

void CreateListFromTextAsset(const char* path, const char* name, bool linkToAsset, bool firstRowIsHeader,
                             int32_t source, uint64_t owner)
{
    Handle<ListDatabase> database = GetListDatabaseForSource(source, owner);
    Handle<AppRoot> root = CurrentRoot();
    if (!database.Valid() || path == nullptr || !root.Valid() || !root->GetAssetDatabase().Valid())
    {
        return;
    }
    Handle<GameObject> object = FindGameObjectByUniqueID(owner);
    Handle<TextAsset> asset = root->GetAssetDatabase()->LoadAsset<TextAsset>(path, true);
    CreateListWithUndo(source, owner, name != nullptr ? name : "",
                       [&](ListDatabase& made, uint64_t identifier)
                       {
                           made.SetListFirstRowIsHeader(identifier, firstRowIsHeader);
                           if (asset.Valid())
                           {
                               made.LoadFromAsset(identifier, asset, object);
                           }
                           if (linkToAsset && asset.Valid())
                           {
                               made.LinkToAsset(identifier, object, asset);
                           }
                       });
}

void DeleteList(uint64_t list, int32_t source, uint64_t owner)
{
    if (FindList(list, source, owner).database.Valid())
    {
        DeleteListWithUndo(source, owner, list);
    }
}

void RenameList(const char* name, uint64_t list, int32_t source, uint64_t owner)
{
    if (FindList(list, source, owner).database.Valid())
    {
        RenameListWithUndo(source, owner, list, name);
    }
}

void ReorderLists(const uint64_t* oldIdentifiers, const char* const* oldNames, int32_t oldCount,
                  const uint64_t* newIdentifiers, const char* const* newNames, int32_t newCount, int32_t source,
                  uint64_t owner)
{
    Handle<ListDatabase> database = GetListDatabaseForSource(source, owner);
    if (!database.Valid() || oldCount < 0 || newCount < 0 ||
        (oldCount > 0 && (oldIdentifiers == nullptr || oldNames == nullptr)) ||
        (newCount > 0 && (newIdentifiers == nullptr || newNames == nullptr)))
    {
        return;
    }
    const auto lists = [](const uint64_t* identifiers, int32_t count)
    { return std::count_if(identifiers, identifiers + count, [](uint64_t i) { return i != 0; }); };
    if (lists(oldIdentifiers, oldCount) != lists(newIdentifiers, newCount))
    {
        return;
    }
    TrackAnalyticsEvent("List_reorder");
    Handle<UndoChangeList> record = CreateCheckpoint<UndoChangeList>("Change lists", GetCurrentInstancePool());
    record->SetupReorder(source, owner, oldIdentifiers, oldNames, oldCount, newIdentifiers, newNames, newCount);
    AddToRecordingHistory(record);
    database->Reorder(newIdentifiers, newNames, newCount);
}

void AppendListColumn(uint64_t list, int32_t source, uint64_t owner, const char* name)
{
    if (!FindList(list, source, owner).database.Valid())
    {
        return;
    }
    // The name belongs to the same step: one undo takes the column and its name away together.
    ChangeListWithUndo(source, owner, list, "Insert list column",
                       [&](ListDatabase& database)
                       {
                           const int32_t column = ColumnCount(database, list);
                           for (int32_t row = 0; row < database.GetListRowCount(list); ++row)
                           {
                               database.AppendColumn(list, NumberCell(0.0, database.GetPool()), row);
                           }
                           if (name != nullptr)
                           {
                               database.SetColumnName(list, column, name);
                           }
                       });
}

void InsertListRow(int32_t row, double value, uint64_t list, int32_t source, uint64_t owner)
{
    const Target target = FindList(list, source, owner);
    if (!target.database.Valid() || row < -1 || (row >= 0 && static_cast<size_t>(row) > target.list->mRows.size()))
    {
        return;
    }
    ChangeListWithUndo(source, owner, list, "Insert list row",
                       [&](ListDatabase& database)
                       {
                           const int pool = database.GetPool();
                           database.InsertRow(list, NumberCell(value, pool), row);
                           const int32_t columns = ColumnCount(database, list);
                           const int32_t inserted = row == -1 ? database.GetListRowCount(list) - 1 : row;
                           for (int32_t column = 1; column < columns; ++column)
                           {
                               database.AppendColumn(list, NumberCell(0.0, pool), inserted);
                           }
                       });
}

void MoveListRow(int32_t from, int32_t to, uint64_t list, int32_t source, uint64_t owner)
{
    const Target target = FindList(list, source, owner);
    if (!IsRow(target, from) || to < 0 || static_cast<size_t>(to) > target.list->mRows.size())
    {
        return;
    }
    ChangeListWithUndo(source, owner, list, "Move list row",
                       [&](ListDatabase& database) { database.MoveRow(list, from, to); });
}

void RemoveListRow(int32_t row, uint64_t list, int32_t source, uint64_t owner)
{
    if (!IsRow(FindList(list, source, owner), row))
    {
        return;
    }
    ChangeListWithUndo(source, owner, list, "Remove list row",
                       [&](ListDatabase& database) { database.RemoveRow(list, row); });
}

void ShuffleListRows(uint64_t list, int32_t source, uint64_t owner)
{
    if (FindList(list, source, owner).database.Valid())
    {
        ChangeListWithUndo(source, owner, list, "Shuffle rows",
                           [&](ListDatabase& database) { database.ShuffleRows(list); });
    }
}

void ShuffleListRowCells(int32_t row, uint64_t list, int32_t source, uint64_t owner)
{
    if (IsRow(FindList(list, source, owner), row))
    {
        ChangeListWithUndo(source, owner, list, "Shuffle Columns in a Row",
                           [&](ListDatabase& database) { database.ShuffleColumns(list, row); });
    }
}

void SortListRows(int32_t direction, uint64_t list, int32_t source, uint64_t owner)
{
    if (!FindList(list, source, owner).database.Valid())
    {
        return;
    }
    ChangeListWithUndo(source, owner, list, "Sort rows",
                       [&](ListDatabase& database)
                       {
                           if (direction == 1)
                           {
                               database.SortLowToHigh(list);
                           }
                           else if (direction == -1)
                           {
                               database.SortHighToLow(list);
                           }
                       });
}

void SetListColumnNames(int32_t count, const char* const* names, uint64_t list, int32_t source, uint64_t owner)
{
    const Target target = FindList(list, source, owner);
    if (target.database.Valid() && count >= 0 && (count == 0 || names != nullptr))
    {
        SetListColumnNamesWithUndo(source, owner, list, names, count);
    }
}

void SetListItemText(int32_t row, int32_t column, const char* text, uint64_t list, int32_t source, uint64_t owner)
{
    if (IsStorableCell(FindList(list, source, owner), row, column))
    {
        SetListItemTextWithUndo(source, owner, list, row, column, text);
    }
}

void SetListItemValue(int32_t row, int32_t column, double value, uint64_t list, int32_t source, uint64_t owner)
{
    StoreValueCell(row, column, 0, 0, value, list, source, owner, "Set entry value");
}

void SetListItemReference(int32_t row, int32_t column, const ListItemReference& reference, uint64_t list,
                          int32_t source, uint64_t owner)
{
    StoreValueCell(row, column, reference.variableIdentifier, reference.objectReference, 0.0, list, source, owner,
                   "Set list entry");
}

int32_t GetListCount(int32_t source, uint64_t owner)
{
    Handle<ListDatabase> database = GetListDatabaseForSource(source, owner);
    if (!database.Valid())
    {
        return 0;
    }
    std::vector<uint64_t> lists;
    database->GetLists(lists);
    return static_cast<int32_t>(lists.size());
}

int32_t GetListOrderCount(int32_t source, uint64_t owner)
{
    Handle<ListDatabase> database = GetListDatabaseForSource(source, owner);
    return database.Valid() ? static_cast<int32_t>(database->GetDisplayOrder().size()) : 0;
}

uint64_t GetListId(int32_t index, int32_t source, uint64_t owner)
{
    Handle<ListDatabase> database = GetListDatabaseForSource(source, owner);
    if (!database.Valid() || index < 0 || static_cast<size_t>(index) >= database->GetDisplayOrder().size())
    {
        return 0;
    }
    return database->GetDisplayOrder()[static_cast<size_t>(index)].mIdentifier;
}

ListOrder& GetListOrder(ListOrder& order, int32_t source, uint64_t owner)
{
    order = ListOrder();
    order.owner = owner;
    order.source = source;
    Handle<ListDatabase> database = GetListDatabaseForSource(source, owner);
    if (!database.Valid() || database->GetDisplayOrder().empty())
    {
        return order;
    }
    const std::vector<ListDatabase::OrderData>& entries = database->GetDisplayOrder();
    order.count = static_cast<int32_t>(entries.size());
    order.entries = new ListOrderEntry[entries.size()];
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const uint64_t identifier = entries[i].mIdentifier;
        order.entries[i].identifier = identifier;
        order.entries[i].name =
            identifier != 0 ? database->GetListName(identifier) : database->GetEmptyFolderName(static_cast<int>(i));
    }
    return order;
}

void FreeListOrder(ListOrder& order)
{
    delete[] order.entries;
    order.entries = nullptr;
    order.count = 0;
}

const char* GetListName(uint64_t list, int32_t source, uint64_t owner)
{
    const Target target = FindList(list, source, owner);
    return target.database.Valid() ? target.database->GetListName(list) : nullptr;
}

int32_t GetListRowCount(uint64_t list, int32_t source, uint64_t owner)
{
    const Target target = FindList(list, source, owner);
    return target.database.Valid() ? target.database->GetListRowCount(list) : 0;
}

int32_t GetListRowColumnCount(int32_t row, uint64_t list, int32_t source, uint64_t owner)
{
    const Target target = FindList(list, source, owner);
    return IsRow(target, row) ? target.database->GetRowColumnCount(list, row) : 0;
}

int32_t GetListColumnCount(uint64_t list, int32_t source, uint64_t owner)
{
    const Target target = FindList(list, source, owner);
    return target.database.Valid() ? ColumnCount(*target.database, list) : 0;
}

const char* GetListColumnName(int32_t column, uint64_t list, int32_t source, uint64_t owner)
{
    const Target target = FindList(list, source, owner);
    if (!target.database.Valid())
    {
        return nullptr;
    }
    int count = 0;
    const char* const* names = target.database->GetColumnNameList(list, &count);
    return names != nullptr && column >= 0 && column < count ? names[column] : nullptr;
}

int32_t GetListItemKind(int32_t row, int32_t column, uint64_t list, int32_t source, uint64_t owner)
{
    const Target target = FindList(list, source, owner);
    if (!target.database.Valid())
    {
        return 0;
    }
    const ListDatabase::ListItem& cell = target.database->Get(list, row, column);
    if (cell.mKind != static_cast<uint32_t>(ListDatabase::ItemKind::Value))
    {
        return 2;
    }
    return cell.mValue.GetVariableIdentifier() != 0 ? 1 : 0;
}

const char* GetListItemText(int32_t row, int32_t column, uint64_t list, int32_t source, uint64_t owner)
{
    const Target target = FindList(list, source, owner);
    if (!target.database.Valid())
    {
        return "";
    }
    const ListDatabase::ListItem& cell = target.database->Get(list, row, column);
    if (cell.mKind == static_cast<uint32_t>(ListDatabase::ItemKind::Value) || !cell.mText.Valid())
    {
        return "";
    }
    return cell.mText->CString();
}

double GetListItemValue(int32_t row, int32_t column, uint64_t list, int32_t source, uint64_t owner)
{
    const Target target = FindList(list, source, owner);
    if (!target.database.Valid())
    {
        return 0.0;
    }
    const ListDatabase::ListItem& cell = target.database->Get(list, row, column);
    return cell.mKind == static_cast<uint32_t>(ListDatabase::ItemKind::Value)
               ? cell.mValue.Get(GetCurrentInstancePool())
               : 0.0;
}

ListItemReference& GetListItemReference(ListItemReference& reference, int32_t row, int32_t column, uint64_t list,
                                        int32_t source, uint64_t owner)
{
    reference = ListItemReference();
    const Target target = FindList(list, source, owner);
    if (!target.database.Valid())
    {
        return reference;
    }
    const ListDatabase::ListItem& cell = target.database->Get(list, row, column);
    if (cell.mKind != static_cast<uint32_t>(ListDatabase::ItemKind::Value))
    {
        return reference;
    }
    reference.variableName = cell.mValue.GetName(GetCurrentInstancePool());
    reference.variableIdentifier = cell.mValue.GetVariableIdentifier();
    const Handle<GameObjectReference>& object = cell.mValue.GetObjectReference();
    reference.objectReference = reference.variableIdentifier != 0 && object.Valid() ? object->GetValue() : 0;
    return reference;
}

bool IsListLinkedToAsset(uint64_t list, int32_t source, uint64_t owner)
{
    const Target target = FindList(list, source, owner);
    return target.database.Valid() && target.database->IsLinkedToAsset(list);
}
} // namespace Tvr
