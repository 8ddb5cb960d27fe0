/*
 * Records edits of game objects that concern their components, their reflected fields or their
 * object info, and performs the recorded versions of those edits. The records share one pattern:
 * the state before is captured ahead of the change, the state after is read back or passed in, and
 * Undo and Redo write one or the other. What fields and indices do not express is covered by
 * ComponentForms, which holds components as serialized bytes, and by saved copies of the object's
 * bounds. Field and info edits look for a mergeable record first, so a run of small changes can
 * end as one step that keeps its first before state. A text box edit may also add a key to a text
 * database, and its record then removes and re-adds that key with the fields.
 */
#include "editor/undo/UndoComponents.h"

#include "engine/app/AppRoot.h"
#include "engine/components/TextComponent.h"
#include "engine/core/Archive.h"
#include "engine/core/DescribableObject.h"
#include "engine/core/EventManager.h"
#include "engine/core/Fields.h"
#include "engine/core/ObjectTracker.h"
#include "engine/data/TextDatabase.h"
#include "engine/data/TextDatabaseManager.h"
#include "engine/data/TextKeyChangedEvent.h"
#include "engine/data/ValueReference.h"
#include "engine/data/VariableScopes.h"
#include "engine/scene/GameComponent.h"
#include "engine/scene/GameObject.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace Tvr
{
/* Components' saved forms */

namespace
{
// The saved form doubles as a fingerprint: Matches and Restore encode a component again and
// compare bytes to learn whether it changed. The buffer handed out by the archive is freed here,
// and no buffer gives an empty string. The length is passed along because the bytes may contain
// zeros.
std::string EncodeComponent(const GameComponent& component)
{
    Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(component.GetPool()));
    component.Serialize(archive, -1, false);
    unsigned char* buffer = nullptr;
    size_t length = 0;
    archive->EncodeBuffer(&buffer, length);
    std::string bytes(reinterpret_cast<const char*>(buffer), buffer != nullptr ? length : 0);
    delete[] buffer;
    return bytes;
}
} // namespace

// Holds the component's handle next to its bytes, so Restore writes into the same component
// wherever it stands in the list by then. The exception is for a component that is itself being
// added or removed, which its record handles separately.
void ComponentForms::Capture(const GameObject& object, const GameComponent* except)
{
    mForms.clear();
    for (const Handle<GameComponent>& component : object.GetComponentList())
    {
        if (component.Valid() && component.Get() != except)
        {
            mForms.push_back(Form{component, EncodeComponent(*component)});
        }
    }
}

bool ComponentForms::Matches(const GameObject& object) const
{
    size_t count = 0;
    for (const Handle<GameComponent>& component : object.GetComponentList())
    {
        count += component.Valid() ? 1 : 0;
    }
    // Counts the components of the object in full, so forms captured with an exception do not
    // match an object that still holds the excepted component.
    if (count != mForms.size())
    {
        return false;
    }
    for (const Form& form : mForms)
    {
        if (form.component.Get() == nullptr || EncodeComponent(*form.component) != form.bytes)
        {
            return false;
        }
    }
    return true;
}

// Order matters: the same components with the same bytes in another order are unequal. Passing
// both ends lets std::equal handle lists of different length.
bool ComponentForms::operator==(const ComponentForms& other) const
{
    return std::equal(mForms.begin(), mForms.end(), other.mForms.begin(), other.mForms.end(),
                      [](const Form& a, const Form& b)
                      { return a.component.Get() == b.component.Get() && a.bytes == b.bytes; });
}

void ComponentForms::Restore() const
{
    for (const Form& form : mForms)
    {
        // A component whose bytes are already right is left alone, so Deserialize runs only where
        // something changed. Empty bytes mean that nothing was encoded and there is nothing to go
        // back to.
        if (form.component.Get() == nullptr || form.bytes.empty() || EncodeComponent(*form.component) == form.bytes)
        {
            continue;
        }
        // The archive takes the copy over.
        auto* data = new unsigned char[form.bytes.size()];
        std::memcpy(data, form.bytes.data(), form.bytes.size());
        Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(form.component->GetPool()));
        archive->DecodeBuffer(data, form.bytes.size());
        // The component was serialized under parent -1, so its entry is the first child of -1. A
        // negative result means the archive has no entry, and the component stays as it is.
        const int entry = archive->GetChildID(-1, 0);
        if (entry >= 0)
        {
            form.component->Deserialize(archive, entry);
        }
    }
}

/* Components added and removed */

