/*
 * Keeps named double values under 64-bit identifiers and finds them by exact name, canonical path
 * or bare canonical name. Records own the name strings; three open-addressing indexes and the
 * expression map only view them, so index entries must go before a record's strings do. A table of
 * built-in variables can stay deferred as a plain array of values until a lookup or edit turns it
 * into records through BuildDeferredVariables. Changes to names, accessors or the set of variables
 * mark the expression map stale and raise a layout counter shared by all databases; value writes
 * do neither, because bindings read the values in place.
 */
#include "engine/data/VariableDatabase.h"

#include "engine/app/FileProblems.h"
#include "engine/core/Archive.h"
#include "engine/core/MapUtilities.h"
#include "engine/core/ObjectIdentifier.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/Utf8.h"
#include "engine/data/VariableScopes.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace Tvr
{
// One hook shared by all databases. Null means none is set; NotifyValueChanged tests for that
// before calling.
UpdateVariableCallback sUpdateVariableValueCallback = nullptr;

namespace
{
// Archive nesting: one VRDB entry holds the count, its VRNM children hold the names in display
// order, and each VRNM has a VREN child with the value and identifier.
constexpr int32_t kTypeVRDB = MakeTypeID("VRDB");
constexpr int32_t kTypeVRNM = MakeTypeID("VRNM");
constexpr int32_t kTypeVREN = MakeTypeID("VREN");
// These two stand in for empty names found while loading. An empty name is stored as it is and
// replaced only when read back.
constexpr const char* kUntitledVariable = "Untitled Variable";
constexpr const char* kUntitledFolder = "Untitled Folder";

// The VREN payload: value, then identifier, little-endian.
struct StoredValue
{
    // For an empty folder this is kEmptyFolderValue and the identifier is 0; Deserialize needs
    // both to recognise a folder.
    double value;
    uint64_t identifier;
};
// The struct goes into the archive as one value, so its size is part of the stored format.
static_assert(sizeof(StoredValue) == 16);

// Leaves out whitespace, lower-cases ASCII letters, doubles "_" and writes "/" as "_"; every other byte
// stays as it is. Returns where the canonical name (the part after the last "/") starts in out. Sized
// first, so that a record's string is allocated once and a lookup's reused buffer not at all.
size_t AssignCanonicalPath(std::string& out, const char* text)
{
    // "My Folder/Max_HP" becomes "myfolder_max__hp": 8 bytes, 1 for the slash, 3, 2 for the
    // doubled underscore and 2 make 16, and the name starts at 9. Doubling keeps "a_b" ("a__b")
    // apart from "a/b" ("a_b").
    size_t size = 0;
    for (const char* c = text; *c != 0; ++c)
    {
        // This count has to match what the second loop writes byte for byte, because that loop
        // writes through a raw pointer without a bounds check.
        size += IsWhitespace(*c) ? 0 : (*c == '_' ? 2 : 1);
    }
    out.resize(size);
    char* const begin = out.data();
    char* write = begin;
    size_t nameStart = 0;
    for (const char* c = text; *c != 0; ++c)
    {
        const char byte = *c;
        if (IsWhitespace(byte))
        {
            continue;
        }
        if (byte >= 'A' && byte <= 'Z')
        {
            *write++ = static_cast<char>(byte - 'A' + 'a');
        }
        else if (byte == '_')
        {
            *write++ = '_';
            *write++ = '_';
        }
        else if (byte == '/')
        {
            *write++ = '_';
            // Overwritten at each slash, so the last one decides. Without a slash it stays 0 and
            // the name is the whole path.
            nameStart = static_cast<size_t>(write - begin);
        }
        else
        {
            *write++ = byte;
        }
    }
    return nameStart;
}
} // namespace

/* Name index */

size_t VariableDatabase::NameIndex::FindSlot(std::string_view key, size_t hash) const
{
    // The slot count is a power of two (Grow starts at 16 and doubles), so the mask does the work
    // of a modulo. The table must have slots: with none, the mask would wrap to the largest
    // size_t. Callers therefore check mCount or grow first.
    const size_t mask = mSlots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask)
    {
        const Slot& slot = mSlots[i];
        // Identifier 0 marks a free slot, which ends the probe and tells the caller that the key
        // is absent. Comparing hashes first avoids nearly all string comparisons between different
        // keys.
        if (slot.identifier == 0 || (slot.hash == hash && slot.key == key))
        {
            return i;
        }
    }
}

// Returns 0 for an absent key, since that is the identifier of the free slot where the probe
// stops. The count test also covers a table that has no slots yet.
uint64_t VariableDatabase::NameIndex::Find(std::string_view key) const
{
    if (mCount == 0)
    {
        return 0;
    }
    return mSlots[FindSlot(key, std::hash<std::string_view>()(key))].identifier;
}

// The first entry for a key stays: inserting the key again changes nothing, and a caller that
// wants to replace it erases first. The key is stored as a view, so its characters must outlive
// the entry. Identifier 0 is refused because it would read as a free slot.
void VariableDatabase::NameIndex::Insert(std::string_view key, uint64_t identifier)
{
    if (identifier == 0)
    {
        return;
    }
    // At most three quarters full, so that every probe ends on a free slot.
    if ((mCount + 1) * 4 > mSlots.size() * 3)
    {
        // With 16 slots the twelfth entry still fits (12 * 4 = 48, not above 16 * 3), and the
        // thirteenth doubles the table to 32. An empty table grows here on its first insert.
        Grow();
    }
    const size_t hash = std::hash<std::string_view>()(key);
    // Looked up after any growth, because growing moves entries to other slots.
    Slot& slot = mSlots[FindSlot(key, hash)];
    if (slot.identifier == 0)
    {
        slot = Slot{key, identifier, hash};
        ++mCount;
    }
}

