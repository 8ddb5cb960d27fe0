/*
 * Keeps named lists of rows of cells by identifier in mLists, with a separate display order that
 * also holds empty folders under identifier 0. An edit looks its list up through GetList, does
 * nothing when the list or position is not there, changes the data and then tells the observers;
 * Reorder, Deserialize and LinkToAsset send no notice of their own. Serialize and Deserialize move
 * the lists through an archive as a flat run of cells with row marks. A list can also follow a
 * text asset: LinkToAsset subscribes a receiver, and each matching change event runs
 * LoadFromAsset, which parses the comma separated text into rows again.
 */
#include "engine/data/ListDatabase.h"

#include "engine/app/AppRoot.h"
#include "engine/app/FileProblems.h"
#include "engine/assets/AssetChangedEvent.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Archive.h"
#include "engine/core/Log.h"
#include "engine/core/MapUtilities.h"
#include "engine/core/ObjectIdentifier.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/StringObject.h"
#include "engine/core/TextUtilities.h"
#include "engine/data/ListServices.h"
#include "engine/data/VariableDatabase.h"
#include "engine/data/VariableScopes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iostream>
#include <numeric>
#include <string>
#include <utility>

namespace Tvr
{
namespace
{
// These tags mark the entries that Serialize writes and Deserialize looks for, so a changed value
// leaves lists already stored unread.
constexpr int32_t kListTag = ListDatabase::kTagDatabase;
constexpr int32_t kInfoTag = ListDatabase::kTagList;
constexpr int32_t kNameTag = MakeTypeID("LNAM");
constexpr int32_t kStringTag = ListDatabase::kTagString;
constexpr int32_t kValueTag = MakeTypeID("LVAL");
constexpr int32_t kRowTag = MakeTypeID("LROW");
constexpr int32_t kHeaderTag = MakeTypeID("LFNH");
constexpr int32_t kAssetTag = ListDatabase::kTagAsset;
constexpr int32_t kColumnNameTag = MakeTypeID("LCNI");

// All bits set, the same as -1 in 64 bits. Like 0 it is refused as an identifier by CreateList,
// CreateListWithID and Deserialize.
constexpr uint64_t kNoList = ~uint64_t(0);
// SetListName stops counting here, which bounds its search for a free name.
constexpr int kMaxNameVariant = 99;

// An invalid name matches nothing, not even the empty text. List names, column names and text
// searches all compare through here, so they all ignore case.
bool NameEquals(const Handle<StringObject>& name, const char* text)
{
    return name.Valid() && name->EqualsIgnoreCase(text);
}

const char* TextOf(const Handle<StringObject>& text)
{
    return text.Valid() ? text->CString() : "";
}

int TextLength(const Handle<StringObject>& text)
{
    return text.Valid() ? text->Length() : 0;
}

// Byte-wise over the shorter length as unsigned bytes, then the shorter first.
int CompareTexts(const Handle<StringObject>& a, const Handle<StringObject>& b)
{
    // An invalid text counts as length 0 and therefore equals an empty one. "ab" against "abc"
    // agrees over the common 2 bytes and then sorts first for being shorter; "B" (66) sorts before
    // "a" (97), because sorting respects case while name lookups do not.
    const int lengthA = TextLength(a);
    const int lengthB = TextLength(b);
    const int common = std::min(lengthA, lengthB);
    if (common > 0)
    {
        if (int result = std::memcmp(TextOf(a), TextOf(b), static_cast<size_t>(common)); result != 0)
        {
            return result;
        }
    }
    return (lengthA > lengthB) - (lengthA < lengthB);
}

// The sort key of one cell (or of a row, by its first cell), evaluated once per sort so that linked
// variables are read once. An empty row sorts before every cell.
struct SortKey
{
    // Signed and wider than the cell's own kind, so that -1 lies below every real kind and marks a
    // row without cells.
    int64_t kind = -1;
    double value = 0.0;
    Handle<StringObject> text;
};

// Fills only the field that CompareKeys reads for this kind: the number for a value, the text
// otherwise. For a linked variable, Get reads what the variable holds now.
SortKey MakeKey(const ListDatabase::ListItem& item, int pool)
{
    SortKey key;
    key.kind = item.mKind;
    if (item.mKind == static_cast<uint32_t>(ListDatabase::ItemKind::Value))
    {
        key.value = item.mValue.Get(pool);
    }
    else
    {
        key.text = item.mText;
    }
    return key;
}

// A strict weak order even for NaN (after every number, equal to each other), which the sort needs to
// stay within its range.
int CompareKeys(const SortKey& a, const SortKey& b)
{
    // Cells of different kinds are ordered by the kind's number alone, so a mixed column sorts
    // into one block per kind.
    if (a.kind != b.kind)
    {
        return a.kind < b.kind ? -1 : 1;
    }
    if (a.kind == static_cast<int64_t>(ListDatabase::ItemKind::Value))
    {
        const bool nanA = std::isnan(a.value);
        const bool nanB = std::isnan(b.value);
        if (nanA || nanB)
        {
            // Two NaN tie, and a single one counts as the larger. The plain comparison below would
            // report NaN equal to every number, which would make 1 and 2 both equal to NaN yet not
            // to each other.
            return nanA == nanB ? 0 : (nanA ? 1 : -1);
        }
        return (a.value > b.value) - (a.value < b.value);
    }
    if (a.kind == static_cast<int64_t>(ListDatabase::ItemKind::String) ||
        a.kind == static_cast<int64_t>(ListDatabase::ItemKind::Asset))
    {
        return CompareTexts(a.text, b.text);
    }
    // Two empty rows, or two cells of a kind without a known order, tie.
    return 0;
}

// Sorts the elements by their keys; descending uses the mirrored order.
template <class T> void SortByKeys(std::vector<T>& elements, std::vector<SortKey>& keys, bool descending)
{
    // Positions are sorted instead of the elements, because keys[i] belongs to elements[i] only
    // while neither vector moves. Both must have the same size. std::sort is not stable, so
    // elements with equal keys may change places.
    std::vector<size_t> order(elements.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b)
              {
                  const int result = CompareKeys(keys[a], keys[b]);
                  // Swapping the test mirrors the whole order: descending puts NaN before the
                  // other numbers and empty rows at the very end. Negating with >= instead would
                  // make equal keys precede each other and break the sort.
                  return descending ? result > 0 : result < 0;
              });
    std::vector<T> sorted;
    sorted.reserve(elements.size());
    for (size_t index : order)
    {
        // Each index occurs once in order, so no element is moved from twice.
        sorted.push_back(std::move(elements[index]));
    }
    elements = std::move(sorted);
}

// Rejection sampling keeps every j equally likely for RAND_MAX 2147483647.
template <class T> void Shuffle(std::vector<T>& elements)
{
    // Walks down from the end, swapping the last open place with a random one among the first i,
    // itself included. With fewer than two elements nothing is drawn.
    for (size_t i = elements.size(); i >= 2; --i)
    {
        const int count = static_cast<int>(i);
        // The largest multiple of count that fits. For count 3 it is 715827882 * 3 = 2147483646,
        // so the draws 2147483646 and 2147483647 are thrown away and the remainders 0, 1 and 2
        // come up equally often.
        const int limit = (2147483647 / count) * count;
        int draw = std::rand();
        while (draw >= limit)
        {
            draw = std::rand();
        }
        std::swap(elements[i - 1], elements[static_cast<size_t>(draw % count)]);
    }
}

bool IsValidIndex(int index, size_t size)
{
    // The sign is tested first, because a negative index cast to size_t would turn into a huge
    // number.
    return index >= 0 && static_cast<size_t>(index) < size;
}
} // namespace