void UndoChangeGameComponent::AddComponent(const Handle<GameObject>& object, int32_t index)
{
    Handle<GameComponent> component;
    if (object.Valid() && index >= 0 && index < static_cast<int32_t>(object->GetComponentList().size()))
    {
        component = object->GetComponentList()[static_cast<size_t>(index)];
    }
    // The component has to stand in the list at this index when the entry is made: after an add,
    // before a removal. An index outside the list still gives an entry, but one without a
    // component, which Insert skips.
    Entry entry{object, index, component};
    if (object.Valid())
    {
        entry.boundsBefore = object->GetBounds();
        // The component itself is left out, since it comes and goes as a whole; only its
        // neighbours need their contents restored.
        entry.others.Capture(*object, component.Get());
    }
    mEntries.push_back(entry);
}

void UndoChangeGameComponent::Insert()
{
    // Last to first, so that entries recorded from the highest index down land at valid positions.
    for (auto it = mEntries.rbegin(); it != mEntries.rend(); ++it)
    {
        if (it->object.Get() == nullptr || it->component.Get() == nullptr)
        {
            continue;
        }
        // An index past the end (only edits outside the history can cause one) appends.
        it->object->InsertComponent(it->component, it->index);
    }
}

// Runs in recorded order, the reverse of Insert. With A B C D and entries for 3 and then 1, D and
// B are taken out, leaving A C; Insert then puts B at 1 and D at 3, which gives A B C D again.
void UndoChangeGameComponent::Remove()
{
    for (const Entry& entry : mEntries)
    {
        if (entry.object.Get() == nullptr)
        {
            continue;
        }
        const GameObject::ComponentList& list = entry.object->GetComponentList();
        if (entry.index < 0 || entry.index >= static_cast<int32_t>(list.size()))
        {
            continue;
        }
        // A handle of its own, because list refers to the object's live list and the slot changes
        // during the removal.
        const Handle<GameComponent> component = list[static_cast<size_t>(entry.index)];
        entry.object->RemoveComponent(component);
    }
}

void UndoChangeGameComponent::Undo()
{
    if (mode == kAdded)
    {
        Remove();
    }
    else
    {
        Insert();
    }
    // Every later step is undone by now: what the bounds and the other components gained since came from
    // the component added or taken away.
    for (Entry& entry : mEntries)
    {
        if (entry.object.Get() != nullptr)
        {
            // Read before the two calls below replace the bounds, so that Redo can bring them
            // back. The earlier bounds are set after the forms, so they stand even if restoring a
            // component changes them.
            entry.boundsAtUndo = entry.object->GetBounds();
            entry.hasBoundsAtUndo = true;
            entry.others.Restore();
            entry.object->SetBounds(entry.boundsBefore);
        }
    }
}

void UndoChangeGameComponent::Redo()
{
    if (mode == kAdded)
    {
        Insert();
    }
    else
    {
        Remove();
    }
    for (const Entry& entry : mEntries)
    {
        // Bounds are put back only once an undo has saved some; until then the object keeps its
        // own.
        if (entry.object.Get() != nullptr && entry.hasBoundsAtUndo)
        {
            entry.object->SetBounds(entry.boundsAtUndo);
        }
    }
}

/* The components of a tree */

UndoChangeTreeComponents::State UndoChangeTreeComponents::Capture(const GameObject& object)
{
    // The component list says which components belong to the object, and the forms say what they
    // contained; Apply needs both.
    State state;
    for (const Handle<GameComponent>& component : object.GetComponentList())
    {
        if (component.Valid())
        {
            state.components.push_back(component);
        }
    }
    state.forms.Capture(object);
    return state;
}

// Call this before the edit and SetAfter once it is done. The set of objects is fixed here: an
// object that joins the tree in between gets no entry. Until SetAfter runs the after states are
// empty, and a Redo would remove the components of these objects.
void UndoChangeTreeComponents::SetBefore(const Handle<GameObject>& root)
{
    mEntries.clear();
    VisitSubtree(root,
                 [this](const Handle<GameObject>& object)
                 {
                     mEntries.push_back(Entry{object, Capture(*object), State()});
                     return true;
                 });
}

// The same for a given list of objects, whose children are not visited; invalid handles get no
// entry.
void UndoChangeTreeComponents::SetBeforeObjects(const std::vector<Handle<GameObject>>& objects)
{
    mEntries.clear();
    for (const Handle<GameObject>& object : objects)
    {
        if (object.Valid())
        {
            mEntries.push_back(Entry{object, Capture(*object), State()});
        }
    }
}

void UndoChangeTreeComponents::SetAfter()
{
    for (Entry& entry : mEntries)
    {
        if (entry.object.Get() != nullptr)
        {
            entry.after = Capture(*entry.object);
        }
    }
}

namespace
{
// Compares by identity, so a different component with equal contents does not count as held.
template <class List> bool Holds(const List& list, const Handle<GameComponent>& component)
{
    return std::any_of(list.begin(), list.end(),
                       [&component](const Handle<GameComponent>& held) { return held.Get() == component.Get(); });
}
} // namespace

