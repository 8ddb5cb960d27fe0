#include "editor/undo/UndoTextDB.h"

#include "editor/undo/UndoObjects.h"
#include "engine/app/AppRoot.h"
#include "engine/components/TextComponent.h"
#include "engine/data/TextDatabase.h"
#include "engine/data/TextDatabaseManager.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

#include <cstring>
#include <string>
#include <vector>

namespace Tvr
{
namespace
{
constexpr const char* kDefaultDatabase = "Default";

Handle<TextDatabaseManager> Manager(int pool)
{
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    return root.Valid() ? root->GetTextDatabaseManager() : Handle<TextDatabaseManager>();
}

// Only a database the manager has loaded: a name it does not know gives none.
Handle<TextDatabase> FindByName(int pool, const char* name)
{
    Handle<TextDatabaseManager> manager = Manager(pool);
    if (!manager.Valid() || name == nullptr || !manager->HasTextDatabase(name))
    {
        return Handle<TextDatabase>();
    }
    return manager->GetTextDatabase(name);
}

// The open scene's text boxes that show the key show it under its new name: a rename left them empty.
void RepointTextBoxes(int pool, const char* from, const char* to)
{
    Handle<Scene> scene = GetCurrentSceneOfPool(pool);
    if (!scene.Valid() || from == nullptr || to == nullptr)
    {
        return;
    }
    for (const Handle<GameObject>& object : scene->GetObjects())
    {
        std::vector<Handle<TextComponent>> boxes;
        if (object.Valid())
        {
            object->GetComponents(boxes);
        }
        for (const Handle<TextComponent>& box : boxes)
        {
            if (box.Valid() && box->GetTextKey() == from)
            {
                box->SetTextKey(to);
            }
        }
    }
}

const char* Text(const Handle<StringObject>& text)
{
    return text.Valid() ? text->CString() : "";
}
} // namespace

Handle<StringObject> UndoChangeTextDB::Copy(const char* text) const
{
    return StringObject::CreateFromCString(text != nullptr ? text : "", GetPool());
}

Handle<TextDatabase> UndoChangeTextDB::Find(const Handle<StringObject>& name) const
{
    return name.Valid() ? FindByName(GetPool(), name->CString()) : Handle<TextDatabase>();
}

void UndoChangeTextDB::SetupAddKey(const char* database, const char* key, const char* text)
{
    mChangeKind = kKeyAdded;
    mDatabase = Copy(database);
    mKey = Copy(key);
    mNewValue = Copy(text);
    Handle<TextDatabase> main = FindByName(GetPool(), kDefaultDatabase);
    mKeyExistedInDefault = main.Valid() && key != nullptr && main->GetKeyIndex(key) != -1;
}

void UndoChangeTextDB::SetupRemoveKey(const char* database, const char* key, const char* text, const char* comment,
                                      const char* folder, int64_t lineIndex)
{
    mChangeKind = kKeyRemoved;
    mDatabase = Copy(database);
    mRemovedKey = Copy(key);
    mOldValue = Copy(text);
    mComment = Copy(comment);
    mFolder = Copy(folder);
    mLineIndex = lineIndex;
}

void UndoChangeTextDB::SetupKeyRename(const char* database, const char* oldKey, const char* newKey)
{
    mChangeKind = kKeyRenamed;
    mDatabase = Copy(database);
    mRemovedKey = Copy(oldKey);
    mKey = Copy(newKey);
}

void UndoChangeTextDB::SetupValueChange(int32_t kind, const char* database, const char* key, const char* oldValue,
                                        const char* newValue)
{
    mChangeKind = kind;
    mDatabase = Copy(database);
    mKey = Copy(key);
    mOldValue = Copy(oldValue);
    mNewValue = Copy(newValue);
}

void UndoChangeTextDB::SetupTextChange(const char* database, const char* key, const char* oldValue,
                                       const char* newValue)
{
    SetupValueChange(kTextChanged, database, key, oldValue, newValue);
}

void UndoChangeTextDB::SetupCommentChange(const char* database, const char* key, const char* oldValue,
                                          const char* newValue, bool hadComment)
{
    SetupValueChange(kCommentChanged, database, key, oldValue, newValue);
    mHadComment = hadComment;
}

void UndoChangeTextDB::SetupFolderChange(const char* database, const char* key, const char* oldValue,
                                         const char* newValue)
{
    SetupValueChange(kFolderChanged, database, key, oldValue, newValue);
}

void UndoChangeTextDB::SetNewValue(const char* text)
{
    mNewValue = Copy(text);
}

void UndoChangeTextDB::SetAddedKeyComment(const char* comment)
{
    mComment = Copy(comment);
}

void UndoChangeTextDB::SetAddedKeyFolder(const char* folder)
{
    mFolder = Copy(folder);
}

bool UndoChangeTextDB::IsKey(const char* key) const
{
    return mKey.Valid() && key != nullptr && std::strcmp(mKey->CString(), key) == 0;
}

void UndoChangeTextDB::AddRemovedKey(const char* database, const char* key, const char* text, const char* comment,
                                     const char* folder, int32_t lineIndex)
{
    mChangeKind = kKeyRemovedFromSeveral;
    mRemovedKeys.push_back(RemovedKey{Copy(database), Copy(key), Copy(text), Copy(comment), Copy(folder), lineIndex});
}

void UndoChangeTextDB::SetupMove(const char* database, const int32_t* lineIndexesBefore, const char* const* keysBefore,
                                 const int32_t* lineIndexesAfter, const char* const* keysAfter, int count)
{
    mChangeKind = kReordered;
    mDatabase = Copy(database);
    const int n = count > 0 ? count : 0;
    mLineIndexesBefore.assign(lineIndexesBefore, lineIndexesBefore + n);
    mLineIndexesAfter.assign(lineIndexesAfter, lineIndexesAfter + n);
    mKeysBefore.clear();
    mKeysAfter.clear();
    for (int i = 0; i < n; ++i)
    {
        mKeysBefore.push_back(Copy(keysBefore != nullptr ? keysBefore[i] : nullptr));
        mKeysAfter.push_back(Copy(keysAfter != nullptr ? keysAfter[i] : nullptr));
    }
}

std::vector<Handle<StringObject>> UndoChangeTextDB::RenameInEveryDatabase(const Handle<StringObject>& from,
                                                                          const Handle<StringObject>& to) const
{
    std::vector<Handle<StringObject>> renamed;
    Handle<TextDatabaseManager> manager = Manager(GetPool());
    if (!manager.Valid() || !from.Valid() || !to.Valid())
    {
        return renamed;
    }
    const int32_t count = manager->GetTextDatabaseCount();
    const char** names = manager->GetTextDatabaseList();
    // The list is valid only until a database is loaded; copy the names first.
    std::vector<std::string> copies;
    for (int32_t i = 0; names != nullptr && i < count; ++i)
    {
        copies.emplace_back(names[i] != nullptr ? names[i] : "");
    }
    for (const std::string& name : copies)
    {
        Handle<TextDatabase> database = FindByName(GetPool(), name.c_str());
        if (database.Valid() && database->RenameKey(from->CString(), to->CString()))
        {
            renamed.push_back(Copy(name.c_str()));
        }
    }
    return renamed;
}

void UndoChangeTextDB::ApplyOrder(const std::vector<int32_t>& lines,
                                  const std::vector<Handle<StringObject>>& folders) const
{
    Handle<TextDatabase> database = Find(mDatabase);
    if (!database.Valid())
    {
        return;
    }
    std::vector<const char*> texts;
    for (const Handle<StringObject>& folder : folders)
    {
        texts.push_back(Text(folder));
    }
    database->UpdateDB(lines.data(), texts.data(), static_cast<int32_t>(lines.size()));
}

void UndoChangeTextDB::Restore(TextDatabase& database, const RemovedKey& removed)
{
    database.InsertKeyWithLineIndex(Text(removed.key), removed.lineIndex);
    database.SetText(Text(removed.key), Text(removed.text));
    // An empty comment is no comment: setting one would still write its separator into the line.
    if (Text(removed.comment)[0] != 0)
    {
        database.SetComment(Text(removed.key), Text(removed.comment));
    }
    database.SetFolder(Text(removed.key), Text(removed.folder));
}

void UndoChangeTextDB::Redo()
{
    Handle<TextDatabase> database = Find(mDatabase);
    switch (mChangeKind)
    {
    case kKeyAdded:
        if (!mKeyExistedInDefault)
        {
            Handle<TextDatabase> main = FindByName(GetPool(), kDefaultDatabase);
            if (main.Valid() && mKey.Valid())
            {
                main->SetText(mKey->CString(), "");
            }
        }
        if (database.Valid() && mKey.Valid())
        {
            database->SetText(mKey->CString(), Text(mNewValue));
            if (mComment.Valid())
            {
                database->SetComment(mKey->CString(), mComment->CString());
            }
            if (mFolder.Valid())
            {
                database->SetFolder(mKey->CString(), mFolder->CString());
            }
        }
        break;
    case kKeyRemoved:
        if (database.Valid() && mRemovedKey.Valid())
        {
            database->Remove(mRemovedKey->CString());
        }
        break;
    case kKeyRenamed:
        mRenamedIn = RenameInEveryDatabase(mRemovedKey, mKey);
        if (!mRenamedIn.empty())
        {
            RepointTextBoxes(GetPool(), Text(mRemovedKey), Text(mKey));
        }
        break;
    case kTextChanged:
        if (database.Valid() && mKey.Valid())
        {
            database->SetText(mKey->CString(), Text(mNewValue));
        }
        break;
    case kCommentChanged:
        if (database.Valid() && mKey.Valid())
        {
            database->SetComment(mKey->CString(), Text(mNewValue));
        }
        break;
    case kFolderChanged:
        if (database.Valid() && mKey.Valid())
        {
            database->SetFolder(mKey->CString(), Text(mNewValue));
        }
        break;
    case kKeyRemovedFromSeveral:
        for (const RemovedKey& removed : mRemovedKeys)
        {
            Handle<TextDatabase> holder = Find(removed.database);
            if (holder.Valid())
            {
                holder->Remove(Text(removed.key));
            }
        }
        break;
    case kReordered:
        ApplyOrder(mLineIndexesAfter, mKeysAfter);
        break;
    default:
        break;
    }
}

void UndoChangeTextDB::Undo()
{
    Handle<TextDatabase> database = Find(mDatabase);
    switch (mChangeKind)
    {
    case kKeyAdded:
        if (database.Valid() && mKey.Valid())
        {
            database->Remove(mKey->CString());
        }
        if (!mKeyExistedInDefault && mKey.Valid())
        {
            Handle<TextDatabase> main = FindByName(GetPool(), kDefaultDatabase);
            if (main.Valid())
            {
                main->Remove(mKey->CString());
            }
        }
        break;
    case kKeyRemoved:
        if (database.Valid() && mRemovedKey.Valid())
        {
            Restore(*database,
                    RemovedKey{mDatabase, mRemovedKey, mOldValue, mComment, mFolder, static_cast<int32_t>(mLineIndex)});
        }
        break;
    case kKeyRenamed:
        for (const Handle<StringObject>& name : mRenamedIn)
        {
            Handle<TextDatabase> holder = Find(name);
            if (holder.Valid() && mKey.Valid() && mRemovedKey.Valid())
            {
                holder->RenameKey(mKey->CString(), mRemovedKey->CString());
            }
        }
        if (!mRenamedIn.empty())
        {
            RepointTextBoxes(GetPool(), Text(mKey), Text(mRemovedKey));
        }
        break;
    case kTextChanged:
        if (database.Valid() && mKey.Valid())
        {
            database->SetText(mKey->CString(), Text(mOldValue));
        }
        break;
    case kCommentChanged:
        if (database.Valid() && mKey.Valid() && !mHadComment)
        {
            database->ClearComment(mKey->CString());
        }
        else if (database.Valid() && mKey.Valid())
        {
            database->SetComment(mKey->CString(), Text(mOldValue));
        }
        break;
    case kFolderChanged:
        if (database.Valid() && mKey.Valid())
        {
            database->SetFolder(mKey->CString(), Text(mOldValue));
        }
        break;
    case kKeyRemovedFromSeveral:
        for (const RemovedKey& removed : mRemovedKeys)
        {
            Handle<TextDatabase> holder = Find(removed.database);
            if (holder.Valid())
            {
                Restore(*holder, removed);
            }
        }
        break;
    case kReordered:
        ApplyOrder(mLineIndexesBefore, mKeysBefore);
        break;
    default:
        break;
    }
}

/* Recorded edits */

namespace
{
std::string Owned(const char* text)
{
    return text != nullptr ? text : "";
}
} // namespace

void SetTextDatabaseTextWithUndo(const char* name, const char* key, const char* text)
{
    Handle<TextDatabase> database = FindByName(GetCurrentInstancePool(), name);
    if (!database.Valid() || key == nullptr)
    {
        return;
    }
    Handle<UndoManager> manager = GetRecordingUndoManager();
    if (manager.Valid())
    {
        Handle<UndoChangeTextDB> merged =
            manager->FindMergeable<UndoChangeTextDB>(database->GetUniqueID(), UndoChangeTextDB::kTextChanged);
        if (merged.Valid() && merged->IsKey(key))
        {
            merged->SetNewValue(text);
        }
        else
        {
            Handle<UndoChangeTextDB> record =
                CreateCheckpoint<UndoChangeTextDB>("Change text", GetCurrentInstancePool());
            int32_t field = 0;
            if (database->Exists(key))
            {
                // The old text is copied before the database changes it.
                record->SetupTextChange(name, key, Owned(database->GetTextWithoutFallback(key)).c_str(), text);
                field = UndoChangeTextDB::kTextChanged;
            }
            else
            {
                record->SetupAddKey(name, key, text);
            }
            manager->AddMergeableCheckpoint(record, database->GetUniqueID(), field);
        }
    }
    // A key new to a language database is listed in the main one too, as the record's redo does.
    Handle<TextDatabase> main = FindByName(GetCurrentInstancePool(), kDefaultDatabase);
    if (main.Valid() && main.Get() != database.Get() && main->GetKeyIndex(key) == -1)
    {
        main->SetText(key, "");
    }
    database->SetText(key, text != nullptr ? text : "");
}

void SetTextDatabaseCommentWithUndo(const char* name, const char* key, const char* comment)
{
    Handle<TextDatabase> database = FindByName(GetCurrentInstancePool(), name);
    if (!database.Valid() || key == nullptr)
    {
        return;
    }
    Handle<UndoManager> manager = GetRecordingUndoManager();
    if (manager.Valid())
    {
        Handle<UndoChangeTextDB> record =
            CreateCheckpoint<UndoChangeTextDB>("Change comment", GetCurrentInstancePool());
        if (database->Exists(key))
        {
            record->SetupCommentChange(name, key, Owned(database->GetCommentWithoutFallback(key)).c_str(), comment,
                                       database->HasComment(key));
        }
        manager->AddCheckpoint(record);
    }
    database->SetComment(key, comment != nullptr ? comment : "");
}

void RemoveTextKeyWithUndo(const char* name, const char* key)
{
    Handle<TextDatabase> database = FindByName(GetCurrentInstancePool(), name);
    if (!database.Valid() || key == nullptr || !database->Exists(key))
    {
        return;
    }
    Handle<UndoManager> manager = GetRecordingUndoManager();
    if (manager.Valid())
    {
        Handle<UndoChangeTextDB> record = CreateCheckpoint<UndoChangeTextDB>("Remove text", GetCurrentInstancePool());
        record->SetupRemoveKey(name, key, Owned(database->GetTextWithoutFallback(key)).c_str(),
                               Owned(database->GetCommentWithoutFallback(key)).c_str(),
                               Owned(database->GetFolder(key)).c_str(), database->GetKeyLineIndex(key));
        manager->AddCheckpoint(record);
    }
    database->Remove(key);
}

void RemoveTextKeyFromAllDatabasesWithUndo(const char* key)
{
    Handle<TextDatabaseManager> textManager = Manager(GetCurrentInstancePool());
    if (!textManager.Valid() || key == nullptr)
    {
        return;
    }
    std::vector<std::string> names;
    const char** list = textManager->GetTextDatabaseList();
    for (int32_t i = 0; list != nullptr && i < textManager->GetTextDatabaseCount(); ++i)
    {
        names.emplace_back(Owned(list[i]));
    }
    Handle<UndoChangeTextDB> record = CreateCheckpoint<UndoChangeTextDB>("Remove text", GetCurrentInstancePool());
    bool removed = false;
    for (const std::string& name : names)
    {
        Handle<TextDatabase> database = FindByName(GetCurrentInstancePool(), name.c_str());
        if (!database.Valid() || !database->Exists(key))
        {
            continue;
        }
        record->AddRemovedKey(name.c_str(), key, Owned(database->GetTextWithoutFallback(key)).c_str(),
                              Owned(database->GetCommentWithoutFallback(key)).c_str(),
                              Owned(database->GetFolder(key)).c_str(), database->GetKeyLineIndex(key));
        database->Remove(key);
        removed = true;
    }
    Handle<UndoManager> manager = GetRecordingUndoManager();
    if (removed && manager.Valid())
    {
        manager->AddCheckpoint(record);
    }
}

Handle<UndoChangeTextDB> RenameTextKeyUnrecorded(const char* name, const char* oldKey, const char* newKey)
{
    Handle<TextDatabase> database = FindByName(GetCurrentInstancePool(), name);
    if (!database.Valid() || oldKey == nullptr || newKey == nullptr || !database->Exists(oldKey) ||
        database->Exists(newKey))
    {
        return Handle<UndoChangeTextDB>();
    }
    Handle<UndoChangeTextDB> record = CreateCheckpoint<UndoChangeTextDB>("Change key", GetCurrentInstancePool());
    record->SetupKeyRename(name, oldKey, newKey);
    record->Redo();
    return record;
}

void RenameTextKeyWithUndo(const char* name, const char* oldKey, const char* newKey)
{
    Handle<UndoChangeTextDB> record = RenameTextKeyUnrecorded(name, oldKey, newKey);
    Handle<UndoManager> manager = GetRecordingUndoManager();
    if (record.Valid() && manager.Valid())
    {
        manager->AddCheckpoint(record);
    }
}

void ReorderTextDatabaseWithUndo(const std::vector<int32_t>& order, const std::vector<std::string>* folders)
{
    Handle<TextDatabase> database = FindByName(GetCurrentInstancePool(), kDefaultDatabase);
    if (!database.Valid())
    {
        return;
    }
    const std::vector<TextDatabase::Line>& lines = database->GetLines();
    const int32_t count = static_cast<int32_t>(lines.size());
    if (static_cast<int32_t>(order.size()) != count || (folders != nullptr && folders->size() != order.size()))
    {
        return;
    }
    // The way back: old line j is new line i where order[i] == j, in the folder it had.
    std::vector<int32_t> inverse(static_cast<size_t>(count), -1);
    std::vector<std::string> foldersBefore(static_cast<size_t>(count));
    std::vector<std::string> foldersAfter(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t from = order[static_cast<size_t>(i)];
        if (from < 0 || from >= count || inverse[static_cast<size_t>(from)] != -1)
        {
            return;
        }
        inverse[static_cast<size_t>(from)] = i;
    }
    for (int32_t j = 0; j < count; ++j)
    {
        const Handle<StringObject>& folder = lines[static_cast<size_t>(j)].mFolder;
        foldersBefore[static_cast<size_t>(j)] = folder.Valid() ? folder->GetStdString() : "";
    }
    for (int32_t i = 0; i < count; ++i)
    {
        foldersAfter[static_cast<size_t>(i)] = folders != nullptr
                                                   ? (*folders)[static_cast<size_t>(i)]
                                                   : foldersBefore[static_cast<size_t>(order[static_cast<size_t>(i)])];
    }
    std::vector<const char*> before;
    std::vector<const char*> after;
    for (int32_t i = 0; i < count; ++i)
    {
        before.push_back(foldersBefore[static_cast<size_t>(i)].c_str());
        after.push_back(foldersAfter[static_cast<size_t>(i)].c_str());
    }
    Handle<UndoChangeTextDB> record = CreateCheckpoint<UndoChangeTextDB>("Move key/folder", GetCurrentInstancePool());
    record->SetupMove(kDefaultDatabase, inverse.data(), before.data(), order.data(), after.data(), count);
    record->Redo();
    Handle<UndoManager> manager = GetRecordingUndoManager();
    if (manager.Valid())
    {
        manager->AddCheckpoint(record);
    }
}
} // namespace Tvr
