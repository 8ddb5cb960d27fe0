#include "engine/data/VariableDatabase.h"

#include "engine/core/Archive.h"
#include "engine/core/ObjectIdentifier.h"
#include "engine/core/ObjectTracker.h"
#include "engine/data/VariableScopes.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace Tvr
{
UpdateVariableCallback sUpdateVariableValueCallback = nullptr;

namespace
{
constexpr int32_t kTypeVRDB = MakeTypeID("VRDB");
constexpr int32_t kTypeVRNM = MakeTypeID("VRNM");
constexpr int32_t kTypeVREN = MakeTypeID("VREN");
constexpr const char* kUntitledVariable = "Untitled Variable";
constexpr const char* kUntitledFolder = "Untitled Folder";

// The VREN payload: value, then identifier, little-endian.
struct StoredValue
{
    double value;
    uint64_t identifier;
};
static_assert(sizeof(StoredValue) == 16);

std::string RemoveWhitespace(const char* text)
{
    std::string result;
    for (const char* c = text; *c != 0; ++c)
    {
        if (!IsWhitespace(*c))
        {
            result.push_back(*c);
        }
    }
    return result;
}

// Lower-cases ASCII letters, doubles "_" and writes "/" as "_"; every other byte stays as it is.
std::string CanonicalizeText(const std::string& text)
{
    std::string result;
    result.reserve(text.size() + 4);
    for (const char c : text)
    {
        if (c >= 'A' && c <= 'Z')
        {
            result.push_back(static_cast<char>(c - 'A' + 'a'));
        }
        else if (c == '_')
        {
            result.append("__");
        }
        else if (c == '/')
        {
            result.push_back('_');
        }
        else
        {
            result.push_back(c);
        }
    }
    return result;
}

std::string CanonicalPathOf(const char* text)
{
    return CanonicalizeText(RemoveWhitespace(text));
}

std::string CanonicalNameOf(const char* text)
{
    const std::string compact = RemoveWhitespace(text);
    const size_t slash = compact.rfind('/');
    return CanonicalizeText(slash == std::string::npos ? compact : compact.substr(slash + 1));
}

bool HasText(const Handle<StringObject>& text)
{
    return text.Get() != nullptr && text->Length() > 0;
}
} // namespace

bool VariableDatabase::KeyLess::operator()(const Handle<StringObject>& a, const Handle<StringObject>& b) const
{
    const StringObject* left = a.Get();
    const StringObject* right = b.Get();
    if (right == nullptr)
    {
        return false;
    }
    if (left == nullptr)
    {
        return true;
    }
    // std::string compares as unsigned bytes, the shorter first on a common prefix.
    return left->GetStdString() < right->GetStdString();
}

void VariableDatabase::Init()
{
    mScratchName = StringObject::CreateFromCString("", GetPool());
    mOwner = Handle<GameObjectReference>();
}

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

void VariableDatabase::SetUpdateVariableCallback(UpdateVariableCallback callback)
{
    sUpdateVariableValueCallback = callback;
}

template <class Call> void VariableDatabase::NotifyObservers(Call call)
{
    // An observer may add or remove observers from its callback: walk a copy, and skip any that was
    // removed meanwhile so that a removed (possibly destroyed) observer is never called.
    const std::vector<ChangeObserver*> observers = mObservers;
    for (ChangeObserver* observer : observers)
    {
        if (std::find(mObservers.begin(), mObservers.end(), observer) != mObservers.end())
        {
            call(observer);
        }
    }
}

void VariableDatabase::NotifyValueChanged(uint64_t identifier)
{
    if (sUpdateVariableValueCallback != nullptr)
    {
        sUpdateVariableValueCallback(identifier);
    }
    NotifyObservers([identifier](ChangeObserver* observer) { observer->OnVariableValueChanged(identifier); });
}

VariableDatabase::Record* VariableDatabase::FindRecord(uint64_t identifier)
{
    auto found = mRecords.find(identifier);
    return found != mRecords.end() ? &found->second : nullptr;
}

const VariableDatabase::Record* VariableDatabase::FindRecord(uint64_t identifier) const
{
    auto found = mRecords.find(identifier);
    return found != mRecords.end() ? &found->second : nullptr;
}

uint64_t VariableDatabase::LookupExact(const char* name)
{
    if (name == nullptr || mScratchName.Get() == nullptr)
    {
        return 0;
    }
    mScratchName->Set(name);
    auto found = mNameIndex.find(mScratchName);
    return found != mNameIndex.end() ? found->second : 0;
}

double VariableDatabase::Get(uint64_t identifier)
{
    if (identifier == 0)
    {
        return 0.0;
    }
    const Record* record = FindRecord(identifier);
    if (record == nullptr)
    {
        return 0.0;
    }
    if (record->getter != nullptr)
    {
        return record->getter(identifier, mOwner, GetPool());
    }
    return record->value;
}

double VariableDatabase::Get(const char* name)
{
    return Get(LookupExact(name));
}

uint64_t VariableDatabase::GetIdentifier(const char* name)
{
    return LookupExact(name);
}

const char* VariableDatabase::GetName(uint64_t identifier) const
{
    const Record* record = identifier != 0 ? FindRecord(identifier) : nullptr;
    return record != nullptr && record->name.Get() != nullptr ? record->name->CString() : nullptr;
}

const char* VariableDatabase::GetCanonicalName(uint64_t identifier) const
{
    const Record* record = identifier != 0 ? FindRecord(identifier) : nullptr;
    return record != nullptr && record->canonicalName.Get() != nullptr ? record->canonicalName->CString() : nullptr;
}

bool VariableDatabase::Exists(uint64_t identifier) const
{
    return mRecords.find(identifier) != mRecords.end();
}

bool VariableDatabase::Exists(const char* name)
{
    return LookupExact(name) != 0;
}

uint64_t VariableDatabase::FindByNameOrPath(const char* text)
{
    const uint64_t exact = LookupExact(text);
    if (exact != 0 || text == nullptr)
    {
        return exact;
    }
    const bool hasFolder = std::strchr(text, '/') != nullptr;
    Canonicalize(mScratchName);
    auto path = mCanonicalPathIndex.find(mScratchName);
    if (path != mCanonicalPathIndex.end())
    {
        return path->second;
    }
    if (hasFolder)
    {
        return 0;
    }
    auto name = mCanonicalNameIndex.find(mScratchName);
    return name != mCanonicalNameIndex.end() ? name->second : 0;
}

VariableDatabase::Record VariableDatabase::MakeRecord(const char* name, double value, uint64_t identifier) const
{
    Record record;
    record.name = StringObject::CreateFromCString(name, GetPool());
    record.canonicalName = CreateCanonicalName(name);
    record.canonicalPath = CreateCanonicalPath(name);
    record.value = value;
    record.identifier = identifier;
    return record;
}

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

void VariableDatabase::CreateExplicit(uint64_t identifier, const char* name, double value)
{
    // Storing over a live record would leave the indexes naming strings of the old one.
    if (identifier == 0 || name == nullptr || Exists(identifier))
    {
        return;
    }
    mDisplayOrder.push_back(OrderData{identifier, Handle<StringObject>()});
    mRecords.emplace(identifier, MakeRecord(name, value, identifier));
    AddLookupEntries(identifier);
    BuildExpressionMap();
    NotifyObservers([identifier](ChangeObserver* observer) { observer->OnVariableCreated(identifier); });
}

void VariableDatabase::UpdateValue(uint64_t identifier, double value)
{
    Record* record = identifier != 0 ? FindRecord(identifier) : nullptr;
    if (record == nullptr)
    {
        return;
    }
    record->value = value;
    record->identifier = identifier;
    if (record->setter != nullptr)
    {
        // Cleared while it runs: a setter that moves its object writes the variable again, and that
        // inner write must only store the value.
        const CustomSetter setter = record->setter;
        record->setter = nullptr;
        setter(value, identifier, mOwner, GetPool());
        record = FindRecord(identifier);
        if (record != nullptr && record->setter == nullptr)
        {
            record->setter = setter;
        }
    }
    NotifyValueChanged(identifier);
}

void VariableDatabase::UpdateName(uint64_t identifier, const char* name)
{
    Record* record = identifier != 0 ? FindRecord(identifier) : nullptr;
    if (record == nullptr || name == nullptr || LookupExact(name) != 0)
    {
        return;
    }
    RemoveLookupEntries(identifier);
    if (record->name.Get() == nullptr)
    {
        record->name = StringObject::CreateFromCString(name, GetPool());
    }
    else
    {
        record->name->Set(name);
    }
    record->canonicalName = CreateCanonicalName(name);
    record->canonicalPath = CreateCanonicalPath(name);
    AddLookupEntries(identifier);
    RemoveAliases(identifier);
    BuildExpressionMap();
    NotifyObservers([identifier](ChangeObserver* observer) { observer->OnVariableRenamed(identifier); });
}

void VariableDatabase::Remove(uint64_t identifier)
{
    if (Exists(identifier))
    {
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
    BuildExpressionMap();
    NotifyObservers([identifier](ChangeObserver* observer) { observer->OnVariableRemoved(identifier); });
}

void VariableDatabase::RemoveAll()
{
    mExpressionMap.clear();
    mNameIndex.clear();
    mCanonicalPathIndex.clear();
    mCanonicalNameIndex.clear();
    mAliases.clear();
    mDisplayOrder.clear();
    mRecords.clear();
    NotifyObservers([](ChangeObserver* observer) { observer->OnAllVariablesRemoved(); });
}

void VariableDatabase::Reorder(const uint64_t* identifiers, const char* const* names, int count)
{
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
    mDisplayOrder = std::move(order);
}

uint64_t VariableDatabase::GetOwnerObjectIdentifier() const
{
    return VariableScopes::ReferenceValue(mOwner);
}

void VariableDatabase::GetNames(std::vector<VariableRecord>& out, bool skipBuiltIns, const char* prefix)
{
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
        if (record == nullptr || record->name.Get() == nullptr)
        {
            continue;
        }
        const char* name = record->name->CString();
        if (prefixed)
        {
            // The handed-out text must outlive this call: aliases stay until the variable is renamed
            // or removed.
            mScratchName->Format("%s/%s", prefix, name);
            auto alias = mAliases.find(mScratchName);
            if (alias == mAliases.end())
            {
                alias =
                    mAliases
                        .emplace(StringObject::CreateFromCString(mScratchName->CString(), GetPool()), entry.identifier)
                        .first;
            }
            name = alias->first->CString();
        }
        out.push_back(VariableRecord{name, entry.identifier, owner, mSourceKind});
    }
}

void VariableDatabase::GetNamesAndEmptyFolders(std::vector<VariableRecord>& out) const
{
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
        if (record != nullptr && record->name.Get() != nullptr)
        {
            out.push_back(VariableRecord{record->name->CString(), entry.identifier, owner, mSourceKind});
        }
    }
}