// Equal counts, and each component after also present before, mean the same components. The forms
// then decide whether one of them changed its contents.
bool UndoChangeTreeComponents::ChangesNothing() const
{
    return std::all_of(mEntries.begin(), mEntries.end(),
                       [](const Entry& entry)
                       {
                           return entry.before.components.size() == entry.after.components.size() &&
                                  std::all_of(entry.after.components.begin(), entry.after.components.end(),
                                              [&entry](const Handle<GameComponent>& component)
                                              { return Holds(entry.before.components, component); }) &&
                                  entry.before.forms == entry.after.forms;
                       });
}

void UndoChangeTreeComponents::Apply(GameObject& object, const State& state)
{
    // A copy, because RemoveComponent changes the object's list while the loop runs.
    const GameObject::ComponentList current = object.GetComponentList();
    for (const Handle<GameComponent>& component : current)
    {
        if (component.Valid() && !Holds(state.components, component))
        {
            object.RemoveComponent(component);
        }
    }
    // Foreign components are gone by now, and insertion goes upwards, so the components before
    // position i already stand there. To reach A B C from A X C, X is removed first, and B then
    // goes in at 1.
    for (size_t i = 0; i < state.components.size(); ++i)
    {
        if (!Holds(object.GetComponentList(), state.components[i]))
        {
            object.InsertComponent(state.components[i], static_cast<int>(i));
        }
    }
    // Comes last, when the components of the state are back in the object.
    state.forms.Restore();
}

void UndoChangeTreeComponents::Undo()
{
    for (const Entry& entry : mEntries)
    {
        if (entry.object.Get() != nullptr)
        {
            Apply(*entry.object, entry.before);
        }
    }
}

void UndoChangeTreeComponents::Redo()
{
    for (const Entry& entry : mEntries)
    {
        if (entry.object.Get() != nullptr)
        {
            Apply(*entry.object, entry.after);
        }
    }
}

/* Reflected fields */

namespace
{
// A text box's bounds follow its size. The text pass sizes bounds from the box only in the frame after a
// size change, so a size set once this frame's text pass has run (the Inspector's edit, its undo) would leave
// the old bounds standing: cleared bounds are sized from the box whenever the pass comes.
void FitTextBoundsToBox(const Handle<GameObject>& object, const Handle<DescribableObject>& target)
{
    if (!object.Valid() || !target.Valid() || target->GetTypeIdentifier() != TextComponent::kTypeIdentifier)
    {
        return;
    }
    // The type identifier checked above is what makes this cast valid.
    const TextComponent& text = static_cast<const TextComponent&>(*target);
    const Region& bounds = object->GetBounds();
    if (bounds.GetPointCount() >= 3)
    {
        const Vector2 p0 = bounds.GetPoints()[0];
        const Vector2 p2 = bounds.GetPoints()[2];
        const float padding = text.GetPadding() * 2.0f;
        const Vector2 box = text.GetTextBoxSize();
        // Points 0 and 2 are opposite corners, and the bounds lie inside the box by the padding on
        // both sides. With a box 200 wide and a padding of 10, corners 180 apart fit, since 180 +
        // 20 - 200 is 0. If the box grows to 260, the difference is 60 and the bounds are cleared.
        // Less than half a unit counts as fitting.
        if (std::fabs(p2.x - p0.x + padding - box.x) < 0.5f && std::fabs(p2.y - p0.y + padding - box.y) < 0.5f)
        {
            return;
        }
    }
    object->SetBounds(Region());
}
} // namespace

void UndoChangeFields::Init()
{
    Checkpoint::Init();
    mFieldsBefore = nullptr;
    mFieldsAfter = nullptr;
    mDescription = nullptr;
}

// The description tells how the array is laid out, so it must still be the one the array was made
// with. Clearing the pointer makes a second call harmless.
void UndoChangeFields::Free(FieldInstance*& fields)
{
    if (fields != nullptr && mDescription != nullptr)
    {
        FreeDuplicatedFields(fields, *mDescription);
    }
    fields = nullptr;
}

void UndoChangeFields::Shutdown()
{
    Free(mFieldsBefore);
    Free(mFieldsAfter);
}

