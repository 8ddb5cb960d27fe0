// Copy, paste and duplicate of objects and components, and the draw order of the selection, through the
// current instance's stage tool. A play-in-editor player's instance has none: these then do nothing.
#include "editor/engine_ext/Editor.h"
#include "editor/interface/EditorInterface.h"
#include "editor/interface/InterfaceInternal.h"
#include "editor/undo/UndoComponents.h"
#include "editor/undo/UndoManager.h"
#include "engine/app/AppRoot.h"
#include "engine/scene/GameComponent.h"
#include "engine/scene/GameObject.h"

namespace Tvr
{
namespace
{
// The object commands act only in the editor's own instance: there the usage event goes out and the stage
// tool does the work; elsewhere nothing happens, not even the event.
template <class Command> void InEditorInstance(const char* event, Command command)
{
    // Outside the editor's own instance the stage tool isn't even looked up: the handle stays
    // empty and the one check below covers both cases.
    Handle<Editor> editor = IsEditorInstance() ? CurrentStageTool() : Handle<Editor>();
    if (editor.Valid())
    {
        // Sent before the command runs, so the event counts the request, whatever the command then
        // finds to work on.
        TrackAnalyticsEvent(event);
        command(*editor);
    }
}
// The hooks that the stage tool and the undo history call, with the shell's callbacks behind them.
void ForwardSceneChanged(Editor&)
{
    // The stage tool passed in isn't needed, since the shell's callback takes no arguments.
    NotifySceneChanged();
}

// The undo history knows only the pool it changed. The change is reported through that pool's
// stage tool when it has one, and straight to the shell's callback otherwise; one call takes
// exactly one of the two ways.
void NotifyEditorOfPool(int pool)
{
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    if (Handle<Editor> editor = root.Valid() ? root->GetEditor() : Handle<Editor>(); editor.Valid())
    {
        editor->NotifySceneChanged();
    }
    else
    {
        NotifySceneChanged();
    }
}

// Reads the whole hook set, lets the change touch its own fields and writes the set back. Each
// setter below therefore leaves the others' hooks in place, and they can be called in any order.
template <class Change> void ChangeStageToolHooks(Change change)
{
    EditorHooks hooks = GetEditorHooks();
    change(hooks);
    SetEditorHooks(hooks);
}
} // namespace

Handle<Editor> CurrentStageTool()
{
    Handle<AppRoot> root = CurrentRoot();
    return root.Valid() ? root->GetEditor() : Handle<Editor>();
}

// Unlike CurrentStageTool, this goes through EditorRoot, which searches the other pools, so the
// editor's stage tool is found even while a player's instance is the current one.
Handle<Editor> EditorStageTool()
{
    Handle<AppRoot> root = EditorRoot();
    return root.Valid() ? root->GetEditor() : Handle<Editor>();
}

// Scene changes come from two sources, the stage tool and the undo history, and both are wired
// here to end at the callback held by SetSceneChangedCallback. Running it again only sets the same
// pointers.
void InstallStageToolHooks()
{
    ChangeStageToolHooks([](EditorHooks& hooks) { hooks.sceneChanged = &ForwardSceneChanged; });
    UndoManager::SetSceneChangedHook(&NotifyEditorOfPool);
}

void SetSelectionChangedCallback(void (*callback)())
{
    ChangeStageToolHooks([callback](EditorHooks& hooks) { hooks.selectionChanged = callback; });
}

void SetToolChangedCallback(void (*callback)())
{
    ChangeStageToolHooks([callback](EditorHooks& hooks) { hooks.toolChanged = callback; });
}

void SetProgressCallbacks(void (*begin)(const char* title), void (*update)(const char* text, double fraction),
                          void (*end)())
{
    // The three pointers are captured by value and stored in one write, so a begin is never paired
    // with the update or end of an earlier set.
    ChangeStageToolHooks(
        [=](EditorHooks& hooks)
        {
            hooks.progressBegin = begin;
            hooks.progressUpdate = update;
            hooks.progressEnd = end;
        });
}

void SetKeyboardCapturedQuery(bool (*query)())
{
    ChangeStageToolHooks([query](EditorHooks& hooks) { hooks.keyboardCaptured = query; });
}

void CopyComponent(uint64_t object, int32_t index)
{
    Handle<Editor> editor = CurrentStageTool();
    if (!editor.Valid())
    {
        return;
    }
    // Counted once a stage tool exists, before the object and index are checked.
    TrackAnalyticsEvent("Component_copy");
    Handle<GameObject> owner = FindGameObjectByUniqueID(object);
    // The owner is tested first because the size is read through it. With three components the
    // indexes 0 to 2 pass; -1 and 3 return without copying.
    if (!owner.Valid() || index < 0 || index >= static_cast<int32_t>(owner->GetComponentList().size()))
    {
        return;
    }
    editor->CopyComponent(owner->GetComponentList()[index], owner);
}

bool HasCopiedComponent()
{
    Handle<Editor> editor = CurrentStageTool();
    return editor.Valid() && editor->HasCopiedComponent();
}

void PasteComponent(uint64_t object)
{
    Handle<Editor> editor = CurrentStageTool();
    if (!editor.Valid())
    {
        return;
    }
    TrackAnalyticsEvent("Component_paste");
    Handle<GameObject> target = FindGameObjectByUniqueID(object);
    // The paste itself happens inside this condition. An unknown object or a paste that yields no
    // component ends here, leaving no undo record and sending no scene notification.
    if (!target.Valid() || !editor->PasteComponent(target).Valid())
    {
        return;
    }
    Handle<UndoManager> undo = GetRecordingUndoManager();
    if (undo.Valid())
    {
        Handle<UndoChangeGameComponent> record =
            CreateCheckpoint<UndoChangeGameComponent>("Paste Component", GetCurrentInstancePool());
        record->mode = UndoChangeGameComponent::kAdded;
        // The record names the component by position and takes the pasted one to be the last: with
        // three components after the paste it stores index 2. It must be read before anything else
        // is added to the object.
        record->AddComponent(target, static_cast<int32_t>(target->GetComponentList().size()) - 1);
        undo->AddCheckpoint(record);
    }
    // Outside the undo block, so the shell hears of the paste even when no undo manager is
    // recording.
    NotifySceneChanged();
}

void DuplicateObject(uint64_t object)
{
    // The identifier is resolved inside the command, so no lookup is made when there is no stage
    // tool to use the result.
    InEditorInstance("Object_duplicate",
                     [object](Editor& editor) { editor.DuplicateObject(FindGameObjectByUniqueID(object)); });
}

void PasteObjects()
{
    InEditorInstance("Object_paste", [](Editor& editor) { editor.PasteObject(); });
}

void CopyGameObject(uint64_t object)
{
    InEditorInstance("Object_copy", [object](Editor& editor) { editor.CopyObject(FindGameObjectByUniqueID(object)); });
}

void CutGameObject(uint64_t object)
{
    InEditorInstance("Object_cut", [object](Editor& editor) { editor.CutObject(FindGameObjectByUniqueID(object)); });
}

void ChangeSelectionOrder(int32_t kind)
{
    // Sent before the stage tool is looked up, so this event doesn't depend on finding one, unlike
    // those that go through InEditorInstance.
    TrackAnalyticsEvent("Objects_change_order");
    if (Handle<Editor> editor = CurrentStageTool(); editor.Valid())
    {
        editor->ChangeDrawOrder(kind);
    }
}

void CopySelectedObjects()
{
    InEditorInstance("Objects_copy", [](Editor& editor) { editor.CopyObjects(); });
}

void CutSelectedObjects()
{
    InEditorInstance("Objects_cut", [](Editor& editor) { editor.CutObjects(); });
}

void DuplicateSelectedObjects()
{
    InEditorInstance("Objects_duplicate", [](Editor& editor) { editor.DuplicateObjects(); });
}
} // namespace Tvr
