// The Editor's per-frame step: progress forwarding, the camera keys, the mask preview, nudging the
// selection with the arrow keys (one "Move" step per continuous nudge) and deleting it with Delete or
// Backspace. Keys are polled from the editor instance's input manager.
#include "editor/engine_ext/Editor.h"

#include "editor/undo/UndoManager.h"
#include "editor/undo/UndoObjects.h"
#include "engine/app/AppRoot.h"
#include "engine/core/TimeManager.h"
#include "engine/game/CameraManager.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SelectionManager.h"

#include <cmath>

namespace Tvr
{
// HandleStageKeys drives the rest, once per call: it forwards progress, lets HandleCameraKeys act
// under whichever tool is current, and goes on to nudging and deletion only for the selection
// tool. A nudge spans many calls through shared members: mNudging marks it as open, mBeforeStates
// holds the transforms from before its first move, and mNudgedObjects holds the objects at
// matching indexes. FinishNudge turns these into one undo record and empties them, so it has to
// run before the nudged objects are deleted.
void Editor::SetZoom(float zoom)
{
    Handle<AppRoot> root = Root();
    if (Handle<CameraManager> camera = root.Valid() ? root->GetCameraManager() : Handle<CameraManager>();
        camera.Valid())
    {
        camera->SetZoom(zoom);
        camera->ResetPan();
    }
}

void Editor::ResetZoom()
{
    Handle<AppRoot> root = Root();
    if (Handle<CameraManager> camera = root.Valid() ? root->GetCameraManager() : Handle<CameraManager>();
        camera.Valid())
    {
        camera->ResetZoom();
    }
}

// The root is dereferenced without a test, so the caller must have checked it, as HandleStageKeys
// does. The chain acts on one key per call, the earlier branch winning when several are down.
void Editor::HandleCameraKeys()
{
    Handle<AppRoot> root = Root();
    Handle<InputManager> input = root->GetInputManager();
    Handle<CameraManager> camera = root->GetCameraManager();
    if (!input.Valid() || !camera.Valid() || input->GetKey(Keycode::Control) || input->GetKey(Keycode::Shift) ||
        input->GetKey(Keycode::Option))
    {
        return;
    }
    // Letters and digits typed into a text field of the interface are text, not camera keys.
    if (GetEditorHooks().keyboardCaptured != nullptr && GetEditorHooks().keyboardCaptured())
    {
        return;
    }
    if (input->GetKey(Keycode::Num1))
    {
        SetZoom(0.5f);
    }
    else if (input->GetKey(Keycode::Num2))
    {
        SetZoom(1.0f);
    }
    else if (input->GetKey(Keycode::Num3))
    {
        SetZoom(2.0f);
    }
    else if (input->GetKey(Keycode::Z))
    {
        camera->ResetZoom();
    }
    else if (input->GetKey(Keycode::V))
    {
        Handle<SelectionManager> selection = root->GetSelectionManager();
        if (selection.Valid() && selection->GetSelectedCount() > 0)
        {
            // The pan goes to the mean of the bounds origins. Invalid handles are left out of both
            // sum and count: origins (0, 0) and (100, 40) plus one dead handle give (50, 20).
            Vector2 sum;
            int count = 0;
            for (const Handle<GameObject>& object : selection->GetSelectedObjects())
            {
                if (object.Valid())
                {
                    sum += GetBoundsOrigin(*object);
                    ++count;
                }
            }
            if (count > 0)
            {
                camera->SetPan(sum * (1.0f / static_cast<float>(count)));
            }
        }
    }
    else if (input->GetKey(Keycode::R))
    {
        camera->SetPan(Vector2::ZERO);
    }
    else if (input->GetKey(Keycode::Minus))
    {
        camera->IncrementZoom(0.9f, camera->GetPan());
    }
    else if (input->GetKey(Keycode::Equals))
    {
        camera->IncrementZoom(1.1f, camera->GetPan());
    }
}

void Editor::FinishNudge()
{
    mNudging = false;
    // The record is made from the lists, so they may be cleared only afterwards.
    RecordTransformChange("Move", mNudgedObjects);
    mBeforeStates.clear();
    mNudgedObjects.clear();
}

void Editor::HandleStageKeys()
{
    // This precedes every early return, so progress is forwarded even without a root or an input
    // manager.
    PumpProgress();
    Handle<AppRoot> root = Root();
    if (!root.Valid() || !root->GetInputManager().Valid())
    {
        return;
    }
    HandleCameraKeys();
    if (mTool == kMaskTool)
    {
        MaskPreview();
        return;
    }
    if (mTool != kSelectionTool)
    {
        return;
    }
    Handle<InputManager> input = root->GetInputManager();
    Handle<SelectionManager> selection = root->GetSelectionManager();
    const bool dragging = selection.Valid() && selection->IsDragging();
    const bool selected = selection.Valid() && selection->GetSelectedCount() > 0;
    float dx = 0.0f;
    float dy = 0.0f;
    if (!dragging)
    {
        const Handle<TimeManager> time = root->GetTimeManager();
        // Speed is 60 units per second at any frame rate: a delta of 1/60 s gives 1 unit, 1/30 s
        // gives 2. Without a time manager it is 1 unit per call.
        const float u = time.Valid() ? time->GetDelta() * 60.0f : 1.0f;
        // With opposite arrows held, left wins over right and up over down.
        dx = input->GetKey(Keycode::LeftArrow) ? -u : input->GetKey(Keycode::RightArrow) ? u : 0.0f;
        dy = input->GetKey(Keycode::UpArrow) ? u : input->GetKey(Keycode::DownArrow) ? -u : 0.0f;
        if (input->GetKey(Keycode::Shift))
        {
            dx *= 10.0f;
            dy *= 10.0f;
        }
        if (selected && dx * dx + dy * dy > 0.0f)
        {
            // The snapshot is taken once, before the first move, so that the undo record spans the
            // whole nudge. Invalid and locked objects are listed too, which keeps both lists
            // aligned; the move loop skips them.
            if (!mNudging)
            {
                mBeforeStates.clear();
                mNudgedObjects.clear();
                mBeforeStates.resize(selection->GetSelectedCount());
                for (int i = 0; i < selection->GetSelectedCount(); ++i)
                {
                    Handle<GameObject> object = selection->GetSelected(i);
                    UndoChangeTransform::CaptureTransform(mBeforeStates[i], object);
                    mNudgedObjects.push_back(object);
                }
                mNudging = true;
            }
            for (const Handle<GameObject>& object : mNudgedObjects)
            {
                if (!object.Valid() || object->GetLocked())
                {
                    continue;
                }
                const Vector2 p = object->GetPosition();
                Vector2 n = p + Vector2(dx, dy);
                // Steps of more than a unit land on whole units; finer steps keep their fractions.
                if (std::fabs(p.x - n.x) > 1.0f)
                {
                    // From x = 10.3, a step of 2 reaches 12.3 and lands on 12; a step of -2
                    // reaches 8.3 and lands on 8.
                    n.x = std::floor(n.x);
                }
                // Each axis is tested alone, so a purely horizontal nudge keeps a fractional y.
                if (std::fabs(p.y - n.y) > 1.0f)
                {
                    n.y = std::floor(n.y);
                }
                object->SetPosition(n);
            }
        }

        const bool captured = GetEditorHooks().keyboardCaptured != nullptr && GetEditorHooks().keyboardCaptured();
        // Acting on release deletes once per key press, however long the key was held.
        if (!captured && selected && (input->GetKeyUp(Keycode::Delete) || input->GetKeyUp(Keycode::Backspace)))
        {
            if (Handle<Scene> scene = CurrentScene(); scene.Valid())
            {
                // Closing the nudge first records the move ahead of the deletion, while its
                // objects still exist.
                if (mNudging)
                {
                    FinishNudge();
                }
                DeleteObjectsWithUndo(selection->GetSelectedObjects());
                selection->ClearSelection();
                CallSelectionChanged();
            }
        }
    }
    if (mNudging)
    {
        const bool stillSelected = selection.Valid() && selection->GetSelectedCount() > 0;
        // A drag leaves dx and dy at 0 and also ends the nudge, as does a frame with a time delta
        // of 0.
        if (!stillSelected || (dx == 0.0f && dy == 0.0f) || dragging)
        {
            FinishNudge();
        }
    }
}
} // namespace Tvr