// Get hands out a reference to this one shared item for any place that does not exist, so its
// callers need no null check.
const ListDatabase::ListItem ListDatabase::sEmptyValue{};

/* Cells */

Handle<StringObject> ListDatabase::ListItem::GetAsString(int pool, bool number) const
{
    // Text and asset cells return the cell's own text object, not a copy, so writing to the result
    // changes the cell. Value cells get a new text object on each call.
    switch (static_cast<ItemKind>(mKind))
    {
    case ItemKind::String:
    case ItemKind::Asset:
        return mText;
    case ItemKind::Value:
    {
        // A linked variable gives its name unless the caller asks for the number. A literal has no
        // name to give, so it is written as a number either way: 2.5 becomes "2.500000".
        if (number || mValue.IsLiteral())
        {
            char buffer[63];
            std::snprintf(buffer, sizeof(buffer), "%f", mValue.Get(pool));
            return StringObject::CreateFromCString(buffer, pool);
        }
        return StringObject::CreateFromCString(mValue.GetName(pool), pool);
    }
    default:
        return Handle<StringObject>();
    }
}

/* Lists */

const char* const* ListDatabase::List::GetColumnNames(int pool)
{
    // Names are made up only while there are none, one per cell of the first row: a row of three
    // gives "1", "2" and "3". They are stored, so they stay as they are when that row later grows
    // or shrinks.
    if (mColumnNames.empty())
    {
        if (mRows.empty() || mRows[0].empty())
        {
            mColumnNameStrings.clear();
            return nullptr;
        }
        const size_t count = mRows[0].size();
        for (size_t column = 0; column < count; ++column)
        {
            Handle<StringObject> name = StringObject::CreateFromCString("", pool);
            name->Format("%d", static_cast<int>(column + 1));
            mColumnNames.push_back(name);
        }
    }
    // The pointers are gathered afresh on every call, since a name may have been rewritten in the
    // meantime. They borrow from mColumnNames, so the returned array holds only until the names
    // change or this runs again.
    mColumnNameStrings.clear();
    for (const Handle<StringObject>& name : mColumnNames)
    {
        mColumnNameStrings.push_back(TextOf(name));
    }
    return mColumnNameStrings.empty() ? nullptr : mColumnNameStrings.data();
}

void ListDatabase::List::SetColumnNames(const char* const* names, int count, int pool)
{
    mColumnNames.clear();
    mColumnNameStrings.clear();
    for (int column = 0; names != nullptr && column < count; ++column)
    {
        mColumnNames.push_back(StringObject::CreateFromCString(names[column], pool));
    }
    // Rebuilds the pointer array, and with null names or a count of 0 also brings back the
    // numbered names taken from the first row.
    GetColumnNames(pool);
}

void ListDatabase::List::Print(int pool) const
{
    std::cout << mRows.size() << " rows.\n";
    for (const Row& row : mRows)
    {
        for (const ListItem& item : row)
        {
            if (item.mKind == static_cast<uint32_t>(ItemKind::String) ||
                item.mKind == static_cast<uint32_t>(ItemKind::Asset))
            {
                std::cout << TextOf(item.mText);
            }
            else if (item.mKind == static_cast<uint32_t>(ItemKind::Value))
            {
                // A linked variable is printed as name=value, a literal as the bare number.
                if (!item.mValue.IsLiteral())
                {
                    const char* name = item.mValue.GetName(pool);
                    std::cout << (name != nullptr ? name : "") << "=";
                }
                std::cout << item.mValue.Get(pool);
            }
            std::cout << " ";
        }
        std::cout << "\n";
    }
}

/* Observers */

template <class Call> void ListDatabase::Notify(Call call)
{
    // A copy, so that an observer removing itself while being told cannot disturb the walk.
    const std::vector<ChangeObserver*> observers = mObservers;
    // Because the walk uses the copy, an observer that another one removes meanwhile is still
    // called in this round, so it has to stay alive until the round ends. One added meanwhile is
    // first told of the next change.
    for (ChangeObserver* observer : observers)
    {
        call(observer);
    }
}

void ListDatabase::AddChangeObserver(ChangeObserver* observer)
{
    // A second registration is ignored, so each observer hears of a change once and a single
    // removal is enough.
    if (observer != nullptr && std::find(mObservers.begin(), mObservers.end(), observer) == mObservers.end())
    {
        mObservers.push_back(observer);
    }
}

void ListDatabase::RemoveChangeObserver(ChangeObserver* observer)
{
    mObservers.erase(std::remove(mObservers.begin(), mObservers.end(), observer), mObservers.end());
}

/* Lists */

void ListDatabase::AddList(uint64_t identifier)
{
    // The caller must have checked that the identifier is free. For one in use, operator[] would
    // return the existing list and the display order would gain a second entry for it.
    List& list = mLists[identifier];
    list.mIdentifier = identifier;
    mDisplayOrder.push_back(OrderData{identifier, Handle<StringObject>()});
}

uint64_t ListDatabase::CreateList()
{
    uint64_t identifier = CreatePersistentIdentifier();
    // Identifiers are random in their low bits; 0, -1 and one already taken are never handed out.
    while (identifier == 0 || identifier == kNoList || mLists.count(identifier) != 0)
    {
        identifier = CreatePersistentIdentifier();
    }
    AddList(identifier);
    // Told only after the list is in place, so an observer can look it up or rename it from within
    // the call.
    Notify([&](ChangeObserver* observer) { observer->OnListCreated(identifier); });
    return identifier;
}

void ListDatabase::CreateListWithID(uint64_t identifier)
{
    // Unlike CreateList, which draws again, a refused identifier here means that no list is made
    // and no observer is called.
    if (identifier == 0 || identifier == kNoList || mLists.count(identifier) != 0)
    {
        return;
    }
    AddList(identifier);
    Notify([&](ChangeObserver* observer) { observer->OnListCreated(identifier); });
}

