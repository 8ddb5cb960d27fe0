#pragma once
// What the inspector edits on an object: components added or removed, a component's or an action's
// reflected fields, and the object's info record (name, transform channels, flags).

#include "editor/undo/UndoManager.h"
#include "engine/core/Region.h"
#include "engine/scene/GameObjectRecord.h"

#include <string>
#include <vector>

struct FieldInstance;
struct StructDescription;

namespace Tvr
{
class DescribableObject;
class GameComponent;
class TextDatabase;
class GameObject;

// The saved form of each component of an object: a change of one component can alter another (a flipbook
// shows its frames through the object's picture), and what a component derives from an asset (a picture's
// size) is no field of its own. Put back, each component still held whose form has changed since is read
// back from its form; the others are left as they are.
class ComponentForms
{
public:
    // Every component of the object but the one left out.
    void Capture(const GameObject& object, const GameComponent* except = nullptr);
    void Restore() const;
    // The object holds the captured components (no others) in the captured forms.
    bool Matches(const GameObject& object) const;
    bool operator==(const ComponentForms& other) const;

private:
    struct Form
    {
        Handle<GameComponent> component;
        std::string bytes;
    };
    std::vector<Form> mForms;
};

class UndoChangeGameComponent : public UndoManager::Checkpoint
{
public:
    static constexpr uint32_t kTypeIdentifier = static_cast<uint32_t>(MakeTypeID("UGCP"));
    uint32_t GetTypeIdentifier() const override { return kTypeIdentifier; }

    static constexpr int32_t kAdded = 0;
    static constexpr int32_t kRemoved = 1;

    // The object's component at the index when there is one, else an empty component handle.
    void AddComponent(const Handle<GameObject>& object, int32_t index);
    void Undo() override;
    void Redo() override;

    int32_t mode = kAdded;

private:
    struct Entry
    {
        Handle<GameObject> object;
        int32_t index = 0;
        Handle<GameComponent> component;
        // An added component's processor may give the object bounds (an image its picture's size): undo
        // puts back the bounds from before the change, redo those it found.
        Region boundsBefore;
        Region boundsAtUndo;
        bool hasBoundsAtUndo = false;
        // The object's other components, which the added or removed one may have changed since.
        ComponentForms others;
    };
    void Insert();
    void Remove();

    std::vector<Entry> mEntries;
};

// The components of every object of a tree before and after a change that adds, removes or rewrites some of
// them (a tree saved as a snippet gains its links, one broken off loses them).
class UndoChangeTreeComponents : public UndoManager::Checkpoint
{
public:
    static constexpr uint32_t kTypeIdentifier = static_cast<uint32_t>(MakeTypeID("UTRC"));
    uint32_t GetTypeIdentifier() const override { return kTypeIdentifier; }

    void SetBefore(const Handle<GameObject>& root);
    // The objects themselves, without their descendants (a pass over a whole scene).
    void SetBeforeObjects(const std::vector<Handle<GameObject>>& objects);
    void SetAfter();
    // Every object holds the same components in the same forms after as before.
    bool ChangesNothing() const;
    void Undo() override;
    void Redo() override;

private:
    struct State
    {
        std::vector<Handle<GameComponent>> components;
        ComponentForms forms;
    };
    struct Entry
    {
        Handle<GameObject> object;
        State before;
        State after;
    };
    static State Capture(const GameObject& object);
    static void Apply(GameObject& object, const State& state);

    std::vector<Entry> mEntries;
};

class UndoChangeFields : public UndoManager::Checkpoint
{
public:
    static constexpr uint32_t kTypeIdentifier = static_cast<uint32_t>(MakeTypeID("UFLD"));
    uint32_t GetTypeIdentifier() const override { return kTypeIdentifier; }
    void Init() override;
    void Shutdown() override;

