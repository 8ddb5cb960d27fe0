/*
 * Keeps the editor's selection and turns pointer positions and movements into selecting, moving
 * and snapping objects. A press goes through FindObjectAtPoint, which prefers the editor's own
 * handle objects to scene objects; a handle becomes the selected control, a scene object goes into
 * the selection list. Movements reach DragSelection, which moves the control alone or the listed
 * objects, each with its own drag record, through axis lock, edge snap and grid.
 * StopDraggingSelection has to end a drag, since the records last until then. When the current
 * scene changes, a subscribed receiver has the selection looked up again in the new scene.
 */
#include "engine/scene/SelectionManager.h"

#include "engine/app/AppRoot.h"
#include "engine/core/Color.h"
#include "engine/core/ObjectIdentifier.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/StringObject.h"
#include "engine/game/CameraManager.h"
#include "engine/game/Device.h"
#include "engine/game/Project.h"
#include "engine/scene/ComponentInterfaces.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneChangedEvent.h"
#include "engine/scene/SceneManager.h"

#include <cmath>
#include <utility>
#include <vector>

namespace Tvr
{
namespace
{
constexpr uint64_t kSignatureBasis = 0xcbf29ce484222325ULL;
constexpr char kGuidelineName[] = "__Guideline";
constexpr Color kGuidelineColor{0.717f, 0.756f, 0.98f, 1.0f};

float Coordinate(const Vector2& point, int axis)
{
    // Axis 0 is x and any other value is y, which lets the snapping code run one loop for both
    // axes.
    return axis == 0 ? point.x : point.y;
}

float& Coordinate(Vector2& point, int axis)
{
    // Hands out a reference into the point, so assigning to the result changes the point itself.
    return axis == 0 ? point.x : point.y;
}

// The best edge snap found so far on one axis.
struct SnapChoice
{
    bool found = false;
    // Signed distance the moving object has to travel along the axis for its edge to meet the
    // other one.
    float offset = 0.0f;
    // Squared offset plus the squared distance between the two objects' positions; lower is
    // better.
    float score = 0.0f;
    float guide = 0.0f;