void VariableDatabase::SetCustomGetterSetter(uint64_t identifier, CustomGetter getter, CustomSetter setter)
{
    Record* record = identifier != 0 ? FindRecord(identifier) : nullptr;
    if (record == nullptr)
    {
        return;
    }
    record->getter = getter;
    record->setter = setter;
    record->getterContext = GetterContext{GetUniqueID(), identifier};
    BuildExpressionMap();
}

void VariableDatabase::AppendExpressionMap(std::vector<te_variable>& out) const
{
    out.insert(out.end(), mExpressionMap.begin(), mExpressionMap.end());
}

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
    if (record == nullptr || record->name.Get() == nullptr)
    {
        return;
    }
    // Every key is the string of the record it maps to, so renaming a record in place only ever touches
    // entries that were taken out first.
    mNameIndex.erase(record->name);
    mNameIndex.emplace(record->name, identifier);
    // A whitespace-only name has no canonical form to look up or bind.
    if (HasText(record->canonicalPath))
    {
        mCanonicalPathIndex.emplace(record->canonicalPath, identifier);
    }
    if (HasText(record->canonicalName))
    {
        mCanonicalNameIndex.emplace(record->canonicalName, identifier);
    }
}

void VariableDatabase::RemoveLookupEntries(uint64_t identifier)
{
    const Record* record = FindRecord(identifier);
    if (record == nullptr)
    {
        return;
    }
    auto name = mNameIndex.find(record->name);
    if (name != mNameIndex.end() && name->second == identifier)
    {
        mNameIndex.erase(name);
    }
    auto path = mCanonicalPathIndex.find(record->canonicalPath);
    if (path != mCanonicalPathIndex.end() && path->second == identifier)
    {
        mCanonicalPathIndex.erase(path);
        ReassignCanonicalPath(record->canonicalPath, identifier);
    }
    auto canonicalName = mCanonicalNameIndex.find(record->canonicalName);
    if (canonicalName != mCanonicalNameIndex.end() && canonicalName->second == identifier)
    {
        mCanonicalNameIndex.erase(canonicalName);
        ReassignCanonicalName(record->canonicalName, identifier);
    }
}