// Removing an absent key does nothing. The key may be a view into the very record being taken out,
// as it is read only before the slots are shifted.
void VariableDatabase::NameIndex::Erase(std::string_view key)
{
    if (mCount == 0)
    {
        return;
    }
    const size_t mask = mSlots.size() - 1;
    size_t hole = FindSlot(key, std::hash<std::string_view>()(key));
    if (mSlots[hole].identifier == 0)
    {
        return;
    }
    // Backward shift: an entry after the hole moves into it unless its home lies cyclically in
    // (hole, position], which keeps every entry reachable from its home without tombstones.
    for (size_t position = (hole + 1) & mask; mSlots[position].identifier != 0; position = (position + 1) & mask)
    {
        const size_t home = mSlots[position].hash & mask;
        // The second form handles a run that wraps past the end. With 16 slots, hole 14 and
        // position 1, an entry with home 15 or 1 stays, while one with home 14 or 10 moves into
        // the hole. Without wrapping, at hole 3 and position 5, home 4 stays and home 3 moves.
        const bool stays = hole <= position ? (hole < home && home <= position) : (hole < home || home <= position);
        if (!stays)
        {
            mSlots[hole] = mSlots[position];
            // The slot just copied from is the new hole, and the scan goes on from there until it
            // meets a free slot.
            hole = position;
        }
    }
    // Only the last hole is freed; the earlier ones were filled by the shift.
    mSlots[hole] = Slot{};
    --mCount;
}

// Keeps the slots allocated, so refilling the index after a reload need not grow it again.
void VariableDatabase::NameIndex::Clear()
{
    if (mCount != 0)
    {
        std::fill(mSlots.begin(), mSlots.end(), Slot{});
        mCount = 0;
    }
}

// Grows until the count fits under the same three-quarters limit as Insert. For 100 entries, 128
// slots are too few (400 > 384), so it ends at 256.
void VariableDatabase::NameIndex::Reserve(size_t count)
{
    while (count * 4 > mSlots.size() * 3)
    {
        Grow();
    }
}

void VariableDatabase::NameIndex::Grow()
{
    std::vector<Slot> old(std::max<size_t>(16, mSlots.size() * 2));
    // After the swap the member table is the new, empty one and the local vector holds the entries
    // still to be moved.
    old.swap(mSlots);
    const size_t mask = mSlots.size() - 1;
    for (const Slot& slot : old)
    {
        if (slot.identifier != 0)
        {
            // The stored hash saves hashing the text again. Keys are already distinct, so the
            // first free slot will do and no key is compared.
            size_t i = slot.hash & mask;
            while (mSlots[i].identifier != 0)
            {
                i = (i + 1) & mask;
            }
            mSlots[i] = slot;
        }
    }
}

/* Database */

namespace
{
// Raised by each database when names, accessors or the set of variables change, so a caller can
// compare one number to learn that bindings it collected may be outdated. It starts at 1, which
// leaves 0 free to mean "nothing seen yet".
std::atomic<uint64_t> sLayoutCounter{1};
} // namespace

uint64_t VariableDatabase::GetLayoutCounter()
{
    // Relaxed order is enough for a bare change count; it does not publish any other data to the
    // reading thread.
    return sLayoutCounter.load(std::memory_order_relaxed);
}

// Only marks the map; AppendExpressionMap rebuilds it when it is next asked for, so a run of edits
// costs one rebuild.
void VariableDatabase::InvalidateExpressionMap()
{
    mExpressionMapStale = true;
    sLayoutCounter.fetch_add(1, std::memory_order_relaxed);
}

void VariableDatabase::Shutdown()
{
    // Bindings handed out earlier point into this database's records, so their holders need to see
    // a new count.
    sLayoutCounter.fetch_add(1, std::memory_order_relaxed);
}

// Resets the owner, the scratch text and the count, but leaves records and indexes as they are;
// RemoveAll empties those.
void VariableDatabase::Init()
{
    sLayoutCounter.fetch_add(1, std::memory_order_relaxed);
    mScratchName.clear();
    mOwner = Handle<GameObjectReference>();
}

// Observers are held as raw pointers and not owned, so an observer must be removed before it is
// destroyed. Null and repeated registrations are ignored, which means one removal is enough.
void VariableDatabase::AddChangeObserver(ChangeObserver* observer)
{
    if (observer != nullptr && std::find(mObservers.begin(), mObservers.end(), observer) == mObservers.end())
    {
        mObservers.push_back(observer);
    }
}

void VariableDatabase::RemoveChangeObserver(ChangeObserver* observer)
{
    auto found = std::find(mObservers.begin(), mObservers.end(), observer);
    if (found != mObservers.end())
    {
        mObservers.erase(found);
    }
}

// Replaces the hook for all databases at once; null switches it off.
void VariableDatabase::SetUpdateVariableCallback(UpdateVariableCallback callback)
{
    sUpdateVariableValueCallback = callback;
}

template <class Call> void VariableDatabase::NotifyObservers(Call call)
{
    // Most databases have no observer: every value write passes here, so do not copy an empty list.
    if (mObservers.empty())
    {
        return;
    }
    // An observer may add or remove observers from its callback: walk a copy, and skip any that was
    // removed meanwhile so that a removed (possibly destroyed) observer is never called.
    const std::vector<ChangeObserver*> observers = mObservers;
    // An observer added during this round is not in the copy and first hears of the next change.
    for (ChangeObserver* observer : observers)
    {
        if (std::find(mObservers.begin(), mObservers.end(), observer) != mObservers.end())
        {
            call(observer);
        }
    }
}

// The shared hook runs before the observers. Callers store the value first, so both can read the
// new one.
void VariableDatabase::NotifyValueChanged(uint64_t identifier)
{
    if (sUpdateVariableValueCallback != nullptr)
    {
        sUpdateVariableValueCallback(identifier);
    }
    NotifyObservers([identifier](ChangeObserver* observer) { observer->OnVariableValueChanged(identifier); });
}

// Looks only at records already built. Code that may run while variables are deferred goes through
// FindBuiltRecord, unless it handles the deferred range itself as Deserialize does.
VariableDatabase::Record* VariableDatabase::FindRecord(uint64_t identifier)
{
    return FindMapped(mRecords, identifier);
}

const VariableDatabase::Record* VariableDatabase::FindRecord(uint64_t identifier) const
{
    return FindMapped(mRecords, identifier);
}

VariableDatabase::Record* VariableDatabase::FindBuiltRecord(uint64_t identifier)
{
    // Casting const away is fine here because this overload is only reached on a non-const
    // database.
    return const_cast<Record*>(std::as_const(*this).FindBuiltRecord(identifier));
}

const VariableDatabase::Record* VariableDatabase::FindBuiltRecord(uint64_t identifier) const
{
    // Has to come before the search: a deferred identifier has no record yet and would be reported
    // as unknown.
    BuildDeferredVariables();
    return identifier != 0 ? FindRecord(identifier) : nullptr;
}

