// Editing visual scripts: the actions of an action sequence added, removed, moved, duplicated, copied and
// pasted (each one step of the sequence's history), their fields written back, and the catalogue of the
// action kinds. Outside input reaches these through the MCP tools, so every index is checked here.
#include "editor/interface/EditorInterface.h"
#include "editor/interface/InterfaceInternal.h"
#include "editor/undo/UndoActionSequence.h"
#include "editor/undo/UndoComponents.h"
#include "editor/undo/UndoManager.h"
#include "engine/actions/ActionKinds.h"
#include "engine/app/AppRoot.h"
#include "engine/core/Archive.h"
#include "engine/core/Fields.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/StringObject.h"
#include "engine/core/TypeMap.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ReferenceMonitor.h"
#include "engine/scene/SceneManager.h"
#include "engine/sequence/Action.h"
#include "engine/sequence/ActionSequence.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string>
#include <typeinfo>
#include <vector>

namespace Tvr
{
namespace
{
// What the editor instance keeps for the action editor: the copied action and the palette's catalogue.
// Made once and never destroyed: it may hold objects while static destructors run.
struct ActionEditorState
{
    const AppRoot* root = nullptr;
    Handle<Archive> clipboard;
    uint64_t clipboardOwner = 0;
    Handle<ActionSequence> catalogue;
};

ActionEditorState& State()
{
    static ActionEditorState* state = new ActionEditorState();
    return *state;
}

// The state of the editor instance; null without one.
ActionEditorState* StateOf(const Handle<AppRoot>& root)
{
    if (!root.Valid())
    {
        return nullptr;
    }
    ActionEditorState& state = State();
    if (state.root != root.Get())
    {
        state = ActionEditorState();
        state.root = root.Get();
    }
    return &state;
}

// The state when the current instance is the editor's own; null for a play-in-editor player, which has no
// action clipboard.
ActionEditorState* EditorState()
{
    return IsEditorInstance() ? StateOf(CurrentRoot()) : nullptr;
}

struct ActionNameRegistry
{
    std::vector<const char*> names;
    std::vector<uint32_t> types;
    bool sorted = false;
    bool defaultsRegistered = false;
};

ActionNameRegistry& Registry()
{
    static ActionNameRegistry* registry = new ActionNameRegistry();
    if (!registry->defaultsRegistered)
    {
        registry->defaultsRegistered = true;
        const ActionKindRow* rows = GetActionKindRows();
        for (int i = 0; i < kActionKindCount; ++i)
        {
            const char* type = rows[i].type;
            const char letters[5] = {type[0], type[1], type[2], type[3], '\0'};
            registry->names.push_back(rows[i].uiName);
            registry->types.push_back(static_cast<uint32_t>(MakeTypeID(letters)));
        }
    }
    return *registry;
}

// Identifiers come from outside: the object they name is checked to be of the kind.
template <class T> Handle<T> As(const Handle<Object>& object)
{
    return Handle<T>(object.Valid() ? dynamic_cast<T*>(object.Get()) : nullptr);
}

Handle<ActionSequence> FindSequence(uint64_t identifier)
{
    return As<ActionSequence>(FindObjectByUniqueID(identifier));
}

bool HasAction(const Handle<ActionSequence>& sequence, int32_t index)
{
    return sequence.Valid() && index >= 0 && index < sequence->GetActionCount();
}

// The display name of the kind of the action at the index, read from the sequence's list.
const char* ListedName(ActionList* list, int32_t index)
{
    if (list == nullptr || index < 0 || index >= list->count || list->descriptions[index] == nullptr ||
        list->descriptions[index]->description == nullptr || list->descriptions[index]->description->name == nullptr)
    {
        return "";
    }
    return list->descriptions[index]->description->name;
}

std::string Title(const char* verb, const char* name)
{
    return std::string(verb) + " " + name + " Action";
}

// One step of the sequence's history, when the current instance records.
void RecordListChange(const Handle<ActionSequence>& sequence, const std::string& title, int32_t first, int32_t second,
                      int32_t kind)
{
    if (!GetRecordingUndoManager().Valid())
    {
        return;
    }
    Handle<UndoChangeActionSequence> record =
        CreateCheckpoint<UndoChangeActionSequence>(title.c_str(), GetCurrentInstancePool());
    record->Setup(sequence, first, second, kind);
    AddToRecordingHistory(record);
}

// The live game object the identifier names; empty for 0 and for anything else.
Handle<GameObject> FindOwner(uint64_t identifier)
{
    return identifier != 0 ? FindGameObjectByUniqueID(identifier) : Handle<GameObject>();
}

// A new action in the pool read from the archive's top entry; references naming the object with the old
// persistent identifier are rewritten to the new one when both are set and differ.
Handle<Action> ActionFromArchive(const Handle<Archive>& archive, int pool, uint64_t fromOwner, uint64_t toOwner)
{
    const int entry = archive.Valid() ? archive->GetChildID(-1, 0) : -1;
    if (entry < 0)
    {
        return Handle<Action>();
    }
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    Handle<SceneManager> scenes = root.Valid() ? root->GetSceneManager() : Handle<SceneManager>();
    const bool remap = fromOwner != 0 && toOwner != 0 && fromOwner != toOwner && scenes.Valid();
    // An action makes its references when it is made, so the monitor must be in place before.
    if (remap)
    {
        scenes->PushNewReferenceMonitor();
    }
    Handle<Action> action = As<Action>(Handle<Object>(TypeMap::CreateByType(archive->GetType(entry), pool)));
    if (action.Valid())
    {
        action->Deserialize(archive, entry);
    }
    if (remap)
    {
        Handle<ReferenceMonitor> monitor = scenes->GetReferenceMonitor();
        if (monitor.Valid() && action.Valid())
        {
            monitor->IdentifierChanged(fromOwner, toOwner);
            monitor->BringReferencesUpToDate();
        }
        scenes->PopReferenceMonitor(true);
    }
    return action;
}

Handle<Archive> ArchiveOf(const Handle<Action>& action)
{
    Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(action->GetPool()));
    action->Serialize(archive, -1, false);
    return archive;
}

uint64_t PersistentIdentifierOf(const Handle<GameObject>& object)
{
    return object.Valid() ? object->GetPersistentIdentifier() : 0;
}

// The copy step of duplicate, paste and moves between owners.
Handle<Action> CopyAction(const Handle<Action>& action, int pool, const Handle<GameObject>& fromOwner,
                          const Handle<GameObject>& toOwner)
{
    return ActionFromArchive(ArchiveOf(action), pool, PersistentIdentifierOf(fromOwner),
                             PersistentIdentifierOf(toOwner));
}

// A temporary action of the kind, for its description; empty for a type that makes no action.
Handle<Action> TemporaryAction(uint32_t type)
{
    return As<Action>(Handle<Object>(TypeMap::CreateByType(static_cast<int>(type), GetCurrentInstancePool())));
}
Handle<UndoManager> GetEditorUndoManager()
{
    Handle<AppRoot> root = EditorRoot();
    return root.Valid() ? root->GetUndoManager() : Handle<UndoManager>();
}
} // namespace

