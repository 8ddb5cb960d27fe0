#pragma once

#include "engine/core/ExpressionEvaluator.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/core/StringObject.h"

#include <cstdint>
#include <map>
#include <vector>

namespace Tvr
{
class Archive;
class GameObjectReference;

// One listed entry of a database: a variable, or an empty folder (identifier 0).
struct VariableRecord
{
    // Owned by the database; valid until that variable or folder is renamed or removed.
    const char* name = nullptr;
    uint64_t identifier = 0;
    // The persistent identifier the database's owner reference holds; 0 without owner.
    uint64_t ownerObjectIdentifier = 0;
    int32_t sourceKind = 0;
};

using UpdateVariableCallback = void (*)(uint64_t identifier);
// Hears of every value change in every database; only the editor installs it.
extern UpdateVariableCallback sUpdateVariableValueCallback;

// Named f64 variables in folders ("Enemies/Boss/Health"), with exact and canonical lookup, the bindings
// math expressions evaluate against, computed built-in variables and change observers. Main thread only:
// even lookups write the scratch name.
class VariableDatabase : public Object
{
public:
    // Which scope owns the database.
    enum class SourceKind : int32_t
    {
        Scene = 0,
        Project = 1,
        System = 2,
        GameObject = 3,
        ActionParameters = 4,
        NetworkSession = 5,
    };

    using CustomGetter = double (*)(uint64_t identifier, Handle<GameObjectReference> owner, int pool);
    using CustomSetter = void (*)(double value, uint64_t identifier, Handle<GameObjectReference> owner, int pool);

    // What an expression's closure receives for a computed variable. The database is held by its unique
    // identifier, not by a counted handle: a record holding its own database would keep it alive for ever.
    struct GetterContext
    {
        uint64_t databaseID = kInvalidUniqueID;
        uint64_t identifier = 0;
    };

    struct Record
    {
        Handle<StringObject> name;
        Handle<StringObject> canonicalName;
        Handle<StringObject> canonicalPath;
        // value and identifier form the 16-byte stored pair.
        double value = 0.0;
        uint64_t identifier = 0;
        CustomGetter getter = nullptr;
        CustomSetter setter = nullptr;
        GetterContext getterContext;
    };

    // A variable (identifier, no folder name) or an empty folder (identifier 0, folder path).
    struct OrderData
    {
        uint64_t identifier = 0;
        Handle<StringObject> folderName;
    };

    // Called synchronously inside the changing call, after the change is complete.
    class ChangeObserver
    {
    public:
        virtual ~ChangeObserver() = default;
        virtual void OnVariableCreated(uint64_t identifier) = 0;
        virtual void OnVariableRemoved(uint64_t identifier) = 0;
        virtual void OnVariableValueChanged(uint64_t identifier) = 0;
        virtual void OnVariableRenamed(uint64_t identifier) = 0;
        virtual void OnAllVariablesRemoved() = 0;
    };

    // The value an empty folder is stored with: the largest finite float, held as a double.
    static constexpr double kEmptyFolderValue = 3.4028234663852886e38;
    // Identifiers below this count as built-in.
    static constexpr uint64_t kFirstUserIdentifier = 0xFFFF;

    void Init() override;
    void Shutdown() override {}

    void AddChangeObserver(ChangeObserver* observer);
    void RemoveChangeObserver(ChangeObserver* observer);
    static void SetUpdateVariableCallback(UpdateVariableCallback callback);

    /* Reading */
    double Get(uint64_t identifier);
    double Get(const char* name);
    uint64_t GetIdentifier(const char* name);
    const char* GetName(uint64_t identifier) const;
    const char* GetCanonicalName(uint64_t identifier) const;
    bool Exists(uint64_t identifier) const;
    bool Exists(const char* name);
    // Exact name, then canonical path, then (for a text without "/") canonical name; 0 when none.
    uint64_t FindByNameOrPath(const char* text);

    /* Changing */
    uint64_t Create(const char* name, double value);
    // The identifier must be new and not 0; anything else is refused, so that the indexes stay intact.
    void CreateExplicit(uint64_t identifier, const char* name, double value);
    void UpdateValue(uint64_t identifier, double value);
    void UpdateName(uint64_t identifier, const char* name);
    void Remove(uint64_t identifier);
    void RemoveAll();
    // Replaces the display order; a variable left out stays but is no longer listed nor stored.
    void Reorder(const uint64_t* identifiers, const char* const* names, int count);

    /* Listing */
    void GetNames(std::vector<VariableRecord>& out, bool skipBuiltIns, const char* prefix);
    void GetNamesAndEmptyFolders(std::vector<VariableRecord>& out) const;

    void SetCustomGetterSetter(uint64_t identifier, CustomGetter getter, CustomSetter setter);
    // The bindings point into the records: fetch them again after any create, rename, remove, getter
    // change, read or duplicate.
    void AppendExpressionMap(std::vector<te_variable>& out) const;

    /* Archive form */
    void Serialize(Handle<Archive> archive, int parent, bool forPlay);
    void Deserialize(Handle<Archive> archive, int parent, bool merge);
    Handle<VariableDatabase> Duplicate(int pool) const;

    /* Canonical forms */
    static void Canonicalize(Handle<StringObject> text);
    Handle<StringObject> CreateCanonicalName(const char* text) const;
    Handle<StringObject> CreateCanonicalPath(const char* text) const;
    static double CustomGetterCallback(void* context);

    int32_t GetSourceKind() const { return mSourceKind; }
    void SetSourceKind(int32_t kind) { mSourceKind = kind; }
    Handle<GameObjectReference> GetOwner() const { return mOwner; }
    void SetOwner(const Handle<GameObjectReference>& owner) { mOwner = owner; }
    const std::vector<OrderData>& GetDisplayOrder() const { return mDisplayOrder; }

private:
    // Byte-wise, case-sensitive, a prefix first: the order of StringObject::Comparator, without its
    // validity look-ups (the map's own handles keep every key alive).
    struct KeyLess
    {
        bool operator()(const Handle<StringObject>& a, const Handle<StringObject>& b) const;
    };
    using NameIndex = std::map<Handle<StringObject>, uint64_t, KeyLess>;

    Record* FindRecord(uint64_t identifier);
    const Record* FindRecord(uint64_t identifier) const;
    uint64_t LookupExact(const char* name);
    void AddLookupEntries(uint64_t identifier);
    void RemoveLookupEntries(uint64_t identifier);
    void RemoveAliases(uint64_t identifier);
    void ReassignCanonicalName(const Handle<StringObject>& text, uint64_t removed);
    void ReassignCanonicalPath(const Handle<StringObject>& text, uint64_t removed);
    void BuildExpressionMap();
    void AppendExpressionEntry(const Handle<StringObject>& text, uint64_t identifier);
    Record MakeRecord(const char* name, double value, uint64_t identifier) const;
    uint64_t GetOwnerObjectIdentifier() const;
    void NotifyValueChanged(uint64_t identifier);
    template <class Call> void NotifyObservers(Call call);

    NameIndex mNameIndex;
    NameIndex mCanonicalPathIndex;
    NameIndex mCanonicalNameIndex;
    // A node-based map: expression bindings hold the addresses of values and getter contexts.
    std::map<uint64_t, Record> mRecords;
    std::vector<OrderData> mDisplayOrder;
    std::vector<te_variable> mExpressionMap;
    Handle<StringObject> mScratchName;
    int32_t mSourceKind = 0;
    Handle<GameObjectReference> mOwner;
    NameIndex mAliases;
    std::vector<ChangeObserver*> mObservers;
};
} // namespace Tvr
