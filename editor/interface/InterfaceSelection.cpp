// The selection and the layer tree through the interface: selecting objects, tests against layer
// folders and the hierarchy, and rewriting the draw order and layer paths of runs of objects.
#include "editor/interface/EditorInterface.h"
#include "editor/interface/InterfaceInternal.h"
#include "editor/undo/UndoObjects.h"
#include "engine/app/AppRoot.h"
#include "engine/core/StringObject.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SelectionManager.h"

#include <algorithm>
#include <cstring>

namespace Tvr
{
namespace
{
// A folder holds its own path and every path below it; the empty path is the root and holds everything.
bool LiesInFolder(const Handle<GameObject>& object, const char* folder)
{
    // A null folder is treated like the empty path, so both mean the root, and there even an
    // invalid object counts as inside.
    const size_t length = folder != nullptr ? std::strlen(folder) : 0;
    if (length == 0)
    {
        return true;
    }
    // An invalid object or a missing path is read as the empty path, which lies in the root and in
    // no named folder.
    Handle<StringObject> pathText = object.Valid() ? object->GetLayerPath() : Handle<StringObject>();
    const char* path = pathText.Valid() ? pathText->CString() : "";
    const size_t pathLength = std::strlen(path);
    if (pathLength == length)
    {
        return std::strcmp(path, folder) == 0;
    }
    // The slash test keeps sibling folders with a common prefix apart: for the folder "a/b", the
    // path "a/b/c" has '/' at position 3 and is inside, while "a/bc" has 'c' there and is not. The
    // folder must therefore come without a trailing slash.
    return pathLength > length && std::strncmp(path, folder, length) == 0 && path[length] == '/';
}

// Shared body of the three single-object selection edits: it resolves the identifier and the
// selection, and runs the given change only when both exist. The event is tracked before either is
// looked up, so a call that changes nothing is counted too.
template <class Change> void ChangeSelection(const char* event, uint64_t identifier, Change change)
{
    TrackAnalyticsEvent(event);
    Handle<GameObject> object = FindGameObjectByUniqueID(identifier);
    Handle<SelectionManager> selection = CurrentSelection();
    if (object.Valid() && selection.Valid())
    {
        change(*selection, object);
    }
}
} // namespace

void AddToSelection(uint64_t object)
{
    ChangeSelection("Selection_add", object,
                    [](SelectionManager& selection, const Handle<GameObject>& target)
                    { selection.AddSelection(target); });
}

void RemoveFromSelection(uint64_t object)
{
    // The removal counts under the same event as adding.
    ChangeSelection("Selection_add", object,
                    [](SelectionManager& selection, const Handle<GameObject>& target)
                    { selection.RemoveSelection(target); });
}

void SetSelection(uint64_t object)
{
    ChangeSelection("Selection_set", object,
                    [](SelectionManager& selection, const Handle<GameObject>& target)
                    { selection.SetSelection(target); });
}

void ClearSelection()
{
    Handle<SelectionManager> selection = CurrentSelection();
    if (selection.Valid())
    {
        selection->ClearSelection();
    }
}

// Unlike the other selection edits here, this one does nothing outside the editor instance.
void SelectAllObjects()
{
    Handle<SelectionManager> selection = CurrentSelection();
    if (IsEditorInstance() && selection.Valid())
    {
        selection->SelectAll();
    }
}

int32_t GetSelectionCount()
{
    Handle<SelectionManager> selection = CurrentSelection();
    return selection.Valid() ? selection->GetSelectedCount() : 0;
}

// The answer is kNoObjectIdentifier both when there is no selection manager and when the manager
// gives no valid object for the index.
uint64_t GetSelectedObject(int32_t index)
{
    Handle<SelectionManager> selection = CurrentSelection();
    Handle<GameObject> object = selection.Valid() ? selection->GetSelected(index) : Handle<GameObject>();
    return object.Valid() ? object->GetUniqueID() : kNoObjectIdentifier;
}

bool IsObjectSelected(uint64_t identifier)
{
    Handle<GameObject> object = FindGameObjectByUniqueID(identifier);
    Handle<SelectionManager> selection = CurrentSelection();
    return object.Valid() && selection.Valid() && selection->IsSelected(object);
}

bool HasSelectedDescendant(uint64_t identifier)
{
    Handle<GameObject> object = FindGameObjectByUniqueID(identifier);
    if (!object.Valid())
    {
        return false;
    }
    const std::vector<Handle<GameObject>> selected = SelectedGameObjects();
    return std::any_of(selected.begin(), selected.end(),
                       [&object](const Handle<GameObject>& candidate) { return candidate->IsDescendantOf(object); });
}

// With a null or empty folder this asks whether anything is selected at all; an empty selection is
// false for every folder.
bool IsAnySelectedObjectInLayerFolder(const char* folderPath)
{
    const std::vector<Handle<GameObject>> selected = SelectedGameObjects();
    return std::any_of(selected.begin(), selected.end(),
                       [folderPath](const Handle<GameObject>& object) { return LiesInFolder(object, folderPath); });
}

void DeselectObjectsInLayerFolder(const char* folderPath)
{
    Handle<SelectionManager> selection = CurrentSelection();
    if (!selection.Valid())
    {
        return;
    }
    // The index moves on only past an entry that stays, because a removal brings the next entry
    // into the same place. With A, B and C selected and A and B in the folder, index 0 removes A,
    // then B, then keeps C, and the loop ends at index 1. The count is read again on each pass for
    // the same reason.
    for (int index = 0; index < selection->GetSelectedCount();)
    {
        if (LiesInFolder(selection->GetSelected(index), folderPath))
        {
            selection->RemoveSelectionByIndex(index);
        }
        else
        {
            ++index;
        }
    }
}

// A layer of -1 stands for an object that was not found.
int32_t GetObjectLayer(uint64_t identifier)
{
    Handle<GameObject> object = FindGameObjectByUniqueID(identifier);
    return object.Valid() ? object->GetLayer() : -1;
}

// An unknown object and an object without a path both give the empty string, never null.
const char* GetObjectLayerPath(uint64_t identifier)
{
    Handle<GameObject> object = FindGameObjectByUniqueID(identifier);
    Handle<StringObject> path = object.Valid() ? object->GetLayerPath() : Handle<StringObject>();
    return path.Valid() ? path->CString() : "";
}

// The two arrays run in parallel, and entry i takes the layer firstLayer + i: with firstLayer 5
// and three entries the layers are 5, 6 and 7. An entry is either an object or, when its
// identifier is kNoObjectIdentifier, an empty folder given by its path.
void MoveObjectsToLayers(const uint64_t* identifiers, const char* const* paths, int32_t count, int32_t firstLayer)
{
    Handle<UndoChangeGameObjectPath> record =
        CreateCheckpoint<UndoChangeGameObjectPath>("Move Layer(s)", GetCurrentInstancePool());
    // The state before must be captured ahead of the first change below, or undo would have
    // nothing correct to return to.
    record->SetBefore();
    Handle<Scene> scene = CurrentScene();
    if (!scene.Valid() || identifiers == nullptr || count < 0)
    {
        return;
    }
    // The known empty folders are dropped and then rebuilt from the entries, so an empty folder
    // that the caller leaves out is gone afterwards, even when count is 0.
    scene->ClearEmptyFolderData();
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t layer = firstLayer + i;
        const char* path = paths != nullptr ? paths[i] : nullptr;
        if (identifiers[i] == kNoObjectIdentifier)
        {
            if (path != nullptr && path[0] != '\0')
            {
                scene->AddEmptyFolderData(path, layer);
            }
            continue;
        }
        Handle<GameObject> object = FindGameObjectByUniqueID(identifiers[i]);
        if (!object.Valid())
        {
            // A skipped entry still uses up its layer number, since the number comes from i.
            continue;
        }
        // SetLayer stamps the layer-change frame when the layer moves.
        object->SetLayer(layer);
        // A null path leaves the object in its present folder, whereas an empty string is passed
        // on as a new path.
        if (path != nullptr)
        {
            SetLayerPath(object, path);
        }
    }
    scene->RecomputeAllSceneLayers();
    record->SetAfter();
    Handle<UndoManager> manager = GetRecordingUndoManager();
    // The move itself has already been applied; only its undo step depends on being the editor
    // instance with a recording manager.
    if (IsEditorInstance() && manager.Valid())
    {
        manager->AddCheckpoint(record);
    }
}

void ChangeObjectsLayer(const uint64_t* identifiers, int32_t count, int32_t value)
{
    if (!CurrentScene().Valid())
    {
        return;
    }
    std::vector<Handle<GameObject>> objects;
    for (int32_t i = 0; identifiers != nullptr && i < count; ++i)
    {
        Handle<GameObject> object = FindGameObjectByUniqueID(identifiers[i]);
        if (object.Valid())
        {
            objects.push_back(object);
        }
    }
    // Sorting by the scene's own layer order makes the result independent of the order in which
    // the caller listed the identifiers.
    std::sort(objects.begin(), objects.end(), Scene::LayerSort);
    ChangeLayersWithUndo(objects, value);
}
} // namespace Tvr