// Takes over the before array, which must be a duplicate that FreeDuplicatedFields can release.
// The old arrays are freed first, while mDescription is still theirs. The key members are reset
// too, so SetOwnKey has to come after this call.
void UndoChangeFields::Setup(const Handle<DescribableObject>& target, const StructDescription* description,
                             FieldInstance* fieldsBefore)
{
    Free(mFieldsBefore);
    Free(mFieldsAfter);
    mTarget = target;
    mDescription = description;
    mFieldsBefore = fieldsBefore;
    mKeyDatabase.clear();
    mMissingKey.clear();
    mMissingKeyHeld = false;
    mOwnKey.clear();
    mKeyAdded = false;
    if (!target.Valid() || target->GetTypeIdentifier() != TextComponent::kTypeIdentifier)
    {
        return;
    }
    Handle<AppRoot> root = AppRoot::GetInstance(target->GetPool());
    Handle<TextDatabaseManager> manager = root.Valid() ? root->GetTextDatabaseManager() : Handle<TextDatabaseManager>();
    Handle<TextDatabase> database = manager.Valid() ? manager->GetCurrentTextDatabase() : Handle<TextDatabase>();
    const std::string& key = static_cast<const TextComponent&>(*target).GetTextKey();
    // Typing into such a box can add its key to the current database, so the key is remembered
    // here for SetAfter to check. The database is kept by name and looked up again later. A key
    // can exist without providing a text, and whether it did is noted separately, so that Undo
    // does not remove a key that was there before.
    if (database.Valid() && !key.empty() && !database->ProvidesText(key.c_str()))
    {
        mKeyDatabase = database->GetName() != nullptr ? database->GetName() : "";
        mMissingKey = key;
        mMissingKeyHeld = database->Exists(key.c_str());
    }
}

namespace
{
// A key a database gains announces nothing of itself: the other boxes of the key, which showed its text from
// further down the fallback chain, are told here.
void AnnounceKey(int pool, const std::string& key)
{
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    if (!root.Valid() || !root->GetEventManager().Valid())
    {
        return;
    }
    Handle<TextKeyChangedEvent> event(ObjectTracker::CreateObject<TextKeyChangedEvent>(pool));
    event->mKey = StringObject::CreateFromCString(key.c_str(), pool);
    root->GetEventManager()->BroadcastEvent(Handle<Event>(event.Get()));
}
} // namespace

// Empty when Setup remembered no key, as for a target that is not a text box, or when the database
// of that name is no longer there. The callers then leave the key alone.
Handle<TextDatabase> UndoChangeFields::KeyDatabase() const
{
    Handle<AppRoot> root = mTarget.Valid() ? AppRoot::GetInstance(mTarget->GetPool()) : Handle<AppRoot>();
    Handle<TextDatabaseManager> manager = root.Valid() ? root->GetTextDatabaseManager() : Handle<TextDatabaseManager>();
    return manager.Valid() && !mMissingKey.empty() && manager->HasTextDatabase(mKeyDatabase.c_str())
               ? manager->GetTextDatabase(mKeyDatabase.c_str())
               : Handle<TextDatabase>();
}

// Call this when the change has been applied, and again for each change merged into the record: it
// frees the previous after array, takes over the new one and looks at the database afresh.
void UndoChangeFields::SetAfter(FieldInstance* fields)
{
    Free(mFieldsAfter);
    mFieldsAfter = fields;
    Handle<TextDatabase> database = KeyDatabase();
    // The held flag speaks of the key the box had at Setup. Once the box has a key of its own, the
    // flag says nothing about the new key and is ignored.
    const bool heldBefore = mOwnKey.empty() && mMissingKeyHeld;
    mKeyAdded = database.Valid() && !heldBefore && database->Exists(AddedKey().c_str());
    if (mKeyAdded)
    {
        // Read without the fallback chain, so Redo writes back the text this database really held
        // and not one borrowed from another.
        const char* text = database->GetTextWithoutFallback(AddedKey().c_str());
        mAddedText = text != nullptr ? text : "";
        AnnounceKey(mTarget->GetPool(), AddedKey());
    }
}

namespace
{
// The kinds whose value is a text pointer. Two duplicates hold equal strings at different
// addresses, so these must be compared by content.
bool IsTextField(FieldType type)
{
    return type == FieldType::String || type == FieldType::AssetReference || type == FieldType::AutocompleteString ||
           type == FieldType::MultilineString || type == FieldType::Label;
}

bool SameValue(FieldType type, bool array, const FieldInstance& a, const FieldInstance& b)
{
    // The variable binding comes first: two equal literals still differ when one is bound to a
    // variable. Equal entry counts are also what allows the array loop to index both sides.
    if (a.variableId != b.variableId || a.variableScope != b.variableScope || a.entryCount != b.entryCount)
    {
        return false;
    }
    if (array)
    {
        for (int32_t i = 0; i < a.entryCount; ++i)
        {
            if (a.value.entries == nullptr || b.value.entries == nullptr ||
                !SameValue(type, false, a.value.entries[i], b.value.entries[i]))
            {
                return false;
            }
        }
        return true;
    }
    if (IsTextField(type) || (type == FieldType::ObjectReference && a.referenceIsText != 0))
    {
        // A missing text equals an empty one, so a field that goes from null to "" is not a
        // change.
        const char* x = a.value.text != nullptr ? a.value.text : "";
        const char* y = b.value.text != nullptr ? b.value.text : "";
        return std::strcmp(x, y) == 0;
    }
    // The remaining kinds are compared bit by bit: a NaN equals the same NaN, while 0.0 and -0.0
    // differ.
    return std::memcmp(&a.value, &b.value, sizeof(a.value)) == 0 &&
           std::memcmp(&a.literal, &b.literal, sizeof(a.literal)) == 0;
}
} // namespace

