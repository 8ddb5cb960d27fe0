// Copy, cut, paste and duplicate of game objects, components and actions. The clipboards are engine
// archives in memory, so a paste is a deserialisation into the current scene with fresh identifiers,
// references re-targeted, unique names and (for pasted objects) layers above everything in the scene.
#include "editor/engine_ext/Editor.h"

#include "editor/undo/UndoManager.h"
#include "editor/undo/UndoObjects.h"
#include "engine/app/AppRoot.h"
#include "engine/core/Archive.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/StringObject.h"
#include "engine/core/TypeMap.h"
#include "engine/data/VariableDatabase.h"
#include "engine/scene/GameComponent.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ObjectTreeArchive.h"
#include "engine/scene/ReferenceMonitor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SelectionManager.h"
#include "engine/sequence/Action.h"

namespace Tvr
{
namespace
{
// The object of the kind named by the archive root's first child, or null for an unknown kind.
template <class T> Handle<T> CreateFromFirstEntry(const Handle<Archive>& archive, int pool, int& entry)
{
    entry = archive->GetChildID(-1, 0);
    if (entry < 0)
    {
        return Handle<T>();
    }
    Object* created = TypeMap::CreateByType(archive->GetChildType(-1, 0), pool);
    T* typed = dynamic_cast<T*>(created);
    if (created != nullptr && typed == nullptr)
    {
        // Not of the expected family: let the tracker drop it.
        Handle<Object> discard(created);
        return Handle<T>();
    }
    return Handle<T>(typed);
}

// Runs read() with the references it makes re-targeted from the old owner to the new one, when they differ.
template <class Read> void ReadRetargeted(int pool, uint64_t from, uint64_t to, Read read)
{
    Handle<SceneManager> scenes = SceneManager::GetForPool(pool);
    const bool remap = scenes.Valid() && from != 0 && to != 0 && from != to;
    if (remap)
    {
        scenes->PushNewReferenceMonitor();
    }
    read();
    if (remap)
    {
        if (Handle<ReferenceMonitor> monitor = scenes->GetReferenceMonitor(); monitor.Valid())
        {
            monitor->IdentifierChanged(from, to);
            monitor->BringReferencesUpToDate();
        }
        scenes->PopReferenceMonitor(true);
    }
}

bool IsNameDigitOrSpace(char c)
{
    return (c >= '0' && c <= '9') || c == ' ';
}
} // namespace

/* Objects */

void Editor::CopyObject(const Handle<GameObject>& object)
{
    if (object.Valid())
    {
        mObjectClipboard = ArchiveGameObject(object);
    }
}

void Editor::CopyObjects()
{
    Handle<AppRoot> root = Root();
    Handle<SelectionManager> selection = root.Valid() ? root->GetSelectionManager() : Handle<SelectionManager>();
    if (!selection.Valid() || selection->GetSelectedCount() == 0)
    {
        return;
    }
    // Parentless selected objects first, then selected children not already inside one of them.
    std::vector<Handle<GameObject>> list;
    std::vector<Handle<GameObject>> roots;
    for (const Handle<GameObject>& object : selection->GetSelectedObjects())
    {
        if (object.Valid() && !object->GetParent().Valid())
        {
            roots.push_back(object);
        }
    }
    list = roots;
    for (const Handle<GameObject>& object : selection->GetSelectedObjects())
    {
        if (!object.Valid() || !object->GetParent().Valid())
        {
            continue;
        }
        bool inside = false;
        for (const Handle<GameObject>& top : roots)
        {
            inside = inside || object->IsDescendantOf(top);
        }
        if (!inside)
        {
            list.push_back(object);
        }
    }
    if (list.empty())
    {
        return;
    }
    mObjectClipboard = ArchiveGameObjects(list, list.front()->GetPool());
    Handle<Scene> scene = CurrentScene();
    if (scene.Valid() && scene->GetSceneVariables().Valid())
    {
        mClipboardVariables = scene->GetSceneVariables()->Duplicate(GetPool());
    }
}

void Editor::CutObject(const Handle<GameObject>& object)
{
    if (!object.Valid())
    {
        return;
    }
    CopyObject(object);
    Handle<Scene> scene = CurrentScene();
    if (!scene.Valid())
    {
        return;
    }
    Handle<SelectionManager> selection = Root()->GetSelectionManager();
    if (selection.Valid() && selection->IsSelected(object))
    {
        selection->ClearSelection();
    }
    RemoveAsCut({object});
    CallSelectionChanged();
}

void Editor::CutObjects()
{
    Handle<AppRoot> root = Root();
    Handle<SelectionManager> selection = root.Valid() ? root->GetSelectionManager() : Handle<SelectionManager>();
    if (!selection.Valid() || selection->GetSelectedCount() == 0)
    {
        return;
    }
    CopyObjects();
    Handle<Scene> scene = CurrentScene();
    if (!scene.Valid())
    {
        return;
    }
    const std::vector<Handle<GameObject>> selected = selection->GetSelectedObjects();
    selection->ClearSelection();
    RemoveAsCut(selected);
    CallSelectionChanged();
}

void Editor::RemoveAsCut(const std::vector<Handle<GameObject>>& objects)
{
    // Recorded like a deletion, so that undo brings cut objects back.
    Handle<UndoCreateDeleteObject> record = CreateCheckpoint<UndoCreateDeleteObject>("Cut", GetPool());
    record->mode = UndoCreateDeleteObject::kDelete;
    for (const Handle<GameObject>& object : objects)
    {
        if (object.Valid())
        {
            record->objects.push_back(object);
        }
    }
    record->Redo();
    Handle<AppRoot> root = Root();
    if (Handle<UndoManager> undo = root.Valid() ? root->GetUndoManager() : Handle<UndoManager>(); undo.Valid())
    {
        undo->AddCheckpoint(record);
    }
}

void Editor::InstantiateArchive(const Handle<Archive>& archive, std::vector<Handle<GameObject>>& created,
                                const char* title, bool onTop)
{
    Handle<Scene> scene = CurrentScene();
    if (!scene.Valid() || !archive.Valid())
    {
        return;
    }
    const size_t first = created.size();
    UnarchiveGameObject(archive, created, true, GetPool());
    Handle<UndoCreateDeleteObject> record;
    Handle<AppRoot> root = Root();
    Handle<UndoManager> undo = root.Valid() ? root->GetUndoManager() : Handle<UndoManager>();
    if (title != nullptr && undo.Valid())
    {
        record = CreateCheckpoint<UndoCreateDeleteObject>(title, GetPool());
        record->mode = UndoCreateDeleteObject::kCreate;
        record->KeepLayersBefore();
    }
    const int top = scene->GetMaxLayer();
    for (size_t i = first; i < created.size(); ++i)
    {
        const Handle<GameObject>& object = created[i];
        if (!object.Valid())
        {
            continue;
        }
        if (onTop)
        {
            object->SetLayer(object->GetLayer() + top + 1);
        }
        scene->AddObject(object);
        if (record.Valid())
        {
            record->objects.push_back(object);
        }
    }
    scene->RecomputeAllSceneLayers();
    CallSelectionChanged();
    if (record.Valid())
    {
        record->KeepLayersAfter();
        undo->AddCheckpoint(record);
    }
}

void Editor::PasteObject()
{
    if (!mObjectClipboard.Valid())
    {
        return;
    }
    std::vector<Handle<GameObject>> created;
    InstantiateArchive(mObjectClipboard, created, "Paste", true);
    if (created.empty())
    {
        return;
    }
    Handle<SelectionManager> selection = Root()->GetSelectionManager();
    if (selection.Valid())
    {
        selection->ClearSelection();
    }
    for (const Handle<GameObject>& object : created)
    {
        if (!object.Valid())
        {
            continue;
        }
        if (!object->GetParent().Valid())
        {
            MakeUniqueName(object);
        }
        if (selection.Valid())
        {
            selection->AddSelection(object);
        }
    }
    NotifySceneChanged();
}

void Editor::DuplicateObject(const Handle<GameObject>& object)
{
    if (!object.Valid() || !CurrentScene().Valid())
    {
        return;
    }
    Handle<Archive> archive = ArchiveGameObject(object);
    if (!archive.Valid())
    {
        return;
    }
    std::vector<Handle<GameObject>> created;
    InstantiateArchive(archive, created, "Duplicate", false);
    if (created.empty())
    {
        return;
    }
    Handle<SelectionManager> selection = Root()->GetSelectionManager();
    if (selection.Valid())
    {
        selection->ClearSelection();
    }
    for (const Handle<GameObject>& copy : created)
    {
        if (!copy.Valid())
        {
            continue;
        }
        if (!copy->GetParent().Valid())
        {
            MakeUniqueName(copy);
        }
        if (selection.Valid())
        {
            selection->AddSelection(copy);
        }
    }
    NotifySceneChanged();
}

void Editor::DuplicateObjects()
{
    Handle<Scene> scene = CurrentScene();
    Handle<AppRoot> root = Root();
    Handle<SelectionManager> selection = root.Valid() ? root->GetSelectionManager() : Handle<SelectionManager>();
    if (!scene.Valid() || !selection.Valid() || selection->GetSelectedCount() == 0)
    {
        return;
    }
    Handle<UndoCreateDeleteObject> record = CreateCheckpoint<UndoCreateDeleteObject>("Duplicate", GetPool());
    record->mode = UndoCreateDeleteObject::kCreate;
    record->KeepLayersBefore();
    std::vector<Handle<GameObject>> copies;
    const std::vector<Handle<GameObject>> selected = selection->GetSelectedObjects();
    for (const Handle<GameObject>& source : selected)
    {
        Handle<Archive> archive = source.Valid() ? ArchiveGameObject(source) : Handle<Archive>();
        if (!archive.Valid())
        {
            continue;
        }
        std::vector<Handle<GameObject>> created;
        InstantiateArchive(archive, created, nullptr, false);
        for (const Handle<GameObject>& copy : created)
        {
            if (!copy.Valid() || copy->GetParent().Valid())
            {
                continue;
            }
            if (Handle<GameObject> parent = source->GetParent(); parent.Valid())
            {
                copy->SetParent(parent, parent->GetChildCount());
                // Through its world place and back the copy's own values would round, and a value bound to
                // a variable reads differently as a root: it takes the source's values as they are.
                TakeTransformValues(*copy, *source);
            }
            MakeUniqueName(copy);
            copies.push_back(copy);
            record->objects.push_back(copy);
        }
    }
    scene->RecomputeAllSceneLayers();
    record->KeepLayersAfter();
    selection->ClearSelection();
    for (const Handle<GameObject>& copy : copies)
    {
        selection->AddSelection(copy);
    }
    NotifySceneChanged();
    if (Handle<UndoManager> undo = root->GetUndoManager(); undo.Valid() && !copies.empty())
    {
        undo->AddCheckpoint(record);
    }
}

Handle<GameObject> Editor::FindNameClash(const Handle<GameObject>& object) const
{
    if (!object.Valid())
    {
        return Handle<GameObject>();
    }
    std::vector<Handle<GameObject>> candidates;
    if (Handle<GameObject> parent = object->GetParent(); parent.Valid())
    {
        candidates = parent->GetChildren();
    }
    else if (Handle<Scene> scene = CurrentScene(); scene.Valid())
    {
        scene->GetRootObjects(candidates);
    }
    Handle<StringObject> name = object->GetName();
    for (const Handle<GameObject>& candidate : candidates)
    {
        if (candidate.Valid() && !candidate.Equal(object) && candidate->GetName().Valid() &&
            candidate->GetName()->EqualsIgnoreCase(name))
        {
            return candidate;
        }
    }
    return Handle<GameObject>();
}

void Editor::MakeUniqueName(const Handle<GameObject>& object)
{
    if (!FindNameClash(object).Valid())
    {
        return;
    }
    std::string base = NameOf(*object);
    while (!base.empty() && IsNameDigitOrSpace(base.back()))
    {
        base.pop_back();
    }
    if (base.empty())
    {
        return;
    }
    std::vector<Handle<GameObject>> candidates;
    if (Handle<GameObject> parent = object->GetParent(); parent.Valid())
    {
        candidates = parent->GetChildren();
    }
    else if (Handle<Scene> scene = CurrentScene(); scene.Valid())
    {
        scene->GetRootObjects(candidates);
    }
    int n = 0;
    for (const Handle<GameObject>& candidate : candidates)
    {
        if (candidate.Valid() && !candidate.Equal(object) && candidate->GetName().Valid() &&
            candidate->GetName()->StartsWith(base.c_str()))
        {
            ++n;
        }
    }
    // Every try is a new number, so the loop ends once the numbers pass the candidates' count.
    do
    {
        ++n;
        object->GetName()->Format("%s %d", base.c_str(), n);
    } while (FindNameClash(object).Valid());
}

/* Components and actions */

void Editor::CopyComponent(const Handle<GameComponent>& component, const Handle<GameObject>& owner)
{
    if (!component.Valid())
    {
        return;
    }
    Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(GetPool()));
    component->Serialize(archive, -1, false);
    mComponentClipboard = archive;
    mClipboardSource = owner.Valid() ? owner->GetPersistentIdentifier() : 0;
    mActionClipboard = Handle<Archive>();
}

