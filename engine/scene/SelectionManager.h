#pragma once

#include "engine/core/EventManager.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/core/Region.h"
#include "engine/core/Vector2.h"
#include "engine/game/InputManager.h"

#include <cstdint>
#include <map>
#include <vector>

namespace Tvr
{
class Event;
class GameObject;
class Scene;

// The editor's selection of game objects on the stage: which objects are selected, which editor handle
// object (a control) is grabbed, the hit test that turns a stage point into an object, and moving the
// selection by mouse drags with a start threshold, an axis lock (Shift), snapping to other objects' edges
// with visible guidelines (Alt) and snapping to the project's grid. Only the editor's own engine instance
// has one. Main thread only.
//
// Controls are objects whose name begins with "__" (the editor's point handles). They never join the
// selected list: grabbing one makes it the selected control, and a drag then moves only it. The two
// guideline objects are "__" objects too, added to the scene to show where an edge snap landed.
//
// All distances the user feels (the start threshold, the Shift decision, the snapping reach) are screen
// pixels, turned into stage units by dividing by the camera zoom: they shrink as the view zooms in.
class SelectionManager : public Object
{
public:
    enum class Axis : int32_t
    {
        None = 0,
        X = 1,
        Y = 2,
    };

    // One object's part in the current drag.
    struct DragData
    {
        // The object has begun to follow the drag.
        bool started = false;
        // A Shift or Alt constraint acted on the object and has not been released yet.
        bool constrained = false;
        // The axis Shift holds fixed; None until Shift decides.
        Axis heldAxis = Axis::None;
        // The world coordinate at which heldAxis is held.
        float heldValue = 0.0f;
        Vector2 startPosition;
        // Where the object goes when Shift and Alt are both let go.
        Vector2 releasePosition;
    };

    // Forwards scene changes of its engine instance to its selection manager.
    class SceneChangedEventReceiver : public EventManager::EventReceiver
    {
    public:
        ~SceneChangedEventReceiver() override;
        void Init() override {}
        void Shutdown() override {}
        uint64_t GetEventIdentifier() const override;
        void ReceiveEvent(Handle<Event> event) override;

        // The manager is named by its unique identifier, not held: the manager holds this receiver, and a
        // counted reference back would keep both alive for ever.
        void SetSelectionManager(uint64_t managerID) { mSelectionManagerID = managerID; }

    private:
        uint64_t mSelectionManagerID = kInvalidUniqueID;
    };

    // Pixels the pointer must travel (collected) before a drag moves anything.
    static constexpr float kDragStartDistance = 15.0f;
    // Pixels an object must have moved with Shift held before Shift picks the axis it holds.
    static constexpr float kAxisLockDistance = 4.0f;
    // Reach of edge snapping, in pixels.
    static constexpr float kEdgeSnapDistance = 8.0f;
    // Reach of grid snapping, in pixels.
    static constexpr float kGridSnapDistance = 4.0f;
    // Pointer tolerance around controls, in pixels.
    static constexpr float kControlTolerance = 8.0f;

    ~SelectionManager() override;
    // Resets the drag state and subscribes for scene changes with the engine instance's event manager.
    void Init() override;
    // Unsubscribes and takes the guideline objects out of the current scene.
    void Shutdown() override;

    /* Hit testing (world points) */
    // The enabled control whose tolerance-grown world bounds hold the point and whose centre lies nearest
    // (the earlier object on a tie); empty for an empty scene handle or a zoom of 0 or less.
    Handle<GameObject> FindControlAtPoint(const Vector2& point, const Handle<Scene>& scene) const;
    // A control under the point first; else the topmost object there, looking through locked objects
    // unless the topmost is an editor-internal object.
    Handle<GameObject> FindObjectAtPoint(const Vector2& point) const;

    /* Selecting */
    // A control hit becomes the selected control and leaves the selected objects alone; any other hit
    // becomes the only selected object; no hit clears the selection. Returns the hit.
    Handle<GameObject> SetSelection(const Vector2& point);
    // Makes the object the only selected one; an invalid handle leaves the selection empty.
    void SetSelection(const Handle<GameObject>& object);
    // A control hit becomes the selected control; a new object is appended. Returns what was grabbed or
    // added, empty for no hit or an object already selected.
    Handle<GameObject> AddSelection(const Vector2& point);
    // Appends the object unless it is already selected; an invalid handle is ignored.
    void AddSelection(const Handle<GameObject>& object);
    void RemoveSelection(const Handle<GameObject>& object);
    // Removing by point is not offered on the stage: does nothing.
    void RemoveSelection(const Vector2& point);
    void RemoveSelectionByIndex(int index);
    void ClearSelectedObjects();
    void ClearSelection();
    void ClearSelectedControl();
    // Every object of the current scene except editor-internal ones and objects outside the hierarchy.
    void SelectAll();

