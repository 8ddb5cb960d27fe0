// Components of game objects through the interface: adding kinds to the selection or to one object,
// deleting, reading descriptions and fields, writing fields with merged undo, path points and the
// catalogue of placeable kinds.
#include "editor/interface/EditorInterface.h"
#include "editor/interface/InterfaceInternal.h"
#include "editor/undo/UndoComponents.h"
#include "editor/undo/UndoObjects.h"
#include "engine/app/AppRoot.h"
#include "engine/components/ActionLibraryComponent.h"
#include "engine/components/AnimationComponent.h"
#include "engine/components/CameraComponent.h"
#include "engine/components/ClickableComponent.h"
#include "engine/components/DialogFlowComponent.h"
#include "engine/components/DraggableComponent.h"
#include "engine/components/EventComponent.h"
#include "engine/components/FocusableComponent.h"
#include "engine/components/FollowPathComponent.h"
#include "engine/components/FrameAnimationComponent.h"
#include "engine/components/NavigationSpaceComponent.h"
#include "engine/components/NetworkComponent.h"
#include "engine/components/NotesComponent.h"
#include "engine/components/OutlineComponent.h"
#include "engine/components/PathComponent.h"
#include "engine/components/PhysicsComponent.h"
#include "engine/components/PhysicsConstraintComponent.h"
#include "engine/components/PhysicsShapeComponent.h"
#include "engine/components/SplinePoint.h"
#include "engine/components/TagComponent.h"
#include "engine/components/TimeScaleComponent.h"
#include "engine/core/Fields.h"
#include "engine/core/TypeMap.h"
#include "engine/scene/GameComponent.h"
#include "engine/scene/GameObject.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Tvr
{
namespace
{
// Position of the component just appended, for the undo records. The size is made signed before
// the subtraction, so an object without components gives -1 rather than a huge unsigned number.
int32_t LastComponentIndex(const Handle<GameObject>& object)
{
    return static_cast<int32_t>(object->GetComponentList().size()) - 1;
}

// The bounds check shared by the calls that take an object and an index. The order of the tests
// matters: the list is read only once the object is known to exist. A missing object and an index
// out of range both give an empty handle.
Handle<GameComponent> ComponentAt(const Handle<GameObject>& object, int32_t index)
{
    if (!object.Valid() || index < 0 || index >= static_cast<int32_t>(object->GetComponentList().size()))
    {
        return Handle<GameComponent>();
    }
    return object->GetComponentList()[static_cast<size_t>(index)];
}

// A new component of the type in the pool; empty for a type the type map does not know or one that is
// not a component (the object it made goes away with its last reference here).
Handle<GameComponent> MakeComponent(uint32_t typeIdentifier, int pool)
{
    Handle<Object> made(TypeMap::CreateByType(static_cast<int>(typeIdentifier), pool));
    // The cast gives null both for a null object and for one of another class, so the two failures
    // look the same to the caller. The returned handle takes its own reference before the local
    // one is released, which keeps a real component alive.
    return Handle<GameComponent>(dynamic_cast<GameComponent*>(made.Get()));
}

// The template type supplies nothing but its type identifier. Two events go out for each call: the
// kind's own here, then the general "Object_add_component" from AddComponentToSelection, both even
// when nothing is selected.
template <class T> void AddKindToSelection(const char* event, const char* title)
{
    TrackAnalyticsEvent(event);
    AddComponentToSelection(T::kTypeIdentifier, title);
}

// A path's points are objects of their own that the path also lists (its saved record names them): a point
// added or taken away is one step of both, the point object's creation or deletion and the path's list.
class UndoChangePathPoints : public UndoManager::Checkpoint
{
public:
    static constexpr uint32_t kTypeIdentifier = static_cast<uint32_t>(MakeTypeID("UPTP"));
    uint32_t GetTypeIdentifier() const override { return kTypeIdentifier; }
    void Undo() override
    {
        // Objects go before the path in both directions, so the path's list is set only after the
        // point objects it names have come back or gone. Both handles must be filled before the
        // record reaches the history; ChangePathPointsWithUndo sees to that.
        mObjects->Undo();
        mPath->Undo();
    }
    void Redo() override
    {
        mObjects->Redo();
        mPath->Redo();
    }

    Handle<UndoCreateDeleteObject> mObjects;
    Handle<UndoChangeTreeComponents> mPath;
};

// The children the path lists, in order, as the editor's path pass keeps them.
void ListChildrenAsPoints(const Handle<PathComponent>& path, const GameObject& object)
{
    // Persistent identifiers are gathered, not handles, since the path keeps its points by
    // identifier. Empty child handles are skipped and the rest keep their child order, so the
    // position in this list is the position on the path.
    std::vector<uint64_t> identifiers;
    for (const Handle<GameObject>& child : object.GetChildren())
    {
        if (child.Valid())
        {
            identifiers.push_back(child->GetPersistentIdentifier());
        }
    }
    path->UpdatePoints(identifiers);
}

// Runs the change of the path's points (creating or deleting point objects through the record) as one step.
template <class Change>
void ChangePathPointsWithUndo(const Handle<PathComponent>& path, const Handle<GameObject>& object, const char* title,
                              int32_t mode, Change change)
{
    // The outer record joins two inner ones, and only the outer one is handed to the history, so a
    // single Undo takes back both the point object and the path's list.
    Handle<UndoChangePathPoints> record = CreateCheckpoint<UndoChangePathPoints>(title, GetCurrentInstancePool());
    record->mPath = CreateCheckpoint<UndoChangeTreeComponents>(title, GetCurrentInstancePool());
    // The state before must be taken ahead of the change and the state after once it is done; with
    // either on the wrong side, Undo or Redo would restore the wrong list.
    record->mPath->SetBeforeObjects({object});
    record->mObjects = CreateCheckpoint<UndoCreateDeleteObject>(title, GetCurrentInstancePool());
    record->mObjects->mode = mode;
    // The change does the work and also fills in the objects it made or deleted. When it returns
    // false the records are dropped with their last handles, and the history gains no empty step.
    if (!change(*record->mObjects))
    {
        return;
    }
    record->mPath->SetAfter();
    AddToRecordingHistory(record);
}

void AddPathPointWithUndo(const Handle<PathComponent>& path, const Handle<GameObject>& object)
{
    ChangePathPointsWithUndo(path, object, "Create Path Point Object", UndoCreateDeleteObject::kCreate,
                             [&](UndoCreateDeleteObject& objects)
                             {
                                 // AddPoint's outcome is judged by the count. Going from 2 to 3
                                 // points, the new one is read at index 2; with the count
                                 // unchanged the handle stays empty, the callback returns false
                                 // and no step is recorded.
                                 const int before = path->GetPointCount();
                                 path->AddPoint(object);
                                 Handle<SplinePoint> point = path->GetPointCount() > before
                                                                 ? path->GetPoint(path->GetPointCount() - 1)
                                                                 : Handle<SplinePoint>();
                                 Handle<GameObject> made = point.Valid() ? point->FindObject() : Handle<GameObject>();
                                 objects.objects = {made};
                                 return made.Valid();
                             });
}

} // namespace

void AddComponentToSelection(uint32_t typeIdentifier, const char* undoTitle)
{
    TrackAnalyticsEvent("Object_add_component");
    // With nothing selected no undo step is made; the usage event has gone out by then.
    const std::vector<Handle<GameObject>> selected = SelectedGameObjects();
    if (selected.empty())
    {
        return;
    }
    AddComponentWithUndo(selected, typeIdentifier, undoTitle);
}

// Each wrapper from here to AddTimeScaleComponentToSelection ties one component type to its usage
// event and undo title. Physics and Path have longer functions below because they add more than
// one thing.
void AddActionLibraryComponentToSelection()
{
    AddKindToSelection<ActionLibraryComponent>("Object_add_action_library", "Add Action Library");
}
void AddAnimationComponentToSelection()
{
    AddKindToSelection<AnimationComponent>("Object_add_animation", "Add Animation");
}
void AddCameraComponentToSelection()
{
    AddKindToSelection<CameraComponent>("Object_add_camera", "Add Camera");
}
void AddClickableComponentToSelection()
{
    AddKindToSelection<ClickableComponent>("Object_add_clickable", "Add Clickable");
}
void AddDialogFlowComponentToSelection()
{
    AddKindToSelection<DialogFlowComponent>("Object_add_dialog_flow", "Add Dialog Flow");
}
void AddDraggableComponentToSelection()
{
    AddKindToSelection<DraggableComponent>("Object_add_draggable", "Add Draggable");
}
void AddEventComponentToSelection()
{
    AddKindToSelection<EventComponent>("Object_add_event", "Add Event");
}
void AddFocusableComponentToSelection()
{
    AddKindToSelection<FocusableComponent>("Object_add_focusable", "Add Focusable");
}
void AddFollowPathComponentToSelection()
{
    AddKindToSelection<FollowPathComponent>("Object_add_follow_path", "Add Follow Path");
}
void AddFrameAnimationComponentToSelection()
{
    AddKindToSelection<FrameAnimationComponent>("Object_add_frame_animation", "Add Sprite Animation");
}
void AddNavigationSpaceComponentToSelection()
{
    AddKindToSelection<NavigationSpaceComponent>("Object_add_navigation_space", "Add Navigation Space");
}
void AddNetworkComponentToSelection()
{
    AddKindToSelection<NetworkComponent>("Object_add_network", "Add Network");
}
void AddNotesComponentToSelection()
{
    AddKindToSelection<NotesComponent>("Object_add_notes", "Add Notes");
}
void AddOutlineComponentToSelection()
{
    AddKindToSelection<OutlineComponent>("Object_add_outline", "Add Outline and Drop Shadow");
}
void AddPhysicsConstraintComponentToSelection()
{
    AddKindToSelection<PhysicsConstraintComponent>("Object_add_physics_constraint", "Add Physics Constraint");
}
void AddPhysicsShapeComponentToSelection()
{
    AddKindToSelection<PhysicsShapeComponent>("Object_add_physics_shape", "Add Physics Shape");
}
void AddTagComponentToSelection()
{
    AddKindToSelection<TagComponent>("Object_add_tag", "Add Tag");
}
void AddTimeScaleComponentToSelection()
{
    AddKindToSelection<TimeScaleComponent>("Object_add_time_scale", "Add Time Scale");
}

void AddPhysicsComponentToSelection(bool withShape)
{
    // Without a shape this is an ordinary single kind. With one, the steps of
    // AddComponentToSelection are repeated here, same events included, so that body and shape
    // share one undo record over all the selected objects.
    if (!withShape)
    {
        AddKindToSelection<PhysicsComponent>("Object_add_physics", "Add Physics");
        return;
    }
    TrackAnalyticsEvent("Object_add_physics");
    TrackAnalyticsEvent("Object_add_component");
    const std::vector<Handle<GameObject>> selected = SelectedGameObjects();
    if (selected.empty())
    {
        return;
    }
    Handle<UndoChangeGameComponent> record = CreateAddComponentCheckpoint("Add Physics");
    for (const Handle<GameObject>& object : selected)
    {
        // The indexes recorded below count on this order. On an object that had three components
        // the body lands at index 3 and the shape at 4, so the last index is the shape's and the
        // one before it the body's.
        object->AddComponent<PhysicsComponent>();
        object->AddComponent<PhysicsShapeComponent>();
        // The shape first, so that Undo takes it off before the body and both indexes hold.
        record->AddComponent(object, LastComponentIndex(object));
        record->AddComponent(object, LastComponentIndex(object) - 1);
    }
}

void AddPathComponentToSelection()
{
    TrackAnalyticsEvent("Object_add_path");
    TrackAnalyticsEvent("Object_add_component");
    // A copy of the selection, so the loop below keeps its list of objects even if adding points
    // alters what is selected.
    const std::vector<Handle<GameObject>> selected = SelectedGameObjects();
    if (selected.empty())
    {
        return;
    }
    Handle<UndoChangeGameComponent> record = CreateAddComponentCheckpoint("Add Path");
    for (const Handle<GameObject>& object : selected)
    {
        Handle<PathComponent> path = object->AddComponent<PathComponent>();
        // Recorded straight after the component is added, while the path is still the last one in
        // the list.
        record->AddComponent(object, LastComponentIndex(object));
        // An object that already has two or more children gets no new points. Otherwise two are
        // added, the least number that RemovePathPoint will leave on a path.
        if (path.Valid() && object->GetChildCount() < 2)
        {
            // Each call makes a history record of its own, separate from the "Add Path" record.
            AddPathPointWithUndo(path, object);
            AddPathPointWithUndo(path, object);
        }
    }
}

bool AddComponentToObject(uint64_t objectIdentifier, uint32_t typeIdentifier)
{
    TrackAnalyticsEvent("Object_add_component_by_type");
    Handle<GameObject> object = FindGameObjectByUniqueID(objectIdentifier);
    if (!object.Valid())
    {
        return false;
    }
    // Made in the object's own pool, which needn't be that of the current instance.
    Handle<GameComponent> component = MakeComponent(typeIdentifier, object->GetPool());
    if (!component.Valid())
    {
        // The result tells whether the object was found, not whether a component was added: a type
        // that yields no component changes nothing and records nothing, yet still returns true.
        return true;
    }
    const StructDescription* description = component->Describe();
    // The undo title comes from the component's description, so one described as "Tag" reads "Add
    // Tag". Without a description or a name in it the title is "Add Component".
    const std::string title =
        std::string("Add ") +
        (description != nullptr && description->name != nullptr ? description->name : "Component");
    Handle<UndoChangeGameComponent> record = CreateAddComponentCheckpoint(title.c_str());
    // Appended before the record is filled, because the record takes the last index as the new
    // component's.
    object->AppendComponent(component);
    record->AddComponent(object, LastComponentIndex(object));
    return true;
}

void DeleteComponent(uint64_t objectIdentifier, int32_t index)
{
    TrackAnalyticsEvent("Component_delete");
    DeleteComponentWithUndo(FindGameObjectByUniqueID(objectIdentifier), index);
}

// Null stands for an unknown object, for an index out of range and also for a component that has
// no description.
const StructDescription* GetObjectComponentDescription(uint64_t objectIdentifier, int32_t index)
{
    Handle<GameComponent> component = ComponentAt(FindGameObjectByUniqueID(objectIdentifier), index);
    return component.Valid() ? component->Describe() : nullptr;
}

// Describes a kind without needing an object that carries it, by making a component just to ask
// it. With no current instance it is made in pool 0. Null for a type that makes no component.
const StructDescription* GetComponentTypeDescription(uint32_t typeIdentifier)
{
    Handle<AppRoot> root = CurrentRoot();
    // The description is static: it outlives the temporary component.
    Handle<GameComponent> component = MakeComponent(typeIdentifier, root.Valid() ? root->GetPool() : 0);
    return component.Valid() ? component->Describe() : nullptr;
}

FieldInstance* GetObjectComponentFields(uint64_t objectIdentifier, int32_t index)
{
    Handle<GameObject> object = FindGameObjectByUniqueID(objectIdentifier);
    // Checked here so that the fields are only requested for an object and index known to exist;
    // otherwise the caller gets null.
    if (!ComponentAt(object, index).Valid())
    {
        return nullptr;
    }
    return GetComponentFields(object, index, false);
}

void SetObjectComponentFields(uint64_t objectIdentifier, int32_t index, FieldInstance* fields)
{
    if (fields == nullptr)
    {
        return;
    }
    Handle<GameObject> object = FindGameObjectByUniqueID(objectIdentifier);
    // A component that has gone since its fields were read is ignored without a message. Changes
    // that pass go through the undo helper and are never written directly here.
    if (ComponentAt(object, index).Valid())
    {
        SetObjectComponentFieldsWithUndo(object, index, fields);
    }
}

void AddPathPoint(uint64_t objectIdentifier, int32_t index)
{
    Handle<GameObject> object = FindGameObjectByUniqueID(objectIdentifier);
    Handle<GameComponent> component = ComponentAt(object, index);
    // The exact type identifier is compared before the cast, so an index naming another kind of
    // component does nothing.
    if (component.Valid() && component->GetTypeIdentifier() == PathComponent::kTypeIdentifier)
    {
        AddPathPointWithUndo(HandleCast<GameComponent, PathComponent>(component), object);
    }
}

void RemovePathPoint(uint64_t objectIdentifier, int32_t index, int32_t point)
{
    Handle<GameObject> object = FindGameObjectByUniqueID(objectIdentifier);
    Handle<GameComponent> component = ComponentAt(object, index);
    if (!component.Valid() || component->GetTypeIdentifier() != PathComponent::kTypeIdentifier)
    {
        return;
    }
    Handle<PathComponent> path = HandleCast<GameComponent, PathComponent>(component);
    // A path keeps at least two points.
    if (point < 0 || point >= path->GetPointCount() || path->GetPointCount() < 3)
    {
        return;
    }
    Handle<SplinePoint> removed = path->GetPoint(point);
    Handle<GameObject> pointObject = removed.Valid() ? removed->FindObject() : Handle<GameObject>();
    // With no object behind the point there is nothing for a delete record to hold, so the entry
    // is taken off the path directly, without an undo step.
    if (!pointObject.Valid())
    {
        path->RemovePoint(point);
        return;
    }
    ChangePathPointsWithUndo(path, object, "Delete Path Point", UndoCreateDeleteObject::kDelete,
                             [&](UndoCreateDeleteObject& objects)
                             {
                                 objects.objects = {pointObject};
                                 // The record is in delete mode, so its Redo carries out the
                                 // deletion itself; the first run and a later Redo thus take the
                                 // same route. The object has to be in the record's list before
                                 // this.
                                 objects.Redo();
                                 // Must follow the deletion, because it lists whatever children
                                 // the object has at this moment. It also has to come before the
                                 // callback returns, since the path's state after is taken next.
                                 ListChildrenAsPoints(path, *object);
                                 return true;
                             });
}

void RegisterComponentName(const char* displayName, uint32_t typeIdentifier)
{
    // Only the order of the arguments differs: their types select the overload that takes the
    // identifier first, so this doesn't call itself.
    RegisterComponentName(typeIdentifier, displayName);
}

ComponentCatalogue& GetSortedComponentNameRegistry(ComponentCatalogue& catalogue)
{
    // The overload without arguments supplies the list. Whatever the caller's catalogue held is
    // replaced, and the returned reference is that same catalogue.
    catalogue = GetSortedComponentNameRegistry();
    return catalogue;
}
} // namespace Tvr