// Matches the name byte for byte, so "HP" and "hp" are different here. Returns 0 for null and for
// unknown names.
uint64_t VariableDatabase::LookupExact(const char* name) const
{
    BuildDeferredVariables();
    if (name == nullptr)
    {
        return 0;
    }
    return mNameIndex.Find(name);
}

double VariableDatabase::Get(uint64_t identifier)
{
    const Record* record = FindBuiltRecord(identifier);
    if (record == nullptr)
    {
        return 0.0;
    }
    // A getter takes precedence over the stored value, which is then reachable only through
    // GetStoredValue.
    if (record->getter != nullptr)
    {
        return record->getter(identifier, mOwner, GetPool());
    }
    return record->value;
}

// An unknown name becomes identifier 0, for which the other overload returns 0.0.
double VariableDatabase::Get(const char* name)
{
    return Get(LookupExact(name));
}

uint64_t VariableDatabase::GetIdentifier(const char* name)
{
    return LookupExact(name);
}

// The pointer refers to the record's own string and is good only until the variable is renamed or
// removed. Null means there is no such variable.
const char* VariableDatabase::GetName(uint64_t identifier) const
{
    const Record* record = FindBuiltRecord(identifier);
    return record != nullptr ? record->name.c_str() : nullptr;
}

const char* VariableDatabase::GetCanonicalName(uint64_t identifier) const
{
    const Record* record = FindBuiltRecord(identifier);
    // The canonical name is the tail of the canonical path, so one string serves both. For
    // "Stats/Max HP" the path is "stats_maxhp" and the name starts at 6, "maxhp". The pointer
    // lives as long as the one from GetName.
    return record != nullptr ? record->canonicalPath.c_str() + record->canonicalNameStart : nullptr;
}

bool VariableDatabase::Exists(uint64_t identifier) const
{
    BuildDeferredVariables();
    return mRecords.find(identifier) != mRecords.end();
}

bool VariableDatabase::Exists(const char* name)
{
    return LookupExact(name) != 0;
}

// Tries the exact name, then the canonical path, then the bare canonical name. With a variable
// "Stats/Max HP", the text "max hp" is neither an exact name nor a path but is found by its name
// "maxhp".
uint64_t VariableDatabase::FindByNameOrPath(const char* text)
{
    BuildDeferredVariables();
    const uint64_t exact = LookupExact(text);
    if (exact != 0 || text == nullptr)
    {
        return exact;
    }
    // Asked of the original text, because the canonical form writes the slash as an underscore.
    const bool hasFolder = std::strchr(text, '/') != nullptr;
    AssignCanonicalPath(mScratchName, text);
    const uint64_t path = mCanonicalPathIndex.Find(mScratchName);
    if (path != 0)
    {
        return path;
    }
    // A text that names a folder must match as a path. Otherwise "Other/Max HP" would quietly find
    // the variable in "Stats".
    if (hasFolder)
    {
        return 0;
    }
    return mCanonicalNameIndex.Find(mScratchName);
}

// Gives a complete record that is not yet in any index. It is indexed only once it sits in
// mRecords, as the indexes view its strings at their final place.
VariableDatabase::Record VariableDatabase::MakeRecord(const char* name, double value, uint64_t identifier)
{
    Record record;
    record.name = name;
    record.canonicalNameStart = static_cast<uint32_t>(AssignCanonicalPath(record.canonicalPath, name));
    record.value = value;
    record.identifier = identifier;
    return record;
}

// A name that already exists is not an error: its value is overwritten and its identifier
// returned. Only the exact name counts, so "hp" beside "HP" makes a second variable. Returns 0 for
// a null name or when no free identifier was found.
uint64_t VariableDatabase::Create(const char* name, double value)
{
    if (name == nullptr)
    {
        return 0;
    }
    const uint64_t existing = LookupExact(name);
    if (existing != 0)
    {
        Record* record = FindRecord(existing);
        if (record != nullptr)
        {
            // A plain store: the custom setter is for writes through UpdateValue only.
            record->value = value;
        }
        NotifyValueChanged(existing);
        return existing;
    }
    uint64_t identifier = CreatePersistentIdentifier();
    // Identifiers are random enough that this practically never loops; it keeps 0 and taken ones out.
    for (int attempt = 0; attempt < 16 && (identifier == 0 || Exists(identifier)); ++attempt)
    {
        identifier = CreatePersistentIdentifier();
    }
    if (identifier == 0 || Exists(identifier))
    {
        return 0;
    }
    CreateExplicit(identifier, name, value);
    return identifier;
}

// Does nothing if the identifier is 0 or taken or the name is null. The name itself may already be
// in use; AddLookupEntries then decides which record answers to it.
void VariableDatabase::CreateExplicit(uint64_t identifier, const char* name, double value)
{
    BuildDeferredVariables();
    // Storing over a live record would leave the indexes naming strings of the old one.
    if (identifier == 0 || name == nullptr || Exists(identifier))
    {
        return;
    }
    mDisplayOrder.push_back(OrderData{identifier, Handle<StringObject>()});
    mRecords.emplace(identifier, MakeRecord(name, value, identifier));
    // The record must already be in mRecords, and observers are told last so that they can look
    // the new variable up.
    AddLookupEntries(identifier);
    InvalidateExpressionMap();
    NotifyObservers([identifier](ChangeObserver* observer) { observer->OnVariableCreated(identifier); });
}

void VariableDatabase::UpdateValue(uint64_t identifier, double value)
{
    Record* record = FindBuiltRecord(identifier);
    if (record == nullptr)
    {
        return;
    }
    // Stored before the setter runs, so a setter that reads the stored value sees the new one.
    record->value = value;
    record->identifier = identifier;
    if (record->setter != nullptr)
    {
        // Cleared while it runs: a setter that moves its object writes the variable again, and that
        // inner write must only store the value.
        const CustomSetter setter = record->setter;
        record->setter = nullptr;
        setter(value, identifier, mOwner, GetPool());
        // The setter can remove variables or add new ones, so the old pointer is not trusted and
        // the record is looked up again.
        record = FindRecord(identifier);
        // A setter installed from inside the call is kept; the old one is put back only where the
        // slot is still empty.
        if (record != nullptr && record->setter == nullptr)
        {
            record->setter = setter;
        }
    }
    // Sent after each write to a known variable, even when the value is the same as before.
    NotifyValueChanged(identifier);
}

double VariableDatabase::GetStoredValue(uint64_t identifier) const
{
    const Record* record = FindBuiltRecord(identifier);
    return record != nullptr ? record->value : 0.0;
}

