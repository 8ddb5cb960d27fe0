#pragma once
// Variables and lists: records that name their database by source (and owner) and find it again each time
// they are applied, in the engine instance of their own pool.

#include "editor/undo/UndoManager.h"
#include "engine/data/ListDatabase.h"
#include "engine/data/VariableDatabase.h"

#include <functional>
#include <string>
#include <vector>

namespace Tvr
{
class GameObjectReference;
class UndoChangeTransform;
class TextAsset;
class VariableDatabase;

// Where a variable or list database lives: the number by which editor code names it.
enum VariableSource : int32_t
{
    kSourceScene = 0,
    kSourceProject = 1,
    kSourceSystem = 2,
    kSourceGameObject = 3,
    kSourceActionMonitor = 4,
    kSourceNetwork = 5,
};

// The variable database of the source in the pool's instance (source 3: the object of the current scene that
// the owner reference finds); empty when there is none.
Handle<VariableDatabase> FindVariableDatabase(int pool, int32_t source, const Handle<GameObjectReference>& owner);
// The list database of the source (source 3: the lists of the game object with that editor identifier).
Handle<ListDatabase> FindListDatabase(int pool, int32_t source, uint64_t owner);

class UndoChangeVariable : public UndoManager::Checkpoint
{
public:
    static constexpr uint32_t kTypeIdentifier = static_cast<uint32_t>(MakeTypeID("UVAR"));
    uint32_t GetTypeIdentifier() const override { return kTypeIdentifier; }

    static constexpr uint32_t kAdded = 0;
    static constexpr uint32_t kRemoved = 1;
    static constexpr uint32_t kValueChanged = 2;
    static constexpr uint32_t kNameChanged = 3;
    static constexpr uint32_t kReordered = 4;

    void Setup(uint64_t identifier, const char* name, double value, uint32_t changeKind, int32_t source,
               const Handle<GameObjectReference>& owner);
    void SetNewName(const char* text);
    // A removal keeps the database's display order, so that undo puts the variable back in its place.
    void KeepDisplayOrder(VariableDatabase& database);
    void SetupReorder(int32_t source, const Handle<GameObjectReference>& owner, const uint64_t* identifiersBefore,
                      const char* const* namesBefore, int countBefore, const uint64_t* identifiersAfter,
                      const char* const* namesAfter, int countAfter);
    void Undo() override;
    void Redo() override;

    uint64_t variableIdentifier = 0;
    uint32_t changeKind = kAdded;
    double value = 0.0;
    double valueAfter = 0.0;
    // A value change of a variable with a getter: the value its file held before, which undo puts back
    // after the value in effect.
    bool hasStoredBefore = false;
    double storedBefore = 0.0;
    // A value change of an object's built-in transform variable moves the object: its placement before and
    // after, put back exactly (through the setter and world terms it would round), with the stored values.
    Handle<UndoChangeTransform> placement;
    double storedAfter = 0.0;
    Handle<StringObject> name;
    Handle<StringObject> newName;
    int32_t source = kSourceScene;
    Handle<GameObjectReference> owner;
    // A removed variable that read and wrote through a getter and setter (a system variable, an object's
    // built-in one) reads through them again once its removal is undone.
    VariableDatabase::CustomGetter getter = nullptr;
    VariableDatabase::CustomSetter setter = nullptr;

private:
    void ApplyOrder(VariableDatabase& database, const std::vector<uint64_t>& identifiers,
                    const std::vector<Handle<StringObject>>& names) const;

    std::vector<uint64_t> mIdentifiersBefore;
    std::vector<uint64_t> mIdentifiersAfter;
    std::vector<Handle<StringObject>> mNamesBefore;
    std::vector<Handle<StringObject>> mNamesAfter;
};

class UndoChangeList : public UndoManager::Checkpoint
{
public:
    static constexpr uint32_t kTypeIdentifier = static_cast<uint32_t>(MakeTypeID("ULST"));
    uint32_t GetTypeIdentifier() const override { return kTypeIdentifier; }

