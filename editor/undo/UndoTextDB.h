#pragma once
// One edit of the project's text databases. The record holds no database: it keeps names, keys and texts
// of its own and finds each database by name when it is applied.

#include "editor/undo/UndoManager.h"

#include <string>
#include <vector>

namespace Tvr
{
class TextDatabase;

class UndoChangeTextDB : public UndoManager::Checkpoint
{
public:
    static constexpr uint32_t kTypeIdentifier = static_cast<uint32_t>(MakeTypeID("UTDB"));
    uint32_t GetTypeIdentifier() const override { return kTypeIdentifier; }
    // Only text edits of an existing key stay open for merging.
    bool CanMerge(int32_t field) const override { return field == kTextChanged; }

    static constexpr int32_t kKeyAdded = 0;
    static constexpr int32_t kKeyRemoved = 1;
    static constexpr int32_t kKeyRenamed = 2;
    static constexpr int32_t kTextChanged = 3;
    static constexpr int32_t kCommentChanged = 4;
    static constexpr int32_t kFolderChanged = 5;
    static constexpr int32_t kKeyRemovedFromSeveral = 6;
    static constexpr int32_t kReordered = 7;

    void SetupAddKey(const char* database, const char* key, const char* text);
    void SetupRemoveKey(const char* database, const char* key, const char* text, const char* comment,
                        const char* folder, int64_t lineIndex);
    void SetupKeyRename(const char* database, const char* oldKey, const char* newKey);
    void SetupTextChange(const char* database, const char* key, const char* oldValue, const char* newValue);
    void SetupCommentChange(const char* database, const char* key, const char* oldValue, const char* newValue,
                            bool hadComment = true);
    void SetupFolderChange(const char* database, const char* key, const char* oldValue, const char* newValue);
    void SetNewValue(const char* text);
    // A key added by setting its comment or folder gets them back on redo.
    void SetAddedKeyComment(const char* comment);
    void SetAddedKeyFolder(const char* folder);
    bool IsKey(const char* key) const;
    // A key's rename: the databases it was renamed in by the last redo.
    const std::vector<Handle<StringObject>>& GetRenamedIn() const { return mRenamedIn; }
    void AddRemovedKey(const char* database, const char* key, const char* text, const char* comment, const char* folder,
                       int32_t lineIndex);
    void SetupMove(const char* database, const int32_t* lineIndexesBefore, const char* const* keysBefore,
                   const int32_t* lineIndexesAfter, const char* const* keysAfter, int count);
    void Undo() override;
    void Redo() override;

    int32_t GetChangeKind() const { return mChangeKind; }

private:
    struct RemovedKey
    {
        Handle<StringObject> database;
        Handle<StringObject> key;
        Handle<StringObject> text;
        Handle<StringObject> comment;
        Handle<StringObject> folder;
        int32_t lineIndex = 0;
    };
    Handle<StringObject> Copy(const char* text) const;
    Handle<TextDatabase> Find(const Handle<StringObject>& name) const;
    void SetupValueChange(int32_t kind, const char* database, const char* key, const char* oldValue,
                          const char* newValue);
    // The names of the databases where the key was renamed.
    std::vector<Handle<StringObject>> RenameInEveryDatabase(const Handle<StringObject>& from,
                                                            const Handle<StringObject>& to) const;
    void ApplyOrder(const std::vector<int32_t>& lines, const std::vector<Handle<StringObject>>& folders) const;
    static void Restore(TextDatabase& database, const RemovedKey& removed);

    int32_t mChangeKind = kKeyAdded;
    bool mKeyExistedInDefault = false;
    std::vector<RemovedKey> mRemovedKeys;
    // A rename is undone only where it was made: a database that held the new key already keeps it.
    std::vector<Handle<StringObject>> mRenamedIn;
    Handle<StringObject> mDatabase;
    Handle<StringObject> mRemovedKey;
    Handle<StringObject> mKey;
    Handle<StringObject> mOldValue;
    // A comment change of a key that had none: undo takes the comment off rather than leaving an empty one.
    bool mHadComment = true;
    Handle<StringObject> mNewValue;
    Handle<StringObject> mComment;
    Handle<StringObject> mFolder;
    int64_t mLineIndex = 0;
    std::vector<int32_t> mLineIndexesBefore;
    std::vector<int32_t> mLineIndexesAfter;
    std::vector<Handle<StringObject>> mKeysBefore;
    std::vector<Handle<StringObject>> mKeysAfter;
};

/* Text database edits recorded in the editor instance */

// "Change text": typing into one key's text is one record; a key the database lacks is added.
void SetTextDatabaseTextWithUndo(const char* database, const char* key, const char* text);
void SetTextDatabaseCommentWithUndo(const char* database, const char* key, const char* comment);
void RemoveTextKeyWithUndo(const char* database, const char* key);
void RemoveTextKeyFromAllDatabasesWithUndo(const char* key);
void RenameTextKeyWithUndo(const char* database, const char* oldKey, const char* newKey);
// The rename made as RenameTextKeyWithUndo makes it, its record handed back instead of added (for a step
// that holds more); empty, with nothing renamed, where that refuses.
Handle<UndoChangeTextDB> RenameTextKeyUnrecorded(const char* database, const char* oldKey, const char* newKey);
// A new order of "Default": line i of the result is the current line order[i].
// New folders, one per new line, when given; else every line keeps its folder.
void ReorderTextDatabaseWithUndo(const std::vector<int32_t>& order, const std::vector<std::string>* folders = nullptr);
} // namespace Tvr