// Writes past the custom setter and tells neither the hook nor the observers. Bound expressions
// still see the value, as they read it in place.
void VariableDatabase::SetStoredValue(uint64_t identifier, double value)
{
    Record* record = FindBuiltRecord(identifier);
    if (record != nullptr)
    {
        record->value = value;
    }
}

void VariableDatabase::UpdateName(uint64_t identifier, const char* name)
{
    Record* record = FindBuiltRecord(identifier);
    // A name in use is refused, including the variable's own, so renaming to the same text changes
    // nothing and notifies nobody. Changing "hp" to "HP" passes, because the test is
    // case-sensitive.
    if (record == nullptr || name == nullptr || LookupExact(name) != 0)
    {
        return;
    }
    // The new forms are made before any string of the record changes: the name may point into one of them.
    Record renamed = MakeRecord(name, 0.0, identifier);
    // Has to happen while the old strings are intact: the indexes hold views into them and would
    // otherwise search for and keep changed text.
    RemoveLookupEntries(identifier);
    record->name = std::move(renamed.name);
    record->canonicalPath = std::move(renamed.canonicalPath);
    record->canonicalNameStart = renamed.canonicalNameStart;
    AddLookupEntries(identifier);
    // Aliases contain the old name. Dropping them also ends the life of prefixed names that
    // GetNames handed out for this variable.
    RemoveAliases(identifier);
    InvalidateExpressionMap();
    NotifyObservers([identifier](ChangeObserver* observer) { observer->OnVariableRenamed(identifier); });
}

void VariableDatabase::Remove(uint64_t identifier)
{
    BuildDeferredVariables();
    if (Exists(identifier))
    {
        // Before the erase, since the index keys view the strings that are about to be freed.
        RemoveLookupEntries(identifier);
        mRecords.erase(identifier);
    }
    // Identifier 0 marks empty folders in the display order; removing "no variable" must not drop one.
    if (identifier != 0)
    {
        auto entry = std::find_if(mDisplayOrder.begin(), mDisplayOrder.end(),
                                  [identifier](const OrderData& order) { return order.identifier == identifier; });
        if (entry != mDisplayOrder.end())
        {
            mDisplayOrder.erase(entry);
        }
    }
    RemoveAliases(identifier);
    InvalidateExpressionMap();
    // Sent even if the identifier had no record, so observers should accept one they do not know.
    NotifyObservers([identifier](ChangeObserver* observer) { observer->OnVariableRemoved(identifier); });
}

void VariableDatabase::RemoveAll()
{
    // Deferred variables are dropped without being built. The table pointer itself stays set, so a
    // following Deserialize can still recognise the same variables at the start of an archive.
    mDeferredPending = false;
    mDeferredAccessors = false;
    mExpressionMap.clear();
    // The cleared map is already right for an empty database, so it is not stale; the count is
    // still raised for those who hold old bindings.
    mExpressionMapStale = false;
    sLayoutCounter.fetch_add(1, std::memory_order_relaxed);
    mNameIndex.Clear();
    mCanonicalPathIndex.Clear();
    mCanonicalNameIndex.Clear();
    mAliases.clear();
    mDisplayOrder.clear();
    mRecords.clear();
    NotifyObservers([](ChangeObserver* observer) { observer->OnAllVariablesRemoved(); });
}

// Takes the complete new order. An identifier left out keeps its record but leaves the display
// order, and with it GetNames and Serialize. Entries with identifier 0 are empty folders and take
// their folder name from the names array.
void VariableDatabase::Reorder(const uint64_t* identifiers, const char* const* names, int count)
{
    BuildDeferredVariables();
    if (identifiers == nullptr || names == nullptr || count < 0)
    {
        return;
    }
    std::vector<OrderData> order;
    for (int i = 0; i < count; ++i)
    {
        if (identifiers[i] != 0)
        {
            // Moving a variable into another folder is a rename of its path.
            UpdateName(identifiers[i], names[i]);
            order.push_back(OrderData{identifiers[i], Handle<StringObject>()});
        }
        else
        {
            order.push_back(OrderData{0, StringObject::CreateFromCString(names[i], GetPool())});
        }
    }
    // Replaced only at the end, so observers told of a rename during the loop still see the old
    // order.
    mDisplayOrder = std::move(order);
}

uint64_t VariableDatabase::GetOwnerObjectIdentifier() const
{
    return VariableScopes::ReferenceValue(mOwner);
}

// Appends to the output in display order and leaves out empty folders. Without a prefix the names
// point into the records, so they last until a rename or removal.
void VariableDatabase::GetNames(std::vector<VariableRecord>& out, bool skipBuiltIns, const char* prefix)
{
    BuildDeferredVariables();
    out.reserve(out.size() + mDisplayOrder.size());
    const uint64_t owner = GetOwnerObjectIdentifier();
    const bool prefixed = prefix != nullptr && prefix[0] != 0;
    for (const OrderData& entry : mDisplayOrder)
    {
        if (entry.identifier == 0 || (skipBuiltIns && entry.identifier < kFirstUserIdentifier))
        {
            continue;
        }
        const Record* record = FindRecord(entry.identifier);
        if (record == nullptr)
        {
            continue;
        }
        const char* name = record->name.c_str();
        if (prefixed)
        {
            // The handed-out text must outlive this call: aliases stay until the variable is renamed
            // or removed.
            mScratchName.assign(prefix).append(1, '/').append(name);
            // Prefix "Player" and name "HP" give "Player/HP". An alias made earlier is used again,
            // so repeated calls hand out the same pointer and the map does not grow.
            auto alias = mAliases.find(mScratchName);
            if (alias == mAliases.end())
            {
                alias = mAliases.emplace(mScratchName, entry.identifier).first;
            }
            name = alias->first.c_str();
        }
        out.push_back(VariableRecord{name, entry.identifier, owner, mSourceKind});
    }
}

// Like GetNames without filter or prefix, but folders appear too, as entries with identifier 0 and
// the folder's own text.
void VariableDatabase::GetNamesAndEmptyFolders(std::vector<VariableRecord>& out) const
{
    BuildDeferredVariables();
    const uint64_t owner = GetOwnerObjectIdentifier();
    for (const OrderData& entry : mDisplayOrder)
    {
        if (entry.identifier == 0)
        {
            if (entry.folderName.Get() != nullptr)
            {
                out.push_back(VariableRecord{entry.folderName->CString(), 0, owner, mSourceKind});
            }
            continue;
        }
        const Record* record = FindRecord(entry.identifier);
        if (record != nullptr)
        {
            out.push_back(VariableRecord{record->name.c_str(), entry.identifier, owner, mSourceKind});
        }
    }
}

