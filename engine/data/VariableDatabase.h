#pragma once

#include "engine/core/ExpressionEvaluator.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/core/StringObject.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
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
// even lookups write the scratch name, and fetching the bindings may rebuild them.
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
        std::string name;
        std::string canonicalPath;
        // The canonical name is the canonical path's tail after its last folder separator.
        uint32_t canonicalNameStart = 0;
        // value and identifier form the 16-byte stored pair.
        double value = 0.0;
        uint64_t identifier = 0;
        CustomGetter getter = nullptr;
        CustomSetter setter = nullptr;
        GetterContext getterContext;

        std::string_view CanonicalPath() const { return canonicalPath; }
        std::string_view CanonicalName() const { return CanonicalPath().substr(canonicalNameStart); }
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

    // Built-in variables a database holds from the start but builds only on first use: every game
    // object has ten transform variables, and almost none is ever read by name.
    struct DeferredVariables
    {
        uint64_t firstIdentifier = 0;
        uint32_t count = 0; // at most kMaxDeferredVariables
        const char* (*name)(uint64_t identifier) = nullptr;
        CustomGetter getter = nullptr;
        CustomSetter setter = nullptr;
    };
    static constexpr uint32_t kMaxDeferredVariables = 10;

    // The value an empty folder is stored with: the largest finite float, held as a double.
    static constexpr double kEmptyFolderValue = 3.4028234663852886e38;
    // Identifiers below this count as built-in.
    static constexpr uint64_t kFirstUserIdentifier = 0xFFFF;

    void Init() override;
    void Shutdown() override;

    // Grows whenever any database of the process is made, destroyed or changes which variables or getters
    // it holds. Compiled expressions bind variable storage by address: one compiled at an earlier count may
    // point at storage that is gone.
    static uint64_t GetLayoutCounter();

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
    // The value the file holds, which for a variable with a getter (an object's built-in "This/..."
    // variables) is not the value in effect; setting it calls no setter.
    double GetStoredValue(uint64_t identifier) const;
    void SetStoredValue(uint64_t identifier, double value);
    void UpdateName(uint64_t identifier, const char* name);
    void Remove(uint64_t identifier);
    void RemoveAll();
    // Replaces the display order; a variable left out stays but is no longer listed nor stored.
    void Reorder(const uint64_t* identifiers, const char* const* names, int count);

    /* Listing */
    void GetNames(std::vector<VariableRecord>& out, bool skipBuiltIns, const char* prefix);
    void GetNamesAndEmptyFolders(std::vector<VariableRecord>& out) const;

    void SetCustomGetterSetter(uint64_t identifier, CustomGetter getter, CustomSetter setter);
    // The pair a variable reads and writes through (both null for a plain one); false without the variable.
    bool GetCustomGetterSetter(uint64_t identifier, CustomGetter& getter, CustomSetter& setter) const;
    // Gives the database the variables, each made (value 0) where it does not exist yet, then the
    // getter and setter on all of them. Every call and file behaves exactly so; but an empty database,
    // or one whose stored variables began with these (as read from a file), only notes them and builds
    // them when anything first looks at its variables.
    void SetUpDeferredVariables(const DeferredVariables* variables);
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
    const std::vector<OrderData>& GetDisplayOrder() const
    {
        BuildDeferredVariables();
        return mDisplayOrder;
    }

private:
    // Text to identifier, by open addressing: no allocation per entry, and clearing keeps the table, so
    // a database that is emptied and filled again (a game object reading its variables) allocates
    // nothing. Each key views a string of the record it maps to; an entry is taken out before that
    // string changes or its record goes, so no key ever dangles. Iteration order is unspecified.
    class NameIndex
    {
    public:
        struct Slot
        {
            std::string_view key;
            uint64_t identifier = 0; // 0 marks a free slot: no variable has identifier 0
            size_t hash = 0;
        };

        // 0 when the text is not a key.
        uint64_t Find(std::string_view key) const;
        // Keeps an existing entry for the same text, as a map's emplace does.
        void Insert(std::string_view key, uint64_t identifier);
        void Erase(std::string_view key);
        void Clear();
        void Reserve(size_t count);
        size_t Size() const { return mCount; }
        const std::vector<Slot>& Slots() const { return mSlots; }

    private:
        size_t FindSlot(std::string_view key, size_t hash) const;
        void Grow();

        std::vector<Slot> mSlots;
        size_t mCount = 0;
    };

    Record* FindRecord(uint64_t identifier);
    const Record* FindRecord(uint64_t identifier) const;
    // Builds the deferred variables first; null for identifier 0 or one the database does not hold.
    Record* FindBuiltRecord(uint64_t identifier);
    const Record* FindBuiltRecord(uint64_t identifier) const;
    uint64_t LookupExact(const char* name) const;
    void AddLookupEntries(uint64_t identifier);
    void RemoveLookupEntries(uint64_t identifier);
    void RemoveAliases(uint64_t identifier);
    void ReassignCanonical(NameIndex& index, std::string_view (Record::*form)() const, std::string_view text,
                           uint64_t removed);
    void InvalidateExpressionMap();
    void BuildExpressionMap() const;
    void AppendExpressionEntry(std::string_view text, uint64_t identifier) const;
    static Record MakeRecord(const char* name, double value, uint64_t identifier);
    uint64_t GetOwnerObjectIdentifier() const;
    // Builds the noted deferred variables in front of the display order, as though made first.
    void BuildDeferredVariables() const;
    bool IsDeferredIdentifier(uint64_t identifier) const;
    // True, with their values noted, when the stored database's first entries are exactly the
    // deferred variables in order.
    bool ReadDeferredPrefix(const Archive& archive, int database);
    void NotifyValueChanged(uint64_t identifier);
    template <class Call> void NotifyObservers(Call call);

    NameIndex mNameIndex;
    NameIndex mCanonicalPathIndex;
    NameIndex mCanonicalNameIndex;
    // A node-based map: expression bindings hold the addresses of values and getter contexts, and the
    // indexes view the records' strings.
    std::unordered_map<uint64_t, Record> mRecords;
    std::vector<OrderData> mDisplayOrder;
    // Built on the first fetch after a structural change: setting up a database (every game object has
    // one) costs no binding work until an expression is compiled against it.
    mutable std::vector<te_variable> mExpressionMap;
    mutable bool mExpressionMapStale = false;
    std::string mScratchName;
    int32_t mSourceKind = 0;
    Handle<GameObjectReference> mOwner;
    // Prefixed names handed out by GetNames; a node's string stays put until its entry is erased.
    std::unordered_map<std::string, uint64_t> mAliases;
    std::vector<ChangeObserver*> mObservers;
    const DeferredVariables* mDeferred = nullptr;
    // The deferred variables exist but are not built: they lead the display order, with these values.
    bool mDeferredPending = false;
    // Their getter and setter are installed.
    bool mDeferredAccessors = false;
    double mDeferredValues[kMaxDeferredVariables] = {};
};
} // namespace Tvr