void ResetActionEditorState()
{
    State() = ActionEditorState();
}

Handle<AppRoot> EditorRoot()
{
    Handle<AppRoot> current = CurrentRoot();
    if (current.Valid() && current->GetMode() == AppRoot::Mode::Editor)
    {
        return current;
    }
    const int pools = ObjectTracker::GetInstance()->GetPoolCount();
    for (int pool = 0; pool < pools; ++pool)
    {
        AppRoot* root = AppRoot::FindInstance(pool);
        if (root != nullptr && root->GetMode() == AppRoot::Mode::Editor)
        {
            return Handle<AppRoot>(root);
        }
    }
    return Handle<AppRoot>();
}

ActionList* AddActionToSequence(uint32_t type, uint64_t sequence)
{
    return InsertActionIntoSequence(type, sequence, -1);
}

ActionList* InsertActionIntoSequence(uint32_t type, uint64_t sequenceIdentifier, int32_t index)
{
    TrackAnalyticsEvent("Action_add");
    Handle<ActionSequence> sequence = FindSequence(sequenceIdentifier);
    if (!sequence.Valid() || !sequence->AddAction(static_cast<int32_t>(type)).Valid())
    {
        return nullptr;
    }
    const int32_t last = sequence->GetActionCount() - 1;
    int32_t used = last;
    if (index >= 0 && index < last)
    {
        used = sequence->MoveAction(last, index);
    }
    ActionList* list = sequence->GetInfo();
    RecordListChange(sequence, Title("Add", ListedName(list, used)), used, used, UndoChangeActionSequence::kAdded);
    return list;
}