void VariableDatabase::SetCustomGetterSetter(uint64_t identifier, CustomGetter getter, CustomSetter setter)
{
    Record* record = FindBuiltRecord(identifier);
    if (record == nullptr)
    {
        return;
    }
    record->getter = getter;
    record->setter = setter;
    // Names the database by its unique identifier and not by pointer, so CustomGetterCallback can
    // tell when the database is gone.
    record->getterContext = GetterContext{GetUniqueID(), identifier};
    // Adding or dropping a getter turns the variable's binding from a plain address into a closure
    // or back, so existing bindings no longer fit.
    InvalidateExpressionMap();
}

// Both outputs are set to null for an unknown variable, so they are defined even when the result
// is false.
bool VariableDatabase::GetCustomGetterSetter(uint64_t identifier, CustomGetter& getter, CustomSetter& setter) const
{
    const Record* record = FindBuiltRecord(identifier);
    getter = record != nullptr ? record->getter : nullptr;
    setter = record != nullptr ? record->setter : nullptr;
    return record != nullptr;
}

// Appends copies whose text, address and context pointers still refer to this database's records.
// They must be collected again once GetLayoutCounter returns a different number.
void VariableDatabase::AppendExpressionMap(std::vector<te_variable>& out) const
{
    BuildDeferredVariables();
    if (mExpressionMapStale)
    {
        BuildExpressionMap();
    }
    out.insert(out.end(), mExpressionMap.begin(), mExpressionMap.end());
}

// Called by the expression evaluator for variables that have a getter. The context is the record's
// GetterContext; a database that no longer exists yields 0.0.
double VariableDatabase::CustomGetterCallback(void* context)
{
    const GetterContext* getterContext = static_cast<const GetterContext*>(context);
    if (getterContext == nullptr || getterContext->identifier == 0)
    {
        return 0.0;
    }
    // Unique identifiers are never reused, so whatever lives under this one is still that database.
    Object* object = ObjectTracker::GetInstance()->FindObject(getterContext->databaseID);
    if (object == nullptr)
    {
        return 0.0;
    }
    return static_cast<VariableDatabase*>(object)->Get(getterContext->identifier);
}

void VariableDatabase::AddLookupEntries(uint64_t identifier)
{
    const Record* record = FindRecord(identifier);
    if (record == nullptr)
    {
        return;
    }
    // The exact name goes to the newest record that has it; the canonical forms stay with the first.
    mNameIndex.Erase(record->name);
    // Insert leaves an existing entry alone, so the erase just before is what lets the newest
    // record take over the exact name.
    mNameIndex.Insert(record->name, identifier);
    // A whitespace-only name has no canonical form to look up or bind.
    if (!record->CanonicalPath().empty())
    {
        mCanonicalPathIndex.Insert(record->CanonicalPath(), identifier);
    }
    if (!record->CanonicalName().empty())
    {
        mCanonicalNameIndex.Insert(record->CanonicalName(), identifier);
    }
}

// An entry is removed only if it belongs to this record. Another record with the same name or form
// may hold it, and that one must stay findable.
void VariableDatabase::RemoveLookupEntries(uint64_t identifier)
{
    const Record* record = FindRecord(identifier);
    if (record == nullptr)
    {
        return;
    }
    if (mNameIndex.Find(record->name) == identifier)
    {
        mNameIndex.Erase(record->name);
    }
    if (mCanonicalPathIndex.Find(record->CanonicalPath()) == identifier)
    {
        mCanonicalPathIndex.Erase(record->CanonicalPath());
        // Erased first, or the insert of the heir would be ignored. The leaving record is still in
        // mRecords at this point, which is why its identifier is passed along to be skipped.
        ReassignCanonical(mCanonicalPathIndex, &Record::CanonicalPath, record->CanonicalPath(), identifier);
    }
    if (mCanonicalNameIndex.Find(record->CanonicalName()) == identifier)
    {
        mCanonicalNameIndex.Erase(record->CanonicalName());
        ReassignCanonical(mCanonicalNameIndex, &Record::CanonicalName, record->CanonicalName(), identifier);
    }
}

// A form freed by a removal or rename passes to the remaining record with the lowest identifier.
void VariableDatabase::ReassignCanonical(NameIndex& index, std::string_view (Record::*form)() const,
                                         std::string_view text, uint64_t removed)
{
    const Record* heir = nullptr;
    uint64_t heirIdentifier = 0;
    for (const auto& [identifier, record] : mRecords)
    {
        // Walks all records, as no index lists those that share a form. Taking the lowest
        // identifier makes the choice independent of the hash map's iteration order.
        if (identifier != removed && (record.*form)() == text && (heir == nullptr || identifier < heirIdentifier))
        {
            heir = &record;
            heirIdentifier = identifier;
        }
    }
    if (heir != nullptr)
    {
        // Keyed by the heir's own string: the text passed in belongs to the record that is about
        // to change or go.
        index.Insert((heir->*form)(), heirIdentifier);
    }
}

void VariableDatabase::RemoveAliases(uint64_t identifier)
{
    // Aliases are keyed by their text, so finding those of one variable takes a full pass. The
    // iterator comes from erase when an entry goes, because the erased one is no longer valid.
    for (auto alias = mAliases.begin(); alias != mAliases.end();)
    {
        alias = alias->second == identifier ? mAliases.erase(alias) : std::next(alias);
    }
}

