/*
 * Records edits of variables and lists so that they can be undone and redone, and offers the
 * editing functions that make the edit and its record together. A record keeps identifiers, copied
 * texts and a source number instead of a database handle, and the lookup functions turn that
 * number into the live database each time Undo or Redo runs. An editing function resolves the
 * database, saves the old state, makes the edit, saves the new state where needed and hands the
 * record to the history. The old state has to be read before the edit, because the database no
 * longer holds it afterwards. Variable records restore single fields, while list records restore a
 * snapshot of the whole list.
 */
#include "editor/undo/UndoData.h"

#include "editor/undo/UndoObjects.h"
#include "editor/undo/UndoTransform.h"
#include "engine/app/AppRoot.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/EventManager.h"
#include "engine/data/VariableDatabase.h"
#include "engine/game/Project.h"
#include "engine/network/NetworkSync.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/scene/ProxyVariables.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

#include <cmath>

namespace Tvr
{
namespace
{
// Makes one string object in the pool per name, so the record does not depend on the caller's
// array after the call. A null array or a null entry becomes empty text, which keeps the result as
// long as the count and in step with the identifiers.
std::vector<Handle<StringObject>> CopyNames(const char* const* names, int count, int pool)
{
    std::vector<Handle<StringObject>> copies;
    // A negative count has to become 0 before the cast, since as size_t it would turn into a huge
    // number and reserve would throw. The loop below runs zero times for it.
    copies.reserve(static_cast<size_t>(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i)
    {
        copies.push_back(
            StringObject::CreateFromCString(names != nullptr && names[i] != nullptr ? names[i] : "", pool));
    }
    return copies;
}

// The pointers are borrowed from the string objects, so the result may be used only while the
// given handles keep those objects alive. An empty handle gives empty text, so positions still
// match those of the input.
std::vector<const char*> Texts(const std::vector<Handle<StringObject>>& names)
{
    std::vector<const char*> texts;
    texts.reserve(names.size());
    for (const Handle<StringObject>& name : names)
    {
        texts.push_back(name.Valid() ? name->CString() : "");
    }
    return texts;
}

// Copies of the cells: a later change of the list replaces its cells' text objects in place, so the record
// keeps texts of its own.
std::vector<ListDatabase::Row> CopyRows(const std::vector<ListDatabase::Row>& rows, int pool)
{
    // Copying the rows copies the handles of the texts, so at this point both sides share the text
    // objects. The loop then gives the copy new ones; cells without a text stay as they were
    // copied.
    std::vector<ListDatabase::Row> copies = rows;
    for (ListDatabase::Row& row : copies)
    {
        for (ListDatabase::ListItem& item : row)
        {
            if (item.mText.Valid())
            {
                item.mText = StringObject::CreateFromStdString(item.mText->GetStdString(), pool);
            }
        }
    }
    return copies;
}
} // namespace

// Any link missing on the way (root, project, scene, object, network) gives an empty handle
// instead of an error, so callers test the result with Valid() before use. The owner matters for
// kSourceGameObject alone.
Handle<VariableDatabase> FindVariableDatabase(int pool, int32_t source, const Handle<GameObjectReference>& owner)
{
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    if (!root.Valid())
    {
        return Handle<VariableDatabase>();
    }
    // The project may be missing here. Only the two cases that need it test it, so scene, object
    // and network variables can be found without a project.
    Handle<Project> project = root->GetProject();
    switch (source)
    {
    case kSourceScene:
    {
        Handle<Scene> scene = GetCurrentSceneOfPool(pool);
        return scene.Valid() ? scene->GetSceneVariables() : Handle<VariableDatabase>();
    }
    case kSourceProject:
        return project.Valid() ? project->GetProjectVariables() : Handle<VariableDatabase>();
    case kSourceSystem:
        return project.Valid() ? project->GetGlobalVariables() : Handle<VariableDatabase>();
    case kSourceGameObject:
    {
        Handle<Scene> scene = GetCurrentSceneOfPool(pool);
        Handle<GameObject> object = scene.Valid() ? scene->FindObjectByReference(owner) : Handle<GameObject>();
        return object.Valid() ? object->GetVariables() : Handle<VariableDatabase>();
    }
    case kSourceNetwork:
        return root->GetNetworkSync().Valid() ? root->GetNetworkSync()->GetVariables() : Handle<VariableDatabase>();
    default:
        // Numbers without a case end here, kSourceActionMonitor among them.
        return Handle<VariableDatabase>();
    }
}

// Follows the same pattern as the variable lookup, but the owner is a plain identifier instead of
// a reference. It is read for kSourceGameObject and ignored for the other sources.
Handle<ListDatabase> FindListDatabase(int pool, int32_t source, uint64_t owner)
{
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    if (!root.Valid())
    {
        return Handle<ListDatabase>();
    }
    switch (source)
    {
    case kSourceScene:
    {
        Handle<Scene> scene = GetCurrentSceneOfPool(pool);
        return scene.Valid() ? scene->GetListDatabase() : Handle<ListDatabase>();
    }
    case kSourceProject:
        return root->GetProject().Valid() ? root->GetProject()->GetProjectLists() : Handle<ListDatabase>();
    case kSourceGameObject:
    {
        Handle<GameObject> object = FindGameObjectByID(owner);
        return object.Valid() ? object->GetLists() : Handle<ListDatabase>();
    }
    case kSourceNetwork:
        return root->GetNetworkSync().Valid() ? root->GetNetworkSync()->GetLists() : Handle<ListDatabase>();
    default:
        return Handle<ListDatabase>();
    }
}

/* Variables */

void UndoChangeVariable::Setup(uint64_t identifier, const char* variableName, double variableValue, uint32_t kind,
                               int32_t variableSource, const Handle<GameObjectReference>& variableOwner)
{
    variableIdentifier = identifier;
    name = StringObject::CreateFromCString(variableName != nullptr ? variableName : "", GetPool());
    // The meaning depends on the kind: the starting value for kAdded, the stored value for
    // kRemoved, and the value in effect before the edit for kValueChanged.
    value = variableValue;
    changeKind = kind;
    source = variableSource;
    owner = variableOwner;
}

void UndoChangeVariable::SetNewName(const char* text)
{
    // May be called again on a record already in the history: a merged rename replaces the new
    // name here and leaves the old one in name untouched.
    newName = StringObject::CreateFromCString(text != nullptr ? text : "", GetPool());
}

// Has to run while the variable is still in the database, because both its place and the names are
// read from there. Earlier contents are cleared, so a second call replaces the order instead of
// adding to it.
void UndoChangeVariable::KeepDisplayOrder(VariableDatabase& database)
{
    mIdentifiersBefore.clear();
    mNamesBefore.clear();
    for (const VariableDatabase::OrderData& entry : database.GetDisplayOrder())
    {
        mIdentifiersBefore.push_back(entry.identifier);
        // An identifier of 0 marks a folder, whose name is in the entry itself; a variable's name
        // is looked up. A variable 7 named Speed followed by a folder Enemies is kept as
        // identifiers 7, 0 and names Speed, Enemies.
        const char* text = entry.identifier != 0 ? database.GetName(entry.identifier)
                                                 : (entry.folderName.Valid() ? entry.folderName->CString() : "");
        mNamesBefore.push_back(StringObject::CreateFromCString(text != nullptr ? text : "", GetPool()));
    }
}

// Leaves name unset. A caller whose reordering also drops a variable must set name,
// variableIdentifier and value itself, since Undo and Redo take a valid name as the sign of that.
// The arrays must hold at least as many entries as their counts say; a negative count is taken as
// 0.
void UndoChangeVariable::SetupReorder(int32_t variableSource, const Handle<GameObjectReference>& variableOwner,
                                      const uint64_t* identifiersBefore, const char* const* namesBefore,
                                      int countBefore, const uint64_t* identifiersAfter, const char* const* namesAfter,
                                      int countAfter)
{
    changeKind = kReordered;
    source = variableSource;
    owner = variableOwner;
    mIdentifiersBefore.assign(identifiersBefore, identifiersBefore + (countBefore > 0 ? countBefore : 0));
    mIdentifiersAfter.assign(identifiersAfter, identifiersAfter + (countAfter > 0 ? countAfter : 0));
    mNamesBefore = CopyNames(namesBefore, countBefore, GetPool());
    mNamesAfter = CopyNames(namesAfter, countAfter, GetPool());
}

void UndoChangeVariable::ApplyOrder(VariableDatabase& database, const std::vector<uint64_t>& identifiers,
                                    const std::vector<Handle<StringObject>>& names) const
{
    // Entry i of the texts belongs to entry i of the identifiers, so both vectors must have the
    // same length. The handles in names outlive the call, which keeps the borrowed pointers valid.
    const std::vector<const char*> texts = Texts(names);
    database.Reorder(identifiers.data(), texts.data(), static_cast<int>(identifiers.size()));
}

// Does nothing when the database cannot be found, for example because the owning object is not in
// the current scene.
void UndoChangeVariable::Redo()
{
    Handle<VariableDatabase> database = FindVariableDatabase(GetPool(), source, owner);
    if (!database.Valid())
    {
        return;
    }
    switch (changeKind)
    {
    case kAdded:
        // Uses the recorded identifier instead of letting the database choose one, so that later
        // records about this variable still find it.
        database->CreateExplicit(variableIdentifier, name.Valid() ? name->CString() : "", value);
        break;
    case kRemoved:
        database->Remove(variableIdentifier);
        break;
    case kValueChanged:
        // With a placement the transform record moves the object and just the stored value is
        // written. The break skips UpdateValue, which would send the value through the setter as
        // well.
        if (placement.Valid())
        {
            placement->Redo();
            database->SetStoredValue(variableIdentifier, storedAfter);
            break;
        }
        database->UpdateValue(variableIdentifier, valueAfter);
        break;
    case kNameChanged:
        database->UpdateName(variableIdentifier, newName.Valid() ? newName->CString() : "");
        break;
    case kReordered:
        ApplyOrder(*database, mIdentifiersAfter, mNamesAfter);
        // A valid name means that a variable was dropped along with the reordering. It is removed
        // here, and Undo creates it again from name and value.
        if (name.Valid())
        {
            database->Remove(variableIdentifier);
        }
        break;
    default:
        break;
    }
}

void UndoChangeVariable::Undo()
{
    Handle<VariableDatabase> database = FindVariableDatabase(GetPool(), source, owner);
    if (!database.Valid())
    {
        return;
    }
    switch (changeKind)
    {
    case kAdded:
        database->Remove(variableIdentifier);
        break;
    case kRemoved:
        // The same identifier, so that value references linked to it find it again, in its former place.
        database->CreateExplicit(variableIdentifier, name.Valid() ? name->CString() : "", value);
        // CreateExplicit receives just an identifier, a name and a value, so the accessors are
        // attached separately. The pair saved at deletion comes first; the built-in pair is used
        // when neither was saved.
        if (getter != nullptr || setter != nullptr)
        {
            database->SetCustomGetterSetter(variableIdentifier, getter, setter);
        }
        else if (source == 3 && GetProxyVariableName(variableIdentifier) != nullptr)
        {
            // An object's built-in transform variable reads and writes the object again.
            database->SetCustomGetterSetter(variableIdentifier, GetGameObjectProxyVariable, SetGameObjectProxyVariable);
        }
        // The saved order contains the variable's identifier, so it is applied once the variable
        // exists again. It is empty when KeepDisplayOrder was not called, and then the variable
        // stays where CreateExplicit put it.
        if (!mIdentifiersBefore.empty())
        {
            ApplyOrder(*database, mIdentifiersBefore, mNamesBefore);
        }
        break;
    case kValueChanged:
        if (placement.Valid())
        {
            // storedBefore is written here without asking hasStoredBefore, which is why the
            // recording code fills it in every case.
            placement->Undo();
            database->SetStoredValue(variableIdentifier, storedBefore);
            break;
        }
        database->UpdateValue(variableIdentifier, value);
        // The stored value goes in after the value in effect, so that it is what remains. If a
        // getter answered 5 while the file held 2, value is 5 and storedBefore is 2: UpdateValue
        // gets 5, then the stored value becomes 2.
        if (hasStoredBefore)
        {
            database->SetStoredValue(variableIdentifier, storedBefore);
        }
        break;
    case kNameChanged:
        database->UpdateName(variableIdentifier, name.Valid() ? name->CString() : "");
        break;
    case kReordered:
        // Creation comes before the ordering, the reverse of Redo, because the earlier order may
        // list the dropped variable.
        if (name.Valid())
        {
            database->CreateExplicit(variableIdentifier, name->CString(), value);
        }
        ApplyOrder(*database, mIdentifiersBefore, mNamesBefore);
        break;
    default:
        break;
    }
}

/* Lists */

Handle<ListDatabase> UndoChangeList::Database() const
{
    return FindListDatabase(GetPool(), source, owner);
}

// Call it after the list has been created and filled, because the snapshot is taken here. The
// identifier, source and owner must be set before Capture, which finds the list through them.
void UndoChangeList::SetupCreate(uint64_t list, int32_t listSource, uint64_t listOwner)
{
    changeKind = kCreated;
    listIdentifier = list;
    source = listSource;
    owner = listOwner;
    // Everything it was made with (a name, cells and a file link for a list made from a file) comes back on
    // redo too.
    mAfter = Capture();
}

// Takes copies of the cells, name and column names, while the text asset is shared by handle. If
// the database or the list is missing, captured stays false and Apply later ignores the state.
UndoChangeList::ListState UndoChangeList::Capture() const
{
    ListState state;
    Handle<ListDatabase> database = Database();
    const ListDatabase::List* list = database.Valid() ? database->GetList(listIdentifier) : nullptr;
    if (list == nullptr)
    {
        return state;
    }
    state.captured = true;
    state.rows = CopyRows(list->mRows, GetPool());
    // A missing name is stored as empty text, so a captured state has a valid name handle, which
    // Apply uses without a test. The column names below follow the same rule.
    state.name = StringObject::CreateFromStdString(list->mName.Valid() ? list->mName->GetStdString() : "", GetPool());
    for (const Handle<StringObject>& column : list->mColumnNames)
    {
        state.columnNames.push_back(
            StringObject::CreateFromStdString(column.Valid() ? column->GetStdString() : "", GetPool()));
    }
    state.firstRowIsHeader = list->mFirstRowIsHeader;
    state.textAsset = list->mTextAsset;
    return state;
}

// Has to run before the list is deleted, since both the snapshot and the display order are read
// from the live database.
void UndoChangeList::SetupRemove(uint64_t list, int32_t listSource, uint64_t listOwner)
{
    changeKind = kRemoved;
    listIdentifier = list;
    source = listSource;
    owner = listOwner;
    mBefore = Capture();
    // The display order too, so that undo puts the list back in its place rather than at the end.
    Handle<ListDatabase> database = Database();
    // If the list is not there, the saved order stays empty and Undo skips the ordering.
    if (database.Valid() && database->GetList(list) != nullptr)
    {
        for (const ListDatabase::OrderData& entry : database->GetDisplayOrder())
        {
            mIdentifiersBefore.push_back(entry.mIdentifier);
            // Folders, with identifier 0, keep a copy of their name, and lists get an empty
            // handle. A list 5 followed by a folder Loot is saved as identifiers 5, 0 and names
            // empty, Loot; ApplyOrder then passes a null pointer and Loot.
            mNamesBefore.push_back(entry.mIdentifier == 0 && entry.mName.Valid()
                                       ? StringObject::CreateFromStdString(entry.mName->GetStdString(), GetPool())
                                       : Handle<StringObject>());
        }
    }
}

// Call it before the edit, and SetAfter once the edit is made. Until then the later state is not
// captured and Redo changes nothing.
void UndoChangeList::SetupChange(uint64_t list, int32_t listSource, uint64_t listOwner)
{
    changeKind = kChanged;
    listIdentifier = list;
    source = listSource;
    owner = listOwner;
    mBefore = Capture();
}

void UndoChangeList::SetAfter()
{
    // Replaces the later state as a whole and leaves the earlier one alone. Repeated calls
    // therefore stretch one record over several edits, which is how merging works.
    mAfter = Capture();
}

void UndoChangeList::SetupReorder(int32_t listSource, uint64_t listOwner, const uint64_t* identifiersBefore,
                                  const char* const* namesBefore, int countBefore, const uint64_t* identifiersAfter,
                                  const char* const* namesAfter, int countAfter)
{
    changeKind = kReordered;
    source = listSource;
    owner = listOwner;
    mIdentifiersBefore.assign(identifiersBefore, identifiersBefore + (countBefore > 0 ? countBefore : 0));
    mIdentifiersAfter.assign(identifiersAfter, identifiersAfter + (countAfter > 0 ? countAfter : 0));
    mNamesBefore = CopyNames(namesBefore, countBefore, GetPool());
    mNamesAfter = CopyNames(namesAfter, countAfter, GetPool());
}

// Overwrites a list that exists and never creates one, so after a deletion CreateListWithID has to
// come first. A state that was not captured leaves the list as it is.
void UndoChangeList::Apply(ListDatabase& database, const ListState& state) const
{
    ListDatabase::List* list = database.GetList(listIdentifier);
    if (!state.captured || list == nullptr)
    {
        return;
    }
    // The list gets copies, so that its later edits never reach the record's texts.
    list->mColumnNames.clear();
    for (const Handle<StringObject>& column : state.columnNames)
    {
        list->mColumnNames.push_back(StringObject::CreateFromStdString(column->GetStdString(), database.GetPool()));
    }
    // Cleared together with the column names, so that no strings belonging to the replaced names
    // stay behind.
    list->mColumnNameStrings.clear();
    list->mFirstRowIsHeader = state.firstRowIsHeader;
    // Compares the asset objects themselves. If the list is already linked to the recorded one,
    // the link and its event receiver are left alone.
    if (list->mTextAsset.Get() != state.textAsset.Get())
    {
        Handle<AppRoot> root = AppRoot::GetInstance(database.GetPool());
        // The old receiver is unsubscribed before its handle is dropped, because the list has
        // nothing to name it by afterwards.
        if (list->mTextUpdateReceiver.Valid() && root.Valid() && root->GetEventManager().Valid())
        {
            root->GetEventManager()->Unsubscribe(
                HandleCast<ListDatabase::TextUpdatedEventReceiver, EventManager::EventReceiver>(
                    list->mTextUpdateReceiver));
        }
        list->mTextUpdateReceiver = Handle<ListDatabase::TextUpdatedEventReceiver>();
        list->mTextAsset = Handle<TextAsset>();
        // A recorded state without an asset leaves the list unlinked. Linking happens before
        // SetRows below, so the recorded cells are the last to be written.
        if (state.textAsset.Valid())
        {
            database.LinkToAsset(listIdentifier,
                                 source == kSourceGameObject ? FindGameObjectByID(owner) : Handle<GameObject>(),
                                 state.textAsset);
        }
    }
    database.SetListName(listIdentifier, state.name->CString());
    // Last, so that the observers are told once everything is in place.
    database.SetRows(listIdentifier, CopyRows(state.rows, GetPool()));
}

void UndoChangeList::ApplyOrder(ListDatabase& database, const std::vector<uint64_t>& identifiers,
                                const std::vector<Handle<StringObject>>& names) const
{
    // The loop indexes identifiers by the positions of names, so the two must run in parallel. A
    // folder without a name keeps the empty text from Texts.
    std::vector<const char*> texts = Texts(names);
    // A list's own entry without a stored name keeps its name (the removal's order names only folders).
    for (size_t i = 0; i < names.size(); ++i)
    {
        if (identifiers[i] != 0 && !names[i].Valid())
        {
            texts[i] = nullptr;
        }
    }
    database.Reorder(identifiers.data(), texts.data(), static_cast<int>(identifiers.size()));
}

void UndoChangeList::Redo()
{
    Handle<ListDatabase> database = Database();
    if (!database.Valid())
    {
        return;
    }
    switch (changeKind)
    {
    case kCreated:
        // The list has to exist under its old identifier before Apply can fill it with the name,
        // cells and link it was created with.
        database->CreateListWithID(listIdentifier);
        Apply(*database, mAfter);
        break;
    case kRemoved:
        database->DeleteList(listIdentifier);
        break;
    case kChanged:
        Apply(*database, mAfter);
        break;
    case kReordered:
        ApplyOrder(*database, mIdentifiersAfter, mNamesAfter);
        break;
    default:
        break;
    }
}

void UndoChangeList::Undo()
{
    Handle<ListDatabase> database = Database();
    if (!database.Valid())
    {
        return;
    }
    switch (changeKind)
    {
    case kCreated:
        database->DeleteList(listIdentifier);
        break;
    case kRemoved:
        // Each step needs the one before it: Apply needs the list to exist, and the order refers
        // to the list's identifier.
        database->CreateListWithID(listIdentifier);
        Apply(*database, mBefore);
        if (!mIdentifiersBefore.empty())
        {
            ApplyOrder(*database, mIdentifiersBefore, mNamesBefore);
        }
        break;
    case kChanged:
        Apply(*database, mBefore);
        break;
    case kReordered:
        ApplyOrder(*database, mIdentifiersBefore, mNamesBefore);
        break;
    default:
        break;
    }
}

/* Recorded edits */

uint64_t CreateVariableWithUndo(int32_t source, const Handle<GameObjectReference>& owner, const char* name)
{
    Handle<VariableDatabase> database = FindVariableDatabase(GetCurrentInstancePool(), source, owner);
    if (!database.Valid())
    {
        // 0 tells the caller that no variable was created; no record is made either.
        return 0;
    }
    const uint64_t identifier = database->Create(name, 0.0);
    Handle<UndoChangeVariable> record = CreateCheckpoint<UndoChangeVariable>("Add Variable", GetCurrentInstancePool());
    // The name is read back from the database instead of taken from the argument, so that redo
    // uses the one the variable really has.
    record->Setup(identifier, database->GetName(identifier), 0.0, UndoChangeVariable::kAdded, source,
                  database->GetOwner());
    AddToRecordingHistory(record);
    return identifier;
}

void DeleteVariableWithUndo(int32_t source, const Handle<GameObjectReference>& owner, uint64_t identifier)
{
    Handle<VariableDatabase> database = FindVariableDatabase(GetCurrentInstancePool(), source, owner);
    if (!database.Valid() || !database->Exists(identifier))
    {
        return;
    }
    Handle<UndoChangeVariable> record =
        CreateCheckpoint<UndoChangeVariable>("Delete Variable", GetCurrentInstancePool());
    // The value its file holds, not the one in effect, which a getter may answer instead.
    record->Setup(identifier, database->GetName(identifier), database->GetStoredValue(identifier),
                  UndoChangeVariable::kRemoved, source, owner);
    // The order and the accessors must be read before Remove, while the variable is still in the
    // database.
    record->KeepDisplayOrder(*database);
    database->GetCustomGetterSetter(identifier, record->getter, record->setter);
    database->Remove(identifier);
    AddToRecordingHistory(record);
}

void SetVariableValueWithUndo(int32_t source, const Handle<GameObjectReference>& owner, uint64_t identifier,
                              double value)
{
    Handle<VariableDatabase> database = FindVariableDatabase(GetCurrentInstancePool(), source, owner);
    if (!database.Valid() || !database->Exists(identifier))
    {
        return;
    }
    const double old = database->Get(identifier);
    // A difference below 0.00001, compared as floats, is written but gets no undo step. Going from
    // 1.0 to 1.000001 leaves no record, while going from 1.0 to 1.001 does.
    if (std::fabs(static_cast<float>(value) - static_cast<float>(old)) < 1e-5f)
    {
        database->UpdateValue(identifier, value);
        return;
    }
    Handle<UndoChangeVariable> record = CreateCheckpoint<UndoChangeVariable>("Change Value", GetCurrentInstancePool());
    record->Setup(identifier, database->GetName(identifier), old, UndoChangeVariable::kValueChanged, source, owner);
    record->valueAfter = value;
    // True when a getter answers something other than the stored value. The stored value itself is
    // kept regardless of the flag, because undoing a placement uses it.
    record->hasStoredBefore = database->GetStoredValue(identifier) != old;
    record->storedBefore = database->GetStoredValue(identifier);
    // The object an own built-in transform variable moves.
    const Handle<GameObject> moved =
        source == 3 && GetProxyVariableName(identifier) != nullptr && owner.Valid()
            ? SceneManager::FindCurrentSceneObject(GetCurrentInstancePool(), owner->GetValue())
            : Handle<GameObject>();
    TransformState before;
    // Has to come before UpdateValue, which moves the object when the variable is a built-in
    // transform one. The result is used only if there is such an object.
    UndoChangeTransform::CaptureTransform(before, moved);
    database->UpdateValue(identifier, value);
    if (moved.Valid())
    {
        TransformState after;
        UndoChangeTransform::CaptureTransform(after, moved);
        Handle<UndoChangeTransform> placement =
            CreateCheckpoint<UndoChangeTransform>("Change Value", GetCurrentInstancePool());
        placement->AddEntry(before, after, moved);
        // The transform record hangs on the variable record and is not added to the history
        // itself, so the move and the value are undone as one step.
        record->placement = placement;
        record->storedAfter = database->GetStoredValue(identifier);
    }
    AddToRecordingHistory(record);
}

void RenameVariableWithUndo(int32_t source, const Handle<GameObjectReference>& owner, uint64_t identifier,
                            const char* name)
{
    Handle<VariableDatabase> database = FindVariableDatabase(GetCurrentInstancePool(), source, owner);
    if (!database.Valid() || !database->Exists(identifier) || name == nullptr)
    {
        return;
    }
    // Without a manager to record into, the variable is still renamed below, just without a
    // record.
    Handle<UndoManager> manager = GetRecordingUndoManager();
    if (manager.Valid())
    {
        Handle<UndoChangeVariable> merged = manager->FindMergeable<UndoChangeVariable>(
            identifier, static_cast<int32_t>(UndoChangeVariable::kNameChanged));
        // A rename of the same variable that can still be merged just gets the newer name.
        // Renaming Speed to Fast and then to Faster leaves one record: undo gives Speed, redo
        // gives Faster.
        if (merged.Valid())
        {
            merged->SetNewName(name);
        }
        else
        {
            Handle<UndoChangeVariable> record =
                CreateCheckpoint<UndoChangeVariable>("Rename Variable", GetCurrentInstancePool());
            // The old name is read here, so UpdateName has to stay after this block.
            record->Setup(identifier, database->GetName(identifier), database->Get(identifier),
                          UndoChangeVariable::kNameChanged, source, owner);
            record->SetNewName(name);
            manager->AddMergeableCheckpoint(record, identifier, static_cast<int32_t>(UndoChangeVariable::kNameChanged));
        }
    }
    database->UpdateName(identifier, name);
}

uint64_t CreateListWithUndo(int32_t source, uint64_t owner, const char* name,
                            const std::function<void(ListDatabase&, uint64_t)>& fill)
{
    Handle<ListDatabase> database = FindListDatabase(GetCurrentInstancePool(), source, owner);
    if (!database.Valid())
    {
        return 0;
    }
    const uint64_t list = database->CreateList();
    if (name != nullptr)
    {
        database->SetListName(list, name);
    }
    // The function is empty by default, and calling an empty std::function would throw.
    if (fill)
    {
        fill(*database, list);
    }
    Handle<UndoChangeList> record = CreateCheckpoint<UndoChangeList>("Create list", GetCurrentInstancePool());
    record->SetupCreate(list, source, owner);
    AddToRecordingHistory(record);
    return list;
}

void DeleteListWithUndo(int32_t source, uint64_t owner, uint64_t list)
{
    Handle<ListDatabase> database = FindListDatabase(GetCurrentInstancePool(), source, owner);
    if (!database.Valid())
    {
        return;
    }
    Handle<UndoChangeList> record = CreateCheckpoint<UndoChangeList>("Remove list", GetCurrentInstancePool());
    // The snapshot comes before DeleteList, as the record could not find the list afterwards.
    record->SetupRemove(list, source, owner);
    database->DeleteList(list);
    AddToRecordingHistory(record);
}

// The returned record already holds the earlier state, so the edit must follow this call. Without
// a later EndListChange the edit never reaches the history.
Handle<UndoChangeList> BeginListChange(int32_t source, uint64_t owner, uint64_t list, const char* title)
{
    Handle<UndoChangeList> record = CreateCheckpoint<UndoChangeList>(title, GetCurrentInstancePool());
    record->SetupChange(list, source, owner);
    return record;
}

void EndListChange(const Handle<UndoChangeList>& record)
{
    if (!record.Valid())
    {
        return;
    }
    record->SetAfter();
    AddToRecordingHistory(record);
}

namespace
{
// Text edits and renames of one list merge into one record, whichever came first.
template <class Change>
void MergingListChange(int32_t source, uint64_t owner, uint64_t list, const char* title, Change change)
{
    Handle<ListDatabase> database = FindListDatabase(GetCurrentInstancePool(), source, owner);
    if (!database.Valid())
    {
        return;
    }
    Handle<UndoManager> manager = GetRecordingUndoManager();
    // Looks for a record by list and change kind, not by title. A rename that follows a text edit
    // therefore joins it, and the record keeps the title Set list entry.
    Handle<UndoChangeList> merged = manager.Valid()
                                        ? manager->FindMergeable<UndoChangeList>(list, UndoChangeList::kChanged)
                                        : Handle<UndoChangeList>();
    if (merged.Valid())
    {
        // The merged record already holds the state from before its first edit, so only the later
        // state is taken again. Typing a, ab and abc into a cell leaves one step that goes back to
        // the text before a.
        change(*database);
        merged->SetAfter();
        return;
    }
    Handle<UndoChangeList> record = CreateCheckpoint<UndoChangeList>(title, GetCurrentInstancePool());
    record->SetupChange(list, source, owner);
    change(*database);
    record->SetAfter();
    // Without a manager the change has still been made, and the record is simply dropped.
    if (manager.Valid())
    {
        manager->AddMergeableCheckpoint(record, list, UndoChangeList::kChanged);
    }
}
} // namespace

void SetListItemTextWithUndo(int32_t source, uint64_t owner, uint64_t list, int row, int column, const char* text)
{
    // The function captures its arguments by reference, which works because MergingListChange
    // calls it before returning and does not keep it.
    MergingListChange(source, owner, list, "Set list entry",
                      [&](ListDatabase& database)
                      {
                          ListDatabase::ListItem item;
                          item.mKind = static_cast<uint32_t>(ListDatabase::ItemKind::String);
                          // A null text is stored as empty text, and the cell becomes a string
                          // whatever kind it had before.
                          item.mText = StringObject::CreateFromCString(text != nullptr ? text : "", database.GetPool());
                          database.Set(list, item, row, column);
                      });
}

void RenameListWithUndo(int32_t source, uint64_t owner, uint64_t list, const char* name)
{
    // Shares its merge key with cell text and column name edits, so alternating between them on
    // one list can still end up as a single undo step.
    MergingListChange(source, owner, list, "Rename list",
                      [&](ListDatabase& database) { database.SetListName(list, name != nullptr ? name : ""); });
}

void SetListColumnNamesWithUndo(int32_t source, uint64_t owner, uint64_t list, const char* const* names, int count)
{
    MergingListChange(source, owner, list, "Rename list column",
                      [&](ListDatabase& database) { database.SetColumnNameList(list, names, count); });
}
} // namespace Tvr