    static constexpr int32_t kCreated = 0;
    static constexpr int32_t kRemoved = 1;
    static constexpr int32_t kChanged = 2;
    static constexpr int32_t kReordered = 3;

    void SetupCreate(uint64_t list, int32_t source, uint64_t owner);
    void SetupRemove(uint64_t list, int32_t source, uint64_t owner);
    void SetupChange(uint64_t list, int32_t source, uint64_t owner);
    void SetAfter();
    void SetupReorder(int32_t source, uint64_t owner, const uint64_t* identifiersBefore, const char* const* namesBefore,
                      int countBefore, const uint64_t* identifiersAfter, const char* const* namesAfter, int countAfter);
    void Undo() override;
    void Redo() override;

    int32_t changeKind = kCreated;
    uint64_t listIdentifier = 0;
    int32_t source = kSourceScene;
    uint64_t owner = 0;

private:
    // The whole list as the file holds it: a list is only ever restored from all of it.
    struct ListState
    {
        bool captured = false;
        std::vector<ListDatabase::Row> rows;
        Handle<StringObject> name;
        std::vector<Handle<StringObject>> columnNames;
        bool firstRowIsHeader = false;
        Handle<TextAsset> textAsset;
    };

    Handle<ListDatabase> Database() const;
    ListState Capture() const;
    void Apply(ListDatabase& database, const ListState& state) const;
    void ApplyOrder(ListDatabase& database, const std::vector<uint64_t>& identifiers,
                    const std::vector<Handle<StringObject>>& names) const;

    ListState mBefore;
    ListState mAfter;
    std::vector<uint64_t> mIdentifiersBefore;
    std::vector<uint64_t> mIdentifiersAfter;
    std::vector<Handle<StringObject>> mNamesBefore;
    std::vector<Handle<StringObject>> mNamesAfter;
};

/* Variable and list edits recorded in the editor instance */

uint64_t CreateVariableWithUndo(int32_t source, const Handle<GameObjectReference>& owner, const char* name);
void DeleteVariableWithUndo(int32_t source, const Handle<GameObjectReference>& owner, uint64_t identifier);
void SetVariableValueWithUndo(int32_t source, const Handle<GameObjectReference>& owner, uint64_t identifier,
                              double value);
void RenameVariableWithUndo(int32_t source, const Handle<GameObjectReference>& owner, uint64_t identifier,
                            const char* name);

// The list is filled (cells, header, file link) before its record is made, so that redo makes it whole.
uint64_t CreateListWithUndo(int32_t source, uint64_t owner, const char* name,
                            const std::function<void(ListDatabase&, uint64_t)>& fill = {});
void DeleteListWithUndo(int32_t source, uint64_t owner, uint64_t list);
// Any other change of a list's rows through the function, one record titled so.
template <class Change>
void ChangeListWithUndo(int32_t source, uint64_t owner, uint64_t list, const char* title, Change change);
// One cell's text; merges with the list's following text edits and renames.
void SetListItemTextWithUndo(int32_t source, uint64_t owner, uint64_t list, int row, int column, const char* text);
void RenameListWithUndo(int32_t source, uint64_t owner, uint64_t list, const char* name);
// Merges with the list's following text edits, renames and column names, like typing does.
void SetListColumnNamesWithUndo(int32_t source, uint64_t owner, uint64_t list, const char* const* names, int count);

// Opens a list change record (not yet added) for the edit about to be made, in the current instance.
Handle<UndoChangeList> BeginListChange(int32_t source, uint64_t owner, uint64_t list, const char* title);
// Completes and adds it.
void EndListChange(const Handle<UndoChangeList>& record);

template <class Change>
void ChangeListWithUndo(int32_t source, uint64_t owner, uint64_t list, const char* title, Change change)
{
    Handle<UndoChangeList> record = BeginListChange(source, owner, list, title);
    Handle<ListDatabase> database = FindListDatabase(record->GetPool(), source, owner);
    if (database.Valid())
    {
        change(*database);
    }
    EndListChange(record);
}
} // namespace Tvr