Handle<GameComponent> Editor::PasteComponent(const Handle<GameObject>& target)
{
    if (!mComponentClipboard.Valid() || !target.Valid())
    {
        return Handle<GameComponent>();
    }
    // A component makes its object references when it is created: the bracket opens before that.
    Handle<GameComponent> component;
    ReadRetargeted(GetPool(), mClipboardSource, target->GetPersistentIdentifier(),
                   [&]
                   {
                       int entry = -1;
                       component = CreateFromFirstEntry<GameComponent>(mComponentClipboard, GetPool(), entry);
                       if (component.Valid())
                       {
                           component->Deserialize(mComponentClipboard, entry);
                       }
                   });
    if (!component.Valid())
    {
        return Handle<GameComponent>();
    }
    target->AppendComponent(component);
    if (Handle<Scene> scene = target->GetScene(); scene.Valid())
    {
        target->RegisterComponent(component, scene);
    }
    return component;
}

void Editor::CopyAction(const Handle<Action>& action, const Handle<GameObject>& owner)
{
    if (!action.Valid())
    {
        return;
    }
    Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(GetPool()));
    action->Serialize(archive, -1, false);
    mActionClipboard = archive;
    mClipboardSource = owner.Valid() ? owner->GetPersistentIdentifier() : 0;
    mComponentClipboard = Handle<Archive>();
}

