#pragma once

#include "engine/core/EventManager.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/data/ListReference.h"
#include "engine/data/ValueReference.h"

#include <cstdint>
#include <map>
#include <vector>

namespace Tvr
{
class Archive;
class Asset;
class GameObject;
class StringObject;
class TextAsset;

// Named tables of rows of cells (a number or variable link, a text, or an asset path) with column names
// and a display order, owned by a scene, a game object, the project or the session-shared state. Every
// change is told to the change observers synchronously. Main thread only.
class ListDatabase : public Object
{
public:
    enum class ItemKind : uint32_t
    {
        Value = 0,
        String = 1,
        Asset = 2,
    };

    // One cell. Copies share the text, asset and object-reference objects of their source.
    struct ListItem
    {
        ValueReference mValue;
        Handle<StringObject> mText;
        Handle<Asset> mAsset;
        uint32_t mKind = static_cast<uint32_t>(ItemKind::Value);

        // String and asset cells give their own text object; value cells a new text in the pool.
        Handle<StringObject> GetAsString(int pool, bool number) const;
    };

    using Row = std::vector<ListItem>;

    // One display-order entry: identifier 0 is an empty folder and carries the folder's path.
    struct OrderData
    {
        uint64_t mIdentifier = 0;
        Handle<StringObject> mName;
    };

    // Reloads a list when the text asset it is linked to changes.
    class TextUpdatedEventReceiver : public EventManager::EventReceiver
    {
    public:
        uint64_t GetEventIdentifier() const override { return mAssetIdentifier; }
        void ReceiveEvent(Handle<Event> event) override;

        ListReference mListReference;
        uint64_t mList = 0;
        uint64_t mAssetIdentifier = 0;
    };

    struct List
    {
        uint64_t mIdentifier = 0;
        Handle<StringObject> mName;
        bool mFirstRowIsHeader = false;
        std::vector<Handle<StringObject>> mColumnNames;
        // Rebuilt by GetColumnNames; an array handed out stays valid until the column names change.
        std::vector<const char*> mColumnNameStrings;
        std::vector<Row> mRows;
        Handle<TextAsset> mTextAsset;
        Handle<TextUpdatedEventReceiver> mTextUpdateReceiver;

        // Gives a list without names but with a non-empty first row the names "1", "2", ... first.
        // Null when there are no names.
        const char* const* GetColumnNames(int pool);
        void SetColumnNames(const char* const* names, int count, int pool);
        // A debugging aid: the rows on standard output.
        void Print(int pool) const;
    };

    class ChangeObserver
    {
    public:
        virtual ~ChangeObserver() = default;
        virtual void OnListCreated(uint64_t list) {}
        virtual void OnListRemoved(uint64_t list) {}
        virtual void OnListRenamed(uint64_t list) {}
        virtual void OnAllListsRemoved() {}
        virtual void OnRowChanged(uint64_t list, int row) {}
        virtual void OnRowInserted(uint64_t list, int row) {}
        virtual void OnRowRemoved(uint64_t list, int row) {}
        virtual void OnReordered(uint64_t list) {}
        virtual void OnCleared(uint64_t list) {}
        virtual void OnReplacedAll(uint64_t list) {}
        virtual void OnColumnNameChanged(uint64_t list, int column) {}
    };

    // Entries of the saved form that readers of a whole scene's or project's archive look for: the database,
    // one list, a text cell, and a list's link to the text or CSV file it is read from.
    static constexpr int32_t kTagDatabase = MakeTypeID("LIST");
    static constexpr int32_t kTagList = MakeTypeID("LNFO");
    static constexpr int32_t kTagString = MakeTypeID("LSTR");
    static constexpr int32_t kTagAsset = MakeTypeID("LAST");

    // The highest column a cell or a column name can be put at: indexes beyond it are ignored rather
    // than filling millions of default cells.
    static constexpr int kMaxColumnIndex = 65535;

    // The cell Get answers for every position that holds none: a literal 0.
    static const ListItem sEmptyValue;

    /* Observers: told in the order they were added, not owned */
    void AddChangeObserver(ChangeObserver* observer);
    void RemoveChangeObserver(ChangeObserver* observer);

    uint32_t GetSourceKind() const { return mSourceKind; }
    void SetSourceKind(uint32_t kind) { mSourceKind = kind; }

