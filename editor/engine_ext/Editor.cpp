/*
 * Turns mouse input into edits of the current scene, with one gesture per tool: selecting and
 * dragging, drawing a region, placing a text box, zooming, and making an image colour transparent.
 * A press stores its position and the state to go back to, drags and moves update a live result,
 * and the release records a checkpoint with the undo manager and lets the gesture's state go.
 * Managers are looked up through the app root of the editor's pool on each call, and handlers
 * return early when one they need is absent. Hooks let the host follow tool, selection and scene
 * changes.
 */
#include "editor/engine_ext/Editor.h"
#include "editor/engine_ext/EditorProcessors.h"
#include "editor/engine_ext/EditorScene.h"

#include "editor/undo/UndoManager.h"
#include "editor/undo/UndoObjects.h"
#include "engine/app/AppRoot.h"
#include "engine/app/StorageInterface.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/FontAsset.h"
#include "engine/assets/ImageAsset.h"
#include "engine/components/ButtonComponent.h"
#include "engine/components/HitRegionComponent.h"
#include "engine/components/RenderBoundsComponent.h"
#include "engine/components/RenderImageComponent.h"
#include "engine/components/TextComponent.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/StringObject.h"
#include "engine/data/TextDatabase.h"
#include "engine/data/VariableDatabase.h"
#include "engine/game/CameraManager.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SelectionManager.h"
#include "engine/setup/AppRootSetup.h"
#include "engine/setup/EngineServices.h"

#include <algorithm>
#include <cstring>
#include <string>

// Keeps this file, and with it the set-up's factory, in every program that links the editor's engine step.
extern "C" const int TvrEditorAnchor = 0;