// Paths in byte order, then the names no path spells, in byte order.
void VariableDatabase::BuildExpressionMap() const
{
    mExpressionMap.clear();
    mExpressionMapStale = false;
    using Entry = std::pair<std::string_view, uint64_t>;
    std::vector<Entry> entries;
    entries.reserve(mCanonicalPathIndex.Size() + mCanonicalNameIndex.Size());
    for (const NameIndex::Slot& slot : mCanonicalPathIndex.Slots())
    {
        if (slot.identifier != 0)
        {
            entries.emplace_back(slot.key, slot.identifier);
        }
    }
    const auto byText = [](const Entry& a, const Entry& b) { return a.first < b.first; };
    // Slot order depends on hashes and table size; sorting gives the same list for the same
    // variables however they were added.
    std::sort(entries.begin(), entries.end(), byText);
    const size_t pathCount = entries.size();
    for (const NameIndex::Slot& slot : mCanonicalNameIndex.Slots())
    {
        // A path wins over an equal bare name. With "HP" and "Enemy/HP" the paths are "hp" and
        // "enemy_hp", so "hp" is bound once, to the variable at the top level.
        if (slot.identifier != 0 && mCanonicalPathIndex.Find(slot.key) == 0)
        {
            entries.emplace_back(slot.key, slot.identifier);
        }
    }
    // Sorts only the part after the paths, which keeps all paths ahead of the bare names.
    std::sort(entries.begin() + static_cast<std::ptrdiff_t>(pathCount), entries.end(), byText);
    mExpressionMap.reserve(entries.size());
    for (const auto& [text, identifier] : entries)
    {
        AppendExpressionEntry(text, identifier);
    }
}

void VariableDatabase::AppendExpressionEntry(std::string_view text, uint64_t identifier) const
{
    const Record* record = FindRecord(identifier);
    if (record == nullptr)
    {
        return;
    }
    // Every key views a record string up to its end, so its bytes end in that string's NUL.
    te_variable binding{text.data(), &record->value, TE_VARIABLE, nullptr};
    if (record->getter != nullptr)
    {
        // A variable with a getter is bound as a closure without arguments, so the evaluator calls
        // CustomGetterCallback with the context each time instead of reading a stored double.
        binding.address = reinterpret_cast<const void*>(&CustomGetterCallback);
        binding.type = TE_CLOSURE0;
        // The closure only reads through its context.
        binding.context = const_cast<GetterContext*>(&record->getterContext);
    }
    mExpressionMap.push_back(binding);
}

void VariableDatabase::Serialize(Handle<Archive> archive, int parent, bool forPlay)
{
    if (!archive.Valid())
    {
        return;
    }
    // Unbuilt deferred variables are written as they would be once built: first, in order.
    const uint32_t deferred = mDeferredPending ? mDeferred->count : 0;
    // Can be higher than the number of children written, since an entry without a record is
    // skipped below. Deserialize only tests it for zero.
    const uint64_t count = mDisplayOrder.size() + deferred;
    const int database = archive->AddValue(kTypeVRDB, parent, count);
    if (database < 0)
    {
        return;
    }
    // Reads straight from the table and the value array, so saving does not force the deferred
    // variables to be built.
    for (uint32_t i = 0; i < deferred; ++i)
    {
        const uint64_t identifier = mDeferred->firstIdentifier + i;
        const char* text = mDeferred->name(identifier);
        const int name = archive->Add(kTypeVRNM, database, text, std::strlen(text) + 1, true);
        if (name >= 0)
        {
            archive->AddValue(kTypeVREN, name, StoredValue{mDeferredValues[i], identifier});
        }
    }
    for (const OrderData& entry : mDisplayOrder)
    {
        // Starts as the empty-folder marker and is overwritten for entries that are variables.
        StoredValue stored{kEmptyFolderValue, 0};
        int name = -1;
        if (entry.identifier != 0)
        {
            const Record* record = FindRecord(entry.identifier);
            if (record == nullptr)
            {
                continue;
            }
            stored = StoredValue{record->value, record->identifier};
            // With its NUL, as every stored name: an empty name is one byte, not left out.
            name = archive->Add(kTypeVRNM, database, record->name.c_str(), record->name.size() + 1, true);
        }
        else
        {
            name = CopyStringToArchive(archive, kTypeVRNM, entry.folderName, database);
        }
        if (name >= 0)
        {
            // Attached below its name entry, which is where Deserialize looks for it. If the name
            // could not be added, the value is left out as well.
            archive->AddValue(kTypeVREN, name, stored);
        }
    }
}

namespace
{
// A name written by another program in another encoding ("chapt\xE9r" in Latin-1) is kept as stored, so that
// what names it by those bytes still finds it, but said once: it shows with a mark in place of the byte, and
// an expression typed in the editor cannot name it.
void NoteNameNotText(const std::string& name)
{
    // The function returns the size when it finds no offending byte, so this is the case of proper
    // text.
    if (FirstByteNotText(name.data(), name.size()) == name.size())
    {
        return;
    }
    static std::mutex sMutex;
    static std::set<std::string> sSaid;
    constexpr size_t kMaxSaid = 4096;
    {
        const std::lock_guard<std::mutex> lock(sMutex);
        // Names already reported are skipped. The cap bounds the memory a file full of bad names
        // can take; once it is reached, further names go unreported.
        if (sSaid.size() >= kMaxSaid || !sSaid.insert(name).second)
        {
            return;
        }
    }
    const std::string shown = ReplaceBytesNotText(name.data(), name.size(), nullptr);
    TVR_REPORT_FILE_PROBLEM("The variable \"%s\" has a name that is not UTF-8 text: a byte of it reads as "
                            "\xEF\xBF\xBD (U+FFFD); rename it in the Variables pane",
                            shown.c_str());
}
} // namespace