void ListDatabase::DeleteList(uint64_t list)
{
    if (list == kNoList)
    {
        return;
    }
    auto found = mLists.find(list);
    if (found == mLists.end())
    {
        return;
    }
    // Pointers obtained from GetList or GetRows for this list are dead from here on. The display
    // entry goes too, which shifts the index of the entries after it.
    mLists.erase(found);
    auto entry = std::find_if(mDisplayOrder.begin(), mDisplayOrder.end(),
                              [&](const OrderData& order) { return order.mIdentifier == list; });
    if (entry != mDisplayOrder.end())
    {
        mDisplayOrder.erase(entry);
    }
    Notify([&](ChangeObserver* observer) { observer->OnListRemoved(list); });
}

void ListDatabase::RemoveAll()
{
    mLists.clear();
    mDisplayOrder.clear();
    Notify([&](ChangeObserver* observer) { observer->OnAllListsRemoved(); });
}

void ListDatabase::GetLists(std::vector<uint64_t>& out) const
{
    out.clear();
    // Empty folders are included and show up as 0, so positions in the result match the index
    // GetEmptyFolderName takes.
    for (const OrderData& order : mDisplayOrder)
    {
        out.push_back(order.mIdentifier);
    }
}

ListDatabase::List* ListDatabase::GetList(uint64_t list)
{
    return FindMapped(mLists, list);
}

const ListDatabase::List* ListDatabase::GetList(uint64_t list) const
{
    return FindMapped(mLists, list);
}

const char* ListDatabase::GetListName(uint64_t list) const
{
    const List* found = GetList(list);
    return found != nullptr && found->mName.Valid() ? found->mName->CString() : nullptr;
}

void ListDatabase::SetListName(uint64_t list, const char* name)
{
    List* target = GetList(list);
    if (target == nullptr)
    {
        return;
    }
    if (name == nullptr)
    {
        name = "";
    }
    std::string chosen = name;
    // 0 means that the name is free, and a match on the list itself is no clash, so a list can be
    // renamed to its own name with different case.
    const uint64_t firstMatch = GetListByExactName(name);
    if (firstMatch != 0 && firstMatch != list)
    {
        char buffer[256];
        for (int variant = 2; variant <= kMaxNameVariant; ++variant)
        {
            std::snprintf(buffer, sizeof(buffer), "%s (%d)", name, variant);
            // With "Items" taken, another list asking for "items" becomes "items (2)", and a third
            // "items (3)". The search gives up at 99 and uses that name whether or not it is free.
            if (!HasListName(buffer) || variant == kMaxNameVariant)
            {
                break;
            }
        }
        chosen = buffer;
    }
    if (target->mName.Valid())
    {
        target->mName->Set(chosen);
    }
    else
    {
        target->mName = StringObject::CreateFromStdString(chosen, GetPool());
    }
    Notify([&](ChangeObserver* observer) { observer->OnListRenamed(list); });
}

bool ListDatabase::HasListName(const char* name) const
{
    return GetListByExactName(name) != 0;
}

// 0 can stand for "not found" because no list is ever stored under it.
uint64_t ListDatabase::GetListByExactName(const char* name) const
{
    if (name == nullptr)
    {
        return 0;
    }
    for (const auto& [identifier, list] : mLists)
    {
        if (NameEquals(list.mName, name))
        {
            return identifier;
        }
    }
    return 0;
}

uint64_t ListDatabase::GetListByPartialName(const char* name) const
{
    if (name == nullptr)
    {
        return 0;
    }
    // Full names first, then every name without its first folder, then without two, and so on.
    std::deque<std::pair<std::string, uint64_t>> queue;
    for (const auto& [identifier, list] : mLists)
    {
        if (list.mName.Valid())
        {
            // The queue holds copies of the names, since they are cut down folder by folder.
            queue.emplace_back(list.mName->GetStdString(), identifier);
        }
    }
    while (!queue.empty())
    {
        // The entry has to be moved out before pop_front destroys it.
        auto [text, identifier] = std::move(queue.front());
        queue.pop_front();
        if (StringObject::EqualTextsIgnoreCase(text, name))
        {
            return identifier;
        }
        const size_t slash = text.find('/');
        if (slash != std::string::npos)
        {
            // Going to the back of the queue makes shorter forms wait until all longer ones have
            // been tried. Searching "Items" with the lists "ui/menu/Items" and "shop/Items" finds
            // the second one, which needs one folder less removed. The search ends because each
            // round removes a slash.
            queue.emplace_back(text.substr(slash + 1), identifier);
        }
    }
    return 0;
}

ListReference ListDatabase::GetListReference(uint64_t list, Handle<GameObject> object) const
{
    ListReference reference;
    reference.mList = list;
    reference.mSourceKind = mSourceKind;
    const ListServices& services = GetListServices();
    if (object.Valid())
    {
        // A valid object overrides the database's own source kind, so the reference is later
        // resolved through that object.
        reference.mSourceKind = static_cast<uint32_t>(ListSourceKind::GameObject);
        // The object is remembered by its persistent identifier, which TextUpdatedEventReceiver
        // uses to find it again when an event arrives. Without the service the identifier is 0.
        const uint64_t persistent =
            services.getObjectPersistentID != nullptr ? services.getObjectPersistentID(object) : 0;
        reference.mObject = VariableScopes::CreateMonitoredReference(
            persistent, static_cast<const HandleBase&>(object).Get()->GetPool());
    }
    return reference;
}

Handle<ListDatabase> ListDatabase::Duplicate(int pool) const
{
    Handle<ListDatabase> copy(ObjectTracker::CreateObject<ListDatabase>(pool));
    copy->mLists = mLists;
    copy->mDisplayOrder = mDisplayOrder;
    copy->mSourceKind = mSourceKind;
    for (auto& [identifier, list] : copy->mLists)
    {
        // The copied C strings point into text objects both lists share; rebuild them on demand.
        list.mColumnNameStrings.clear();
    }
    return copy;
}

// Replaces the whole display order. Serialize walks that order, so a list whose identifier is not
// among ids keeps its rows in memory but is not written to the archive.
void ListDatabase::Reorder(const uint64_t* ids, const char* const* names, int count)
{
    std::vector<OrderData> order;
    for (int index = 0; ids != nullptr && index < count; ++index)
    {
        const char* name = names != nullptr ? names[index] : nullptr;
        if (ids[index] != 0)
        {
            if (name != nullptr)
            {
                // Goes through the normal renaming, so a clashing name gets a number and observers
                // hear of it. They still see the old display order then, as the new one is only
                // put in place at the end.
                SetListName(ids[index], name);
            }
            order.push_back(OrderData{ids[index], Handle<StringObject>()});
        }
        else
        {
            order.push_back(OrderData{0, StringObject::CreateFromCString(name, GetPool())});
        }
    }
    mDisplayOrder = std::move(order);
}