ActionList* DeleteAction(int32_t index, uint64_t sequenceIdentifier)
{
    TrackAnalyticsEvent("Action_delete");
    Handle<ActionSequence> sequence = FindSequence(sequenceIdentifier);
    if (!HasAction(sequence, index))
    {
        return nullptr;
    }
    ActionList* list = sequence->GetInfo();
    if (GetRecordingUndoManager().Valid())
    {
        Handle<UndoChangeActionSequence> record = CreateCheckpoint<UndoChangeActionSequence>(
            Title("Remove", ListedName(list, index)).c_str(), GetCurrentInstancePool());
        record->Setup(sequence, index, index, UndoChangeActionSequence::kRemoved);
        AddToRecordingHistory(record);
    }
    sequence->RemoveAction(index);
    return sequence->GetInfo();
}

ActionList* MoveAction(int32_t from, int32_t to, uint64_t sequenceIdentifier)
{
    TrackAnalyticsEvent("Action_move");
    Handle<ActionSequence> sequence = FindSequence(sequenceIdentifier);
    if (!sequence.Valid() || from < 0 || to < 0 || from >= sequence->GetActionCount() ||
        to > sequence->GetActionCount() || from == to)
    {
        return nullptr;
    }
    const int32_t moved = sequence->MoveAction(from, to);
    ActionList* list = sequence->GetInfo();
    RecordListChange(sequence, Title("Move", ListedName(list, moved)), from, moved, UndoChangeActionSequence::kMoved);
    return list;
}

ActionList* MoveActionToSequence(uint64_t sourceIdentifier, int32_t index, uint64_t sourceOwnerIdentifier,
                                 uint64_t targetIdentifier, int32_t targetIndex, uint64_t targetOwnerIdentifier)
{
    TrackAnalyticsEvent("Action_move_to_another_sequence");
    Handle<ActionSequence> source = FindSequence(sourceIdentifier);
    Handle<ActionSequence> target = FindSequence(targetIdentifier);
    // Moving within one sequence is MoveAction's; the target index must be a place in the target list.
    if (!HasAction(source, index) || !target.Valid() || source.Get() == target.Get() || targetIndex < 0 ||
        targetIndex > target->GetActionCount())
    {
        return nullptr;
    }
    Handle<GameObject> sourceOwner = FindOwner(sourceOwnerIdentifier);
    Handle<GameObject> targetOwner = FindOwner(targetOwnerIdentifier);
    Handle<Action> original = source->GetAction(index);
    Handle<Action> copy;
    bool sourceRemoved = false;
    // The palette's catalogue hands out copies even when the caller names no target owner.
    ActionEditorState* state = StateOf(EditorRoot());
    const bool fromCatalogue = state != nullptr && state->catalogue.Get() == source.Get();
    if (sourceOwner.Get() == targetOwner.Get() && !fromCatalogue)
    {
        MoveActionToSequence(source, index, sourceOwner, target, targetIndex, targetOwner);
    }
    else
    {
        // Another owner gets a copy whose references to the old owner name the new one; a source without
        // a live owner (the palette's catalogue) keeps its action.
        copy = CopyAction(original, target->GetPool(), sourceOwner, targetOwner);
        if (!copy.Valid())
        {
            return nullptr;
        }
        if (sourceOwner.Valid())
        {
            source->RemoveAction(index);
            sourceRemoved = true;
        }
        target->InsertAction(copy, targetIndex);
    }
    ActionList* list = source->GetInfo();
    if (GetRecordingUndoManager().Valid())
    {
        Handle<UndoChangeActionSequence> record = CreateCheckpoint<UndoChangeActionSequence>(
            Title("Move", ListedName(target->GetInfo(), targetIndex)).c_str(), GetCurrentInstancePool());
        record->targetSequence = target;
        record->sourceOwner = sourceOwner;
        record->targetOwner = targetOwner;
        if (copy.Valid())
        {
            record->sourceAction = original;
            record->sourceRemoved = sourceRemoved;
        }
        record->Setup(source, index, targetIndex, UndoChangeActionSequence::kMovedToSequence);
        AddToRecordingHistory(record);
    }
    return list;
}