bool UndoChangeFields::ChangesNothing() const
{
    // An incomplete record is reported as a change, as it cannot prove otherwise. So is an added
    // key, because the database changed even if the fields look the same.
    if (mDescription == nullptr || mFieldsBefore == nullptr || mFieldsAfter == nullptr || mKeyAdded)
    {
        return false;
    }
    for (int32_t i = 0; i < mDescription->fieldCount; ++i)
    {
        const FieldInfo& info = mDescription->fields[i];
        if (!SameValue(info.type, info.arraySize > 0, mFieldsBefore[i], mFieldsAfter[i]))
        {
            return false;
        }
    }
    // A change a field does not show (a picture's size) still counts.
    return !mOwner.Valid() ||
           (mOwnerForms.Matches(*mOwner) && mOwner->GetBounds().GetPoints() == mBoundsBefore.GetPoints());
}

// Has to run before the change is applied, since the forms and bounds taken here are what Undo
// returns to. Without an owner the record restores fields only.
void UndoChangeFields::SetOwner(const Handle<GameObject>& owner)
{
    mOwner = owner;
    if (owner.Valid())
    {
        mOwnerForms.Capture(*owner);
        mBoundsBefore = owner->GetBounds();
    }
}

void UndoChangeFields::Undo()
{
    if (!mTarget.Valid() || mFieldsBefore == nullptr)
    {
        return;
    }
    if (mOwner.Valid())
    {
        // Saved before RestoreInfo and the fitting below can alter them; Redo sets these bounds
        // again.
        mBoundsAtUndo = mOwner->GetBounds();
        mHasBoundsAtUndo = true;
    }
    mTarget->RestoreInfo(mFieldsBefore);
    FitTextBoundsToBox(mOwner, mTarget);
    if (mOwner.Valid())
    {
        // What the fields do not carry (a picture's size, a text box's empty key, another component the
        // change reached) comes back from the forms, and the bounds that went with them.
        mOwnerForms.Restore();
        mOwner->SetBounds(mBoundsBefore);
    }
    // mKeyAdded implies that Setup found a text box, which the cast relies on. The key goes only
    // after the fields and forms are back, and the box is then pointed at the key it named before
    // the edit.
    if (Handle<TextDatabase> database = KeyDatabase(); mKeyAdded && database.Valid())
    {
        database->Remove(AddedKey().c_str());
        static_cast<TextComponent&>(*mTarget).SetTextKey(mMissingKey.c_str());
    }
}

void UndoChangeFields::Redo()
{
    if (!mTarget.Valid() || mFieldsAfter == nullptr)
    {
        return;
    }
    // The key first: the fields after name it by its place in the database's list.
    if (Handle<TextDatabase> database = KeyDatabase(); mKeyAdded && database.Valid())
    {
        database->SetText(AddedKey().c_str(), mAddedText.c_str());
        AnnounceKey(mTarget->GetPool(), AddedKey());
    }
    mTarget->RestoreInfo(mFieldsAfter);
    FitTextBoundsToBox(mOwner, mTarget);
    if (mOwner.Valid() && mHasBoundsAtUndo)
    {
        // Overrides the clearing that FitTextBoundsToBox may just have done: these bounds already
        // belonged to the size being restored.
        mOwner->SetBounds(mBoundsAtUndo);
    }
}

/* Object info */

void StoredObjectInfo::Store(const ObjectInfo& source)
{
    // The copied structure carries two text pointers owned by someone else, and the record may
    // outlive them. The path is therefore copied into a string and both pointers are cleared; the
    // name is kept by the record in its own handles. hasLayerPath keeps a null path apart from an
    // empty one.
    info = source;
    info.name = nullptr;
    hasLayerPath = source.layerFolderPath != nullptr;
    layerPath = hasLayerPath ? source.layerFolderPath : "";
    info.layerFolderPath = nullptr;
}

namespace
{
// The order is position x, position y, rotation, scale x, scale y. StoreExact and Apply pair the
// entries by index, and RecordObjectInfoChange numbers its variable identifiers the same way, so
// the order must change in all of them together. The pointers lead into the object and last no
// longer than it does.
std::array<ValueReference*, 5> Channels(GameObject& object)
{
    return {&object.GetPositionXReference(), &object.GetPositionYReference(), &object.GetRotationReference(),
            &object.GetScaleXReference(), &object.GetScaleYReference()};
}
} // namespace