const char* ListDatabase::GetEmptyFolderName(int index) const
{
    // Entries of real lists carry no name of their own here, so they give the empty text just like
    // an index out of range.
    if (!IsValidIndex(index, mDisplayOrder.size()) || !mDisplayOrder[static_cast<size_t>(index)].mName.Valid())
    {
        return "";
    }
    return mDisplayOrder[static_cast<size_t>(index)].mName->CString();
}

/* Rows and cells */

int ListDatabase::GetListRowCount(uint64_t list) const
{
    const List* found = GetList(list);
    return found != nullptr ? static_cast<int>(found->mRows.size()) : 0;
}

int ListDatabase::GetRowColumnCount(uint64_t list, int row) const
{
    const List* found = GetList(list);
    if (found == nullptr || !IsValidIndex(row, found->mRows.size()))
    {
        return 0;
    }
    return static_cast<int>(found->mRows[static_cast<size_t>(row)].size());
}

// The reference points into the row itself, so it must not be kept across a change to the list.
const ListDatabase::ListItem& ListDatabase::Get(uint64_t list, int row, int column) const
{
    const List* found = GetList(list);
    if (found == nullptr || !IsValidIndex(row, found->mRows.size()))
    {
        return sEmptyValue;
    }
    const Row& cells = found->mRows[static_cast<size_t>(row)];
    return IsValidIndex(column, cells.size()) ? cells[static_cast<size_t>(column)] : sEmptyValue;
}

void ListDatabase::Set(uint64_t list, const ListItem& item, int row, int column)
{
    List* found = GetList(list);
    if (found == nullptr || !IsValidIndex(row, found->mRows.size()) || column < 0 || column > kMaxColumnIndex)
    {
        return;
    }
    Row& cells = found->mRows[static_cast<size_t>(row)];
    // Writing past the end widens the row and fills the gap with default items: setting column 4
    // in a row of 2 cells leaves default items in columns 2 and 3. kMaxColumnIndex bounds how far
    // one call can widen it.
    if (cells.size() < static_cast<size_t>(column) + 1)
    {
        cells.resize(static_cast<size_t>(column) + 1);
    }
    cells[static_cast<size_t>(column)] = item;
    Notify([&](ChangeObserver* observer) { observer->OnRowChanged(list, row); });
}

void ListDatabase::Push(uint64_t list, const ListItem& item)
{
    List* found = GetList(list);
    if (found == nullptr)
    {
        return;
    }
    // The item becomes the first and only cell of a new row; further cells are added with
    // AppendColumn or Set.
    found->mRows.push_back(Row{item});
    const int row = static_cast<int>(found->mRows.size()) - 1;
    Notify([&](ChangeObserver* observer) { observer->OnRowInserted(list, row); });
}

ListDatabase::ListItem ListDatabase::Pop(uint64_t list)
{
    List* found = GetList(list);
    if (found == nullptr || found->mRows.empty())
    {
        return ListItem();
    }
    const Row& last = found->mRows.back();
    // Only the first cell of the last row is returned, and its other cells are lost. It is copied
    // before pop_back, which destroys the row that "last" refers to.
    ListItem result = last.empty() ? ListItem() : last.front();
    found->mRows.pop_back();
    // The size after the removal equals the index the row had: popping from 3 rows reports row 2.
    const int row = static_cast<int>(found->mRows.size());
    Notify([&](ChangeObserver* observer) { observer->OnRowRemoved(list, row); });
    return result;
}

void ListDatabase::InsertRow(uint64_t list, const ListItem& item, int row)
{
    List* found = GetList(list);
    if (found == nullptr)
    {
        return;
    }
    // Any negative row means the end. The real index replaces it here so that observers are told
    // where the row went.
    if (row < 0)
    {
        row = static_cast<int>(found->mRows.size());
    }
    else if (static_cast<size_t>(row) > found->mRows.size())
    {
        return;
    }
    found->mRows.insert(found->mRows.begin() + row, Row{item});
    Notify([&](ChangeObserver* observer) { observer->OnRowInserted(list, row); });
}

void ListDatabase::RemoveRow(uint64_t list, int row)
{
    List* found = GetList(list);
    if (found == nullptr || !IsValidIndex(row, found->mRows.size()))
    {
        return;
    }
    found->mRows.erase(found->mRows.begin() + row);
    Notify([&](ChangeObserver* observer) { observer->OnRowRemoved(list, row); });
}

void ListDatabase::AppendColumn(uint64_t list, const ListItem& item, int row)
{
    List* found = GetList(list);
    if (found == nullptr || !IsValidIndex(row, found->mRows.size()))
    {
        return;
    }
    found->mRows[static_cast<size_t>(row)].push_back(item);
    Notify([&](ChangeObserver* observer) { observer->OnRowChanged(list, row); });
}

void ListDatabase::RemoveColumn(uint64_t list, int row, int column)
{
    List* found = GetList(list);
    if (found == nullptr || !IsValidIndex(row, found->mRows.size()))
    {
        return;
    }
    Row& cells = found->mRows[static_cast<size_t>(row)];
    if (!IsValidIndex(column, cells.size()))
    {
        return;
    }
    cells.erase(cells.begin() + column);
    // A row does not stay behind without cells: taking its last cell removes the row, the rows
    // below move up by one, and observers hear of a removed row instead of a changed one.
    if (cells.empty())
    {
        found->mRows.erase(found->mRows.begin() + row);
        Notify([&](ChangeObserver* observer) { observer->OnRowRemoved(list, row); });
    }
    else
    {
        Notify([&](ChangeObserver* observer) { observer->OnRowChanged(list, row); });
    }
}

void ListDatabase::MoveRow(uint64_t list, int from, int to)
{
    List* found = GetList(list);
    if (found == nullptr)
    {
        return;
    }
    const int count = static_cast<int>(found->mRows.size());
    // "to" may equal the row count, which moves the row to the end, while "from" must name an
    // existing row.
    if (from < 0 || from >= count || to < 0 || to > count)
    {
        return;
    }
    Row moved = std::move(found->mRows[static_cast<size_t>(from)]);
    found->mRows.erase(found->mRows.begin() + from);
    // "to" counts positions before the move: the row lands in front of the row that stood there.
    const int target = from < to ? to - 1 : to;
    // With rows A B C D E, moving 1 to 4 first leaves A C D E; the target becomes 3 and the result
    // is A C D B E, with B in front of E, which stood at 4. Moving a row to its own place or the
    // one after it changes nothing, but observers are told all the same.
    found->mRows.insert(found->mRows.begin() + target, std::move(moved));
    Notify([&](ChangeObserver* observer) { observer->OnReordered(list); });
}