    // The target, the description its arrays follow, and the record's own copies of its fields before.
    void Setup(const Handle<DescribableObject>& target, const StructDescription* description,
               FieldInstance* fieldsBefore);
    // The key of its own that the change gives a new text box, in place of the shared new box key.
    void SetOwnKey(const std::string& key) { mOwnKey = key; }
    // Takes ownership of the array, freeing the one held.
    void SetAfter(FieldInstance* fields);
    // The fields after show what they did before, and the owner (when set) holds its components and
    // bounds as they were: a change refused whole. False while either array is missing.
    bool ChangesNothing() const;
    // The game object a component target belongs to, before the change: undo puts back its components' forms
    // and its bounds from then (an asset field's old picture comes back with its size), redo the bounds it found.
    void SetOwner(const Handle<GameObject>& owner);
    void Undo() override;
    void Redo() override;

private:
    void Free(FieldInstance*& fields);
    Handle<TextDatabase> KeyDatabase() const;
    // The key added in its place: the box's missing key itself, or the key of its own that a new box's typed
    // text went under.
    const std::string& AddedKey() const { return mOwnKey.empty() ? mMissingKey : mOwnKey; }

    Handle<DescribableObject> mTarget;
    // A text box's key whose text the current database did not give before the change (shown from further
    // down the fallback chain), and the key the change added: undo takes the added key out again and puts
    // the box's key back, redo puts the added key back before the fields.
    std::string mKeyDatabase;
    std::string mMissingKey;
    // Whether the database held the missing key at all (an empty new box key): then it was not added.
    bool mMissingKeyHeld = false;
    std::string mOwnKey;
    bool mKeyAdded = false;
    std::string mAddedText;
    Handle<GameObject> mOwner;
    ComponentForms mOwnerForms;
    Region mBoundsBefore;
    Region mBoundsAtUndo;
    bool mHasBoundsAtUndo = false;
    const StructDescription* mDescription = nullptr;
    FieldInstance* mFieldsBefore = nullptr;
    FieldInstance* mFieldsAfter = nullptr;
};

// An object's info with its own copy of the layer path and no name.
struct StoredObjectInfo
{
    ObjectInfo info;
    std::string layerPath;
    bool hasLayerPath = false;

    // The object's five transform channels exactly as it holds them (a literal kept as a double, the
    // scoping object of a bound one): info records carry floats, and the state before an edit comes back
    // exactly only from these.
    struct Channel
    {
        uint64_t variable = 0;
        double literal = 0.0;
        uint64_t scope = 0;
    };
    bool hasExact = false;
    Channel exact[5];

    void Store(const ObjectInfo& source);
    void StoreExact(GameObject& object);
    void Apply(const Handle<GameObject>& object) const;
};

class UndoChangeObjectInfo : public UndoManager::Checkpoint
{
public:
    static constexpr uint32_t kTypeIdentifier = static_cast<uint32_t>(MakeTypeID("UOBI"));
    uint32_t GetTypeIdentifier() const override { return kTypeIdentifier; }
    // Only name edits stay open for merging.
    bool CanMerge(int32_t field) const override { return field == 1; }
    void Undo() override;
    void Redo() override;

    Handle<GameObject> object;
    StoredObjectInfo infoBefore;
    StoredObjectInfo infoAfter;
    Handle<StringObject> nameBefore;
    Handle<StringObject> nameAfter;
};

// Decides whether an info change needs a new record, a merge into the current one, or nothing; false when
// nothing was recorded. The caller applies the info afterwards either way.
bool RecordObjectInfoChange(const ObjectInfo& info, const Handle<GameObject>& object);
// RecordObjectInfoChange, then UpdateObjectInfo.
void SetObjectInfoWithUndo(const Handle<GameObject>& object, const ObjectInfo& info);

/* Component edits recorded in the editor instance */

// An "added components" record in the current instance, already in its history when it has one: the caller
// appends one entry per component it adds afterwards.
Handle<UndoChangeGameComponent> CreateAddComponentCheckpoint(const char* title);

// A new component of the registered kind appended to each object, one "Add ..." record for all.
void AddComponentWithUndo(const std::vector<Handle<GameObject>>& objects, uint32_t typeIdentifier, const char* title);
// "Delete <name>": the component at the index leaves the object; false for an index outside the list.
bool DeleteComponentWithUndo(const Handle<GameObject>& object, int32_t index);
// Writes a component's edited fields back, recording or extending a mergeable field record.
void SetObjectComponentFieldsWithUndo(const Handle<GameObject>& object, int32_t index, FieldInstance* fields);
} // namespace Tvr