// Without merge the database ends up holding just what the archive has, which is nothing if the
// archive is invalid or lacks the entry. With merge, known identifiers only get new values and the
// rest is added. Loaded variables are not announced one by one; on a replacing load observers hear
// only that all were removed.
void VariableDatabase::Deserialize(Handle<Archive> archive, int parent, bool merge)
{
    // The replaced records are kept aside until the end: one the archive names again under the same
    // identifier and name is taken back as a fresh record, which spares a loaded game object building
    // its built-in variables twice.
    std::unordered_map<uint64_t, Record> previous;
    if (!merge)
    {
        // Swapped out first, so RemoveAll finds no records to destroy. Records not taken back are
        // freed when this function returns.
        previous.swap(mRecords);
        RemoveAll();
    }
    else
    {
        BuildDeferredVariables();
    }
    if (!archive.Valid())
    {
        return;
    }
    const int database = archive->FindChildIDByType(kTypeVRDB, parent);
    uint64_t count = 0;
    // The stored count only tells an empty database apart; the children are what is read, so a forged
    // count allocates nothing.
    if (database < 0 || !archive->ReadValue(database, count) || count == 0)
    {
        return;
    }
    const int children = archive->GetChildCount(database);
    bool changed = false;
    std::string text;
    int n = 0;
    // If the archive starts with exactly the deferred variables, only their values are taken and
    // the loop goes on behind them. Otherwise it starts at 0 and reads every child as an ordinary
    // entry.
    if (!merge && ReadDeferredPrefix(*archive, database))
    {
        n = static_cast<int>(mDeferred->count);
        changed = true;
    }
    for (; n < children; ++n)
    {
        const int entry = archive->GetChildID(database, n);
        if (entry < 0 || archive->GetType(entry) != kTypeVRNM || archive->GetLength(entry) == 0)
        {
            continue;
        }
        StoredValue stored{};
        const int valueEntry = archive->FindChildIDByType(kTypeVREN, entry);
        if (valueEntry < 0 || !archive->ReadValue(valueEntry, stored))
        {
            continue;
        }
        text.clear();
        archive->ReadString(entry, text);
        if (stored.identifier == 0 && stored.value == kEmptyFolderValue)
        {
            // Folders have no identifier to match by, so merging compares names to avoid listing
            // the same empty folder twice.
            if (merge && std::any_of(mDisplayOrder.begin(), mDisplayOrder.end(),
                                     [&text](const OrderData& order) {
                                         return order.identifier == 0 && order.folderName.Get() != nullptr &&
                                                order.folderName->GetStdString() == text;
                                     }))
            {
                continue;
            }
            mDisplayOrder.push_back(
                OrderData{0, StringObject::CreateFromStdString(text.empty() ? kUntitledFolder : text, GetPool())});
            continue;
        }
        // Identifier 0 means "no variable" everywhere; a record under it would answer Get(0).
        if (stored.identifier == 0)
        {
            continue;
        }
        // While these are still deferred they have no record, so FindRecord below would miss them
        // and a second variable would be made.
        if (mDeferredPending && IsDeferredIdentifier(stored.identifier))
        {
            // The same identifier twice: the value only, as for a built record below.
            mDeferredValues[stored.identifier - mDeferred->firstIdentifier] = stored.value;
            continue;
        }
        Record* existing = FindRecord(stored.identifier);
        if (existing != nullptr)
        {
            // Merging over a known variable, or the same identifier twice in one archive: the value only.
            existing->value = stored.value;
            existing->identifier = stored.identifier;
            continue;
        }
        const char* name = text.empty() ? kUntitledVariable : text.c_str();
        NoteNameNotText(text);
        auto reusable = previous.find(stored.identifier);
        // The name must match too, because the canonical path kept in the record was made from it.
        if (reusable != previous.end() && reusable->second.name == name)
        {
            // Moving the map node leaves the record and its strings where they are, so nothing is
            // copied or allocated.
            auto node = previous.extract(reusable);
            Record& record = node.mapped();
            record.value = stored.value;
            record.identifier = stored.identifier;
            // Accessors are not part of the archive, so they are cleared as in a new record and
            // have to be set again after loading.
            record.getter = nullptr;
            record.setter = nullptr;
            record.getterContext = GetterContext{};
            mRecords.insert(std::move(node));
        }
        else
        {
            mRecords.emplace(stored.identifier, MakeRecord(name, stored.value, stored.identifier));
        }
        AddLookupEntries(stored.identifier);
        mDisplayOrder.push_back(OrderData{stored.identifier, Handle<StringObject>()});
        changed = true;
    }
    // A merge that only changed values keeps its map, as the bindings read those values in place.
    if (changed || !merge)
    {
        InvalidateExpressionMap();
    }
}

bool VariableDatabase::IsDeferredIdentifier(uint64_t identifier) const
{
    // The lower bound is tested first so that the subtraction cannot wrap. With first identifier
    // 100 and count 10, 109 gives 9 and belongs to the range, while 110 gives 10 and does not.
    // Whether the range is still unbuilt is for the caller to check.
    return mDeferred != nullptr && identifier >= mDeferred->firstIdentifier &&
           identifier - mDeferred->firstIdentifier < mDeferred->count;
}

// Accepts the prefix only as a whole: each of the first entries must have the expected type,
// identifier and exact name, in table order. It also needs an empty database, since deferred
// variables come first in the display order.
bool VariableDatabase::ReadDeferredPrefix(const Archive& archive, int database)
{
    if (mDeferred == nullptr || !mRecords.empty() || !mDisplayOrder.empty() ||
        archive.GetChildCount(database) < static_cast<int>(mDeferred->count))
    {
        return false;
    }
    // Collected here and copied over only after all entries match, so a mismatch halfway leaves
    // the database untouched. SetUpDeferredVariables limits the count to this array's size.
    double values[kMaxDeferredVariables] = {};
    for (uint32_t i = 0; i < mDeferred->count; ++i)
    {
        const int entry = archive.GetChildID(database, static_cast<int>(i));
        const uint64_t identifier = mDeferred->firstIdentifier + i;
        StoredValue stored{};
        const char* name = archive.GetString(entry);
        if (archive.GetType(entry) != kTypeVRNM || name == nullptr ||
            !archive.ReadValue(archive.FindChildIDByType(kTypeVREN, entry), stored) ||
            stored.identifier != identifier || std::strcmp(name, mDeferred->name(identifier)) != 0)
        {
            return false;
        }
        values[i] = stored.value;
    }
    std::copy_n(values, mDeferred->count, mDeferredValues);
    mDeferredPending = true;
    // Until SetUpDeferredVariables is called with the same table, these count as plain values, and
    // building them now would give records without getter or setter.
    mDeferredAccessors = false;
    return true;
}

// Keeps the pointer and not a copy, so the table must stay valid as long as this database uses it.
// A table larger than the fixed value array is refused.
void VariableDatabase::SetUpDeferredVariables(const DeferredVariables* variables)
{
    if (variables == nullptr || variables->count > kMaxDeferredVariables)
    {
        return;
    }
    // The usual case after loading: the values read from the archive stay, and only the accessors
    // are switched on.
    if (mDeferredPending && mDeferred == variables)
    {
        mDeferredAccessors = true;
        InvalidateExpressionMap();
        return;
    }
    // Variables pending from another table must be built before the pointer changes, because their
    // names and identifiers are read through it.
    BuildDeferredVariables();
    mDeferred = variables;
    // Observers would hear of each variable made; an empty database without any can only note them.
    if (mRecords.empty() && mDisplayOrder.empty() && mObservers.empty())
    {
        std::fill_n(mDeferredValues, kMaxDeferredVariables, 0.0);
        mDeferredPending = true;
        mDeferredAccessors = true;
        InvalidateExpressionMap();
        return;
    }
    const uint64_t end = variables->firstIdentifier + variables->count;
    for (uint64_t identifier = variables->firstIdentifier; identifier < end; ++identifier)
    {
        // An existing variable keeps its name and value; the loop below still gives it the
        // accessors.
        if (!Exists(identifier))
        {
            CreateExplicit(identifier, variables->name(identifier), 0.0);
        }
    }
    for (uint64_t identifier = variables->firstIdentifier; identifier < end; ++identifier)
    {
        SetCustomGetterSetter(identifier, variables->getter, variables->setter);
    }
}