void ListDatabase::SetRows(uint64_t list, const std::vector<Row>& rows)
{
    List* found = GetList(list);
    if (found == nullptr)
    {
        return;
    }
    // Copy first: the rows passed in may be this list's own.
    std::vector<Row> copy = rows;
    found->mRows = std::move(copy);
    Notify([&](ChangeObserver* observer) { observer->OnReplacedAll(list); });
}

// Gives direct access to the rows. Changes made through the pointer reach no observer, and it is
// valid only as long as the list exists.
std::vector<ListDatabase::Row>* ListDatabase::GetRows(uint64_t list)
{
    List* found = GetList(list);
    return found != nullptr ? &found->mRows : nullptr;
}

void ListDatabase::ClearList(uint64_t list)
{
    List* found = GetList(list);
    if (found == nullptr)
    {
        return;
    }
    // Only the rows go; column names, the header flag and a link to a text asset remain.
    found->mRows.clear();
    Notify([&](ChangeObserver* observer) { observer->OnCleared(list); });
}

void ListDatabase::CopyFromList(uint64_t target, uint64_t source, Handle<ListDatabase> sourceDatabase)
{
    List* targetList = GetList(target);
    const List* sourceList = sourceDatabase.Valid() ? sourceDatabase->GetList(source) : nullptr;
    if (targetList == nullptr || sourceList == nullptr)
    {
        return;
    }
    // Everything is taken from the source before the target changes: they may be the same list.
    std::vector<Row> rows = sourceList->mRows;
    std::vector<Handle<StringObject>> names;
    for (const Handle<StringObject>& name : sourceList->mColumnNames)
    {
        // New text objects are made because SetColumnName writes into an existing name in place;
        // with shared ones, renaming a column here would rename it in the source too.
        names.push_back(StringObject::CreateFromCString(TextOf(name), GetPool()));
    }
    const bool header = sourceList->mFirstRowIsHeader;
    targetList->mRows = std::move(rows);
    targetList->mColumnNames = std::move(names);
    targetList->mColumnNameStrings.clear();
    targetList->mFirstRowIsHeader = header;
    Notify([&](ChangeObserver* observer) { observer->OnReplacedAll(target); });
}

void ListDatabase::InsertFromList(uint64_t target, uint64_t source, Handle<ListDatabase> sourceDatabase, int row)
{
    List* targetList = GetList(target);
    const List* sourceList = sourceDatabase.Valid() ? sourceDatabase->GetList(source) : nullptr;
    if (targetList == nullptr || sourceList == nullptr || row < 0 ||
        static_cast<size_t>(row) > targetList->mRows.size())
    {
        return;
    }
    // A copy first, so that inserting a list into itself inserts its rows once and ends.
    const std::vector<Row> rows = sourceList->mRows;
    if (rows.empty())
    {
        return;
    }
    // Rows from "row" on move down behind the inserted ones, and a row equal to the row count
    // appends. Column names stay as they are. Observers get one notice for the whole list instead
    // of one for each row.
    targetList->mRows.insert(targetList->mRows.begin() + row, rows.begin(), rows.end());
    Notify([&](ChangeObserver* observer) { observer->OnReplacedAll(target); });
}

int ListDatabase::FindFirstRowWithValue(uint64_t list, const ValueReference& value, int column) const
{
    const List* found = GetList(list);
    // The column is checked against the column names, not against the cells, so a list without
    // column names gives -1 whatever its rows hold.
    if (found == nullptr || !IsValidIndex(column, found->mColumnNames.size()))
    {
        return -1;
    }
    // Both sides are narrowed to float, so a number that went through a float, as those read from
    // a text do, still matches the double it came from.
    const float searched = static_cast<float>(value.Get(GetPool()));
    for (size_t row = 0; row < found->mRows.size(); ++row)
    {
        const Row& cells = found->mRows[row];
        // Rows may differ in length; one too short for this column is passed over.
        if (!IsValidIndex(column, cells.size()))
        {
            continue;
        }
        const ListItem& cell = cells[static_cast<size_t>(column)];
        if (cell.mKind != static_cast<uint32_t>(ItemKind::Value))
        {
            continue;
        }
        const float held = static_cast<float>(cell.mValue.Get(GetPool()));
        // The margin is absolute: 1.000001 matches 1. From 128 upwards neighbouring floats lie
        // further apart than 1e-5, so there only equal floats match. NaN matches nothing.
        if (std::fabs(held - searched) < 1e-5f)
        {
            return static_cast<int>(row);
        }
    }
    return -1;
}

int ListDatabase::FindFirstRowWithString(uint64_t list, const char* text, int column) const
{
    const List* found = GetList(list);
    if (found == nullptr || text == nullptr || !IsValidIndex(column, found->mColumnNames.size()))
    {
        return -1;
    }
    for (size_t row = 0; row < found->mRows.size(); ++row)
    {
        const Row& cells = found->mRows[row];
        if (!IsValidIndex(column, cells.size()))
        {
            continue;
        }
        const ListItem& cell = cells[static_cast<size_t>(column)];
        // Only plain text cells are compared. A cell that CheckItemForAssetString turned into an
        // asset is passed over, even when its path is the text searched for.
        if (cell.mKind == static_cast<uint32_t>(ItemKind::String) && NameEquals(cell.mText, text))
        {
            return static_cast<int>(row);
        }
    }
    return -1;
}

/* Sorting and shuffling */

void ListDatabase::SortRows(uint64_t list, bool descending)
{
    List* found = GetList(list);
    if (found == nullptr)
    {
        return;
    }
    std::vector<SortKey> keys;
    keys.reserve(found->mRows.size());
    for (const Row& row : found->mRows)
    {
        // Rows are ordered by their first cell alone. A row without cells gets the default key of
        // kind -1, which also avoids calling front on an empty row.
        keys.push_back(row.empty() ? SortKey() : MakeKey(row.front(), GetPool()));
    }
    SortByKeys(found->mRows, keys, descending);
    Notify([&](ChangeObserver* observer) { observer->OnReordered(list); });
}

void ListDatabase::SortColumns(uint64_t list, int row, bool descending)
{
    List* found = GetList(list);
    if (found == nullptr || !IsValidIndex(row, found->mRows.size()))
    {
        return;
    }
    // Only this row's cells are rearranged, so its values no longer line up with the columns of
    // the other rows.
    Row& cells = found->mRows[static_cast<size_t>(row)];
    std::vector<SortKey> keys;
    keys.reserve(cells.size());
    for (const ListItem& cell : cells)
    {
        keys.push_back(MakeKey(cell, GetPool()));
    }
    SortByKeys(cells, keys, descending);
    Notify([&](ChangeObserver* observer) { observer->OnRowChanged(list, row); });
}

void ListDatabase::SortLowToHigh(uint64_t list)
{
    SortRows(list, false);
}