void VariableDatabase::ReassignCanonicalPath(const Handle<StringObject>& text, uint64_t removed)
{
    for (const auto& [identifier, record] : mRecords)
    {
        if (identifier != removed && record.canonicalPath.Get() != nullptr &&
            record.canonicalPath->GetStdString() == text->GetStdString())
        {
            mCanonicalPathIndex.emplace(record.canonicalPath, identifier);
            return;
        }
    }
}

void VariableDatabase::ReassignCanonicalName(const Handle<StringObject>& text, uint64_t removed)
{
    for (const auto& [identifier, record] : mRecords)
    {
        if (identifier != removed && record.canonicalName.Get() != nullptr &&
            record.canonicalName->GetStdString() == text->GetStdString())
        {
            mCanonicalNameIndex.emplace(record.canonicalName, identifier);
            return;
        }
    }
}

void VariableDatabase::RemoveAliases(uint64_t identifier)
{
    for (auto alias = mAliases.begin(); alias != mAliases.end();)
    {
        alias = alias->second == identifier ? mAliases.erase(alias) : std::next(alias);
    }
}

void VariableDatabase::BuildExpressionMap()
{
    mExpressionMap.clear();
    for (const auto& [path, identifier] : mCanonicalPathIndex)
    {
        AppendExpressionEntry(path, identifier);
    }
    for (const auto& [name, identifier] : mCanonicalNameIndex)
    {
        if (mCanonicalPathIndex.find(name) == mCanonicalPathIndex.end())
        {
            AppendExpressionEntry(name, identifier);
        }
    }
}

