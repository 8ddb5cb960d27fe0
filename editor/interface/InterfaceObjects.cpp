// Game objects as a whole through the interface: creating and deleting, the info record with merged name
// edits, the world transform, flags, enabled and locked switches, parents, bounds, pivot and flips (each
// change one undo step), and the two kinds of identifier.
#include "editor/interface/EditorInterface.h"
#include "editor/interface/InterfaceInternal.h"
#include "editor/undo/UndoComponents.h"
#include "editor/undo/UndoObjects.h"
#include "editor/undo/UndoTransform.h"
#include "engine/app/AppRoot.h"
#include "engine/assets/ImageUtilities.h"
#include "engine/components/RenderBoundsComponent.h"
#include "engine/components/RenderImageComponent.h"
#include "engine/core/Region.h"
#include "engine/core/TimeManager.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SelectionManager.h"

#include <vector>

namespace Tvr
{
uint64_t CreateEmptyObject()
{
    TrackAnalyticsEvent("Scene_add_empty_game_object");
    Handle<GameObject> object = CreateGameObjectInCurrentScene("Create Empty Object");
    return object.Valid() ? object->GetUniqueID() : 0;
}

bool DeleteObject(uint64_t identifier)
{
    TrackAnalyticsEvent("Scene_delete_game_object");
    Handle<GameObject> object = FindGameObjectByUniqueID(identifier);
    if (!object.Valid())
    {
        return false;
    }
    if (GetRecordingUndoManager().Valid())
    {
        // The record carries the removal out itself, noting every parent and index for its Undo.
        DeleteObjectsWithUndo({object});
    }
    else
    {
        Handle<Scene> scene = object->GetScene();
        if (scene.Valid())
        {
            scene->RemoveObject(object);
        }
    }
    Handle<SelectionManager> selection = CurrentSelection();
    if (selection.Valid())
    {
        selection->ClearSelection();
    }
    NotifySceneChanged();
    return true;
}

ObjectInfo GetObjectInfo(uint64_t identifier)
{
    Handle<GameObject> object = FindGameObjectByUniqueID(identifier);
    return object.Valid() ? GetObjectInfo(object) : ObjectInfo();
}

void SetObjectInfo(uint64_t identifier, const ObjectInfo& info)
{
    Handle<GameObject> object = FindGameObjectByUniqueID(identifier);
    if (object.Valid())
    {
        SetObjectInfoWithUndo(object, info);
    }
}

const char* GetObjectName(uint64_t identifier)
{
    Handle<GameObject> object = FindGameObjectByUniqueID(identifier);
    // The text is the object's own: it stays while the object lives and its name is unchanged.
    Handle<StringObject> name = object.Valid() ? object->GetName() : Handle<StringObject>();
    return name.Valid() ? name->CString() : nullptr;
}

void GetObjectTransform(uint64_t identifier, float& x, float& y, float& rotation, float& scaleX, float& scaleY)
{
    Handle<GameObject> object = FindGameObjectByUniqueID(identifier);
    if (!object.Valid())
    {
        return;
    }
    const Vector2 position = object->GetPosition();
    const Vector2 scale = object->GetScale();
    x = position.x;
    y = position.y;
    rotation = object->GetRotation();
    scaleX = scale.x;
    scaleY = scale.y;
}

void SetObjectTransform(uint64_t identifier, float x, float y, float rotation, float scaleX, float scaleY)
{
    SetObjectWorldTransform(identifier, x, y, rotation, scaleX, scaleY);
}

void SetObjectWorldTransform(uint64_t identifier, float x, float y, float rotation, float scaleX, float scaleY)
{
    Handle<GameObject> object = FindGameObjectByUniqueID(identifier);
    if (!object.Valid())
    {
        return;
    }
    // The local values the world ones come to under the parent, as GameObject::SetPosition, SetRotation and
    // SetScale work them out, applied through the info record as one step. A value bound to a variable keeps
    // its variable's value: the variable is the author's, and no step of the object's would give it back.
    const Handle<GameObject> parent = object->GetParent();
    const Vector2 position = object->WorldToLocalSpace(Vector2(x, y));
    const float parentRotation = parent.Valid() && object->GetInheritRotation() ? parent->GetRotation() : 0.0f;
    const Vector2 parentScale = parent.Valid() ? parent->GetScale() : Vector2::ONE;
    const float computed[GameObject::kTransformValueCount] = {position.x, position.y, rotation - parentRotation,
                                                              parentScale.x != 0.0f ? scaleX / parentScale.x : scaleX,
                                                              parentScale.y != 0.0f ? scaleY / parentScale.y : scaleY};
    ObjectInfo after = GetObjectInfo(object);
    // The texts are the object's own; the record keeps copies while the object is written.
    const std::string name = after.name != nullptr ? after.name : "";
    const std::string path = after.layerFolderPath != nullptr ? after.layerFolderPath : "";
    after.name = after.name != nullptr ? name.c_str() : nullptr;
    after.layerFolderPath = after.layerFolderPath != nullptr ? path.c_str() : nullptr;
    float* values[GameObject::kTransformValueCount] = {&after.positionX, &after.positionY, &after.rotation,
                                                       &after.scaleX, &after.scaleY};
    for (int i = 0; i < GameObject::kTransformValueCount; ++i)
    {
        if (after.variableIdentifiers[i] == 0)
        {
            *values[i] = computed[i];
        }
    }
    SetObjectInfoWithUndo(object, after);
}

uint64_t GetObjectFlags(uint64_t identifier)
{
    Handle<GameObject> object = FindGameObjectByUniqueID(identifier);
    return object.Valid() ? object->GetFlags() : 0;
}

void SetObjectFlags(uint64_t identifier, uint64_t flags)
{
    SetObjectFlagsWithUndo(FindGameObjectByUniqueID(identifier), flags);
}

void SetObjectEnabled(uint64_t identifier, bool enabled)
{
    TrackAnalyticsEvent(enabled ? "Object_setEnabled" : "Object_setDisabled");
    SetObjectEnabledWithUndo(FindGameObjectByUniqueID(identifier), enabled);
}

void SetObjectLocked(uint64_t identifier, bool locked)
{
    TrackAnalyticsEvent(locked ? "Object_setLocked" : "Object_setUnlocked");
    SetObjectLockedWithUndo(FindGameObjectByUniqueID(identifier), locked);
}

bool SetObjectParent(uint64_t identifier, uint64_t parentIdentifier, int32_t position)
{
    TrackAnalyticsEvent("Object_set_parent");
    Handle<GameObject> object = FindGameObjectByUniqueID(identifier);
    Handle<GameObject> parent =
        parentIdentifier != 0 ? FindGameObjectByUniqueID(parentIdentifier) : Handle<GameObject>();
    if (!object.Valid() || !CurrentScene().Valid())
    {
        return false;
    }
    // Counted from the end of the new parent's children: 0 appends, 1 goes before the last child.
    int32_t index = position;
    if (position >= 0 && parent.Valid() && parent->GetChildCount() > 0)
    {
        index = parent->GetChildCount() - position;
    }
    return SetObjectParentWithUndo(object, parent, index);
}

namespace
{
// Runs the change on the object and records the placement (transform, pivot, bounds) of the object and of
// its children, which a pivot move carries along, as one step under the title: each one the change altered,
// the object first, so that its undo puts the object back before its children.
template <class Change> void ChangePlacementWithUndo(const Handle<GameObject>& object, const char* title, Change change)
{
    std::vector<Handle<GameObject>> placed{object};
    placed.insert(placed.end(), object->GetChildren().begin(), object->GetChildren().end());
    std::vector<TransformState> before(placed.size());
    for (size_t i = 0; i < placed.size(); ++i)
    {
        UndoChangeTransform::CaptureTransform(before[i], placed[i]);
    }
    change(*object);
    Handle<UndoManager> manager = GetRecordingUndoManager();
    if (!manager.Valid())
    {
        return;
    }
    Handle<UndoChangeTransform> record = CreateCheckpoint<UndoChangeTransform>(title, GetCurrentInstancePool());
    for (size_t i = 0; i < placed.size(); ++i)
    {
        TransformState after;
        UndoChangeTransform::CaptureTransform(after, placed[i]);
        if (!SameTransformState(before[i], after))
        {
            record->AddEntry(before[i], after, placed[i]);
        }
    }
    if (record->GetEntryCount() > 0)
    {
        manager->AddCheckpoint(record);
    }
}

void Flip(uint64_t identifier, bool horizontal)
{
    Handle<GameObject> object = FindGameObjectByUniqueID(identifier);
    if (!object.Valid())
    {
        return;
    }
    ChangePlacementWithUndo(object, horizontal ? "Flip Horizontal" : "Flip Vertical",
                            [horizontal](GameObject& flipped)
                            {
                                Vector2 scale = flipped.GetScale();
                                (horizontal ? scale.x : scale.y) = -(horizontal ? scale.x : scale.y);
                                flipped.SetScale(scale);
                            });
}
} // namespace

void FitObjectBounds(uint64_t identifier)
{
    TrackAnalyticsEvent("Object_fit_bounds");
    Handle<GameObject> object = FindGameObjectByUniqueID(identifier);
    Handle<RenderImageComponent> image =
        object.Valid() ? object->GetComponent<RenderImageComponent>() : Handle<RenderImageComponent>();
    if (!image.Valid() || !image->GetImage().Valid())
    {
        return;
    }
    Region outline;
    GenerateRegionAlpha(image->GetImage(), outline);
    if (outline.GetPointCount() == 0)
    {
        return;
    }
    ChangePlacementWithUndo(object, "Fit To Bounds",
                            [&outline, &object](GameObject& fitted)
                            {
                                fitted.SetBounds(outline);
                                SetRenderBoundsValue(object, 1);
                            });
}

void ResetObjectBounds(uint64_t identifier)
{
    TrackAnalyticsEvent("Object_reset_bounds");
    Handle<GameObject> object = FindGameObjectByUniqueID(identifier);
    if (object.Valid())
    {
        // SetBounds stamps the bounds-change frame.
        ChangePlacementWithUndo(object, "Reset Bounds", [](GameObject& reset) { reset.SetBounds(Region()); });
    }
}

void CenterObjectPivot(uint64_t identifier)
{
    TrackAnalyticsEvent("Object_pivot_center");
    Handle<GameObject> object = FindGameObjectByUniqueID(identifier);
    // A pivot in the middle already stays: moving it there again would only round the position.
    if (!object.Valid() || (object->GetOffsetFromPivot().x == 0.0f && object->GetOffsetFromPivot().y == 0.0f))
    {
        return;
    }
    ChangePlacementWithUndo(object, "Center Pivot",
                            [](GameObject& centred)
                            {
                                const Vector2 offset = centred.GetOffsetFromPivot();
                                const Vector2 scale = centred.GetScale();
                                const Vector2 turned = GameObject::Rotate(
                                    Vector2(offset.x * scale.x, offset.y * scale.y), centred.GetRotation());
                                const Vector2 position = centred.GetPosition();
                                centred.MovePivot(Vector2(position.x + turned.x, position.y + turned.y));
                            });
}

void FlipObjectHorizontally(uint64_t identifier)
{
    TrackAnalyticsEvent("Object_flip_horizontal");
    Flip(identifier, true);
}

void FlipObjectVertically(uint64_t identifier)
{
    TrackAnalyticsEvent("Object_flip_vertical");
    Flip(identifier, false);
}

uint64_t GetObjectPersistentId(uint64_t identifier)
{
    Handle<GameObject> object = FindGameObjectByUniqueID(identifier);
    return object.Valid() ? object->GetPersistentIdentifier() : 0;
}

uint64_t FindObjectByPersistentId(uint64_t persistentIdentifier)
{
    Handle<Scene> scene = CurrentScene();
    Handle<GameObject> object =
        scene.Valid() ? scene->FindObjectByIdentifier(persistentIdentifier) : Handle<GameObject>();
    return object.Valid() ? object->GetUniqueID() : 0;
}
} // namespace Tvr