void ListDatabase::SortHighToLow(uint64_t list)
{
    SortRows(list, true);
}

void ListDatabase::SortColumnsLowToHigh(uint64_t list, int row)
{
    SortColumns(list, row, false);
}

void ListDatabase::SortColumnsHighToLow(uint64_t list, int row)
{
    SortColumns(list, row, true);
}

void ListDatabase::ShuffleRows(uint64_t list)
{
    List* found = GetList(list);
    if (found == nullptr)
    {
        return;
    }
    Shuffle(found->mRows);
    Notify([&](ChangeObserver* observer) { observer->OnReordered(list); });
}

void ListDatabase::ShuffleColumns(uint64_t list, int row)
{
    List* found = GetList(list);
    if (found == nullptr || !IsValidIndex(row, found->mRows.size()))
    {
        return;
    }
    Shuffle(found->mRows[static_cast<size_t>(row)]);
    Notify([&](ChangeObserver* observer) { observer->OnRowChanged(list, row); });
}

/* Column names and header */

void ListDatabase::SetColumnName(uint64_t list, int column, const char* name)
{
    List* found = GetList(list);
    if (found == nullptr || name == nullptr || column < 0 || column > kMaxColumnIndex)
    {
        return;
    }
    // Fills the gap with numbered names: giving column 2 the name "Price" in a list without names
    // results in "1", "2", "Price". The limit on the column keeps this loop short.
    while (found->mColumnNames.size() < static_cast<size_t>(column) + 1)
    {
        Handle<StringObject> filler = StringObject::CreateFromCString("", GetPool());
        filler->Format("%d", static_cast<int>(found->mColumnNames.size()) + 1);
        found->mColumnNames.push_back(filler);
    }
    Handle<StringObject>& target = found->mColumnNames[static_cast<size_t>(column)];
    if (target.Valid())
    {
        target->Set(name);
    }
    else
    {
        target = StringObject::CreateFromCString(name, GetPool());
    }
    // The texts may have moved; stale pointers must not be handed out again.
    found->mColumnNameStrings.clear();
    Notify([&](ChangeObserver* observer) { observer->OnColumnNameChanged(list, column); });
}

int ListDatabase::GetColumnIndexByName(uint64_t list, const char* name) const
{
    const List* found = GetList(list);
    if (found == nullptr || name == nullptr)
    {
        return -1;
    }
    // Looks only at names already stored; the numbered ones exist once GetColumnNames has made
    // them.
    for (size_t column = 0; column < found->mColumnNames.size(); ++column)
    {
        if (NameEquals(found->mColumnNames[column], name))
        {
            return static_cast<int>(column);
        }
    }
    return -1;
}

int ListDatabase::GetHeaderColumnCount(uint64_t list) const
{
    const List* found = GetList(list);
    return found != nullptr ? static_cast<int>(found->mColumnNames.size()) : 0;
}

const char* const* ListDatabase::GetColumnNameList(uint64_t list, int* count)
{
    List* found = GetList(list);
    if (found == nullptr)
    {
        // The count is left untouched on this path, so a caller should set it beforehand.
        return nullptr;
    }
    // Has to run before the count is read, because it may create the names being counted. The
    // array belongs to the list and lasts until its column names change or are asked for again.
    const char* const* names = found->GetColumnNames(GetPool());
    if (count != nullptr)
    {
        *count = static_cast<int>(found->mColumnNames.size());
    }
    return names;
}

void ListDatabase::SetColumnNameList(uint64_t list, const char* const* names, int count)
{
    List* found = GetList(list);
    if (found == nullptr)
    {
        return;
    }
    found->SetColumnNames(names, count, GetPool());
    Notify([&](ChangeObserver* observer) { observer->OnReplacedAll(list); });
}

void ListDatabase::SetListFirstRowIsHeader(uint64_t list, bool value)
{
    List* found = GetList(list);
    if (found == nullptr)
    {
        return;
    }
    // Only the flag changes; rows and column names stay where they are. LoadFromAsset reads it the
    // next time it parses the linked text.
    found->mFirstRowIsHeader = value;
    Notify([&](ChangeObserver* observer) { observer->OnReplacedAll(list); });
}

// Turns a text cell into an asset cell when its text is the path of a known asset whose type can
// be told from the extension; otherwise the cell stays as it was. The text is kept in either case,
// and Serialize later writes it as the path.
void ListDatabase::CheckItemForAssetString(ListItem& item) const
{
    Handle<AssetDatabase> database = AssetDatabase::ForPool(GetPool());
    if (!item.mText.Valid() || !database.Valid())
    {
        return;
    }
    const char* path = item.mText->CString();
    if (!database->AssetExists(path))
    {
        return;
    }
    // The extension belongs to the file name: a dot in a folder name is not one.
    const char* slash = std::strrchr(path, '/');
    // For "icons/star.png" the extension is "png"; for "data.v2/readme" the search starts at
    // "readme" and finds none, so the cell remains a text.
    const char* dot = std::strrchr(slash != nullptr ? slash + 1 : path, '.');
    Handle<Asset> asset =
        dot != nullptr ? GetOrCreateAssetByType(path, GetFileType(dot + 1), GetPool()) : Handle<Asset>();
    if (asset.Valid())
    {
        item.mAsset = asset;
        item.mKind = static_cast<uint32_t>(ItemKind::Asset);
    }
}

/* Archive */

void ListDatabase::Serialize(Handle<Archive> archive, int parent, bool) const
{
    if (!archive.Valid())
    {
        return;
    }
    const unsigned char zero = 0;
    const int root = archive->Add(kListTag, parent, &zero, 1, true);
    if (root < 0)
    {
        return;
    }
    const Handle<StringObject> emptyText = StringObject::CreateFromCString("", GetPool());
    // The entries are written in display order, and Deserialize rebuilds that order from it. Each
    // has its identifier as the value and the name as the first child; a folder has nothing more.
    for (const OrderData& order : mDisplayOrder)
    {
        const List* list = order.mIdentifier != 0 ? GetList(order.mIdentifier) : nullptr;
        if (order.mIdentifier != 0 && list == nullptr)
        {
            // A display entry whose list is gone has nothing to store.
            continue;
        }
        const int info = archive->AddValue(kInfoTag, root, order.mIdentifier);
        if (list == nullptr)
        {
            CopyStringToArchive(archive, kNameTag, order.mName, info);
            continue;
        }
        CopyStringToArchive(archive, kNameTag, list->mName, info);
        for (const Row& row : list->mRows)
        {
            for (const ListItem& cell : row)
            {
                if (cell.mKind == static_cast<uint32_t>(ItemKind::Value))
                {
                    archive->AddValue(kValueTag, info, cell.mValue.SerializeToInfo());
                }
                else if (cell.mKind == static_cast<uint32_t>(ItemKind::String) ||
                         cell.mKind == static_cast<uint32_t>(ItemKind::Asset))
                {
                    // Assets are stored as their path under the same tag as plain text. On
                    // reading, CheckItemForAssetString decides again, so a path whose asset no
                    // longer exists comes back as a text.
                    CopyStringToArchive(archive, kStringTag, cell.mText, info);
                }
            }
            // Cells lie flat under the list, and this mark closes a row: the rows [a, b] and [c]
            // are stored as a, b, mark, c, mark. It must follow the cells of its row.
            archive->Add(kRowTag, info, &zero, 1, true);
        }
        archive->AddFlag(kHeaderTag, info, list->mFirstRowIsHeader);
        if (list->mTextAsset.Valid())
        {
            CopyStringToArchive(archive, kAssetTag, list->mTextAsset->GetPath(), info);
        }
        // An empty or missing name is stored as a lone NUL so that the names after it keep their
        // columns when read back.
        for (const Handle<StringObject>& name : list->mColumnNames)
        {
            CopyStringToArchive(archive, kColumnNameTag, name.Valid() ? name : emptyText, info);
        }
    }
}