    void Offer(float candidateOffset, float distanceSquared, float guideCoordinate, float reach)
    {
        // Written as a negated comparison so that a NaN offset is refused too. An offset exactly
        // at the reach is also refused.
        if (!(std::fabs(candidateOffset) < reach))
        {
            return;
        }
        const float candidateScore = candidateOffset * candidateOffset + distanceSquared;
        // A later candidate has to be better on both counts. With offset 4 at squared distance 100
        // held (score 116), offset 3 at 400 scores 409 and is refused, while offset 3 at 50 scores
        // 59 and is taken. The first candidate within reach needs no comparison.
        if (!found || (std::fabs(candidateOffset) < std::fabs(offset) && candidateScore < score))
        {
            found = true;
            offset = candidateOffset;
            score = candidateScore;
            guide = guideCoordinate;
        }
    }
};
} // namespace

/* Scene-changed receiver */

SelectionManager::SceneChangedEventReceiver::~SceneChangedEventReceiver() = default;

uint64_t SelectionManager::SceneChangedEventReceiver::GetEventIdentifier() const
{
    return SceneChangedEvent::kEventIdentifier;
}

void SelectionManager::SceneChangedEventReceiver::ReceiveEvent(Handle<Event> event)
{
    // This identifier test is what permits the cast to SceneChangedEvent further down.
    if (!event.Valid() || event->GetEventIdentifier() != SceneChangedEvent::kEventIdentifier)
    {
        return;
    }
    // Only the manager itself stores its identifier here, so the object found is a selection manager.
    Object* found = ObjectTracker::GetInstance()->FindObject(mSelectionManagerID);
    // The receiver knows its manager by identifier, so a manager that is gone shows up as null and
    // the event is dropped.
    if (found == nullptr)
    {
        return;
    }
    Handle<SelectionManager> manager(static_cast<SelectionManager*>(found));
    const Handle<SceneChangedEvent> changed = HandleCast<Event, SceneChangedEvent>(event);
    manager->SceneChanged(changed->GetScene());
}

/* Lifetime */

SelectionManager::~SelectionManager() = default;

void SelectionManager::Init()
{
    ResetDragState();
    mSceneChangedReceiver =
        Handle<SceneChangedEventReceiver>(ObjectTracker::CreateObject<SceneChangedEventReceiver>(GetPool()));
    // Set before subscribing, so that the receiver can find its manager from the first event on.
    mSceneChangedReceiver->SetSelectionManager(GetUniqueID());
    const Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    if (root.Valid() && root->GetEventManager().Valid())
    {
        root->GetEventManager()->Subscribe(
            HandleCast<SceneChangedEventReceiver, EventManager::EventReceiver>(mSceneChangedReceiver));
    }
}

void SelectionManager::Shutdown()
{
    const Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    // Unsubscribing needs the same receiver handle that was subscribed, so it comes before the
    // handle is cleared.
    if (root.Valid() && root->GetEventManager().Valid() && mSceneChangedReceiver.Valid())
    {
        root->GetEventManager()->Unsubscribe(
            HandleCast<SceneChangedEventReceiver, EventManager::EventReceiver>(mSceneChangedReceiver));
    }
    mSceneChangedReceiver.Clear();
    if (mHorizontalGuideline.Valid() || mVerticalGuideline.Valid())
    {
        // The guidelines are objects in the scene's own list; clearing the handles alone would
        // leave them there.
        const Handle<Scene> scene = GetCurrentScene();
        if (scene.Valid())
        {
            scene->RemoveObject(mHorizontalGuideline);
            scene->RemoveObject(mVerticalGuideline);
        }
    }
    mHorizontalGuideline.Clear();
    mVerticalGuideline.Clear();
    mSelected.clear();
    mSelectedControl = Handle<GameObject>();
    mDragRecords.clear();
}

/* Engine instance */

Handle<Scene> SelectionManager::GetCurrentScene() const
{
    const Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    if (!root.Valid() || !root->GetSceneManager().Valid())
    {
        return Handle<Scene>();
    }
    return root->GetSceneManager()->GetCurrentScene();
}

float SelectionManager::GetZoom() const
{
    const Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    if (!root.Valid() || !root->GetCameraManager().Valid())
    {
        // With no camera, distances that are divided by the zoom count directly as world units.
        return 1.0f;
    }
    return root->GetCameraManager()->GetZoom();
}

bool SelectionManager::IsKeyHeld(Keycode key) const
{
    const Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    return root.Valid() && root->GetInputManager().Valid() && root->GetInputManager()->GetKey(key);
}

bool SelectionManager::IsSnapKeyHeld() const
{
    // Keycode::None means that no second key is set, so it is not asked for.
    return IsKeyHeld(Keycode::Option) || (mAlternateSnapKey != Keycode::None && IsKeyHeld(mAlternateSnapKey));
}

// Resets the travelled distance and the dragging flag but leaves the per-object records, which
// StopDraggingSelection clears.
void SelectionManager::ResetDragState()
{
    mDragging = false;
    mDragOffset = Vector2::ZERO;
}

/* Hit testing */

Handle<GameObject> SelectionManager::FindControlAtPoint(const Vector2& point, const Handle<Scene>& scene) const
{
    const float zoom = GetZoom();
    // The tolerance is a screen distance turned into world units: a tolerance of 8 at zoom 2 would
    // reach 4 units. A zoom of zero or less gives 0, which the next test treats as nothing to hit.
    const float tolerance = zoom > 0.0f ? kControlTolerance / zoom : 0.0f;
    if (tolerance == 0.0f || !scene.Valid())
    {
        return Handle<GameObject>();
    }
    Handle<GameObject> result;
    float nearest = 0.0f;
    const std::vector<Handle<GameObject>>& objects = scene->GetObjects();
    // Objects lie scattered on the heap: their memory is asked for a few objects before the test reads it,
    // and what the object holds itself is tested before its name, which lies elsewhere again.
    constexpr size_t kPrefetchAhead = 8;
    for (size_t index = 0; index < objects.size(); ++index)
    {
        if (index + kPrefetchAhead < objects.size() && objects[index + kPrefetchAhead].Get() != nullptr)
        {
            const char* ahead = reinterpret_cast<const char*>(objects[index + kPrefetchAhead].Get());
            // Steps of 64 bytes cover the object's own storage. A prefetch is a hint and does not
            // change the result of the search.
            for (size_t line = 0; line < sizeof(GameObject); line += 64)
            {
                __builtin_prefetch(ahead + line);
            }
        }
        const Handle<GameObject>& object = objects[index];
        if (!object.Valid() || !object->GetEnabled() || object->GetBounds().GetPointCount() == 0 ||
            !IsInternalObject(object))
        {
            continue;
        }
        const Region world = object->GetWorldBounds();
        // The grown bounds let a point just outside a handle still grab it.
        if (!world.Inflate(tolerance).PointInRegion(point))
        {
            continue;
        }
        const float distance = point.DistanceSquared(world.GetCentroid());
        // Where handles overlap, the one whose centre is nearest to the point wins. At equal
        // distance the earlier one in the scene's list stays.
        if (!result.Valid() || distance < nearest)
        {
            result = object;
            nearest = distance;
        }
    }
    return result;
}

Handle<GameObject> SelectionManager::FindObjectAtPoint(const Vector2& point) const
{
    const Handle<Scene> scene = GetCurrentScene();
    if (!scene.Valid())
    {
        return Handle<GameObject>();
    }
    // Handles are searched first, so they can be grabbed even where a scene object covers them.
    const Handle<GameObject> control = FindControlAtPoint(point, scene);
    if (control.Valid())
    {
        return control;
    }
    std::vector<Handle<GameObject>> hits;
    scene->FindObjectsByPoint(point, hits);
    if (hits.empty())
    {
        return Handle<GameObject>();
    }
    // A handle can still be the first hit after the search above gave none, for example at a zoom
    // of zero, where that search does not run.
    if (IsInternalObject(hits.front()))
    {
        return hits.front();
    }
    // Locked objects are looked through: the pointer reaches what lies below them.
    for (const Handle<GameObject>& hit : hits)
    {
        if (hit.Valid() && !hit->GetLocked())
        {
            return hit;
        }
    }
    // A point with nothing but locked objects counts as empty space, so SetSelection clears the
    // selection there.
    return Handle<GameObject>();
}

/* Selecting */

Handle<GameObject> SelectionManager::SetSelection(const Vector2& point)
{
    const Handle<GameObject> hit = FindObjectAtPoint(point);
    // Pressing a handle leaves the list alone, so the objects stay selected while the handle is
    // dragged.
    if (IsInternalObject(hit))
    {
        mSelectedControl = hit;
    }
    else if (hit.Valid())
    {
        mSelected.clear();
        mSelected.push_back(hit);
        mSelectedControl = Handle<GameObject>();
    }
    else
    {
        ClearSelection();
    }
    // A new press starts with no distance travelled; a remainder from the last one would count
    // towards the drag threshold.
    ResetDragState();
    return hit;
}

void SelectionManager::SetSelection(const Handle<GameObject>& object)
{
    mSelectedControl = Handle<GameObject>();
    mSelected.clear();
    // An empty handle leaves nothing selected.
    if (object.Valid())
    {
        mSelected.push_back(object);
    }
    ResetDragState();
    HideGuidelines();
}

Handle<GameObject> SelectionManager::AddSelection(const Vector2& point)
{
    const Handle<GameObject> hit = FindObjectAtPoint(point);
    if (!hit.Valid())
    {
        return Handle<GameObject>();
    }
    if (IsInternalObject(hit))
    {
        mSelectedControl = hit;
        return hit;
    }
    // An object that is already selected gives an empty result, which tells the caller that
    // nothing was added. The selected control stays as it is.
    if (IsSelected(hit))
    {
        return Handle<GameObject>();
    }
    mSelected.push_back(hit);
    mSelectedControl = Handle<GameObject>();
    return hit;
}

void SelectionManager::AddSelection(const Handle<GameObject>& object)
{
    // Duplicates are kept out because DragSelection moves an object once per list entry: listed
    // twice, it would travel twice the step.
    if (object.Valid() && !IsSelected(object))
    {
        mSelected.push_back(object);
    }
}

void SelectionManager::RemoveSelection(const Handle<GameObject>& object)
{
    if (!object.Valid())
    {
        return;
    }
    for (auto entry = mSelected.begin(); entry != mSelected.end(); ++entry)
    {
        if (entry->Equal(object))
        {
            // The erase invalidates the iterator, so the search has to end here. One removal is
            // enough, since AddSelection keeps duplicates out.
            mSelected.erase(entry);
            return;
        }
    }
}

void SelectionManager::RemoveSelection(const Vector2& point) {}

void SelectionManager::RemoveSelectionByIndex(int index)
{
    // Entries behind the erased one move down by one, so a caller removing several by index should
    // start with the highest. An index out of range is ignored.
    if (index >= 0 && index < static_cast<int>(mSelected.size()))
    {
        mSelected.erase(mSelected.begin() + index);
    }
}

// Unlike ClearSelection, this leaves the selected control, the drag state and the guidelines as
// they are.
void SelectionManager::ClearSelectedObjects()
{
    mSelected.clear();
}

void SelectionManager::ClearSelection()
{
    mSelected.clear();
    mSelectedControl = Handle<GameObject>();
    ResetDragState();
    HideGuidelines();
}

void SelectionManager::ClearSelectedControl()
{
    mSelectedControl = Handle<GameObject>();
    ResetDragState();
}

void SelectionManager::SelectAll()
{
    // Starting from an empty list, the loop can append without testing for duplicates.
    ClearSelection();
    const Handle<Scene> scene = GetCurrentScene();
    if (!scene.Valid())
    {
        return;
    }
    const int count = scene->GetObjectCount();
    for (int index = 0; index < count; ++index)
    {
        const Handle<GameObject> object = scene->GetObject(index);
        if (object.Valid() && !IsInternalObject(object) && object->IsHierarchyMember())
        {
            mSelected.push_back(object);
        }
    }
}

/* Queries */

bool SelectionManager::IsSelected(const Handle<GameObject>& object) const
{
    if (!object.Valid())
    {
        return false;
    }
    for (const Handle<GameObject>& entry : mSelected)
    {
        if (entry.Equal(object))
        {
            return true;
        }
    }
    return false;
}

bool SelectionManager::IsObjectAtPointSelected(const Vector2& point) const
{
    const Handle<Scene> scene = GetCurrentScene();
    // A handle at the point takes the press, so the answer is no even with a selected object
    // beneath it.
    if (!scene.Valid() || FindControlAtPoint(point, scene).Valid())
    {
        return false;
    }
    for (const Handle<GameObject>& entry : mSelected)
    {
        // Tests the bounds of the selected objects alone, so one that is covered by another object
        // still counts.
        if (entry.Valid() && entry->GetWorldBounds().PointInRegion(point))
        {
            return true;
        }
    }
    return false;
}

Handle<GameObject> SelectionManager::GetSelected(int index) const
{
    if (index < 0 || index >= static_cast<int>(mSelected.size()))
    {
        return Handle<GameObject>();
    }
    return mSelected[index];
}

uint64_t SelectionManager::GetSelectionSignature() const
{
    // An empty selection gives this starting value, not 0.
    uint64_t hash = kSignatureBasis;
    for (const Handle<GameObject>& entry : mSelected)
    {
        if (entry.Valid())
        {
            const uint64_t identifier = entry->GetPersistentIdentifier();
            // Identifiers are chained in list order, so the same objects selected in another order
            // can give another value. Entries whose object is gone add nothing.
            hash = AccumulateHash(hash, &identifier, sizeof(identifier));
        }
    }
    return hash;
}

/* Dragging */

void SelectionManager::DragSelection(Vector2 step, Vector2 unused)
{
    // Sums up the way travelled before the drag begins. With a start distance of 5 and steps of
    // (3, 0), the first step gives 3 and nothing moves; the second gives 6 and the object moves by
    // 6 at once. From then on the sum goes back to zero after the step.
    mDragOffset += step;
    // A grabbed control moves alone, even when it has gone: the selected objects stay where they are.
    if (mSelectedControl.GetUniqueID() != kInvalidUniqueID)
    {
        Vector2 ownStep = step;
        DragIndividualObject(mSelectedControl, ownStep, unused, true);
    }
    else
    {
        // A copy: moving objects must not be disturbed by changes to the list.
        const std::vector<Handle<GameObject>> objects = mSelected;
        for (const Handle<GameObject>& object : objects)
        {
            // The step is passed by reference and overwritten when an object starts its drag, so
            // each object gets its own copy.
            Vector2 ownStep = step;
            DragIndividualObject(object, ownStep, unused, true);
        }
    }
    // Cleared after the loop and not inside it, because each object that starts in this step reads
    // the full sum.
    if (mDragging)
    {
        mDragOffset = Vector2::ZERO;
    }
}

void SelectionManager::DragIndividualObject(const Handle<GameObject>& object, Vector2& step, Vector2 unused,
                                            bool useThreshold)
{
    if (!object.Valid())
    {
        mDragging = false;
        HideGuidelines();
        return;
    }
    const float zoom = GetZoom();
    // The record is kept between steps under the persistent identifier and carries the start
    // position, the held axis and the release position.
    DragData& record = mDragRecords[object->GetPersistentIdentifier()];
    const Vector2 current = object->GetPosition();

    if (!record.started)
    {
        const float startDistance = kDragStartDistance / zoom;
        // Dividing by the zoom keeps the start distance equal on screen. A way of exactly that
        // length still waits. The threshold holds back the start alone; a started object follows
        // even the smallest step.
        if (useThreshold && mDragOffset.LengthSquared() <= startDistance * startDistance)
        {
            return;
        }
        // Axis lock measures from the start position and holds one of its coordinates.
        record.startPosition = current;
        record.releasePosition = current;
        // The object catches up with everything the pointer travelled before the drag started.
        step = mDragOffset;
        record.started = true;
        record.constrained = false;
        mDragging = true;
    }

    // Worked out in world space from where the object stands now; it is turned into local space
    // when it is set.
    Vector2 target = current + step;
    // The editor's handle objects go where the pointer takes them: no axis lock, edges or grid.
    if (!object->IsHierarchyMember())
    {
        object->SetLocalPosition(object->WorldToLocalSpace(target));
        return;
    }

    // With Axis::None this changes nothing, as when edge snapping and not Shift set the
    // constraint.
    const auto applyHeldAxis = [&record](Vector2& point)
    {
        if (record.heldAxis == Axis::X)
        {
            point.x = record.heldValue;
        }
        else if (record.heldAxis == Axis::Y)
        {
            point.y = record.heldValue;
        }
    };

    const bool shiftHeld = IsKeyHeld(Keycode::Shift);
    if (shiftHeld)
    {
        // A chosen axis stays until the constraint is lifted, so the object does not flip between
        // axes as the pointer wanders.
        if (record.constrained)
        {
            applyHeldAxis(target);
        }
        else
        {
            const float lockDistance = kAxisLockDistance / zoom;
            // No axis is picked until the object is far enough from its start to show a direction.
            if ((target - record.startPosition).LengthSquared() > lockDistance * lockDistance)
            {
                // Saved before the axis is applied, so it holds the free position that the object
                // goes to when the keys are let go.
                record.releasePosition = target;
                const float movedX = std::fabs(target.x - record.startPosition.x);
                const float movedY = std::fabs(target.y - record.startPosition.y);
                // The axis with less movement is held. From (10, 10) to (40, 15) the movements are
                // 30 and 5, so y is held at 10 and the target becomes (40, 10). Equal movements
                // hold x.
                if (movedX > movedY)
                {
                    record.heldAxis = Axis::Y;
                    record.heldValue = record.startPosition.y;
                }
                else
                {
                    record.heldAxis = Axis::X;
                    record.heldValue = record.startPosition.x;
                }
                applyHeldAxis(target);
                record.constrained = true;
            }
        }
    }

    const bool snapHeld = IsSnapKeyHeld();
    // A step of zero has no axis to snap, and skipping it keeps the release position saved
    // earlier.
    if (snapHeld && !(step == Vector2::ZERO))
    {
        record.releasePosition = target;
        record.constrained = true;
        // This has to be the step as changed by the start of the drag, because the snap takes that
        // same amount out of the target again.
        SnapToEdges(object, step, target, zoom);
    }

    // The grid comes after the edges, so a visible grid line within reach has the last word over
    // an edge snap.
    SnapToGrid(target, zoom);

    // Reached on the first step with both keys up. The saved release position replaces the target,
    // grid result included, and later steps move on from there.
    if (record.constrained && !shiftHeld && !snapHeld)
    {
        target = record.releasePosition;
        record.constrained = false;
        record.heldAxis = Axis::None;
        HideGuidelines();
    }

    object->SetLocalPosition(object->WorldToLocalSpace(target));
}

void SelectionManager::SnapToEdges(const Handle<GameObject>& object, const Vector2& step, Vector2& target, float zoom)
{
    const Handle<Scene> scene = GetCurrentScene();
    if (!scene.Valid())
    {
        return;
    }
    // Read before the object moves in this step, so the offsets found from it count from the
    // current position, not from the target.
    const Region moving = object->GetWorldBounds();
    if (moving.GetPointCount() == 0)
    {
        return;
    }
    Vector2 left, right, top, bottom;
    FindBoundingPoints(moving, left, right, top, bottom);
    const Vector2 origin = object->GetPosition();
    const float reach = kEdgeSnapDistance / zoom;

    SnapChoice choices[2];
    const int count = scene->GetObjectCount();
    for (int index = 0; index < count; ++index)
    {
        const Handle<GameObject> other = scene->GetObject(index);
        // Descendants move along with the object, so their edges keep pace with it and cannot
        // serve as something to snap to.
        if (!other.Valid() || other.Equal(object) || !other->IsHierarchyMember() || other->IsDescendantOf(object) ||
            !other->GetEnabled())
        {
            continue;
        }
        const Region bounds = other->GetWorldBounds();
        if (bounds.GetPointCount() == 0)
        {
            continue;
        }
        Vector2 low, high;
        bounds.GetExtents(low, high);
        const float distanceSquared = other->GetPosition().DistanceSquared(origin);
        for (int axis = 0; axis < 2; ++axis)
        {
            // An axis without movement is not snapped: a purely horizontal step leaves y alone.
            if (Coordinate(step, axis) == 0.0f)
            {
                continue;
            }
            Vector2 guide;
            float offset = 0.0f;
            // The moving edges are passed low first, then high: left and right for x, bottom and
            // top for y.
            FindShortestDistance(axis, low, high, axis == 0 ? left : bottom, axis == 0 ? right : top, guide, offset);
            choices[axis].Offer(offset, distanceSquared, Coordinate(guide, axis), reach);
        }
    }

    // The pointer's own movement on a snapped axis is dropped: only the snap offset moves the object.
    for (int axis = 0; axis < 2; ++axis)
    {
        // Done after the search, because SetGuideline may add objects to the scene whose list the
        // loop above walks.
        if (choices[axis].found)
        {
            // The target holds the current position plus the step, while the offset counts from
            // the current position. At x 100 with step 4 and offset 3, the target goes from 104
            // back to 100 and then to 103.
            Coordinate(target, axis) = Coordinate(target, axis) - Coordinate(step, axis) + choices[axis].offset;
            // An x alignment is shown by a vertical line.
            SetGuideline(axis == 1, choices[axis].guide);
        }
    }
}

void SelectionManager::SnapToGrid(Vector2& target, float zoom) const
{
    const Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    // The grid attracts objects while it is shown; a hidden one has no effect.
    if (!root.Valid() || !root->GetProject().Valid() || !root->GetProject()->GetGridVisible())
    {
        return;
    }
    const int32_t units = root->GetProject()->GetGridUnits();
    // Keeps a zero spacing out of the division below.
    if (units <= 0)
    {
        return;
    }
    const float size = static_cast<float>(units);
    const float reach = kGridSnapDistance / zoom;
    for (int axis = 0; axis < 2; ++axis)
    {
        float& value = Coordinate(target, axis);
        // Rounding down, not towards zero, encloses negative values too. With size 10 and a reach
        // of 4, -3 lies between -10 and 0 and becomes 0, 17 becomes 20, and 14.5 stays because its
        // nearer line is 4.5 away.
        const float below = std::floor(value / size) * size;
        const float above = below + size;
        // Equally near lines go to the higher one.
        const float nearest = (value - below < above - value) ? below : above;
        if (std::fabs(nearest - value) < reach)
        {
            value = nearest;
        }
    }
}

void SelectionManager::StopDraggingSelection()
{
    // With the records gone, the next drag has to pass the start distance again and takes new
    // start positions.
    mDragRecords.clear();
    ResetDragState();
    HideGuidelines();
}

/* Snapping geometry */

void SelectionManager::FindBoundingPoints(const Region& region, Vector2& left, Vector2& right, Vector2& top,
                                          Vector2& bottom)
{
    const RegionPoints& points = region.GetPoints();
    if (points.empty())
    {
        left = right = top = bottom = Vector2::ZERO;
        return;
    }
    // Starts from a real point of the region: zero could lie outside it and would then pass for an
    // extreme.
    left = right = top = bottom = points.front();
    for (const Vector2& point : points)
    {
        // The strict comparisons keep the first of several points that lie equally far out.
        if (point.x < left.x)
        {
            left = point;
        }
        if (point.x > right.x)
        {
            right = point;
        }
        if (point.y > top.y)
        {
            top = point;
        }
        if (point.y < bottom.y)
        {
            bottom = point;
        }
    }
}

void SelectionManager::FindShortestDistance(int axis, const Vector2& otherLow, const Vector2& otherHigh,
                                            const Vector2& movingLow, const Vector2& movingHigh, Vector2& guide,
                                            float& offset)
{
    const float otherL = Coordinate(otherLow, axis);
    const float otherH = Coordinate(otherHigh, axis);
    const float movingL = Coordinate(movingLow, axis);
    const float movingH = Coordinate(movingHigh, axis);

    // First pairing, edges of the same kind: low to low or high to high, whichever is nearer. It
    // lines the two objects up.
    const bool sameLow = std::fabs(otherL - movingL) < std::fabs(otherH - movingH);
    const float sameOffset = sameLow ? otherL - movingL : otherH - movingH;
    // Second pairing, edges of opposite kinds, which puts the moving object right beside the
    // other.
    const bool oppositeLow = std::fabs(otherL - movingH) < std::fabs(otherH - movingL);
    const float oppositeOffset = oppositeLow ? otherL - movingH : otherH - movingL;

    // With the other object from 10 to 20 and the moving one from 21 to 29, the first pairing
    // gives -9 and the second -1. The result is -1 with the guide at the high edge, 20, and the
    // object ends up from 20 to 28. A tie goes to the second pairing.
    if (std::fabs(sameOffset) < std::fabs(oppositeOffset))
    {
        offset = sameOffset;
        guide = sameLow ? otherLow : otherHigh;
    }
    else
    {
        offset = oppositeOffset;
        guide = oppositeLow ? otherLow : otherHigh;
    }
}

/* Guidelines */

void SelectionManager::SetGuideline(bool horizontal, float coordinate)
{
    const Handle<Scene> scene = GetCurrentScene();
    const Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    if (!scene.Valid() || !root.Valid())
    {
        return;
    }
    // Handles emptied by a scene change are filled again here with lines for the current scene.
    // New lines start disabled, so the one not asked for stays hidden.
    for (Handle<GameObject>* guideline : {&mHorizontalGuideline, &mVerticalGuideline})
    {
        if (!guideline->Valid())
        {
            *guideline = MakeGuidelineObject();
            scene->AddObject(*guideline);
        }
    }
    Vector2 bottomLeft;
    Vector2 topRight;
    if (root->GetDevice().Valid())
    {
        bottomLeft = root->GetDevice()->GetWindowBottomLeft();
        topRight = root->GetDevice()->GetWindowTopRight();
    }
    const Handle<GameObject>& line = horizontal ? mHorizontalGuideline : mVerticalGuideline;
    // With the line placed at the world origin, the bounds below can be given in world
    // coordinates.
    line->SetLocalPosition(line->WorldToLocalSpace(Vector2::ZERO));
    if (horizontal)
    {
        // The coordinate is a y value here and an x value in the other branch; the window's
        // corners give the two ends.
        line->SetBounds(Region{Vector2(bottomLeft.x, coordinate), Vector2(topRight.x, coordinate)});
    }
    else
    {
        line->SetBounds(Region{Vector2(coordinate, bottomLeft.y), Vector2(coordinate, topRight.y)});
    }
    line->SetEnabled(true);
}

void SelectionManager::HideGuidelines()
{
    // The lines stay in the scene, disabled, so SetGuideline can show them again without making
    // new ones.
    if (mHorizontalGuideline.Valid())
    {
        mHorizontalGuideline->SetEnabled(false);
    }
    if (mVerticalGuideline.Valid())
    {
        mVerticalGuideline->SetEnabled(false);
    }
}

Handle<GameObject> SelectionManager::MakeGuidelineObject()
{
    Handle<GameObject> object(ObjectTracker::CreateObject<GameObject>(GetPool()));
    object->GetName()->Set(kGuidelineName);
    // The outline kind is registered in both builds; without it the guideline just draws nothing.
    if (BoundsOutline* bounds = FindOrAddComponentInterface<BoundsOutline>(*object))
    {
        bounds->SetWidth(1.0f);
        bounds->SetColor(kGuidelineColor);
        // Guidelines do not get selected, so an outline limited to selected objects would not
        // show.
        bounds->SetOnlyWhenSelected(false);
    }
    // Not saved, layered, listed, snapshotted, selected by select-all or snapped to.
    object->SetHierarchyMember(false);
    // SetGuideline enables the line once it has its bounds.
    object->SetEnabled(false);
    return object;
}

/* Scene changes */

void SelectionManager::SceneChanged(const Handle<Scene>& scene)
{
    // The old guideline objects belong to the old scene and go with it.
    mHorizontalGuideline.Clear();
    mVerticalGuideline.Clear();
    if (!mSelected.empty())
    {
        std::vector<Handle<GameObject>> carried;
        // The new scene has objects of its own, so each entry is looked up by persistent
        // identifier. Entries without a counterpart drop out and the rest keep their order; with
        // no new scene the list ends up empty.
        if (scene.Valid())
        {
            for (const Handle<GameObject>& entry : mSelected)
            {
                if (!entry.Valid())
                {
                    continue;
                }
                const Handle<GameObject> found = scene->FindObjectByIdentifier(entry->GetPersistentIdentifier());
                if (found.Valid())
                {
                    carried.push_back(found);
                }
            }
        }
        mSelected = std::move(carried);
    }
    // The control is not looked up in the new scene, so a handle has to be pressed again after a
    // change.
    mSelectedControl = Handle<GameObject>();
}
} // namespace Tvr