void DuplicateAction(int32_t index, uint64_t sequenceIdentifier)
{
    if (EditorState() == nullptr)
    {
        return;
    }
    TrackAnalyticsEvent("Action_duplicate");
    Handle<ActionSequence> sequence = FindSequence(sequenceIdentifier);
    if (!HasAction(sequence, index))
    {
        return;
    }
    Handle<Action> copy =
        CopyAction(sequence->GetAction(index), sequence->GetPool(), Handle<GameObject>(), Handle<GameObject>());
    if (!copy.Valid())
    {
        return;
    }
    sequence->InsertAction(copy, index);
    RecordListChange(sequence, Title("Duplicate", ListedName(sequence->GetInfo(), index)), index, index,
                     UndoChangeActionSequence::kAdded);
}

void CopyAction(int32_t index, uint64_t sequenceIdentifier, uint64_t owner)
{
    ActionEditorState* state = EditorState();
    if (state == nullptr)
    {
        return;
    }
    TrackAnalyticsEvent("Action_copy");
    Handle<ActionSequence> sequence = FindSequence(sequenceIdentifier);
    if (!HasAction(sequence, index))
    {
        return;
    }
    state->clipboard = ArchiveOf(sequence->GetAction(index));
    state->clipboardOwner = PersistentIdentifierOf(FindOwner(owner));
}

void PasteAction(int32_t index, uint64_t sequenceIdentifier, uint64_t owner)
{
    ActionEditorState* state = EditorState();
    if (state == nullptr)
    {
        return;
    }
    TrackAnalyticsEvent("Action_paste");
    Handle<ActionSequence> sequence = FindSequence(sequenceIdentifier);
    if (!sequence.Valid() || !state->clipboard.Valid() || index < 0 || index > sequence->GetActionCount())
    {
        return;
    }
    Handle<Action> pasted = ActionFromArchive(state->clipboard, sequence->GetPool(), state->clipboardOwner,
                                              PersistentIdentifierOf(FindOwner(owner)));
    if (!pasted.Valid())
    {
        return;
    }
    sequence->InsertAction(pasted, index);
    RecordListChange(sequence, Title("Paste", ListedName(sequence->GetInfo(), index)), index, index,
                     UndoChangeActionSequence::kAdded);
}

bool HasCopiedAction()
{
    ActionEditorState* state = EditorState();
    return state != nullptr && state->clipboard.Valid();
}

void ClearCopiedAction()
{
    ActionEditorState* state = EditorState();
    if (state != nullptr)
    {
        state->clipboard = Handle<Archive>();
        state->clipboardOwner = 0;
    }
}

ActionList* GetActionSequenceInfo(uint64_t sequenceIdentifier)
{
    Handle<ActionSequence> sequence = FindSequence(sequenceIdentifier);
    return sequence.Valid() ? sequence->GetInfo() : nullptr;
}

void SetActionSequenceInfo(ActionList* list, uint64_t sequenceIdentifier)
{
    Handle<ActionSequence> sequence = FindSequence(sequenceIdentifier);
    if (!sequence.Valid() || list == nullptr || list->count != sequence->GetActionCount())
    {
        return;
    }
    // The list must describe this very sequence: its arrays are read with each action's own description.
    for (int32_t i = 0; i < list->count; ++i)
    {
        if (list->descriptions == nullptr || list->fields == nullptr || list->states == nullptr ||
            list->descriptions[i] != sequence->GetAction(i)->Describe())
        {
            return;
        }
    }
    Handle<UndoManager> history = GetEditorUndoManager();
    for (int32_t i = 0; i < list->count; ++i)
    {
        Handle<Action> action = sequence->GetAction(i);
        const StructDescription* description = list->descriptions[i]->description;
        FieldInstance* fields = list->fields[i];
        if (description != nullptr && fields != nullptr)
        {
            int32_t first = -1;
            bool several = false;
            FindModifiedField(fields, description->fieldCount, first, several);
            if (first >= 0 && first < description->fieldCount)
            {
                // The list's arrays may be the action's own, which GetInfo refills from the action: copy the
                // edited values before asking for the old ones, and apply the copy.
                FieldInstance* after = DuplicateFields(fields, *description);
                FieldInstance* before = action->GetInfo(true);
                if (history.Valid() && after != nullptr && before != nullptr)
                {
                    const char* label = description->fields[first].label;
                    const std::string title =
                        std::string("Change ") + (several ? "Object" : (label != nullptr ? label : ""));
                    Handle<UndoChangeFields> record =
                        CreateCheckpoint<UndoChangeFields>(title.c_str(), history->GetPool());
                    record->Setup(Handle<DescribableObject>(action.Get()), description, before);
                    record->SetAfter(DuplicateFields(after, *description));
                    history->AddCheckpoint(record);
                }
                else if (before != nullptr)
                {
                    FreeDuplicatedFields(before, *description);
                }
                if (after != nullptr)
                {
                    action->UpdateInfo(after);
                    FreeDuplicatedFields(after, *description);
                }
                ClearModified(fields, description->fieldCount);
            }
        }
        sequence->SetEnabled(i, list->states[i].enabled != 0);
    }
}