namespace Tvr
{
namespace
{
// One set of hooks serves every Editor, whatever its pool. The code that calls a hook tests that
// member for null first, so a host may fill in only some of them.
EditorHooks sHooks;

// Gives an empty handle when the pool has no root or the root has no editor, so a caller has to
// test the result.
Handle<VariableDatabase> CopiedSceneVariables(int pool)
{
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    Handle<Editor> editor = root.Valid() ? root->GetEditor() : Handle<Editor>();
    return editor.Valid() ? editor->GetClipboardVariables() : Handle<VariableDatabase>();
}

// Without a root or an editor the answer is the selection tool, the same tool that Init sets.
int32_t CurrentTool(int pool)
{
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    Handle<Editor> editor = root.Valid() ? root->GetEditor() : Handle<Editor>();
    return editor.Valid() ? editor->GetTool() : Editor::kSelectionTool;
}

// The constructor of the static sInstaller registers the functions during static initialisation,
// so they are in place without any explicit call. This works only if the object file is linked in.
struct Installer
{
    Installer()
    {
        SetEditorFactory(&CreateEditor);
        SetCopiedSceneVariablesSource(&CopiedSceneVariables);
        // The stage's handles show only while the selection tool is the current one.
        SetStageToolQuery(&CurrentTool);
    }
} sInstaller;

bool ContainsIgnoreCase(const std::string& text, const char* part)
{
    // Both strings are copied and lowered byte by byte, so "MovePIVOT" contains "Pivot". The
    // lambda takes an unsigned char because std::tolower is undefined for negative values other
    // than EOF.
    std::string lower = text;
    std::string wanted = part;
    for (std::string* s : {&lower, &wanted})
    {
        std::transform(s->begin(), s->end(), s->begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    }
    return lower.find(wanted) != std::string::npos;
}

// An outline and nothing else (no component, no child): an area other objects use (where the hero may walk,
// a navigation region), which shows nothing on the stage.
bool IsBareArea(const GameObject& object)
{
    return object.GetComponentList().empty() && object.GetChildCount() == 0;
}

// What the press sees at the point: the object it lands on, unless that is a bare area lying over an object
// that shows something; then that object, as the author sees it there (a bare area is chosen in Objects or
// Layers, or on the stage where nothing lies under it).
Handle<GameObject> VisibleObjectAt(const SelectionManager& selection, const Handle<Scene>& scene, const Vector2& point)
{
    const Handle<GameObject> hit = selection.FindObjectAtPoint(point);
    // A bare area that is already selected keeps the press, so that it can be dragged even where
    // it lies over a picture.
    if (!hit.Valid() || IsInternalObject(*hit) || !IsBareArea(*hit) || selection.IsSelected(hit) || !scene.Valid())
    {
        return hit;
    }
    std::vector<Handle<GameObject>> under;
    scene->FindObjectsByPoint(point, under);
    for (const Handle<GameObject>& object : under)
    {
        // Locked objects and other bare areas are passed over too. If nothing else qualifies, the
        // area that was hit is returned after all.
        if (object.Valid() && !IsInternalObject(*object) && !object->GetLocked() && !IsBareArea(*object))
        {
            return object;
        }
    }
    return hit;
}

// The object a press at the point takes hold of: the one it lands on (see VisibleObjectAt), or, for a part of
// a button (its pictures and its label), the button, so that the button moves as one; a part that is itself
// selected is taken on its own. Empty for no object and for an editor handle, which the selection manager
// grabs.
Handle<GameObject> PressedObject(const SelectionManager& selection, const Handle<Scene>& scene, const Vector2& point)
{
    const Handle<GameObject> hit = VisibleObjectAt(selection, scene, point);
    if (!hit.Valid() || IsInternalObject(*hit))
    {
        return Handle<GameObject>();
    }
    if (selection.IsSelected(hit))
    {
        return hit;
    }
    // The walk starts at the parent and stops at the nearest ancestor with a button component. A
    // label two levels below a button therefore gives the button, and an object with no such
    // ancestor gives itself.
    for (Handle<GameObject> owner = hit->GetParent(); owner.Valid(); owner = owner->GetParent())
    {
        if (owner->GetComponent<ButtonComponent>().Valid())
        {
            return owner;
        }
    }
    return hit;
}

// Selects what a press or a click at the point takes hold of (added to the selection or in its place).
// Returns it, or an empty handle when nothing was taken.
Handle<GameObject> TakeHold(SelectionManager& selection, const Handle<Scene>& scene, const Vector2& point, bool add)
{
    const Handle<GameObject> target = PressedObject(selection, scene, point);
    // When the selection manager would find the same object, or when there is no target, the call
    // goes by point. That path also covers empty space and the editor's own handles, for which
    // PressedObject returns nothing.
    if (!target.Valid() || target.Equal(selection.FindObjectAtPoint(point)))
    {
        return add ? selection.AddSelection(point) : selection.SetSelection(point);
    }
    if (!add)
    {
        selection.SetSelection(target);
        return target;
    }
    // The empty result tells OnMouseDown that nothing was taken, so it arms no drag.
    if (selection.IsSelected(target))
    {
        return Handle<GameObject>();
    }
    selection.AddSelection(target);
    selection.ClearSelectedControl();
    return target;
}
} // namespace

void SetEditorHooks(const EditorHooks& hooks)
{
    sHooks = hooks;
}

const EditorHooks& GetEditorHooks()
{
    return sHooks;
}

std::string NameOf(const GameObject& object)
{
    Handle<StringObject> name = object.GetName();
    return name.Valid() ? name->CString() : "";
}

// The pivot offset is scaled first, then rotated, then added to the position. With position (100,
// 50), offset (10, 0), scale 2 and no rotation, the origin is (120, 50).
Vector2 GetBoundsOrigin(const GameObject& object)
{
    return object.GetPosition() +
           GameObject::Rotate(object.GetOffsetFromPivot() * object.GetScale(), object.GetRotation());
}

// The order scale, rotate, offset matters, because SetWorldSpaceBounds undoes these steps in
// reverse. A change to one function needs the matching change in the other.
Region GetWorldSpaceBounds(const GameObject& object)
{
    return object.GetBounds()
        .ApplyScale(object.GetScale())
        .ApplyRotation(object.GetRotation())
        .ApplyOffset(GetBoundsOrigin(object));
}

void SetWorldSpaceBounds(GameObject& object, const Region& worldRegion)
{
    const Vector2 scale = object.GetScale();
    // A zero scale cannot be inverted: the outline is stored unscaled on that axis.
    const Vector2 inverse(scale.x != 0.0f ? 1.0f / scale.x : 1.0f, scale.y != 0.0f ? 1.0f / scale.y : 1.0f);
    // Takes the world outline back to local space: the origin is subtracted, the rotation is
    // completed to a full turn (90 becomes 270), and the scale is inverted. With origin (10, 0),
    // scale (2, 1) and no rotation, the world point (16, 4) becomes (6, 4) and then (3, 4).
    object.SetBounds(worldRegion.ApplyOffset(Vector2::ZERO - GetBoundsOrigin(object))
                         .ApplyRotation(360.0f - object.GetRotation())
                         .ApplyScale(inverse));
}

// The editor is returned even when there is no root or input manager; it is then simply not
// subscribed to input events.
Handle<Editor> CreateEditor(int pool)
{
    Handle<Editor> editor(ObjectTracker::CreateObject<Editor>(pool));
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    if (root.Valid() && root->GetInputManager().Valid())
    {
        root->GetInputManager()->Subscribe(HandleCast<Editor, InputManager::InputEventReceiver>(editor));
    }
    return editor;
}

Editor::~Editor() = default;

void Editor::Init()
{
    mTool = kSelectionTool;
    mNudging = false;
    mClipboardSource = 0;
    mPlayPaused = false;
    mPendingSingleSteps = -1;
    mStepsTaken = 0;
    mAnimationEdit.reset();
    {
        // The fraction and its changed flag are reset under one lock, so code that reads them
        // under the same lock can't see one reset without the other.
        std::lock_guard<std::mutex> lock(mProgressLock);
        mProgressFraction = 0.0f;
        mProgressChanged = false;
    }
    mProgressFinished.exchange(false);
}

// Looks in pool 0 whatever pool the caller belongs to, whereas Root uses the editor's own pool.
Handle<Editor> Editor::GetForEditorRoot()
{
    Handle<AppRoot> root = AppRoot::GetInstance(0);
    return root.Valid() ? root->GetEditor() : Handle<Editor>();
}

Handle<AppRoot> Editor::Root() const
{
    return AppRoot::GetInstance(GetPool());
}

Handle<Scene> Editor::CurrentScene() const
{
    Handle<AppRoot> root = Root();
    Handle<SceneManager> scenes = root.Valid() ? root->GetSceneManager() : Handle<SceneManager>();
    return scenes.Valid() ? scenes->GetCurrentScene() : Handle<Scene>();
}

// A setTool hook takes the place of SetTool here. With a hook set, mTool changes and an unfinished
// region is removed only if the hook itself leads back to SetTool.
void Editor::SwitchToSelectionTool()
{
    if (sHooks.setTool != nullptr)
    {
        sHooks.setTool(kSelectionTool);
    }
    else
    {
        SetTool(kSelectionTool);
    }
}

void Editor::CallToolChanged() const
{
    if (sHooks.toolChanged != nullptr)
    {
        sHooks.toolChanged();
    }
}

void Editor::CallSelectionChanged() const
{
    if (sHooks.selectionChanged != nullptr)
    {
        sHooks.selectionChanged();
    }
}

void Editor::NotifySceneChanged()
{
    if (sHooks.sceneChanged != nullptr)
    {
        sHooks.sceneChanged(*this);
    }
}

// Stores one state per selected object, in selection order. RecordTransformChange pairs the states
// with objects by index, so the selection must keep its order and members between the two calls.
// The old states are cleared before the manager is tested, so a failed capture leaves none behind.
void Editor::CaptureSelectionBefore()
{
    Handle<AppRoot> root = Root();
    Handle<SelectionManager> selection = root.Valid() ? root->GetSelectionManager() : Handle<SelectionManager>();
    mBeforeStates.clear();
    if (!selection.Valid())
    {
        return;
    }
    mBeforeStates.resize(selection->GetSelectedCount());
    for (int i = 0; i < selection->GetSelectedCount(); ++i)
    {
        UndoChangeTransform::CaptureTransform(mBeforeStates[i], selection->GetSelected(i));
    }
}

void Editor::RecordTransformChange(const char* title, const std::vector<Handle<GameObject>>& objects)
{
    Handle<AppRoot> root = Root();
    Handle<UndoManager> undo = root.Valid() ? root->GetUndoManager() : Handle<UndoManager>();
    if (!undo.Valid())
    {
        return;
    }
    Handle<UndoChangeTransform> record = CreateCheckpoint<UndoChangeTransform>(title, GetPool());
    // Only pairs that exist on both sides are recorded: three stored states and two objects give
    // two entries.
    const size_t count = std::min(mBeforeStates.size(), objects.size());
    for (size_t i = 0; i < count; ++i)
    {
        TransformState after;
        UndoChangeTransform::CaptureTransform(after, objects[i]);
        record->AddEntry(mBeforeStates[i], after, objects[i]);
    }
    undo->AddCheckpoint(record);
}

/* Mouse */

void Editor::OnMouseDown(float x, float y, int button)
{
    if (button != 0)
    {
        return;
    }
    const Vector2 point(x, y);
    // Kept for the whole gesture: the text box measures its size from it, the mask tool its
    // tolerance, and the release uses it to tell a drag from a click.
    mPressPosition = point;
    Handle<AppRoot> root = Root();
    if (!root.Valid())
    {
        return;
    }
    Handle<SelectionManager> selection = root->GetSelectionManager();
    Handle<InputManager> input = root->GetInputManager();
    switch (mTool)
    {
    case kSelectionTool:
    {
        // Disarmed first, so that each early return below leaves OnMouseDrag with nothing to move.
        mSelectionDragArmed = false;
        if (!selection.Valid())
        {
            return;
        }
        // Every press starts a gesture of its own: nothing of the last one (a handle it held, its objects'
        // drag records) may steer this one's moves.
        selection->StopDraggingSelection();
        selection->ClearSelectedControl();
        // The selection is kept (and dragged) only when the press lands on a selected object: a press on an
        // object lying over a selected one, such as a character on a selected backdrop, takes that object.
        const Handle<GameObject> pressed = PressedObject(*selection, CurrentScene(), point);
        const bool onSelected = pressed.Valid() && selection->IsSelected(pressed);
        const bool shift = input.Valid() && input->GetKey(Keycode::Shift);
        // Shift on a selected object takes it out of the selection and ends here, without arming a
        // drag.
        if (shift && onSelected)
        {
            selection->RemoveSelection(point);
            return;
        }
        if (shift || !onSelected)
        {
            Handle<GameObject> hit = TakeHold(*selection, CurrentScene(), point, shift);
            if (!hit.Valid())
            {
                return;
            }
        }
        // Has to come after the selection is settled, since the stored states follow the order of
        // the selected objects.
        CaptureSelectionBefore();
        mSelectionDragArmed = true;
        break;
    }
    case kTextBoxTool:
        mTextBox = CreateTextBox(mPressPosition, Vector2(25.0f, 25.0f));
        break;
    case kMaskTool:
    {
        // The mask works on a single picture, so an empty or a multiple selection leaves the press
        // without effect.
        if (!selection.Valid() || selection->GetSelectedCount() != 1)
        {
            return;
        }
        Handle<GameObject> object = selection->GetSelected(0);
        if (!object.Valid())
        {
            return;
        }
        // A press outside the selected object is a way out of the mask tool.
        if (!object->PointInBounds(point))
        {
            SwitchToSelectionTool();
            return;
        }
        Handle<RenderImageComponent> picture =
            HandleCast<GameComponent, RenderImageComponent>(object->GetComponentOfType(MakeTypeID("RDIM")));
        if (!picture.Valid())
        {
            return;
        }
        Handle<ImageAsset> image = picture->GetImage();
        // The pixels are copied below, so the image must have its levels and its pixel data in
        // memory.
        if (!image.Valid() || image->GetLevels().empty() || image->GetPixels() == nullptr)
        {
            return;
        }
        const Vector2 size = picture->GetSize();
        const Vector2 scale = object->GetScale();
        const float sx = size.x * scale.x;
        const float sy = size.y * scale.y;
        // Both values are divisors in the next step; a picture with no width or height on the
        // stage has no pixel to pick.
        if (sx == 0.0f || sy == 0.0f)
        {
            return;
        }
        const Vector2 position = object->GetPosition();
        // Maps the press to a pixel, taking the object's position as the picture's centre and
        // flipping the vertical axis. For a 100 by 50 picture at scale 2 and position (200, 100),
        // a press at (150, 125) gives u 0.25 and v 0.75, hence pixel (25, 12.5). Rotation plays no
        // part in this.
        const float u = (x - (position.x - sx * 0.5f)) / sx;
        const float v = (y - (position.y - sy * 0.5f)) / sy;
        mMaskPixel = Vector2(u * size.x, (1.0f - v) * size.y);
        mMaskImage = image;
        mMaskTolerance = 0.0f;
        // The byte count is width times height times channels, so 64 by 32 with 4 channels takes
        // 8192 bytes. It is widened to size_t before multiplying, and RestoreMaskPixels compares
        // it with the image's current size.
        mMaskSavedSize = static_cast<size_t>(image->GetWidth()) * static_cast<size_t>(image->GetHeight()) *
                         static_cast<size_t>(image->GetChannels());
        mMaskSavedPixels.reset(new uint8_t[mMaskSavedSize]);
        // This copy is the starting point for each preview and later becomes the undo data, so it
        // must be taken before any conversion touches the image.
        std::memcpy(mMaskSavedPixels.get(), image->GetPixels(), mMaskSavedSize);
        break;
    }
    default:
        break;
    }
}

void Editor::OnMouseDrag(float x, float y, float dx, float dy, int button)
{
    Handle<AppRoot> root = Root();
    if (!root.Valid())
    {
        return;
    }
    // Panning with button 2 works whichever tool is current, and it leaves the tool's own gesture
    // alone.
    if (button == 2)
    {
        if (Handle<CameraManager> camera = root->GetCameraManager(); camera.Valid())
        {
            camera->SetPan(camera->GetPan() - Vector2(dx, dy));
        }
        return;
    }
    if (button != 0)
    {
        return;
    }
    if (mTool == kSelectionTool)
    {
        // A press that chose nothing (on empty space, a Shift+press beside the objects) drags nothing.
        if (Handle<SelectionManager> selection = root->GetSelectionManager(); selection.Valid() && mSelectionDragArmed)
        {
            selection->DragSelection(Vector2(dx, dy), Vector2(x, y));
        }
    }
    else if (mTool == kTextBoxTool && mTextBox.Valid())
    {
        const float w = x - mPressPosition.x;
        const float h0 = y - mPressPosition.y;
        // The box follows the pointer only once it is dragged more than 25 units to the right and
        // more than 25 down, y growing upwards. Until then it keeps its last size.
        if (w > 25.0f && h0 < -25.0f)
        {
            const float h = -h0;
            if (Handle<TextComponent> text = mTextBox->GetComponent<TextComponent>(); text.Valid())
            {
                text->SetTextBoxSize(Vector2(w, h));
            }
            mTextBox->SetBounds(Region());
            // The position is the midpoint between press and pointer. A press at (100, 300)
            // dragged to (200, 240) gives a size of 100 by 60 and the position (150, 270).
            mTextBox->SetPosition(Vector2(mPressPosition.x + w * 0.5f, mPressPosition.y - h * 0.5f));
        }
    }
}

void Editor::OnMouseUp(float x, float y, bool doubleClick, int button)
{
    if (button != 0)
    {
        return;
    }
    const Vector2 point(x, y);
    Handle<AppRoot> root = Root();
    if (!root.Valid())
    {
        return;
    }
    Handle<SelectionManager> selection = root->GetSelectionManager();
    Handle<InputManager> input = root->GetInputManager();
    switch (mTool)
    {
    case kSelectionTool:
    {
        if (!selection.Valid())
        {
            return;
        }
        // A double click is told right after its second press, which is still held: the gesture that press
        // began (a handle taken, a drag) goes on until the button's own release.
        if (doubleClick)
        {
            break;
        }
        mSelectionDragArmed = false;
        if (selection->IsDragging())
        {
            // A drag that ends exactly where it began changes nothing worth undoing, so no
            // checkpoint is added.
            if (point.DistanceSquared(mPressPosition) > 0.0f && selection->GetSelectedCount() > 0)
            {
                const char* title = "Drag";
                if (Handle<GameObject> control = selection->GetSelectedControl(); control.Valid())
                {
                    title = ContainsIgnoreCase(NameOf(*control), "Pivot") ? "Move Pivot" : "Drag Control";
                }
                RecordTransformChange(title, selection->GetSelectedObjects());
            }
        }
        else if (selection->GetSelectedCount() > 0 && !(input.Valid() && input->GetKey(Keycode::Shift)))
        {
            // A press on one of several selected objects keeps them all, in case a drag follows.
            // When none did, the release narrows the selection to the object under the pointer.
            // Shift skips this, or an object just added would replace the rest.
            TakeHold(*selection, CurrentScene(), point, false);
        }
        // The gesture ends here, however it went: the handle it held and its drag state are let go.
        selection->StopDraggingSelection();
        selection->ClearSelectedControl();
        break;
    }
    case kRegionTool:
        // The first release starts the outline, later ones add a corner, and a double click closes
        // it. BeginRegion may also return an empty handle, in which case no region is under way.
        if (!mRegion.Valid())
        {
            mRegion = BeginRegion(static_cast<int>(x), static_cast<int>(y));
        }
        else if (doubleClick)
        {
            FinishRegion();
        }
        else
        {
            Region bounds = mRegion->GetBounds();
            // The added point becomes the new last one, which OnMouseMove then moves with the
            // pointer; the previous last point stays where it was.
            bounds.AddPoint(point);
            mRegion->SetBounds(bounds);
        }
        break;
    case kTextBoxTool:
        if (mTextBox.Valid())
        {
            RecordObjectsCreated({mTextBox}, "Create Text Box");
            mTextBox = Handle<GameObject>();
            SwitchToSelectionTool();
            CallToolChanged();
            CallSelectionChanged();
        }
        break;
    case kZoomTool:
        if (Handle<CameraManager> camera = root->GetCameraManager(); camera.Valid() && input.Valid())
        {
            // Option zooms out by a factor of 0.9, otherwise the view zooms in by 1.1, with the
            // pointer position passed along.
            camera->IncrementZoom(input->GetKey(Keycode::Option) ? 0.9f : 1.1f, input->GetMousePosition());
        }
        break;
    case kMaskTool:
        MaskRelease(x, y);
        break;
    default:
        break;
    }
}

void Editor::OnMouseMove(float x, float y, float dx, float dy)
{
    (void)dx;
    (void)dy;
    if (mTool != kRegionTool || !mRegion.Valid())
    {
        return;
    }
    Handle<AppRoot> root = Root();
    Handle<InputManager> input = root.Valid() ? root->GetInputManager() : Handle<InputManager>();
    // While the button is held the last corner stays put; it follows the pointer only between
    // clicks.
    if (input.Valid() && input->GetMouseButton(0))
    {
        return;
    }
    Region bounds = mRegion->GetBounds();
    // Taking the last element of an empty list is undefined, so an outline without points is left
    // alone.
    if (bounds.GetPointCount() == 0)
    {
        return;
    }
    // The edit is made on a copy of the outline, so it takes effect only through the SetBounds
    // call after it.
    bounds.GetPoints().back() = Vector2(x, y);
    mRegion->SetBounds(bounds);
}

void Editor::OnMouseScroll(float factor)
{
    Handle<AppRoot> root = Root();
    if (!root.Valid() || !root->GetCameraManager().Valid() || !root->GetInputManager().Valid())
    {
        return;
    }
    root->GetCameraManager()->IncrementZoom(factor, root->GetInputManager()->GetMousePosition());
}

void Editor::SetTool(int tool)
{
    // Changing tools drops an unfinished region from the scene; choosing the current tool again
    // keeps it. Code that wants to keep a finished region must clear mRegion before it switches
    // tools, as FinishRegion does.
    if (tool != mTool && mRegion.Valid())
    {
        if (Handle<Scene> scene = CurrentScene(); scene.Valid())
        {
            scene->RemoveObject(mRegion);
            mRegion = Handle<GameObject>();
        }
    }
    Handle<AppRoot> root = Root();
    // Choosing the zoom tool with Option held puts zoom and pan back to their defaults.
    if (tool == kZoomTool && root.Valid() && root->GetInputManager().Valid() &&
        root->GetInputManager()->GetKey(Keycode::Option) && root->GetCameraManager().Valid())
    {
        root->GetCameraManager()->ResetZoom();
        root->GetCameraManager()->ResetPan();
    }
    mTool = tool;
}

/* Regions and text boxes */

Handle<GameObject> Editor::BeginRegion(int x, int y)
{
    Handle<Scene> scene = CurrentScene();
    if (!scene.Valid())
    {
        return Handle<GameObject>();
    }
    const Vector2 p(static_cast<float>(x), static_cast<float>(y));
    Handle<AppRoot> root = Root();
    Handle<SelectionManager> selection = root->GetSelectionManager();
    // With one outlined object selected, a click near its edge adds a corner to that outline
    // instead of starting a new region.
    if (selection.Valid() && selection->GetSelectedCount() == 1)
    {
        Handle<GameObject> object = selection->GetSelected(0);
        Handle<RenderBoundsComponent> bounds =
            object.Valid() ? object->GetComponent<RenderBoundsComponent>() : Handle<RenderBoundsComponent>();
        if (bounds.Valid() && bounds->GetBoundsMode() == 1)
        {
            Region outline = GetWorldSpaceBounds(*object);
            const RegionPoints& points = outline.GetPoints();
            const size_t n = points.size();
            int best = -1;
            // This is a squared distance, so an edge counts only when it is less than 10 units
            // from the click. Among several, the nearest wins, and on a tie the first.
            float bestDistance = 100.0f;
            Vector2 bestPoint;
            for (size_t i = 0; i < n; ++i)
            {
                // The modulo closes the outline: with four points, edge 3 runs from point 3 back
                // to point 0.
                const Vector2 closest = Vector2::ClosestPointOnLine(points[i], points[(i + 1) % n], p);
                const float distance = closest.DistanceSquared(p);
                if (distance < bestDistance)
                {
                    best = static_cast<int>(i);
                    bestDistance = distance;
                    bestPoint = closest;
                }
            }
            if (best >= 0)
            {
                TransformState before;
                // The before state must be taken ahead of SetWorldSpaceBounds and the after state
                // behind it, or the checkpoint would hold two equal states.
                UndoChangeTransform::CaptureTransform(before, object);
                // The new corner goes between the two ends of its edge. For edge 1 it is inserted
                // at index 2, and for the closing edge it lands at the end of the list.
                outline.GetPoints().insert(outline.GetPoints().begin() + best + 1, bestPoint);
                SetWorldSpaceBounds(*object, outline);
                if (Handle<UndoManager> undo = root->GetUndoManager(); undo.Valid())
                {
                    TransformState after;
                    UndoChangeTransform::CaptureTransform(after, object);
                    Handle<UndoChangeTransform> record = CreateCheckpoint<UndoChangeTransform>("Add Point", GetPool());
                    record->AddEntry(before, after, object);
                    undo->AddCheckpoint(record);
                }
                SwitchToSelectionTool();
                CallToolChanged();
                selection->ClearSelectedControl();
                // The empty handle leaves mRegion unset, because this click edited an existing
                // object and no drawing follows.
                return Handle<GameObject>();
            }
        }
    }
    Handle<GameObject> region(ObjectTracker::CreateObject<GameObject>(scene->GetPool()));
    // Starts with the same point twice: the first stays as a corner, the second is the one that
    // follows the pointer.
    region->SetBounds(Region{p, p});
    if (Handle<RenderBoundsComponent> bounds = region->AddComponent<RenderBoundsComponent>(); bounds.Valid())
    {
        bounds->SetBoundsMode(1);
    }
    // With the object at the origin, the mouse handlers can write stage points straight into the
    // outline. FinishRegion moves the object to its real place later.
    region->SetPosition(Vector2::ZERO);
    scene->AddObject(region);
    if (selection.Valid())
    {
        selection->SetSelection(region);
    }
    return region;
}

void Editor::FinishRegion()
{
    if (!mRegion.Valid())
    {
        return;
    }
    Handle<GameObject> region = mRegion;
    std::vector<Vector2> points = region->GetBounds().GetPoints();
    if (!points.empty())
    {
        // The last point only followed the pointer and was never set as a corner, so it is
        // dropped.
        points.pop_back();
    }
    const Region remaining(points);
    const Vector2 centre = remaining.GetCentroid();
    // The points are made relative to the centroid and the object is placed there, so the outline
    // stays where it was drawn. A rectangle from (100, 100) to (300, 200) has its centre at (200,
    // 150), and its first corner is stored as (-100, -50).
    region->SetBounds(remaining.ApplyOffset(Vector2::ZERO - centre));
    region->SetPosition(centre);
    Handle<GameComponent> hit(ObjectTracker::CreateObject<HitRegionComponent>(region->GetPool()));
    region->AppendComponent(hit);
    if (Handle<Scene> scene = region->GetScene(); scene.Valid())
    {
        // The region joined the scene in BeginRegion, before this component existed, so the
        // component is registered with the scene here.
        region->RegisterComponent(hit, scene);
    }
    Handle<AppRoot> root = Root();
    if (root.Valid() && root->GetSelectionManager().Valid())
    {
        root->GetSelectionManager()->SetSelection(region);
    }
    RecordObjectsCreated({region}, "Create Region");
    // Must come before the tool switch, since SetTool would otherwise take the finished region out
    // of the scene.
    mRegion = Handle<GameObject>();
    SwitchToSelectionTool();
    CallToolChanged();
    CallSelectionChanged();
}

Handle<GameObject> Editor::CreateTextBox(const Vector2& position, const Vector2& size)
{
    Handle<FontAsset> font = GetDefaultFont();
    Handle<Scene> scene = CurrentScene();
    // Without a font or a scene no box is made. The empty handle then makes the drag and the
    // release of the text box tool do nothing.
    if (!font.Valid() || !scene.Valid())
    {
        return Handle<GameObject>();
    }
    Handle<GameObject> box(ObjectTracker::CreateObject<GameObject>(scene->GetPool()));
    box->GetName()->Set("Text Box");
    if (Handle<TextComponent> text = box->AddComponent<TextComponent>(); text.Valid())
    {
        text->SetFont(font);
        text->SetFontSize(36);
        text->SetTextBoxSize(size);
        text->SetTextKey(TextDatabase::kNewBoxKey);
    }
    if (Handle<RenderBoundsComponent> bounds = box->AddComponent<RenderBoundsComponent>(); bounds.Valid())
    {
        bounds->SetBoundsMode(2);
    }
    box->SetPosition(position);
    scene->AddObject(box);
    if (Handle<AppRoot> root = Root(); root.Valid() && root->GetSelectionManager().Valid())
    {
        root->GetSelectionManager()->SetSelection(box);
    }
    RecordObjectsCreated({box}, "Create Text Box");
    return box;
}

Handle<FontAsset> Editor::GetDefaultFont()
{
    Handle<AppRoot> root = Root();
    Handle<AssetDatabase> assets = root.Valid() ? root->GetAssetDatabase() : Handle<AssetDatabase>();
    return assets.Valid() ? assets->LoadAsset<FontAsset>(kDefaultFontPath, true) : Handle<FontAsset>();
}

/* Mask tool */

void Editor::RestoreMaskPixels()
{
    // Does nothing without an image, a saved copy and pixels to write into, so callers needn't
    // test these first.
    if (!mMaskImage.Valid() || !mMaskSavedPixels || mMaskImage->GetLevels().empty() ||
        mMaskImage->GetPixels() == nullptr)
    {
        return;
    }
    const size_t size = static_cast<size_t>(mMaskImage->GetWidth()) * static_cast<size_t>(mMaskImage->GetHeight()) *
                        static_cast<size_t>(mMaskImage->GetChannels());
    // A reload with other dimensions in between leaves the image alone.
    if (size == mMaskSavedSize)
    {
        std::memcpy(mMaskImage->GetPixels(), mMaskSavedPixels.get(), size);
    }
}

void Editor::MaskPreview()
{
    Handle<AppRoot> root = Root();
    Handle<InputManager> input = root.Valid() ? root->GetInputManager() : Handle<InputManager>();
    if (!input.Valid())
    {
        return;
    }
    // Escape leaves the mask tool before any further preview is made.
    if (input->GetKey(Keycode::Escape))
    {
        SwitchToSelectionTool();
        return;
    }
    if (!mMaskImage.Valid())
    {
        return;
    }
    // The distance from the press to the pointer is the tolerance aimed at, so dragging further
    // out clears more shades.
    const float d = mPressPosition.Distance(input->GetMousePosition());
    if (d <= 0.001f)
    {
        return;
    }
    // The tolerance moves towards the distance in steps, up by at most 1 and down by at most 2 per
    // call, without overshooting. From 8 with a distance of 5 it goes to 6 and then to 5.
    if (mMaskTolerance < d)
    {
        mMaskTolerance = std::min(d, mMaskTolerance + 1.0f);
    }
    else
    {
        mMaskTolerance = std::max(d, mMaskTolerance - 2.0f);
    }
    // Each preview starts again from the saved pixels. Without this, the conversions would pile up
    // and a smaller tolerance could not bring pixels back.
    RestoreMaskPixels();
    mMaskImage->ConvertClearColorToAlpha(static_cast<int>(mMaskPixel.x), static_cast<int>(mMaskPixel.y),
                                         mMaskTolerance);
}

void Editor::MaskRelease(float x, float y)
{
    if (!mMaskImage.Valid() || !mMaskSavedPixels)
    {
        return;
    }
    Handle<ImageAsset> image = mMaskImage;
    // The limit is a squared distance, so a release within about 0.32 units of the press counts as
    // a click. It uses a fixed tolerance of 8 in place of the previewed one.
    if (Vector2(x, y).DistanceSquared(mPressPosition) <= 0.1f)
    {
        RestoreMaskPixels();
        image->ConvertClearColorToAlpha(static_cast<int>(mMaskPixel.x), static_cast<int>(mMaskPixel.y), 8.0f);
    }
    Handle<AppRoot> root = Root();
    Handle<UndoManager> undo = root.Valid() ? root->GetUndoManager() : Handle<UndoManager>();
    if (undo.Valid())
    {
        Handle<UndoChangeImageBits> record = CreateCheckpoint<UndoChangeImageBits>("Remove Image Color", GetPool());
        // After release() this object no longer owns the saved pixels. The reset at the end
        // therefore frees them only when there was no undo manager to record with.
        record->Setup(image, mMaskSavedPixels.release());
        record->writeBack = true;
        undo->AddCheckpoint(record);
    }
    Handle<AssetDatabase> assets = root.Valid() ? root->GetAssetDatabase() : Handle<AssetDatabase>();
    std::string path = image->GetPath();
    // The suffix is added once: "art/hero.jpg" becomes "art/hero_transparentMask.png", while a
    // path that already contains it is kept, so masking again writes to the same file.
    if (!ContainsIgnoreCase(path, "_transparentMask.png"))
    {
        const size_t point = path.rfind('.');
        if (point != std::string::npos)
        {
            path.erase(point);
        }
        path += "_transparentMask.png";
        if (assets.Valid())
        {
            assets->RenameAsset(HandleCast<ImageAsset, Asset>(image), path.c_str());
        }
    }
    uint8_t* png = nullptr;
    size_t size = 0;
    image->CompressPNG(&png, size);
    if (png != nullptr && size > 0 && assets.Valid() && root->GetPlainFileStorage().Valid())
    {
        // The path is read from the image again, after the rename, so the file is saved under the
        // image's current name.
        const std::string file = std::string(assets->GetAssetDirectory()) + image->GetPath();
        root->GetPlainFileStorage()->Save(file.c_str(), png, size);
    }
    // The compressed buffer belongs to this function and is freed whether or not it was saved;
    // delete[] on null has no effect.
    delete[] png;
    mMaskSavedPixels.reset();
    mMaskSavedSize = 0;
    // With the image handle empty, MaskPreview and a further release do nothing until the next
    // press picks a pixel.
    mMaskImage = Handle<ImageAsset>();
}
} // namespace Tvr
