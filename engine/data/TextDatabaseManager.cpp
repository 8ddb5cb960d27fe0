/*
 * Loads text databases by name on demand, keeps them in one list and decides which of them is
 * current. A lookup loads what is not yet listed; a language falls back to the default database,
 * and that one to a built-in one held outside the list. Switching moves the current name, relinks
 * the fallback and swaps the path remappings in the pool's asset database, then broadcasts that
 * texts changed. Remappings live in the asset database rather than here, so code that drops or
 * replaces databases has to withdraw them too.
 */
#include "engine/data/TextDatabaseManager.h"

#include "engine/app/AppRoot.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/EventManager.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/StringObject.h"
#include "engine/core/TimeManager.h"
#include "engine/data/TextDatabase.h"
#include "engine/data/TextKeyChangedEvent.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace Tvr
{
namespace
{
bool IsDefaultName(const char* name)
{
    return name != nullptr && std::strcmp(name, TextDatabase::kDefaultName) == 0;
}

// The pointer belongs to the line's string object, so it is good only while the line keeps that
// string. An empty handle gives "", so callers never pass null on.
const char* KeyOf(const TextDatabase::Line& line)
{
    return line.mKey.Valid() ? line.mKey->CString() : "";
}

const char* TextOf(const TextDatabase::Line& line)
{
    return line.mText.Valid() ? line.mText->CString() : "";
}

// The path lines of a database, in file order.
template <class Visit> void ForEachPathLine(const Handle<TextDatabase>& database, Visit visit)
{
    if (!database.Valid())
    {
        return;
    }
    // This is a reference into the database, not a copy, so a visitor must not change the
    // database's lines while the loop runs. The remapping functions below therefore only collect
    // keys here and refresh assets once the loop is over.
    const std::vector<TextDatabase::Line>& lines = database->GetLines();
    for (const int32_t index : database->GetPathLineList())
    {
        if (index >= 0 && static_cast<size_t>(index) < lines.size())
        {
            visit(lines[static_cast<size_t>(index)]);
        }
    }
}

// Installs the database's path remappings and notes each remapped path in `keys`.
void RemapPaths(AssetDatabase& assets, const Handle<TextDatabase>& database, std::vector<std::string>& keys)
{
    ForEachPathLine(database,
                    [&](const TextDatabase::Line& line)
                    {
                        assets.RemapFilePath(KeyOf(line), TextOf(line));
                        keys.emplace_back(KeyOf(line));
                    });
}

// Keys are copies: a refresh may run code that changes the database's lines.
void RefreshAssets(AssetDatabase& assets, const std::vector<std::string>& keys)
{
    for (const std::string& key : keys)
    {
        assets.RefreshAsset(key.c_str());
    }
}
} // namespace

void TextDatabaseManager::Init()
{
    mDatabases.clear();
    mNameList.clear();
    mBuiltInDatabase.Clear();
    // Only the name is set; the default database itself is loaded by the first lookup that asks
    // for it.
    mCurrentDatabaseName = StringObject::CreateFromCString(TextDatabase::kDefaultName, GetPool());
    // Marks that no switch has happened yet, distinct from the 0 that CurrentFrame gives when
    // there is no time manager.
    mSwitchFrame = -1;
}

void TextDatabaseManager::Shutdown()
{
    // The app root may already be gone at this point, and the asset database is looked up only
    // while it exists. Dropping the databases alone would leave their remappings installed there.
    if (AppRoot::IsInstanceValid(GetPool()))
    {
        const Handle<AssetDatabase> assets = AssetDatabase::ForPool(GetPool());
        if (assets.Valid())
        {
            assets->ClearAllPathRemapping();
        }
    }
    mNameList.clear();
    mDatabases.clear();
    mBuiltInDatabase.Clear();
}

/* Loading and finding */

void TextDatabaseManager::LoadTextDatabase(const char* name)
{
    if (name == nullptr || HasTextDatabase(name))
    {
        return;
    }
    // The name may live in an object this call releases; keep a copy.
    const std::string given(name);
    const bool isDefault = IsDefaultName(given.c_str());

    Handle<TextDatabase> database(ObjectTracker::CreateObject<TextDatabase>(GetPool()));
    // The name has to be set before the asset lookups below, which ask the new database for its
    // asset name.
    database->SetName(given.c_str());
    if (isDefault)
    {
        database->SetFallback(GetBuiltInTextDatabase());
    }

    const Handle<AssetDatabase> assets = AssetDatabase::ForPool(GetPool());
    // A project without its default file (a new one, or one without texts) has an empty database, not a failed
    // load: its first saved text makes the file. A language named without its file is still said (a game's
    // switch to it shows the default texts).
    if (assets.Valid() && (!isDefault || assets->AssetExists(database->GetAssetName())))
    {
        // A text asset kept from an earlier load may predate edits saved since: read the file afresh.
        const Handle<TextAsset> cached = assets->GetAsset<TextAsset>(database->GetAssetName());
        // Only a loaded asset of this manager's own pool is discarded; one that belongs to another
        // pool is left as it is.
        if (cached.Valid() && cached->GetPool() == GetPool() && cached->Loaded())
        {
            cached->Discard();
        }
        database->Load(assets->LoadAsset<TextAsset>(database->GetAssetName(), true));
    }

    // The database is listed even when no text was read, so the next request for the name finds it
    // instead of trying the file again. The default database goes to the front, so it has index 0
    // whenever it is listed, even if it is loaded after a language.
    if (isDefault)
    {
        mDatabases.insert(mDatabases.begin(), database);
    }
    else
    {
        // This may load the default database first, through the same function. The nesting stops
        // there, because the default branch takes the built-in database and asks for no other
        // name.
        database->SetFallback(GetTextDatabase(TextDatabase::kDefaultName));
        mDatabases.push_back(database);
    }
    mNameList.clear();
}

bool TextDatabaseManager::HasTextDatabase(const char* name) const
{
    return GetTextDatabaseIndex(name) >= 0;
}

Handle<TextDatabase> TextDatabaseManager::GetTextDatabase(const char* name)
{
    if (name == nullptr)
    {
        return Handle<TextDatabase>();
    }
    // The index is looked up only after loading, since loading can shift the list. Asking an empty
    // manager for "French" puts the default database at 0 and "French" at 1.
    LoadTextDatabase(name);
    const int32_t index = GetTextDatabaseIndex(name);
    return index >= 0 ? mDatabases[static_cast<size_t>(index)] : Handle<TextDatabase>();
}

int32_t TextDatabaseManager::GetTextDatabaseIndex(const char* name) const
{
    if (name == nullptr)
    {
        return -1;
    }
    for (size_t i = 0; i < mDatabases.size(); ++i)
    {
        if (mDatabases[i].Valid() && std::strcmp(mDatabases[i]->GetName(), name) == 0)
        {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// Drops '=', line breaks and the second of two adjacent '#', trims outer spaces, then numbers the
// result until no listed database has it. For example " a=b##c " becomes "ab#c", and if that is
// taken, "ab#c 2". A null base, or one with nothing left, starts from "Text".
std::string TextDatabaseManager::MakeUnusedKey(const char* base)
{
    std::string stem;
    for (const char* c = base != nullptr ? base : ""; *c != '\0'; ++c)
    {
        // The test looks at what was kept, not at the previous input character, so "#=#" also ends
        // up as a single '#'.
        const bool doubledHash = *c == '#' && !stem.empty() && stem.back() == '#';
        if (*c != '=' && *c != '\n' && *c != '\r' && !doubledHash)
        {
            stem += *c;
        }
    }
    const size_t first = stem.find_first_not_of(' ');
    const size_t last = stem.find_last_not_of(' ');
    stem = first == std::string::npos ? std::string("Text") : stem.substr(first, last - first + 1);
    const auto taken = [this](const std::string& key)
    {
        // The built-in database is not in the list searched below, so its placeholder key has to
        // be ruled out by name.
        if (key == TextDatabase::kNewBoxKey)
        {
            return true;
        }
        for (const Handle<TextDatabase>& database : mDatabases)
        {
            if (database.Valid() && database->Exists(key.c_str()))
            {
                return true;
            }
        }
        return false;
    };
    std::string key = stem;
    for (int number = 2; taken(key); ++number)
    {
        key = stem + " " + std::to_string(number);
    }
    return key;
}

Handle<TextDatabase> TextDatabaseManager::GetBuiltInTextDatabase()
{
    // Created on first use and kept until Shutdown; ResetAllTextDBs leaves it in place.
    if (!mBuiltInDatabase.Valid())
    {
        mBuiltInDatabase = TextDatabase::CreateDefaultDatabase(GetPool());
    }
    return mBuiltInDatabase;
}

/* The current database */

Handle<TextDatabase> TextDatabaseManager::GetCurrentTextDatabase()
{
    return GetTextDatabase(GetCurrentTextDatabaseName());
}

const char* TextDatabaseManager::GetCurrentTextDatabaseName() const
{
    return mCurrentDatabaseName.Valid() ? mCurrentDatabaseName->CString() : TextDatabase::kDefaultName;
}

void TextDatabaseManager::SetCurrentTextDatabase(const char* name)
{
    if (name == nullptr)
    {
        return;
    }
    // The argument may be the pointer GetCurrentTextDatabaseName returned, and replacing the
    // current name below can release that string.
    const std::string given(name);
    const Handle<TextDatabase> previous = GetCurrentTextDatabase();
    // The current name goes back to the default before the push, so that PushTextDatabase takes
    // the default database as the new language's fallback. From "French" to "German" the chain
    // becomes German, Default, Built In, without French.
    mCurrentDatabaseName = StringObject::CreateFromCString(TextDatabase::kDefaultName, GetPool());
    const Handle<TextDatabase> defaultDatabase = GetTextDatabase(TextDatabase::kDefaultName);
    if (defaultDatabase.Valid())
    {
        defaultDatabase->SetChangeFrame(-1);
    }
    if (IsDefaultName(given.c_str()))
    {
        ChangeActiveDatabaseRemapping(previous, defaultDatabase);
        QueueAnyTextChanged();
    }
    else
    {
        // A switch between two languages goes through "Default": the previous language's remappings are
        // withdrawn first, so that none of its substitutes outlive it under the new language.
        if (previous.Valid() && !previous.Equal(defaultDatabase))
        {
            ChangeActiveDatabaseRemapping(previous, defaultDatabase);
        }
        PushTextDatabase(given.c_str());
    }
    mSwitchFrame = CurrentFrame();
}

// Lays a database over the current one instead of replacing it: pushing "Slang" while "French" is
// current gives Slang, French, Default, Built In. The remappings already installed stay, and the
// pushed ones are added to them.
void TextDatabaseManager::PushTextDatabase(const char* name)
{
    if (name == nullptr || std::strcmp(name, GetCurrentTextDatabaseName()) == 0)
    {
        return;
    }
    const std::string given(name);
    const Handle<TextDatabase> previous = GetCurrentTextDatabase();
    // A name already in the chain is refused, because linking it to the current database would
    // close the chain into a loop.
    if (previous.Valid() && previous->FallbackChainHasName(given.c_str()))
    {
        return;
    }
    mCurrentDatabaseName = StringObject::CreateFromCString(given.c_str(), GetPool());
    const Handle<TextDatabase> pushed = GetTextDatabase(given.c_str());
    if (!pushed.Valid())
    {
        return;
    }
    // Replaces the fallback to the default database that loading gave it.
    pushed->SetFallback(previous);
    AddRemapping(pushed);
    pushed->SetChangeFrame(-1);
    mSwitchFrame = CurrentFrame();
    QueueAnyTextChanged();
}

/* Path remapping */

void TextDatabaseManager::AddRemapping(const Handle<TextDatabase>& database)
{
    const Handle<AssetDatabase> assets = AssetDatabase::ForPool(GetPool());
    if (!assets.Valid() || !database.Valid())
    {
        return;
    }
    std::vector<std::string> keys;
    // Every remapping is in place before the first asset is refreshed, so a refresh that reaches
    // another remapped path already finds its substitute.
    RemapPaths(*assets, database, keys);
    RefreshAssets(*assets, keys);
}

void TextDatabaseManager::ChangeActiveDatabaseRemapping(const Handle<TextDatabase>& oldDatabase,
                                                        const Handle<TextDatabase>& newDatabase)
{
    if (oldDatabase.Equal(newDatabase))
    {
        return;
    }
    const Handle<AssetDatabase> assets = AssetDatabase::ForPool(GetPool());
    if (!assets.Valid())
    {
        return;
    }
    std::vector<std::string> keys;
    // Old remappings are removed before new ones are installed; the other way round, a path that
    // both databases remap would lose its new substitute. The old keys are refreshed as well, so
    // that paths the new database does not remap go back to their own files.
    ForEachPathLine(oldDatabase,
                    [&](const TextDatabase::Line& line)
                    {
                        assets->RemovePathRemapping(KeyOf(line));
                        keys.emplace_back(KeyOf(line));
                    });
    RemapPaths(*assets, newDatabase, keys);
    RefreshAssets(*assets, keys);
}

void TextDatabaseManager::ResetAssetRemaps()
{
    const Handle<AssetDatabase> assets = AssetDatabase::ForPool(GetPool());
    if (assets.Valid())
    {
        assets->ClearAllPathRemapping();
    }
    // Rebuilds the remappings from the path lines the databases hold now. When the default
    // database is also the current one, this first step is all that is needed.
    const Handle<TextDatabase> defaultDatabase = GetTextDatabase(TextDatabase::kDefaultName);
    AddRemapping(defaultDatabase);
    const Handle<TextDatabase> current = GetCurrentTextDatabase();
    if (current.Valid() && !current.Equal(defaultDatabase))
    {
        ChangeActiveDatabaseRemapping(defaultDatabase, current);
    }
}

/* The editor's view */

const char** TextDatabaseManager::GetTextDatabaseList()
{
    mNameList.clear();
    for (const Handle<TextDatabase>& database : mDatabases)
    {
        // An empty handle still takes a place, so positions match GetTextDatabaseIndex. The array
        // and its names are borrowed: loading or removing a database empties the list, and the
        // caller has to ask again.
        mNameList.push_back(database.Valid() ? database->GetName() : "");
    }
    return mNameList.empty() ? nullptr : mNameList.data();
}

void TextDatabaseManager::SaveAllTextDBs()
{
    // A copy: saving queues events, and nothing here may see the vector change under it.
    const std::vector<Handle<TextDatabase>> databases = mDatabases;
    for (const Handle<TextDatabase>& database : databases)
    {
        if (database.Valid())
        {
            database->Save();
        }
    }
}

bool TextDatabaseManager::HasUnsavedTextDBs(const char* assetName) const
{
    return std::any_of(mDatabases.begin(), mDatabases.end(),
                       [assetName](const Handle<TextDatabase>& database)
                       {
                           // A changed database that is not saved as an asset does not count. A
                           // null asset name asks about all listed databases.
                           return database.Valid() && database->GetSaveAsAsset() && database->IsDirty() &&
                                  (assetName == nullptr || std::strcmp(database->GetAssetName(), assetName) == 0);
                       });
}

void TextDatabaseManager::CheckForRemovedTextDBs()
{
    const Handle<AssetDatabase> assets = AssetDatabase::ForPool(GetPool());
    if (!assets.Valid())
    {
        // Without storage nothing can be told to be gone.
        return;
    }
    for (size_t i = 0; i < mDatabases.size();)
    {
        const Handle<TextDatabase> database = mDatabases[i];
        if (database.Valid() && assets->AssetExists(database->GetAssetName()))
        {
            ++i;
            continue;
        }
        if (database.Valid())
        {
            // Others may still hold this database, for instance as a fallback, so it is reset as
            // well as taken off the list.
            database->Reset();
        }
        // The index stays where it is after an erase: with three databases, erasing number 1 moves
        // the former number 2 into its place, and that one is checked next.
        mDatabases.erase(mDatabases.begin() + static_cast<std::ptrdiff_t>(i));
        mNameList.clear();
    }
}

void TextDatabaseManager::ResetAllTextDBs()
{
    // Databases are read from their files again when next asked for. No text event is sent from
    // here.
    mDatabases.clear();
    mNameList.clear();
    mCurrentDatabaseName = StringObject::CreateFromCString(TextDatabase::kDefaultName, GetPool());
    const Handle<AssetDatabase> assets = AssetDatabase::ForPool(GetPool());
    if (assets.Valid())
    {
        assets->ClearAllPathRemapping();
    }
}

/* Helpers */

void TextDatabaseManager::QueueAnyTextChanged() const
{
    const Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    // Without an app root or event manager nothing is sent, but the switch that called this still
    // stands.
    if (!root.Valid() || !root->GetEventManager().Valid())
    {
        return;
    }
    // No key: every text box lays its text out again.
    Handle<TextKeyChangedEvent> event(ObjectTracker::CreateObject<TextKeyChangedEvent>(GetPool()));
    root->GetEventManager()->BroadcastEvent(Handle<Event>(event.Get()));
}

int32_t TextDatabaseManager::CurrentFrame() const
{
    const Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    if (!root.Valid() || !root->GetTimeManager().Valid())
    {
        return 0;
    }
    return static_cast<int32_t>(root->GetTimeManager()->GetFrameCounter());
}
} // namespace Tvr