// Takes variable, literal and scope from each reference itself, so that Undo can restore a binding
// together with the literal stored beneath it.
void StoredObjectInfo::StoreExact(GameObject& object)
{
    const std::array<ValueReference*, 5> channels = Channels(object);
    for (size_t i = 0; i < channels.size(); ++i)
    {
        exact[i].variable = channels[i]->GetVariableIdentifier();
        exact[i].literal = channels[i]->GetLiteral();
        exact[i].scope = VariableScopes::ReferenceValue(channels[i]->GetObjectReference());
    }
    hasExact = true;
}

void StoredObjectInfo::Apply(const Handle<GameObject>& object) const
{
    ObjectInfo applied = info;
    applied.name = nullptr;
    // The pointer is borrowed from the member string and goes into a local copy, so the stored
    // info stays free of pointers.
    applied.layerFolderPath = hasLayerPath ? layerPath.c_str() : nullptr;
    UpdateObjectInfo(object, applied);
    if (!hasExact || !object.Valid())
    {
        return;
    }
    // Runs after UpdateObjectInfo, so the exact references replace whatever that call wrote to the
    // five channels.
    const std::array<ValueReference*, 5> channels = Channels(*object);
    for (size_t i = 0; i < channels.size(); ++i)
    {
        channels[i]->UpdateIdentifierAndValue(exact[i].variable, exact[i].scope, exact[i].literal, object->GetPool());
        channels[i]->SetLiteralOfBinding(exact[i].literal);
    }
}

void UndoChangeObjectInfo::Undo()
{
    if (!object.Valid())
    {
        return;
    }
    infoBefore.Apply(object);
    // The handle is set only for a rename; a record of a move or a scale leaves the current name
    // alone.
    if (nameBefore.Valid())
    {
        object->GetName()->Set(nameBefore->GetStdString());
    }
}

void UndoChangeObjectInfo::Redo()
{
    if (!object.Valid())
    {
        return;
    }
    infoAfter.Apply(object);
    if (nameAfter.Valid())
    {
        object->GetName()->Set(nameAfter->GetStdString());
    }
}

namespace
{
constexpr float kInfoThreshold = 1e-5f;

bool Differs(float a, float b)
{
    // Tiny differences, such as 1.0 against 1.000001, do not count as an edit. A comparison with
    // NaN is false, so a NaN does not differ either.
    return std::fabs(a - b) >= kInfoThreshold;
}
} // namespace

// Must be called before the new info is applied, since it reads the before state from the object,
// and it applies nothing itself. True means the change was recorded or merged. False means there
// is no history or no object, or that neither name, position, scale nor rotation changes.
bool RecordObjectInfoChange(const ObjectInfo& info, const Handle<GameObject>& object)
{
    Handle<UndoManager> manager = GetRecordingUndoManager();
    if (!manager.Valid() || !object.Valid())
    {
        return false;
    }
    const ObjectInfo current = GetObjectInfo(object);
    const char* word = nullptr;
    int32_t field = 0;
    // The first difference found names the step, in the order name, position, scale, rotation, but
    // the whole info is stored, so several differences still share one record. field keeps renames
    // apart from the rest, so a rename and a move do not merge.
    if (info.name != nullptr && (current.name == nullptr || std::strcmp(info.name, current.name) != 0))
    {
        word = "Name";
        field = 1;
    }
    else if (Differs(info.positionX, current.positionX) || Differs(info.positionY, current.positionY) ||
             info.variableIdentifiers[0] != current.variableIdentifiers[0] ||
             info.variableIdentifiers[1] != current.variableIdentifiers[1])
    {
        word = "Position";
    }
    else if (Differs(info.scaleX, current.scaleX) || Differs(info.scaleY, current.scaleY) ||
             info.variableIdentifiers[3] != current.variableIdentifiers[3] ||
             info.variableIdentifiers[4] != current.variableIdentifiers[4])
    {
        word = "Scale";
    }
    else if (Differs(info.rotation, current.rotation) || info.variableIdentifiers[2] != current.variableIdentifiers[2])
    {
        word = "Rotation";
    }
    else
    {
        return false;
    }
    const int pool = object->GetPool();
    Handle<StringObject> newName =
        field == 1 ? StringObject::CreateFromCString(info.name, pool) : Handle<StringObject>();
    Handle<UndoChangeObjectInfo> merged = manager->FindMergeable<UndoChangeObjectInfo>(object->GetUniqueID(), field);
    if (merged.Valid())
    {
        // Only the after state is replaced. Moving x from 10 to 12 and then to 15 in merged steps
        // leaves one record, which undoes to 10 and redoes to 15.
        merged->infoAfter.Store(info);
        merged->nameAfter = newName;
        return true;
    }
    const std::string title = std::string("Change ") + word;
    Handle<UndoChangeObjectInfo> record =
        CreateCheckpoint<UndoChangeObjectInfo>(title.c_str(), GetCurrentInstancePool());
    record->object = object;
    record->infoBefore.Store(current);
    record->infoBefore.StoreExact(*object);
    record->infoAfter.Store(info);
    if (field == 1)
    {
        record->nameBefore = StringObject::CreateFromCString(current.name != nullptr ? current.name : "", pool);
        record->nameAfter = newName;
    }
    manager->AddMergeableCheckpoint(record, object->GetUniqueID(), field);
    return true;
}