    /* Lists */
    uint64_t CreateList();
    // The identifier must not name a list already; one that does is left alone.
    void CreateListWithID(uint64_t identifier);
    void DeleteList(uint64_t list);
    void RemoveAll();
    void GetLists(std::vector<uint64_t>& out) const;
    List* GetList(uint64_t list);
    const List* GetList(uint64_t list) const;
    const char* GetListName(uint64_t list) const;
    void SetListName(uint64_t list, const char* name);
    bool HasListName(const char* name) const;
    uint64_t GetListByExactName(const char* name) const;
    uint64_t GetListByPartialName(const char* name) const;
    ListReference GetListReference(uint64_t list, Handle<GameObject> object) const;
    Handle<ListDatabase> Duplicate(int pool) const;
    void Reorder(const uint64_t* ids, const char* const* names, int count);
    // The display order: lists and empty-folder markers (identifier 0).
    const std::vector<OrderData>& GetDisplayOrder() const { return mDisplayOrder; }
    const char* GetEmptyFolderName(int index) const;

    /* Rows and cells */
    int GetListRowCount(uint64_t list) const;
    int GetRowColumnCount(uint64_t list, int row) const;
    // Valid until the list changes.
    const ListItem& Get(uint64_t list, int row, int column) const;
    void Set(uint64_t list, const ListItem& item, int row, int column);
    void Push(uint64_t list, const ListItem& item);
    ListItem Pop(uint64_t list);
    void InsertRow(uint64_t list, const ListItem& item, int row);
    void RemoveRow(uint64_t list, int row);
    void AppendColumn(uint64_t list, const ListItem& item, int row);
    void RemoveColumn(uint64_t list, int row, int column);
    void MoveRow(uint64_t list, int from, int to);
    void SetRows(uint64_t list, const std::vector<Row>& rows);
    // For direct reading and writing; whoever writes through it tells nobody.
    std::vector<Row>* GetRows(uint64_t list);
    void ClearList(uint64_t list);
    void CopyFromList(uint64_t target, uint64_t source, Handle<ListDatabase> sourceDatabase);
    void InsertFromList(uint64_t target, uint64_t source, Handle<ListDatabase> sourceDatabase, int row);
    int FindFirstRowWithValue(uint64_t list, const ValueReference& value, int column) const;
    int FindFirstRowWithString(uint64_t list, const char* text, int column) const;

    /* Sorting and shuffling; shuffles draw from rand() */
    void SortLowToHigh(uint64_t list);
    void SortHighToLow(uint64_t list);
    void SortColumnsLowToHigh(uint64_t list, int row);
    void SortColumnsHighToLow(uint64_t list, int row);
    void ShuffleRows(uint64_t list);
    void ShuffleColumns(uint64_t list, int row);

    /* Column names and header */
    void SetColumnName(uint64_t list, int column, const char* name);
    int GetColumnIndexByName(uint64_t list, const char* name) const;
    int GetHeaderColumnCount(uint64_t list) const;
    const char* const* GetColumnNameList(uint64_t list, int* count);
    void SetColumnNameList(uint64_t list, const char* const* names, int count);
    void SetListFirstRowIsHeader(uint64_t list, bool value);

    // Turns a string cell whose text names an existing asset file into an asset cell.
    void CheckItemForAssetString(ListItem& item) const;

    /* Archive and text links */
    void Serialize(Handle<Archive> archive, int parent, bool forPlay) const;
    void Deserialize(Handle<Archive> archive, int parent, Handle<GameObject> owner);
    void LoadFromAsset(uint64_t list, Handle<TextAsset> asset, Handle<GameObject> owner);
    void LinkToAsset(uint64_t list, Handle<GameObject> owner, Handle<TextAsset> asset);
    bool IsLinkedToAsset(uint64_t list) const;
    Handle<TextAsset> GetTextAsset(uint64_t list) const;

private:
    template <class Call> void Notify(Call call);
    void AddList(uint64_t identifier);
    void SortRows(uint64_t list, bool descending);
    void SortColumns(uint64_t list, int row, bool descending);
    ListItem MakeCellFromField(const std::string& field, const Handle<GameObject>& owner) const;

    std::map<uint64_t, List> mLists;
    std::vector<OrderData> mDisplayOrder;
    uint32_t mSourceKind = 0;
    std::vector<ChangeObserver*> mObservers;
};
} // namespace Tvr