void VariableDatabase::BuildDeferredVariables() const
{
    if (!mDeferredPending)
    {
        return;
    }
    // Main thread only, like every call here: the built variables are part of the database's state.
    auto* self = const_cast<VariableDatabase*>(this);
    // Cleared before any work, so that a call leading back here finds nothing pending.
    self->mDeferredPending = false;
    std::vector<OrderData> order;
    order.reserve(mDeferred->count + mDisplayOrder.size());
    for (uint32_t i = 0; i < mDeferred->count; ++i)
    {
        const uint64_t identifier = mDeferred->firstIdentifier + i;
        Record& record =
            self->mRecords.emplace(identifier, MakeRecord(mDeferred->name(identifier), mDeferredValues[i], identifier))
                .first->second;
        if (mDeferredAccessors)
        {
            record.getter = mDeferred->getter;
            record.setter = mDeferred->setter;
            record.getterContext = GetterContext{GetUniqueID(), identifier};
        }
        // Made before everything else: a later variable of the same name holds the exact name, and
        // these keep their canonical forms.
        if (mNameIndex.Find(record.name) == 0)
        {
            // A name already taken here belongs to a variable that was loaded after the deferred
            // ones, and as the newer one it keeps the exact name.
            self->mNameIndex.Insert(record.name, identifier);
        }
        if (!record.CanonicalPath().empty())
        {
            // The canonical forms go the other way: a later variable may have claimed one while
            // these were unbuilt, so it is erased to let the earlier variable have it, as if it
            // had been made first.
            self->mCanonicalPathIndex.Erase(record.CanonicalPath());
            self->mCanonicalPathIndex.Insert(record.CanonicalPath(), identifier);
        }
        if (!record.CanonicalName().empty())
        {
            self->mCanonicalNameIndex.Erase(record.CanonicalName());
            self->mCanonicalNameIndex.Insert(record.CanonicalName(), identifier);
        }
        order.push_back(OrderData{identifier, Handle<StringObject>()});
    }
    // Built variables go ahead of the entries already listed, which matches the order Serialize
    // writes while they are pending.
    order.insert(order.end(), mDisplayOrder.begin(), mDisplayOrder.end());
    self->mDisplayOrder = std::move(order);
    self->InvalidateExpressionMap();
}

Handle<VariableDatabase> VariableDatabase::Duplicate(int pool) const
{
    BuildDeferredVariables();
    Handle<VariableDatabase> copy(ObjectTracker::CreateObject<VariableDatabase>(pool));
    // The records can be copied as they are, but the indexes cannot: their keys would still view
    // this database's strings.
    copy->mRecords = mRecords;
    // Same entries as here, keyed by the copy's own strings.
    copy->mNameIndex.Reserve(mNameIndex.Size());
    // Goes by the slots and not by the records, so that where several records share a name the
    // same one answers to it in the copy.
    for (const NameIndex::Slot& slot : mNameIndex.Slots())
    {
        const Record* record = slot.identifier != 0 ? copy->FindRecord(slot.identifier) : nullptr;
        if (record != nullptr)
        {
            copy->mNameIndex.Insert(record->name, slot.identifier);
        }
    }
    copy->mCanonicalPathIndex.Reserve(mCanonicalPathIndex.Size());
    for (const NameIndex::Slot& slot : mCanonicalPathIndex.Slots())
    {
        const Record* record = slot.identifier != 0 ? copy->FindRecord(slot.identifier) : nullptr;
        if (record != nullptr)
        {
            copy->mCanonicalPathIndex.Insert(record->CanonicalPath(), slot.identifier);
        }
    }
    copy->mCanonicalNameIndex.Reserve(mCanonicalNameIndex.Size());
    for (const NameIndex::Slot& slot : mCanonicalNameIndex.Slots())
    {
        const Record* record = slot.identifier != 0 ? copy->FindRecord(slot.identifier) : nullptr;
        if (record != nullptr)
        {
            copy->mCanonicalNameIndex.Insert(record->CanonicalName(), slot.identifier);
        }
    }
    for (const OrderData& entry : mDisplayOrder)
    {
        OrderData order{entry.identifier, Handle<StringObject>()};
        if (entry.folderName.Get() != nullptr)
        {
            // Each folder name becomes a new string in the requested pool, so the copy shares none
            // with this database.
            order.folderName = StringObject::CreateFromCString(entry.folderName->CString(), pool);
        }
        copy->mDisplayOrder.push_back(order);
    }
    // Owner, observers and aliases are not carried over; aliases are made again when GetNames is
    // asked for prefixed names.
    copy->mSourceKind = mSourceKind;
    copy->InvalidateExpressionMap();
    return copy;
}

// Rewrites the given string object in place, so everyone who holds it sees the canonical path.
void VariableDatabase::Canonicalize(Handle<StringObject> text)
{
    if (text.Get() == nullptr)
    {
        return;
    }
    std::string canonical;
    AssignCanonicalPath(canonical, text->CString());
    text->Set(canonical);
}

Handle<StringObject> VariableDatabase::CreateCanonicalName(const char* text) const
{
    std::string canonical;
    const size_t nameStart = AssignCanonicalPath(canonical, text != nullptr ? text : "");
    // For "Stats/Max HP" this gives "maxhp". A text ending in a slash starts its name at the very
    // end, which gives an empty string. Null is treated as empty text.
    return StringObject::CreateFromStdString(canonical.substr(nameStart), GetPool());
}

// Like CreateCanonicalName but with the folders kept, so "Stats/Max HP" gives "stats_maxhp", the
// form that FindByNameOrPath looks up.
Handle<StringObject> VariableDatabase::CreateCanonicalPath(const char* text) const
{
    std::string canonical;
    AssignCanonicalPath(canonical, text != nullptr ? text : "");
    return StringObject::CreateFromStdString(canonical, GetPool());
}
} // namespace Tvr