void SetObjectInfoWithUndo(const Handle<GameObject>& object, const ObjectInfo& info)
{
    if (!object.Valid())
    {
        return;
    }
    // Recorded first, while the object still has its old values. The result is not needed: the
    // update happens with or without a history.
    RecordObjectInfoChange(info, object);
    UpdateObjectInfo(object, info);
}

/* Recorded component edits */

Handle<UndoChangeGameComponent> CreateAddComponentCheckpoint(const char* title)
{
    Handle<UndoChangeGameComponent> record = CreateCheckpoint<UndoChangeGameComponent>(title, GetCurrentInstancePool());
    record->mode = UndoChangeGameComponent::kAdded;
    Handle<UndoManager> manager = GetRecordingUndoManager();
    if (manager.Valid())
    {
        // Added at once: the entries appended afterwards belong to the record in the history.
        manager->AddCheckpoint(record);
    }
    return record;
}

void AddComponentWithUndo(const std::vector<Handle<GameObject>>& objects, uint32_t typeIdentifier, const char* title)
{
    Handle<UndoChangeGameComponent> record = CreateAddComponentCheckpoint(title);
    for (const Handle<GameObject>& object : objects)
    {
        if (object.Valid() && object->AddComponentOfType(typeIdentifier).Valid())
        {
            // The new component is taken to be the last in the list. The entry is made after the
            // add, because it looks the component up by this index.
            record->AddComponent(object, static_cast<int32_t>(object->GetComponentList().size()) - 1);
        }
    }
}

bool DeleteComponentWithUndo(const Handle<GameObject>& object, int32_t index)
{
    if (!object.Valid() || index < 0 || index >= static_cast<int32_t>(object->GetComponentList().size()))
    {
        return false;
    }
    // This handle keeps naming the component for the removal below, whatever happens to the list
    // slot.
    const Handle<GameComponent> component = object->GetComponentList()[static_cast<size_t>(index)];
    Handle<UndoManager> manager = GetRecordingUndoManager();
    if (manager.Valid())
    {
        const StructDescription* description = component.Valid() ? component->Describe() : nullptr;
        const std::string title =
            std::string("Delete ") +
            (description != nullptr && description->name != nullptr ? description->name : "Component");
        Handle<UndoChangeGameComponent> record =
            CreateCheckpoint<UndoChangeGameComponent>(title.c_str(), GetCurrentInstancePool());
        record->mode = UndoChangeGameComponent::kRemoved;
        // Made before the removal, while the index still leads to the component; Undo inserts the
        // one held by the entry.
        record->AddComponent(object, index);
        manager->AddCheckpoint(record);
    }
    // The deletion takes place without a history too, and simply leaves no step then.
    object->RemoveComponent(component);
    return true;
}

namespace
{
// Every new text box names the new box key, whose placeholder text comes from the built-in database: a text
// typed into one such box goes under a key of the box's own (made from the object's name) rather than
// under the shared key, which would change every other new box. The key is added to the current database
// and the fields to apply are pointed at it; its name, or empty when the change is no such typing.
std::string GiveNewTextBoxItsOwnKey(const Handle<GameObject>& object, int32_t index,
                                    const StructDescription& description, FieldInstance* applied)
{
    const Handle<GameComponent> component = object->GetComponentList()[static_cast<size_t>(index)];
    if (!component.Valid() || component->GetTypeIdentifier() != TextComponent::kTypeIdentifier)
    {
        return std::string();
    }
    TextComponent& box = static_cast<TextComponent&>(*component);
    Handle<AppRoot> root = AppRoot::GetInstance(component->GetPool());
    Handle<TextDatabaseManager> manager = root.Valid() ? root->GetTextDatabaseManager() : Handle<TextDatabaseManager>();
    Handle<TextDatabase> database = manager.Valid() ? manager->GetCurrentTextDatabase() : Handle<TextDatabase>();
    FieldInstance* key = FindField(applied, description, MakeTypeID("TKEY"));
    const FieldInstance* text = FindField(applied, description, MakeTypeID("TCTX"));
    // A key index of 0 or more means the fields pick a key themselves, and that choice is
    // respected. Otherwise the box must still name the shared key, the current database must not
    // provide a text for it, and the text field must be marked as modified and differ from what
    // the box shows.
    if (!database.Valid() || key == nullptr || text == nullptr || key->value.integer >= 0 ||
        box.GetTextKey() != TextDatabase::kNewBoxKey || database->ProvidesText(TextDatabase::kNewBoxKey) ||
        !text->modified || box.GetText() == (text->value.text != nullptr ? text->value.text : ""))
    {
        return std::string();
    }
    // An emptied box is a text too: "" under the box's own key, not the shared placeholder shown again.
    const char* typed = text->value.text != nullptr ? text->value.text : "";
    const Handle<StringObject> name = object->GetName();
    const std::string own = manager->MakeUnusedKey(name.Valid() ? name->CString() : "");
    // SetText returning false is not enough to give up; only if the key is also absent afterwards
    // is the box left on the shared key.
    if (!database->SetText(own.c_str(), typed) && !database->Exists(own.c_str()))
    {
        return std::string();
    }
    box.SetTextKey(own.c_str());
    // Needed as well as SetTextKey, because the caller applies these fields next and they still
    // carry the negative index. It can be looked up only now that SetText has put the key into the
    // database.
    key->value.integer = database->GetKeyIndex(own.c_str());
    return own;
}
} // namespace

