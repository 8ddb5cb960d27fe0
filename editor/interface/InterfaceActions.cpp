// Editing visual scripts: the actions of an action sequence added, removed, moved, duplicated, copied and
// pasted (each one step of the sequence's history), their fields written back, and the catalogue of the
// action kinds. Outside input reaches these through the MCP tools, so every index is checked here. The
// clipboard and the catalogue are the editor instance's stage tool's.
#include "editor/engine_ext/Editor.h"
#include "editor/engine_ext/PaletteRegistries.h"
#include "editor/interface/EditorInterface.h"
#include "editor/interface/InterfaceInternal.h"
#include "editor/undo/UndoActionSequence.h"
#include "editor/undo/UndoComponents.h"
#include "editor/undo/UndoManager.h"
#include "engine/app/AppRoot.h"
#include "engine/core/Fields.h"
#include "engine/core/StringObject.h"
#include "engine/core/TypeMap.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/sequence/Action.h"
#include "engine/sequence/ActionSequence.h"

#include <string>
#include <typeinfo>
#include <vector>

namespace Tvr
{
namespace
{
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
    Handle<Editor> editor = EditorStageTool();
    // Moving within one sequence is MoveAction's; the target index must be a place in the target list.
    if (!editor.Valid() || !HasAction(source, index) || !target.Valid() || source.Get() == target.Get() ||
        targetIndex < 0 || targetIndex > target->GetActionCount())
    {
        return nullptr;
    }
    Handle<GameObject> sourceOwner = FindOwner(sourceOwnerIdentifier);
    Handle<GameObject> targetOwner = FindOwner(targetOwnerIdentifier);
    Handle<Action> original = source->GetAction(index);
    const int32_t sourceCount = source->GetActionCount();
    const int32_t targetCount = target->GetActionCount();
    editor->MoveActionToSequence(source, index, sourceOwner, target, targetIndex, targetOwner);
    if (target->GetActionCount() == targetCount)
    {
        return nullptr;
    }
    ActionList* list = source->GetInfo();
    if (GetRecordingUndoManager().Valid())
    {
        Handle<UndoChangeActionSequence> record = CreateCheckpoint<UndoChangeActionSequence>(
            Title("Move", ListedName(target->GetInfo(), targetIndex)).c_str(), GetCurrentInstancePool());
        record->targetSequence = target;
        record->sourceOwner = sourceOwner;
        record->targetOwner = targetOwner;
        // Another owner (or the catalogue) got a copy: undo takes the copy out instead of carrying it back.
        if (target->GetAction(targetIndex).Get() != original.Get())
        {
            record->sourceAction = original;
            record->sourceRemoved = source->GetActionCount() < sourceCount;
        }
        record->Setup(source, index, targetIndex, UndoChangeActionSequence::kMovedToSequence);
        AddToRecordingHistory(record);
    }
    return list;
}

void DuplicateAction(int32_t index, uint64_t sequenceIdentifier)
{
    Handle<Editor> editor = CurrentStageTool();
    if (!editor.Valid())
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
        editor->DuplicateAction(sequence->GetAction(index), Handle<GameObject>(), Handle<GameObject>());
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
    Handle<Editor> editor = CurrentStageTool();
    if (!editor.Valid())
    {
        return;
    }
    TrackAnalyticsEvent("Action_copy");
    Handle<ActionSequence> sequence = FindSequence(sequenceIdentifier);
    if (HasAction(sequence, index))
    {
        editor->CopyAction(sequence->GetAction(index), FindOwner(owner));
    }
}

void PasteAction(int32_t index, uint64_t sequenceIdentifier, uint64_t owner)
{
    Handle<Editor> editor = CurrentStageTool();
    if (!editor.Valid())
    {
        return;
    }
    TrackAnalyticsEvent("Action_paste");
    Handle<ActionSequence> sequence = FindSequence(sequenceIdentifier);
    if (!sequence.Valid() || index < 0 || index > sequence->GetActionCount())
    {
        return;
    }
    Handle<Action> pasted = editor->PasteAction(FindOwner(owner));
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
    Handle<Editor> editor = CurrentStageTool();
    return editor.Valid() && editor->HasCopiedAction();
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
                Handle<UndoChangeFields> record;
                if (history.Valid() && after != nullptr && before != nullptr)
                {
                    const char* label = description->fields[first].label;
                    const std::string title =
                        std::string("Change ") + (several ? "Object" : (label != nullptr ? label : ""));
                    record = CreateCheckpoint<UndoChangeFields>(title.c_str(), history->GetPool());
                    record->Setup(Handle<DescribableObject>(action.Get()), description, before);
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
                // The record redoes what the action took, read back; a change it refused whole is no step.
                if (record.Valid())
                {
                    record->SetAfter(action->GetInfo(true));
                    if (!record->ChangesNothing())
                    {
                        history->AddCheckpoint(record);
                    }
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
    RegisterActionName(typeIdentifier, displayName);
}

ActionTypeList& GetSortedActionNameRegistry(ActionTypeList& list)
{
    list = GetSortedActionNameRegistry();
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
    Handle<Editor> editor = EditorStageTool();
    Handle<ActionSequence> catalogue = editor.Valid() ? editor->GetActionCatalogue() : Handle<ActionSequence>();
    return catalogue.Valid() ? catalogue->GetUniqueID() : 0;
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