bool IsActionSequence(uint64_t object)
{
    Handle<Object> found = FindObjectByUniqueID(object);
    return found.Valid() && typeid(*found.Get()) == typeid(ActionSequence);
}

const char* GetActionSummary(int32_t index, uint64_t sequenceIdentifier)
{
    Handle<ActionSequence> sequence = FindSequence(sequenceIdentifier);
    if (!HasAction(sequence, index))
    {
        return nullptr;
    }
    Handle<StringObject> summary = sequence->GetAction(index)->GetSummary();
    // The action keeps its summary string, so the text outlives this handle.
    return summary.Valid() ? summary->CString() : nullptr;
}

uint64_t GetActionObjectId(int32_t index, uint64_t sequenceIdentifier)
{
    Handle<ActionSequence> sequence = FindSequence(sequenceIdentifier);
    return HasAction(sequence, index) ? sequence->GetAction(index)->GetUniqueID() : 0;
}

void RegisterActionName(const char* displayName, uint32_t typeIdentifier)
{
    if (displayName == nullptr)
    {
        return;
    }
    ActionNameRegistry& registry = Registry();
    registry.names.push_back(displayName);
    registry.types.push_back(typeIdentifier);
    registry.sorted = false;
}

ActionTypeList& GetSortedActionNameRegistry(ActionTypeList& list)
{
    ActionNameRegistry& registry = Registry();
    if (!registry.sorted)
    {
        std::vector<size_t> order(registry.names.size());
        std::iota(order.begin(), order.end(), size_t{0});
        std::stable_sort(order.begin(), order.end(),
                         [&registry](size_t a, size_t b)
                         { return std::strcmp(registry.names[a], registry.names[b]) < 0; });
        std::vector<const char*> names;
        std::vector<uint32_t> types;
        for (size_t index : order)
        {
            names.push_back(registry.names[index]);
            types.push_back(registry.types[index]);
        }
        registry.names.swap(names);
        registry.types.swap(types);
        registry.sorted = true;
    }
    list.count = static_cast<int32_t>(registry.names.size());
    list.names = registry.names.empty() ? nullptr : registry.names.data();
    list.typeIdentifiers = registry.types.empty() ? nullptr : registry.types.data();
    return list;
}

ActionTypeList& GetActionTypeList(ActionTypeList& list)
{
    return GetSortedActionNameRegistry(list);
}

const StructDescription* GetActionTypeName(uint32_t type)
{
    Handle<Action> action = TemporaryAction(type);
    const ActionDescription* info = action.Valid() ? action->Describe() : nullptr;
    return info != nullptr ? info->description : nullptr;
}

int32_t GetActionBlockingMode(uint32_t type)
{
    Handle<Action> action = TemporaryAction(type);
    const ActionDescription* info = action.Valid() ? action->Describe() : nullptr;
    return info != nullptr ? info->blockingMode : 1;
}

uint64_t GetActionCatalogueSequenceId()
{
    Handle<AppRoot> root = EditorRoot();
    ActionEditorState* state = StateOf(root);
    if (state == nullptr)
    {
        return 0;
    }
    if (!state->catalogue.Valid())
    {
        state->catalogue = ActionSequence::Create(root->GetPool());
        ActionTypeList kinds;
        GetSortedActionNameRegistry(kinds);
        for (int32_t i = 0; i < kinds.count; ++i)
        {
            state->catalogue->AddAction(static_cast<int32_t>(kinds.typeIdentifiers[i]));
        }
    }
    return state->catalogue->GetUniqueID();
}

ActionList* GetActionCatalogueInfo()
{
    Handle<AppRoot> root = EditorRoot();
    Handle<SceneManager> scenes = root.Valid() ? root->GetSceneManager() : Handle<SceneManager>();
    if (!scenes.Valid() || !scenes->GetCurrentScene().Valid())
    {
        return nullptr;
    }
    return GetActionSequenceInfo(GetActionCatalogueSequenceId());
}
} // namespace Tvr