// The order is fixed: duplicate the values, capture the before state, give a new text box its own
// key, apply, read back, and only then record. An edit that merges skips the capture and renews
// the after state of a record already in the history.
void SetObjectComponentFieldsWithUndo(const Handle<GameObject>& object, int32_t index, FieldInstance* fields)
{
    const StructDescription* description = GetComponentDescription(object, index);
    if (description == nullptr || fields == nullptr)
    {
        return;
    }
    int changed = -1;
    bool multiple = false;
    FindModifiedField(fields, description->fieldCount, changed, multiple);
    if (changed < 0)
    {
        // Nothing edited, nothing recorded, so nothing written either: a write-back changes more than the
        // edited values (a reference to an object deleted for now reads as none and would be stored as none),
        // and what no record holds no undo can give back.
        return;
    }
    // The values to apply, taken before anything refills the component's own array (which the caller may
    // have passed).
    FieldInstance* applied = DuplicateFields(fields, *description);
    Handle<UndoManager> manager = GetRecordingUndoManager();
    // Several fields at once make "Change Object"; a single field without a caption is titled by its kind,
    // but recorded all the same: every change of a file is an undo step.
    const char* label = description->fields[changed].label;
    const char* kindName = description->name != nullptr ? description->name : "Component";
    const char* word = multiple ? "Object" : label != nullptr ? label : kindName;
    Handle<UndoChangeFields> recorded;
    bool created = false;
    if (manager.Valid())
    {
        const Handle<GameComponent> component = object->GetComponentList()[static_cast<size_t>(index)];
        recorded = manager->FindMergeable<UndoChangeFields>(component->GetUniqueID(), 0);
        if (!recorded.Valid())
        {
            const std::string title = std::string("Change ") + word;
            recorded = CreateCheckpoint<UndoChangeFields>(title.c_str(), GetCurrentInstancePool());
            recorded->Setup(Handle<DescribableObject>(component.Get()), description,
                            GetComponentFields(object, index, true));
            // Must precede the update below, like the before fields passed to Setup, or Undo would
            // return to the changed state.
            recorded->SetOwner(object);
            created = true;
        }
    }
    if (applied != nullptr)
    {
        const std::string ownKey = GiveNewTextBoxItsOwnKey(object, index, *description, applied);
        if (!ownKey.empty() && recorded.Valid())
        {
            // Has to come before SetAfter, which uses the own key to decide whether the edit added
            // one.
            recorded->SetOwnKey(ownKey);
        }
        UpdateComponentFields(object, applied, index);
        FreeDuplicatedFields(applied, *description);
        // Undo and Redo fit the bounds in the same way, so a text box resized here and one resized
        // from the history end up alike.
        FitTextBoundsToBox(object,
                           Handle<DescribableObject>(object->GetComponentList()[static_cast<size_t>(index)].Get()));
    }
    if (recorded.Valid())
    {
        // The record redoes what the component took, read back: a value it refused (a text written in the
        // call that changes its key) is not in it. A change refused whole leaves no step.
        FieldInstance* taken = GetComponentFields(object, index, true);
        recorded->SetAfter(taken);
        // A merged record is already in the history and must not be added twice. A new one is
        // added when it changes something, or when the fields could not be read back and this
        // cannot be told.
        if (created && (taken == nullptr || !recorded->ChangesNothing()))
        {
            manager->AddMergeableCheckpoint(recorded,
                                            object->GetComponentList()[static_cast<size_t>(index)]->GetUniqueID(), 0);
        }
    }
    // Clears the marks on the caller's array, so passing it in again without a new edit finds
    // nothing modified and returns early.
    ClearModified(fields, description->fieldCount);
}
} // namespace Tvr