// Replaces everything held so far, even when the archive turns out to be invalid or has no lists.
// It notifies no observer itself, and pointers into the old lists are dead afterwards.
void ListDatabase::Deserialize(Handle<Archive> archive, int parent, Handle<GameObject> owner)
{
    mLists.clear();
    mDisplayOrder.clear();
    if (!archive.Valid())
    {
        return;
    }
    const int root = archive->FindChildIDByType(kListTag, parent);
    if (root < 0)
    {
        return;
    }
    const int pool = GetPool();
    const int childCount = archive->GetChildCount(root);
    for (int child = 0; child < childCount; ++child)
    {
        const int info = archive->GetChildID(root, child);
        uint64_t identifier = 0;
        if (!archive->ReadValue(info, identifier))
        {
            continue;
        }
        const int entryCount = archive->GetChildCount(info);
        // Identifier 0 marks an empty folder, of which only the name is read. Several of them are
        // allowed, since they live in the display order alone.
        if (identifier == 0)
        {
            OrderData folder;
            for (int index = 0; index < entryCount; ++index)
            {
                const int entry = archive->GetChildID(info, index);
                std::string text;
                if (archive->GetType(entry) == kNameTag && archive->ReadString(entry, text))
                {
                    folder.mName = StringObject::CreateFromStdString(text, pool);
                }
            }
            mDisplayOrder.push_back(folder);
            continue;
        }
        // Identifiers of one archive are distinct; a repeated one, or the "no list" value, is skipped
        // rather than merged into a list read before.
        if (identifier == kNoList || mLists.count(identifier) != 0)
        {
            continue;
        }
        List list;
        list.mIdentifier = identifier;
        Row current;
        std::string text;
        int assetEntry = -1;
        for (int index = 0; index < entryCount; ++index)
        {
            const int entry = archive->GetChildID(info, index);
            switch (archive->GetType(entry))
            {
            case kNameTag:
                if (archive->ReadString(entry, text))
                {
                    list.mName = StringObject::CreateFromStdString(text, pool);
                }
                break;
            case kValueTag:
            {
                ValueReference::Info record;
                if (archive->ReadValue(entry, record))
                {
                    // The kind is not set, as a new ListItem starts out as a value;
                    // MakeCellFromField counts on the same.
                    ListItem cell;
                    cell.mValue.DeserializeFromInfo(record, pool);
                    current.push_back(cell);
                }
                break;
            }
            case kStringTag:
                if (archive->ReadString(entry, text))
                {
                    ListItem cell;
                    cell.mKind = static_cast<uint32_t>(ItemKind::String);
                    cell.mText = StringObject::CreateFromStdString(text, pool);
                    CheckItemForAssetString(cell);
                    current.push_back(cell);
                }
                break;
            case kRowTag:
                // Cells gathered since the last mark become one row. A mark without cells adds
                // none, so empty rows do not survive storing, and cells with no mark after them
                // are dropped.
                if (!current.empty())
                {
                    list.mRows.push_back(std::move(current));
                }
                // The vector has just been moved from, and the language leaves its content open;
                // clearing it gives the next row a known empty start.
                current.clear();
                break;
            case kColumnNameTag:
                if (archive->ReadString(entry, text))
                {
                    list.mColumnNames.push_back(StringObject::CreateFromStdString(text, pool));
                }
                break;
            case kHeaderTag:
            {
                bool header = false;
                if (archive->ReadFlag(entry, header))
                {
                    list.mFirstRowIsHeader = header;
                }
                break;
            }
            case kAssetTag:
                if (assetEntry < 0)
                {
                    // Only noted here, because linking needs the list to be in mLists, which
                    // happens after all its entries are read. The first asset entry counts.
                    assetEntry = entry;
                }
                break;
            default:
                break;
            }
        }
        mLists.emplace(identifier, std::move(list));
        mDisplayOrder.push_back(OrderData{identifier, Handle<StringObject>()});
        Handle<AssetDatabase> database = AssetDatabase::ForPool(pool);
        if (assetEntry >= 0 && archive->GetLength(assetEntry) > 0 && database.Valid() &&
            archive->ReadString(assetEntry, text))
        {
            // The rows from the archive stay in place until a change event of the asset brings its
            // text, when LoadFromAsset replaces them.
            LinkToAsset(identifier, owner, database->LoadAsset<TextAsset>(text.c_str(), true));
        }
    }
}

/* Text links */

ListDatabase::ListItem ListDatabase::MakeCellFromField(const std::string& field, const Handle<GameObject>& owner) const
{
    ListItem cell;
    float number = 0.0f;
    // The order decides the cell: a number first, then the name of a variable visible from the
    // owner, then text. Quotes are already gone by now, so a quoted "12" is a number as well.
    // Numbers pass through a float, so 16777217 becomes 16777216.
    if (AttemptFloatConversion(field.c_str(), number))
    {
        cell.mValue = ValueReference(static_cast<double>(number));
        return cell;
    }
    Handle<VariableDatabase> database;
    ValueReference variable = ValueReference::FindVariable(field.c_str(), owner, GetPool(), database);
    // A valid database is the sign that the variable was found. The cell is then linked to it and
    // gives its current value whenever it is read.
    if (database.Valid())
    {
        cell.mValue = variable;
        return cell;
    }
    cell.mKind = static_cast<uint32_t>(ItemKind::String);
    cell.mText = StringObject::CreateFromStdString(field, GetPool());
    CheckItemForAssetString(cell);
    return cell;
}

