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
// The stage tool when the current instance is the editor's own; the object commands act only there.
Handle<Editor> EditorInstanceStageTool()
{
    return IsEditorInstance() ? CurrentStageTool() : Handle<Editor>();
}
// The hooks that the stage tool and the undo history call, with the shell's callbacks behind them.
void ForwardSceneChanged(Editor&)
{
    NotifySceneChanged();
}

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

Handle<Editor> EditorStageTool()
{
    Handle<AppRoot> root = EditorRoot();
    return root.Valid() ? root->GetEditor() : Handle<Editor>();
}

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
    TrackAnalyticsEvent("Component_copy");
    Handle<GameObject> owner = FindGameObjectByUniqueID(object);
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
        record->AddComponent(target, static_cast<int32_t>(target->GetComponentList().size()) - 1);
        undo->AddCheckpoint(record);
    }
    NotifySceneChanged();
}

void DuplicateObject(uint64_t object)
{
    Handle<Editor> editor = EditorInstanceStageTool();
    if (!editor.Valid())
    {
        return;
    }
    TrackAnalyticsEvent("Object_duplicate");
    editor->DuplicateObject(FindGameObjectByUniqueID(object));
}

void PasteObjects()
{
    Handle<Editor> editor = EditorInstanceStageTool();
    if (!editor.Valid())
    {
        return;
    }
    TrackAnalyticsEvent("Object_paste");
    editor->PasteObject();
}

void CopyGameObject(uint64_t object)
{
    Handle<Editor> editor = EditorInstanceStageTool();
    if (!editor.Valid())
    {
        return;
    }
    TrackAnalyticsEvent("Object_copy");
    editor->CopyObject(FindGameObjectByUniqueID(object));
}

void CutGameObject(uint64_t object)
{
    Handle<Editor> editor = EditorInstanceStageTool();
    if (!editor.Valid())
    {
        return;
    }
    TrackAnalyticsEvent("Object_cut");
    editor->CutObject(FindGameObjectByUniqueID(object));
}

void ChangeSelectionOrder(int32_t kind)
{
    TrackAnalyticsEvent("Objects_change_order");
    if (Handle<Editor> editor = CurrentStageTool(); editor.Valid())
    {
        editor->ChangeDrawOrder(kind);
    }
}

void CopySelectedObjects()
{
    Handle<Editor> editor = EditorInstanceStageTool();
    if (!editor.Valid())
    {
        return;
    }
    TrackAnalyticsEvent("Objects_copy");
    editor->CopyObjects();
}

void CutSelectedObjects()
{
    Handle<Editor> editor = EditorInstanceStageTool();
    if (!editor.Valid())
    {
        return;
    }
    TrackAnalyticsEvent("Objects_cut");
    editor->CutObjects();
}

void DuplicateSelectedObjects()
{
    Handle<Editor> editor = EditorInstanceStageTool();
    if (!editor.Valid())
    {
        return;
    }
    TrackAnalyticsEvent("Objects_duplicate");
    editor->DuplicateObjects();
}
} // namespace Tvr