void VariableDatabase::AppendExpressionEntry(const Handle<StringObject>& text, uint64_t identifier)
{
    Record* record = FindRecord(identifier);
    if (record == nullptr || text.Get() == nullptr)
    {
        return;
    }
    te_variable binding{text->CString(), &record->value, TE_VARIABLE, nullptr};
    if (record->getter != nullptr)
    {
        binding.address = reinterpret_cast<const void*>(&CustomGetterCallback);
        binding.type = TE_CLOSURE0;
        binding.context = &record->getterContext;
    }
    mExpressionMap.push_back(binding);
}

void VariableDatabase::Serialize(Handle<Archive> archive, int parent, bool forPlay)
{
    if (!archive.Valid())
    {
        return;
    }
    const uint64_t count = mDisplayOrder.size();
    const int database = archive->AddValue(kTypeVRDB, parent, count);
    if (database < 0)
    {
        return;
    }
    for (const OrderData& entry : mDisplayOrder)
    {
        Handle<StringObject> text;
        StoredValue stored{kEmptyFolderValue, 0};
        if (entry.identifier != 0)
        {
            const Record* record = FindRecord(entry.identifier);
            if (record == nullptr)
            {
                continue;
            }
            text = record->name;
            stored = StoredValue{record->value, record->identifier};
        }
        else
        {
            text = entry.folderName;
        }
        const int name = CopyStringToArchive(archive, kTypeVRNM, text, database);
        if (name >= 0)
        {
            archive->AddValue(kTypeVREN, name, stored);
        }
    }
}

