// Game objects as a whole through the interface: creating and deleting, the info record with merged name
// edits, the world transform, flags, enabled and locked switches, parents, bounds, pivot and flips, and
// the two kinds of identifier.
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
    Handle<GameObject> object = FindGameObjectByUniqueID(identifier);
    if (!object.Valid())
    {
        return;
    }
    object->SetPosition(Vector2(x, y));
    object->SetRotation(rotation);
    object->SetScale(Vector2(scaleX, scaleY));
}

void SetObjectWorldTransform(uint64_t identifier, float x, float y, float rotation, float scaleX, float scaleY)
{
    Handle<GameObject> object = FindGameObjectByUniqueID(identifier);
    if (!object.Valid())
    {
        return;
    }
    const ObjectInfo before = GetObjectInfo(object);
    object->SetPosition(Vector2(x, y));
    object->SetRotation(rotation);
    object->SetScale(Vector2(scaleX, scaleY));
    ObjectInfo after = GetObjectInfo(object);
    // The texts are the object's own; the record keeps copies while the object is written.
    const std::string name = after.name != nullptr ? after.name : "";
    const std::string path = after.layerFolderPath != nullptr ? after.layerFolderPath : "";
    after.name = after.name != nullptr ? name.c_str() : nullptr;
    after.layerFolderPath = after.layerFolderPath != nullptr ? path.c_str() : nullptr;
    // Back to the values before, so that the step records the change from them like any edit of the info.
    ObjectInfo restored = after;
    restored.positionX = before.positionX;
    restored.positionY = before.positionY;
    restored.rotation = before.rotation;
    restored.scaleX = before.scaleX;
    restored.scaleY = before.scaleY;
    UpdateObjectInfo(object, restored);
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
    TransformState before;
    UndoChangeTransform::CaptureTransform(before, object);
    object->SetBounds(outline);
    SetRenderBoundsValue(object, 1);
    Handle<UndoManager> manager = GetRecordingUndoManager();
    if (manager.Valid())
    {
        TransformState after;
        UndoChangeTransform::CaptureTransform(after, object);
        Handle<UndoChangeTransform> record =
            CreateCheckpoint<UndoChangeTransform>("Fit To Bounds", GetCurrentInstancePool());
        record->AddEntry(before, after, object);
        manager->AddCheckpoint(record);
    }
}

void ResetObjectBounds(uint64_t identifier)
{
    TrackAnalyticsEvent("Object_reset_bounds");
    Handle<GameObject> object = FindGameObjectByUniqueID(identifier);
    if (object.Valid())
    {
        // SetBounds stamps the bounds-change frame.
        object->SetBounds(Region());
    }
}

void CenterObjectPivot(uint64_t identifier)
{
    TrackAnalyticsEvent("Object_pivot_center");
    Handle<GameObject> object = FindGameObjectByUniqueID(identifier);
    if (!object.Valid())
    {
        return;
    }
    const Vector2 offset = object->GetOffsetFromPivot();
    const Vector2 scale = object->GetScale();
    const Vector2 turned = GameObject::Rotate(Vector2(offset.x * scale.x, offset.y * scale.y), object->GetRotation());
    const Vector2 position = object->GetPosition();
    object->MovePivot(Vector2(position.x + turned.x, position.y + turned.y));
}

namespace
{
void Flip(uint64_t identifier, bool horizontal)
{
    Handle<GameObject> object = FindGameObjectByUniqueID(identifier);
    if (!object.Valid())
    {
        return;
    }
    Vector2 scale = object->GetScale();
    (horizontal ? scale.x : scale.y) = -(horizontal ? scale.x : scale.y);
    object->SetScale(scale);
}
} // namespace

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
