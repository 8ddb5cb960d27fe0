/*
 * Tracks one grabbed object from press to release. The press stores the object's identifier, the
 * grab offset and the press position; later passes look the object up again, test the movement
 * threshold, move the object and finally check the button. Start and end sequences run only for a
 * press that became a drag, so a plain click on a draggable object triggers neither.
 */
#include "engine/processors/DragProcessor.h"

#include "engine/app/AppRoot.h"
#include "engine/components/DraggableComponent.h"
#include "engine/core/DebugManager.h"
#include "engine/core/Region.h"
#include "engine/game/InputManager.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/scene/HitTest.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/sequence/ActionMonitor.h"

#include <vector>

namespace Tvr
{
namespace
{
void RunSequence(const AppRoot& root, const Handle<ActionSequence>& sequence, const char* name,
                 const Handle<GameObject>& object)
{
    const Handle<ActionMonitor> monitor = root.GetActionMonitor();
    if (monitor.Valid() && sequence.Valid())
    {
        monitor->RunAction(sequence, name, object, DebugTag::Drag);
    }
}

// The target kept inside the region object's world bounds: a point outside moves to the nearest point of
// the outline. An unset or missing region object leaves it free.
Vector2 KeepWithinRegion(const DraggableComponent& draggable, const Handle<GameObject>& object, Vector2 target)
{
    const Handle<GameObjectReference>& reference = draggable.GetRegionReference();
    if (!reference.Valid() || reference->GetValue() == 0)
    {
        return target;
    }
    const Handle<GameObject> regionObject = ResolveGameObjectReference(object, reference);
    if (!regionObject.Valid())
    {
        return target;
    }
    const Region region = regionObject->LocalToWorldSpace(regionObject->GetBounds());
    return region.PointInRegion(target) ? target : region.ClosestPointOnEdge(target);
}
} // namespace

void DragProcessor::Init()
{
    // Created once with 0, meaning nothing is grabbed. Process returns early as long as this
    // reference does not exist, so Init has to run first.
    mDraggedObject = GameObjectReference::CreateMonitoredReference(0, GetPool());
}

void DragProcessor::Process()
{
    const Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    const Handle<InputManager> input = root.Valid() ? root->GetInputManager() : Handle<InputManager>();
    const Handle<SceneManager> scenes = root.Valid() ? root->GetSceneManager() : Handle<SceneManager>();
    const Handle<Scene> scene = scenes.Valid() ? scenes->GetCurrentScene() : Handle<Scene>();
    if (!input.Valid() || !scene.Valid() || !mDraggedObject.Valid())
    {
        return;
    }
    const Vector2 pointer = input->GetMousePosition();

    if (input->GetMouseButtonDown(0))
    {
        // An object covered by a higher clickable or button takes the press instead, so nothing is grabbed.
        std::vector<Handle<GameObject>> hits;
        scene->FindObjectsByPoint(pointer, hits);
        const Handle<GameObject> hit = FindFirstClickable(hits, *input.Get());
        if (hit.Valid() && hit->GetComponent<DraggableComponent>().Valid())
        {
            mDraggedObject->SetValue(hit->GetPersistentIdentifier());
            // With the object at (100, 50) and the pointer at (110, 60) the offset is (-10, -10).
            // A pointer at (130, 60) later gives the target (120, 50), so the object does not jump
            // to centre itself on the pointer.
            mGrabOffset = hit->LocalToWorldSpace(Vector2::ZERO) - pointer;
            mDragStarted = false;
            mPressPosition = pointer;
        }
        // The press frame only grabs; moving and releasing are handled from the next pass on.
        return;
    }

    if (mDraggedObject->GetValue() == 0)
    {
        return;
    }
    const Handle<GameObject> object = scene->FindObjectByReference(mDraggedObject);
    // The drag needs the component while it lasts: an object that lost it is let go.
    const Handle<DraggableComponent> draggable =
        object.Valid() ? object->GetComponent<DraggableComponent>() : Handle<DraggableComponent>();
    if (draggable.Valid())
    {
        // Squared distances are compared, which needs no square root. A move of (2, 1) gives 5 and
        // does not start the drag; (2, 2) gives 8 and does. Once started, the drag stays on even
        // if the pointer returns to the press position.
        if (!mDragStarted && pointer.DistanceSquared(mPressPosition) > kStartDistanceSquared)
        {
            mDragStarted = true;
            RunSequence(*root.Get(), draggable->GetDragStartActions(), "Draggable Start", object);
        }
        if (mDragStarted)
        {
            const Vector2 target = KeepWithinRegion(*draggable.Get(), object, pointer + mGrabOffset);
            object->SetLocalPosition(object->WorldToLocalSpace(target));
        }
    }
    // Tested after the move, so the object still takes the pointer position of the frame in which
    // the button is released. The held state is read rather than a release event, so a button that
    // is already up ends the grab on whichever pass sees it.
    if (!input->GetMouseButton(0) || !draggable.Valid())
    {
        // Cleared before the end sequence runs, so its first step already finds nothing grabbed.
        mDraggedObject->SetValue(0);
        if (draggable.Valid() && mDragStarted)
        {
            RunSequence(*root.Get(), draggable->GetDragEndActions(), "Draggable End", object);
        }
    }
}
} // namespace Tvr