void VariableDatabase::Deserialize(Handle<Archive> archive, int parent, bool merge)
{
    if (!merge)
    {
        RemoveAll();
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
    for (int n = 0; n < children; ++n)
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
        std::string text;
        archive->ReadString(entry, text);
        if (stored.identifier == 0 && stored.value == kEmptyFolderValue)
        {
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
        Record* existing = FindRecord(stored.identifier);
        if (existing != nullptr)
        {
            // Merging over a known variable, or the same identifier twice in one archive: the value only.
            existing->value = stored.value;
            existing->identifier = stored.identifier;
            continue;
        }
        mRecords.emplace(stored.identifier,
                         MakeRecord(text.empty() ? kUntitledVariable : text.c_str(), stored.value, stored.identifier));
        AddLookupEntries(stored.identifier);
        mDisplayOrder.push_back(OrderData{stored.identifier, Handle<StringObject>()});
        changed = true;
    }
    if (changed || !merge)
    {
        BuildExpressionMap();
    }
}

Handle<VariableDatabase> VariableDatabase::Duplicate(int pool) const
{
    Handle<VariableDatabase> copy(ObjectTracker::CreateObject<VariableDatabase>(pool));
    for (const auto& [identifier, record] : mRecords)
    {
        Record duplicate = record;
        duplicate.name =
            StringObject::CreateFromCString(record.name.Get() != nullptr ? record.name->CString() : "", pool);
        duplicate.canonicalName = StringObject::CreateFromCString(
            record.canonicalName.Get() != nullptr ? record.canonicalName->CString() : "", pool);
        duplicate.canonicalPath = StringObject::CreateFromCString(
            record.canonicalPath.Get() != nullptr ? record.canonicalPath->CString() : "", pool);
        copy->mRecords.emplace(identifier, duplicate);
    }
    // Same entries as here, keyed by the copy's own strings.
    for (const auto& [text, identifier] : mNameIndex)
    {
        if (const Record* record = copy->FindRecord(identifier))
        {
            copy->mNameIndex.emplace(record->name, identifier);
        }
    }
    for (const auto& [text, identifier] : mCanonicalPathIndex)
    {
        if (const Record* record = copy->FindRecord(identifier))
        {
            copy->mCanonicalPathIndex.emplace(record->canonicalPath, identifier);
        }
    }
    for (const auto& [text, identifier] : mCanonicalNameIndex)
    {
        if (const Record* record = copy->FindRecord(identifier))
        {
            copy->mCanonicalNameIndex.emplace(record->canonicalName, identifier);
        }
    }
    for (const OrderData& entry : mDisplayOrder)
    {
        OrderData order{entry.identifier, Handle<StringObject>()};
        if (entry.folderName.Get() != nullptr)
        {
            order.folderName = StringObject::CreateFromCString(entry.folderName->CString(), pool);
        }
        copy->mDisplayOrder.push_back(order);
    }
    copy->mSourceKind = mSourceKind;
    copy->BuildExpressionMap();
    return copy;
}

void VariableDatabase::Canonicalize(Handle<StringObject> text)
{
    if (text.Get() == nullptr)
    {
        return;
    }
    text->Set(CanonicalPathOf(text->CString()));
}

Handle<StringObject> VariableDatabase::CreateCanonicalName(const char* text) const
{
    return StringObject::CreateFromStdString(CanonicalNameOf(text != nullptr ? text : ""), GetPool());
}

Handle<StringObject> VariableDatabase::CreateCanonicalPath(const char* text) const
{
    return StringObject::CreateFromStdString(CanonicalPathOf(text != nullptr ? text : ""), GetPool());
}
} // namespace Tvr