void ListDatabase::LoadFromAsset(uint64_t list, Handle<TextAsset> asset, Handle<GameObject> owner)
{
    List* found = GetList(list);
    // A text that is not loaded yet leaves the list as it is; the load's change event brings it later.
    Handle<StringObject> text = found != nullptr && asset.Valid() ? asset->GetText() : Handle<StringObject>();
    if (!text.Valid())
    {
        return;
    }
    // Copies by length instead of up to the first zero byte, so that the check below can see a
    // zero byte and report it.
    std::string source(text->CString(), text->Length());
    const bool header = found->mFirstRowIsHeader;
    // Rows and column names are both replaced. Without the header flag the list therefore ends up
    // with no column names until some are set or made up.
    found->mRows.clear();
    found->mColumnNames.clear();
    found->mColumnNameStrings.clear();

    // The text ends at its first NUL; a closing line end makes the last line end like every other.
    const size_t end = source.find('\0');
    if (end != std::string::npos)
    {
        TVR_REPORT_FILE_PROBLEM("List file %s is damaged: it holds a zero byte at byte %zu; the list takes only the "
                                "text before it.",
                                asset->GetPath(), end);
        source.resize(end);
    }
    source.push_back('\n');
    int unclosedLine = 0;
    int line = 1;

    std::string field;
    Row current;
    bool inQuotes = false;
    bool firstLine = true;
    auto endField = [&]()
    {
        // An empty field adds no cell, so "a,,b" gives two cells, with b in column 1. A quoted
        // empty field is dropped in the same way.
        if (!field.empty())
        {
            current.push_back(MakeCellFromField(field, owner));
        }
        field.clear();
    };
    for (size_t index = 0; index < source.size(); ++index)
    {
        const char c = source[index];
        if (c == '"')
        {
            // Inside quotes, a doubled quote stands for one quote character: "say ""hi""" becomes
            // say "hi". Both are consumed here, so the second cannot close the field.
            if (inQuotes && index + 1 < source.size() && source[index + 1] == '"')
            {
                field.push_back('"');
                ++index;
            }
            else
            {
                inQuotes = !inQuotes;
            }
        }
        else if (c == ',' && !inQuotes)
        {
            endField();
        }
        else if (c == '\r' || c == '\n')
        {
            // A line end closes the field and the row even inside quotes: a quote never spans lines.
            if (inQuotes && unclosedLine == 0)
            {
                // Only the first such line is remembered, so one message is logged however many
                // lines are affected.
                unclosedLine = line;
            }
            ++line;
            endField();
            // CR and LF together are one line end. Taking the LF along keeps the line count right.
            if (c == '\r' && index + 1 < source.size() && source[index + 1] == '\n')
            {
                ++index;
            }
            if (firstLine && header)
            {
                // The first line gives the column names instead of a row. A field that matched a
                // variable yields the variable's name, and a numeric one its written-out form, so
                // 2020 becomes "2020.000000".
                for (const ListItem& cell : current)
                {
                    Handle<StringObject> name = cell.GetAsString(GetPool(), false);
                    found->mColumnNames.push_back(name.Valid() ? name : StringObject::CreateFromCString("", GetPool()));
                }
            }
            else if (!current.empty())
            {
                found->mRows.push_back(std::move(current));
            }
            current.clear();
            firstLine = false;
            inQuotes = false;
        }
        else
        {
            field.push_back(c);
        }
    }
    if (unclosedLine > 0)
    {
        // A quote never spans lines here: said, though the file may be sound for other readers.
        TVR_LOG_MESSAGE("List file %s: a quoted field on line %d is not closed; the line end closes it.",
                        asset->GetPath(), unclosedLine);
    }
    Notify([&](ChangeObserver* observer) { observer->OnReplacedAll(list); });
}

void ListDatabase::LinkToAsset(uint64_t list, Handle<GameObject> owner, Handle<TextAsset> asset)
{
    List* found = GetList(list);
    if (found == nullptr)
    {
        return;
    }
    found->mTextAsset = asset;
    Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    Handle<EventManager> events = root.Valid() ? root->GetEventManager() : Handle<EventManager>();
    // The former receiver has to be unsubscribed before its handle is replaced; otherwise it would
    // go on refilling the list from the asset linked earlier.
    if (found->mTextUpdateReceiver.Valid() && events.Valid())
    {
        events->Unsubscribe(
            HandleCast<TextUpdatedEventReceiver, EventManager::EventReceiver>(found->mTextUpdateReceiver));
    }
    Handle<TextUpdatedEventReceiver> receiver(ObjectTracker::CreateObject<TextUpdatedEventReceiver>(GetPool()));
    // The receiver holds a reference that is resolved anew for each event, not a pointer to this
    // database, so an event arriving after the database is gone finds nothing and is ignored.
    receiver->mListReference = GetListReference(list, owner);
    receiver->mList = list;
    // Linking to an invalid asset still replaces the receiver, with 0 as its asset; this is how a
    // link is undone.
    receiver->mAssetIdentifier = asset.Valid() ? asset.GetUniqueID() : 0;
    found->mTextUpdateReceiver = receiver;
    if (events.Valid())
    {
        events->Subscribe(HandleCast<TextUpdatedEventReceiver, EventManager::EventReceiver>(receiver));
    }
}

bool ListDatabase::IsLinkedToAsset(uint64_t list) const
{
    const List* found = GetList(list);
    return found != nullptr && found->mTextAsset.Valid();
}

Handle<TextAsset> ListDatabase::GetTextAsset(uint64_t list) const
{
    const List* found = GetList(list);
    return found != nullptr ? found->mTextAsset : Handle<TextAsset>();
}

void ListDatabase::TextUpdatedEventReceiver::ReceiveEvent(Handle<Event> event)
{
    const int pool = GetPool();
    // An event of another type, an asset that is not a text, or a database that cannot be found
    // all end in an invalid asset handle and leave the list alone.
    Handle<ListDatabase> database = mListReference.GetSourceDatabase(pool);
    const AssetChangedEvent* changed =
        database.Valid() && event.Valid() ? dynamic_cast<const AssetChangedEvent*>(event.Get()) : nullptr;
    const Handle<Asset> changedAsset = changed != nullptr ? changed->GetAsset() : Handle<Asset>();
    Handle<TextAsset> asset(changedAsset.Valid() ? dynamic_cast<TextAsset*>(changedAsset.Get()) : nullptr);
    if (!asset.Valid())
    {
        return;
    }
    Handle<GameObject> owner;
    if (mListReference.mObject.Valid())
    {
        // The owner is looked up again from its persistent identifier at each event, so that
        // variable names in the text are resolved from that object. For a list without an object
        // the owner stays invalid.
        owner = VariableScopes::FindSceneObject(pool, VariableScopes::ReferenceValue(mListReference.mObject));
    }
    database->LoadFromAsset(mList, asset, owner);
}
} // namespace Tvr