Handle<Action> Editor::PasteAction(const Handle<GameObject>& target)
{
    if (!mActionClipboard.Valid())
    {
        return Handle<Action>();
    }
    Handle<Action> action;
    ReadRetargeted(GetPool(), mClipboardSource, target.Valid() ? target->GetPersistentIdentifier() : 0,
                   [&]
                   {
                       int entry = -1;
                       action = CreateFromFirstEntry<Action>(mActionClipboard, GetPool(), entry);
                       if (action.Valid())
                       {
                           action->Deserialize(mActionClipboard, entry);
                       }
                   });
    return action;
}

Handle<Action> Editor::DuplicateAction(const Handle<Action>& action, const Handle<GameObject>& sourceOwner,
                                       const Handle<GameObject>& targetOwner)
{
    if (!action.Valid())
    {
        return Handle<Action>();
    }
    // The copy lives where its original does: a playing game's actions stay in the game's instance.
    const int pool = action->GetPool();
    Handle<Archive> archive(ObjectTracker::CreateObject<Archive>(pool));
    action->Serialize(archive, -1, false);
    const bool remap = sourceOwner.Valid() && targetOwner.Valid() && !sourceOwner.Equal(targetOwner);
    Handle<Action> copy;
    ReadRetargeted(pool, remap ? sourceOwner->GetPersistentIdentifier() : 0,
                   remap ? targetOwner->GetPersistentIdentifier() : 0,
                   [&]
                   {
                       int entry = -1;
                       copy = CreateFromFirstEntry<Action>(archive, pool, entry);
                       if (copy.Valid())
                       {
                           copy->Deserialize(archive, entry);
                       }
                   });
    return copy;
}
} // namespace Tvr
