// Text databases (one per language, "Default" the project's main one): choosing and reading them, changing
// texts, comments, folders and keys with undo, the characters typed text needs, markup and addressable strings.
#include "editor/interface/EditorInterface.h"
#include "editor/interface/InterfaceInternal.h"
#include "editor/interface/UndoRepointReferences.h"
#include "editor/undo/UndoTextDB.h"
#include "engine/app/AppRoot.h"
#include "engine/components/TextComponent.h"
#include "engine/core/TextUtilities.h"
#include "engine/data/TextDatabase.h"
#include "engine/data/TextDatabaseManager.h"
#include "engine/data/TextMarkup.h"
#include "engine/scene/GameComponent.h"
#include "engine/scene/GameObject.h"
#include "engine/setup/AppRootSetup.h"

#include <cstring>
#include <string>
#include <vector>

namespace Tvr
{
namespace
{
Handle<TextDatabaseManager> Manager()
{
    Handle<AppRoot> root = CurrentRoot();
    return root.Valid() ? root->GetTextDatabaseManager() : Handle<TextDatabaseManager>();
}

// Loaded on first use, created (empty) when no file holds it; empty only without a manager or a name.
Handle<TextDatabase> Database(const char* name)
{
    Handle<TextDatabaseManager> manager = Manager();
    return manager.Valid() && name != nullptr ? manager->GetTextDatabase(name) : Handle<TextDatabase>();
}

// An empty vector may still have a non-null data pointer, so null is returned explicitly. The
// pointer leads into the vector itself and lasts only until that vector is changed or destroyed.
template <class T> const T* ArrayOrNull(const std::vector<T>& values)
{
    return values.empty() ? nullptr : values.data();
}

// Building a std::string from null is undefined, so null becomes an empty string here. The result
// is a copy that no longer depends on the source pointer.
std::string Owned(const char* text)
{
    return text != nullptr ? text : "";
}
} // namespace

void LoadTextDatabaseByName(const char* name)
{
    Handle<TextDatabaseManager> manager = Manager();
    if (manager.Valid() && name != nullptr)
    {
        manager->LoadTextDatabase(name);
    }
}

// Takes the database name from the parentheses in a file name. The plain "Text Database.txt" is
// the main database, and any other name without an opening parenthesis gives an empty string.
std::string TextDatabaseNameForFile(const char* fileName)
{
    if (fileName == nullptr)
    {
        return std::string();
    }
    const std::string file = fileName;
    if (file == "Text Database.txt")
    {
        return "Default";
    }
    const size_t open = file.find('(');
    if (open == std::string::npos)
    {
        return std::string();
    }
    const size_t close = file.find(')', open + 1);
    // In "Text Database (French).txt" the parentheses stand at 14 and 21, so 21 - 14 - 1 = 6
    // characters from 15 on give "French". Without a closing parenthesis the rest of the file name
    // is taken.
    return file.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
}

void LoadTextDatabaseForFile(const char* fileName)
{
    if (fileName != nullptr)
    {
        // The temporary string lives until the call has returned, so the pointer passed in stays
        // valid for as long as LoadTextDatabaseByName runs.
        LoadTextDatabaseByName(TextDatabaseNameForFile(fileName).c_str());
    }
}

void SetCurrentTextDatabase(const char* name)
{
    Handle<TextDatabaseManager> manager = Manager();
    if (manager.Valid() && name != nullptr)
    {
        manager->SetCurrentTextDatabase(name);
    }
}

// Acts on the manager of the player's root, not on the one the other functions here use, so the
// language of the player can differ from the editor's current one. An empty name is refused as
// well as null, and the player keeps its language.
void SetPlayerTextDatabase(const char* name)
{
    Handle<AppRoot> player = GetEditorPlayerRoot(true, 0);
    if (player.Valid() && player->GetTextDatabaseManager().Valid() && name != nullptr && name[0] != 0)
    {
        player->GetTextDatabaseManager()->SetCurrentTextDatabase(name);
    }
}

void CheckForRemovedTextDatabases()
{
    Handle<TextDatabaseManager> manager = Manager();
    if (manager.Valid())
    {
        manager->CheckForRemovedTextDBs();
    }
}

int32_t GetTextDatabaseCount()
{
    Handle<TextDatabaseManager> manager = Manager();
    return manager.Valid() ? manager->GetTextDatabaseCount() : 0;
}

// Null without a manager, which goes with the 0 that GetTextDatabaseCount returns in that case.
// Read the count first and index only below it.
const char** GetTextDatabaseNames()
{
    Handle<TextDatabaseManager> manager = Manager();
    return manager.Valid() ? manager->GetTextDatabaseList() : nullptr;
}

// Counts the rows of the entry list, where folders can stand among the keys;
// IsTextDatabaseEntryFolder tells them apart. Asking is not a pure read: Database loads the named
// database, or creates an empty one, on the way.
int32_t GetTextDatabaseEntryCount(const char* name)
{
    Handle<TextDatabase> database = Database(name);
    return database.Valid() ? static_cast<int32_t>(database->GetEntryKeyList().size()) : 0;
}

// Null when there are no entries as well as when there is no database. The length comes from
// GetTextDatabaseEntryCount with the same name, and the pointers should be fetched again after a
// change to the database.
const char* const* GetTextDatabaseEntries(const char* name)
{
    Handle<TextDatabase> database = Database(name);
    return database.Valid() ? ArrayOrNull(database->GetEntryKeyList()) : nullptr;
}

const char* const* GetTextDatabaseEntryFolders(const char* name)
{
    Handle<TextDatabase> database = Database(name);
    return database.Valid() ? ArrayOrNull(database->GetEntryFolderList()) : nullptr;
}

// This is the length for GetTextDatabaseKeys. The key list is a different list from the entry
// list, so neither its count nor its indexes may be used with the entry functions.
int32_t GetTextDatabaseKeyCount(const char* name)
{
    Handle<TextDatabase> database = Database(name);
    return database.Valid() ? static_cast<int32_t>(database->GetKeyList().size()) : 0;
}

const char* const* GetTextDatabaseKeys(const char* name)
{
    Handle<TextDatabase> database = Database(name);
    return database.Valid() ? ArrayOrNull(database->GetKeyList()) : nullptr;
}

// The index is a row of the entry list and is checked before the database is asked. With 3
// entries, rows 0 to 2 go through, while -1 and 3 return false.
bool IsTextDatabaseEntryFolder(const char* name, int32_t index)
{
    Handle<TextDatabase> database = Database(name);
    return database.Valid() && index >= 0 && static_cast<size_t>(index) < database->GetEntryKeyList().size() &&
           database->GetIsFolderWithEntryIndex(index);
}

// Never returns null: a bad index, a missing database and an entry without a comment all give an
// empty string, so a caller cannot tell these cases apart.
const char* GetTextDatabaseEntryComment(const char* name, int32_t index)
{
    Handle<TextDatabase> database = Database(name);
    if (!database.Valid() || index < 0 || static_cast<size_t>(index) >= database->GetEntryKeyList().size())
    {
        return "";
    }
    const char* comment = database->GetCommentWithEntryIndex(index);
    return comment != nullptr ? comment : "";
}

// Unlike the lookup by entry index, this can return null, at the least for a missing database or a
// null key, so callers must test the result before reading it.
const char* GetTextDatabaseText(const char* name, const char* key)
{
    Handle<TextDatabase> database = Database(name);
    return database.Valid() && key != nullptr ? database->GetTextWithoutFallback(key) : nullptr;
}

const char* GetTextDatabaseComment(const char* name, const char* key)
{
    Handle<TextDatabase> database = Database(name);
    return database.Valid() && key != nullptr ? database->GetCommentWithoutFallback(key) : nullptr;
}

bool HasTextDatabaseKey(const char* name, const char* key)
{
    Handle<TextDatabase> database = Database(name);
    return database.Valid() && key != nullptr && database->Exists(key);
}

// Reports a key only for a text component whose key is set and for which the current database
// provides no text. In all other cases both the result and the database name are empty.
std::string GetTextBoxKeyMissingFromDatabase(uint64_t object, int32_t componentIndex, std::string& database)
{
    // Cleared before the first early return, so that a name left over from an earlier call is
    // never paired with an empty key.
    database.clear();
    Handle<GameObject> owner = FindGameObjectByUniqueID(object);
    Handle<TextDatabaseManager> manager = Manager();
    if (!owner.Valid() || !manager.Valid() || componentIndex < 0 ||
        componentIndex >= static_cast<int32_t>(owner->GetComponentList().size()))
    {
        return std::string();
    }
    const Handle<GameComponent>& component = owner->GetComponentList()[static_cast<size_t>(componentIndex)];
    Handle<TextDatabase> current = manager->GetCurrentTextDatabase();
    if (!component.Valid() || component->GetTypeIdentifier() != TextComponent::kTypeIdentifier || !current.Valid())
    {
        return std::string();
    }
    // The cast is unchecked and holds only because the type identifier was compared above; keep
    // that test in front of it.
    const std::string key = static_cast<const TextComponent&>(*component).GetTextKey();
    if (key.empty() || current->ProvidesText(key.c_str()))
    {
        return std::string();
    }
    // Filled in only now that a missing key is certain, and copied so that the caller does not
    // depend on the database's own string.
    database = Owned(current->GetName());
    return key;
}

// Gives the key whether or not a database has a text for it, unlike
// GetTextBoxKeyMissingFromDatabase. Empty means no such object, an index out of range, a component
// of another type or a text box without a key.
std::string GetTextBoxKey(uint64_t object, int32_t componentIndex)
{
    Handle<GameObject> owner = FindGameObjectByUniqueID(object);
    if (!owner.Valid() || componentIndex < 0 ||
        componentIndex >= static_cast<int32_t>(owner->GetComponentList().size()))
    {
        return std::string();
    }
    const Handle<GameComponent>& component = owner->GetComponentList()[static_cast<size_t>(componentIndex)];
    if (!component.Valid() || component->GetTypeIdentifier() != TextComponent::kTypeIdentifier)
    {
        return std::string();
    }
    return static_cast<const TextComponent&>(*component).GetTextKey();
}

// Only proposes a key made from the object's name; nothing is added to a database here. An object
// without a name still gets a proposal, based on an empty string.
std::string ProposeOwnTextKey(uint64_t object)
{
    Handle<GameObject> owner = FindGameObjectByUniqueID(object);
    Handle<TextDatabaseManager> manager = Manager();
    if (!owner.Valid() || !manager.Valid())
    {
        return std::string();
    }
    const Handle<StringObject> name = owner->GetName();
    return manager->MakeUnusedKey(name.Valid() ? name->CString() : "");
}

void AddTextDatabaseFolder(const char* name, const char* folder)
{
    Handle<TextDatabase> database = Database(name);
    if (database.Valid() && folder != nullptr && folder[0] != 0)
    {
        // The number of entries is the index one past the last row, so the folder goes to the end:
        // with 5 entries, rows 0 to 4, it is inserted at 5. No undo step is recorded here.
        database->InsertFolderWithLineIndex(folder, static_cast<int32_t>(database->GetEntryKeyList().size()));
    }
}

void SetTextDatabaseText(const char* name, const char* key, const char* text)
{
    TrackAnalyticsEvent("TextDB_set_value");
    // Calling Database is more than a test: it loads or creates the database before the undo
    // helper is given its name. An empty key is refused, and the event above has been tracked by
    // then.
    if (Database(name).Valid() && key != nullptr && key[0] != 0)
    {
        SetTextDatabaseTextWithUndo(name, key, text);
    }
}

void SetTextDatabaseComment(const char* name, const char* key, const char* comment)
{
    TrackAnalyticsEvent("TextDB_set_comment");
    Handle<TextDatabase> database = Database(name);
    if (!database.Valid() || key == nullptr || key[0] == 0)
    {
        return;
    }
    // A key that exists only has its comment changed, which the shared helper records. A missing
    // key needs the record built below, because there undoing has to take away the key and not
    // just the comment.
    if (database->Exists(key))
    {
        SetTextDatabaseCommentWithUndo(name, key, comment);
        return;
    }
    // The database adds a key it lacks: undoing removes it again, redoing adds it with the comment.
    Handle<UndoChangeTextDB> record = CreateCheckpoint<UndoChangeTextDB>("Change comment", GetCurrentInstancePool());
    record->SetupAddKey(name, key, "");
    record->SetAddedKeyComment(comment);
    // The record is complete and in the history before the database is touched, the same order as
    // in SetTextDatabaseFolder.
    AddToRecordingHistory(record);
    database->SetComment(key, comment != nullptr ? comment : "");
}

void SetTextDatabaseFolder(const char* name, const char* key, const char* folder)
{
    TrackAnalyticsEvent("TextDB_set_folder");
    Handle<TextDatabase> database = Database(name);
    if (!database.Valid() || key == nullptr || key[0] == 0)
    {
        return;
    }
    Handle<UndoChangeTextDB> record = CreateCheckpoint<UndoChangeTextDB>("Change folder", GetCurrentInstancePool());
    if (database->Exists(key))
    {
        // The old folder must be read before SetFolder replaces it at the end, or undoing would
        // have nothing to go back to. Owned turns a null folder into an empty string and keeps the
        // copy alive through the call.
        record->SetupFolderChange(name, key, Owned(database->GetFolder(key)).c_str(), folder);
    }
    else
    {
        // SetFolder below is also called for a key the database lacks, so the step is recorded as
        // an added key with an empty text and the new folder.
        record->SetupAddKey(name, key, "");
        record->SetAddedKeyFolder(folder);
    }
    AddToRecordingHistory(record);
    database->SetFolder(key, folder != nullptr ? folder : "");
}

void RemoveTextKey(const char* name, const char* key)
{
    TrackAnalyticsEvent("TextDB_remove_value");
    if (Database(name).Valid())
    {
        RemoveTextKeyWithUndo(name, key);
    }
}

void RemoveTextKeyFromAllDatabases(const char* key)
{
    TrackAnalyticsEvent("TextDB_remove_key_from_all");
    if (key != nullptr && key[0] != 0)
    {
        // A private copy: the key may point into a database that loses it here.
        const std::string copy = key;
        RemoveTextKeyFromAllDatabasesWithUndo(copy.c_str());
    }
}

// Renames a key and, in the editor instance, also rewrites the places that refer to it. A null
// name or an empty new key changes nothing.
void RenameTextKey(const char* name, const char* oldKey, const char* newKey)
{
    TrackAnalyticsEvent("TextDB_rename_key");
    if (!Database(name).Valid() || oldKey == nullptr || newKey == nullptr || newKey[0] == 0)
    {
        return;
    }
    // Copies, since the pointers may lead into the database whose key is about to change, and both
    // texts are needed again afterwards for the references and the warning.
    const std::string from = oldKey;
    const std::string to = newKey;
    // Any other instance renames the key with its own undo step and leaves references alone.
    if (!IsEditorInstance())
    {
        RenameTextKeyWithUndo(name, from.c_str(), to.c_str());
        return;
    }
    // The key's rename and every scene, snippet and action that names it, as one step.
    Handle<UndoChangeTextDB> rename = RenameTextKeyUnrecorded(name, from.c_str(), to.c_str());
    if (!rename.Valid())
    {
        // No valid record means there is no rename to wrap, so no reference may be touched and no
        // step may be added.
        return;
    }
    Handle<UndoRepointReferences> record = CreateCheckpoint<UndoRepointReferences>("Change key", rename->GetPool());
    // The rename was made without being recorded, so it enters the history only as the inner part
    // of this record. Recording it on its own too would make the user undo twice.
    record->SetInner(Handle<UndoManager::Checkpoint>(rename.Get()));
    std::vector<std::string> renamedIn;
    for (const Handle<StringObject>& database : rename->GetRenamedIn())
    {
        // An invalid handle still adds an empty string, so the list has as many items as the
        // rename reports.
        renamedIn.push_back(database.Valid() ? database->GetStdString() : std::string());
    }
    record->SetKeyDatabases(renamedIn);
    // Must come before the unwritten files are read below, and before the record is added, so that
    // the history receives it with the references already handled.
    record->Repoint({{ReferenceKind::TextKey, from, to}});
    AddToRecordingHistory(record);
    // The rename stands even when some files could not be rewritten. They are listed one per line,
    // so that the user can repair them by hand.
    if (!record->GetUnwritten().empty())
    {
        std::string text = "These files still name the key \"" + from + "\", which is now \"" + to + "\":";
        for (const std::string& file : record->GetUnwritten())
        {
            text += "\n  " + file;
        }
        text += "\nOpen each scene named here, choose Edit > Fix Broken Asset Paths and save it.";
        AddFileMoveWarning(text);
    }
}

// The order array must hold at least count values; it is copied, so the caller may free it after
// the call. A null array, or a count of 0 or less, does nothing beyond tracking the event.
void ReorderTextDatabase(const int32_t* order, int32_t count)
{
    TrackAnalyticsEvent("TextDB_update_textdatabase");
    if (Database("Default").Valid() && order != nullptr && count > 0)
    {
        ReorderTextDatabaseWithUndo(std::vector<int32_t>(order, order + count));
    }
}

// Does the same with a folder for each row, so both arrays must hold count items. A null item in
// folders becomes an empty string and does not stop the reorder.
void ReorderTextDatabase(const int32_t* order, const char* const* folders, int32_t count)
{
    TrackAnalyticsEvent("TextDB_update_textdatabase");
    if (Database("Default").Valid() && order != nullptr && folders != nullptr && count > 0)
    {
        std::vector<std::string> copies;
        for (int32_t i = 0; i < count; ++i)
        {
            copies.push_back(Owned(folders[i]));
        }
        ReorderTextDatabaseWithUndo(std::vector<int32_t>(order, order + count), &copies);
    }
}

std::string GetTextDatabaseUniqueCharacters()
{
    Handle<TextDatabaseManager> manager = Manager();
    Handle<TextDatabase> current = manager.Valid() ? manager->GetCurrentTextDatabase() : Handle<TextDatabase>();
    if (!current.Valid())
    {
        return std::string();
    }
    // The array belongs to the caller and must be released with delete[]. The text is copied out
    // first, and a null result needs no special case because deleting null does nothing.
    char* characters = current->GetUniqueCharacterString();
    std::string text = characters != nullptr ? characters : "";
    delete[] characters;
    return text;
}

bool HasTextDatabaseChangedSince(int32_t frame)
{
    Handle<TextDatabaseManager> manager = Manager();
    Handle<TextDatabase> current = manager.Valid() ? manager->GetCurrentTextDatabase() : Handle<TextDatabase>();
    // The comparison is strict: for a change in frame 100, asking with 99 gives true and asking
    // with 100 gives false.
    return current.Valid() && frame < current->GetChangeFrame();
}

// Replaces whatever the structure held without freeing it, so one that was filled before must go
// through FreeTextMarkupTags first. Null text, or text without markup records, leaves it in its
// default state.
TextMarkupTags& ParseTextMarkup(TextMarkupTags& tags, const char* text)
{
    tags = TextMarkupTags();
    if (text == nullptr)
    {
        return tags;
    }
    std::vector<MarkupSpanRecord> records;
    TextMarkup::Scan(text, records);
    if (!records.empty())
    {
        // The records are copied out of the local vector because that dies with this function. The
        // array belongs to the caller until FreeTextMarkupTags deletes it.
        tags.records = new MarkupSpanRecord[records.size()];
        std::copy(records.begin(), records.end(), tags.records);
        tags.count = static_cast<int32_t>(records.size());
    }
    return tags;
}

// Clearing the pointer and the count makes a second call harmless, since deleting null does
// nothing.
void FreeTextMarkupTags(TextMarkupTags& tags)
{
    delete[] tags.records;
    tags.records = nullptr;
    tags.count = 0;
}

int32_t ClassifyAddressableString(const char* text)
{
    return CheckAddressableString(text, GetCurrentInstancePool());
}
} // namespace Tvr