    /* Queries */
    bool IsSelected(const Handle<GameObject>& object) const;
    // False while a control lies under the point.
    bool IsObjectAtPointSelected(const Vector2& point) const;
    // Empty outside the list.
    Handle<GameObject> GetSelected(int index) const;
    int GetSelectedCount() const { return static_cast<int>(mSelected.size()); }
    const std::vector<Handle<GameObject>>& GetSelectedObjects() const { return mSelected; }
    Handle<GameObject> GetSelectedControl() const { return mSelectedControl; }
    // FNV-1a style hash of the selected objects' persistent identifiers in selection order; the editor
    // compares signatures to notice that the selection changed.
    uint64_t GetSelectionSignature() const;
    bool IsDragging() const { return mDragging; }
    Vector2 GetDragOffset() const { return mDragOffset; }

    /* Dragging */
    // Moves the selected control, or else every selected object, by one pointer step (world units).
    void DragSelection(Vector2 step, Vector2 unused);
    // Moves one object by one step; step comes back as the movement the object was given before
    // snapping (the whole collected offset on the step that starts it).
    void DragIndividualObject(const Handle<GameObject>& object, Vector2& step, Vector2 unused, bool useThreshold);
    // Ends the drag: forgets every object's drag state and hides the guidelines.
    void StopDraggingSelection();

    // Besides Alt (Option), the key that also turns on edge snapping. Desktops that take Alt+drag to move
    // windows never let that drag reach the editor, so the host may offer another key here (Control, or
    // the key it maps the Super key to). Keycode::None, the default, accepts Alt alone.
    void SetAlternateSnapKey(Keycode key) { mAlternateSnapKey = key; }
    Keycode GetAlternateSnapKey() const { return mAlternateSnapKey; }

    /* Snapping geometry */
    // The leftmost, rightmost, greatest-y and smallest-y points of a region: all four start at the first
    // point, and a later point replaces one only when strictly beyond it. All zero for an empty region.
    static void FindBoundingPoints(const Region& region, Vector2& left, Vector2& right, Vector2& top, Vector2& bottom);
    // Pairs the edges of one axis (0 x, 1 y): the other object's low and high edges against the moving
    // object's, same sides and opposite sides. offset is the picked other edge minus the moving edge and
    // guide the other object's point on the picked edge.
    static void FindShortestDistance(int axis, const Vector2& otherLow, const Vector2& otherHigh,
                                     const Vector2& movingLow, const Vector2& movingHigh, Vector2& guide,
                                     float& offset);

    /* Guidelines */
    // Shows a horizontal (y = coordinate) or vertical (x = coordinate) line across the window, making
    // both guideline objects in the current scene on first use.
    void SetGuideline(bool horizontal, float coordinate);
    void HideGuidelines();
    // A new, disabled "__Guideline" object outside the hierarchy, drawn whether selected or not.
    Handle<GameObject> MakeGuidelineObject();
    Handle<GameObject> GetHorizontalGuideline() const { return mHorizontalGuideline; }
    Handle<GameObject> GetVerticalGuideline() const { return mVerticalGuideline; }

    // Carries the selection over to a new current scene by persistent identifier; the guidelines stay
    // with the old scene.
    void SceneChanged(const Handle<Scene>& scene);

private:
    Handle<Scene> GetCurrentScene() const;
    // The camera's zoom; 1 without a camera.
    float GetZoom() const;
    bool IsKeyHeld(Keycode key) const;
    bool IsSnapKeyHeld() const;
    void ResetDragState();
    // Pulls the target onto the project's grid when the grid is shown.
    void SnapToGrid(Vector2& target, float zoom) const;
    // Replaces the step on each axis with the best edge snap against the other objects of the scene.
    void SnapToEdges(const Handle<GameObject>& object, const Vector2& step, Vector2& target, float zoom);

    std::vector<Handle<GameObject>> mSelected;
    Handle<GameObject> mSelectedControl;
    Handle<GameObject> mHorizontalGuideline;
    Handle<GameObject> mVerticalGuideline;
    bool mDragging = false;
    // Keyed by persistent identifier.
    std::map<uint64_t, DragData> mDragRecords;
    Vector2 mDragOffset;
    Handle<SceneChangedEventReceiver> mSceneChangedReceiver;
    Keycode mAlternateSnapKey = Keycode::None;
};
} // namespace Tvr
