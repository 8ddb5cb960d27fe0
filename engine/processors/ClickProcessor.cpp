/*
 * Turns one frame's pointer and button state into sequences run on clickable components. Process
 * picks the object under the pointer, reports hover changes, sends press and release events to
 * that object and drag events to the one pressed earlier, and updates the pressed object last.
 * That order matters, because the click and drag tests need the press of an earlier frame. The
 * hovered identifier and the pressed object are the state carried from frame to frame, and
 * sequences are started through the action monitor.
 */
#include "engine/processors/ClickProcessor.h"

#include "engine/app/AppRoot.h"
#include "engine/components/ClickableComponent.h"
#include "engine/core/DebugManager.h"
#include "engine/game/InputManager.h"
#include "engine/processors/DragProcessor.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/scene/HitTest.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/sequence/ActionMonitor.h"
#include "engine/sequence/ActionSequence.h"

#include <vector>

namespace Tvr
{
namespace
{
using ClickType = ClickableComponent::ClickType;

// A negative current index marks a sequence that is not running. An invalid handle counts as not
// idle, so callers need no separate check before running it.
bool IsIdle(const Handle<ActionSequence>& sequence)
{
    return sequence.Valid() && sequence->GetCurrentIndex() < 0;
}

bool Is(const ClickableComponent& clickable, ClickType type)
{
    return clickable.GetClickType() == static_cast<uint32_t>(type);
}

// Starts a drag's start or end sequence. Unlike ExecuteClickable it does not test whether the
// sequence is idle before handing it to the monitor.
void RunDragSequence(int pool, const Handle<ActionSequence>& sequence, const char* eventName,
                     const Handle<GameObject>& object)
{
    const Handle<AppRoot> root = AppRoot::GetInstance(pool);
    const Handle<ActionMonitor> monitor = root.Valid() ? root->GetActionMonitor() : Handle<ActionMonitor>();
    if (monitor.Valid() && sequence.Valid())
    {
        monitor->RunAction(sequence, eventName, object, DebugTag::Drag);
    }
}
} // namespace

void ClickProcessor::Init()
{
    mHoveredObjectIdentifier = 0;
}

void ClickProcessor::OnSceneProcessorsCreated(const Scene& scene)
{
    // Process checks this handle before use and falls back to the plain hit test when it is not
    // valid.
    mDragProcessor = scene.FindProcessor<DragProcessor>();
}

bool ClickProcessor::ExecuteClickable(const Handle<GameObject>& object, const Handle<ClickableComponent>& clickable,
                                      const char* eventName)
{
    if (!clickable.Valid())
    {
        return false;
    }
    const Handle<ActionSequence> sequence = clickable->GetActions();
    if (IsIdle(sequence))
    {
        const Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
        const Handle<ActionMonitor> monitor = root.Valid() ? root->GetActionMonitor() : Handle<ActionMonitor>();
        if (monitor.Valid())
        {
            monitor->RunAction(sequence, eventName, object, DebugTag::Click);
        }
    }
    // Reads the index afresh after the attempt, so the result is also true for a sequence that was
    // already running and that this call left alone.
    return sequence.Valid() && sequence->GetCurrentIndex() >= 0;
}

void ClickProcessor::CancelClick(const Handle<GameObject>& object)
{
    if (!object.Valid())
    {
        return;
    }
    // The handles are collected first and then walked, so the loop does not depend on the object's
    // own component list while sequences are being started.
    std::vector<Handle<ClickableComponent>> clickables;
    object->GetComponents(clickables);
    for (const Handle<ClickableComponent>& clickable : clickables)
    {
        if (clickable.Valid() && Is(*clickable, ClickType::ButtonUp) && IsIdle(clickable->GetActions()))
        {
            ExecuteClickable(object, clickable, "Button Up");
        }
    }
}

void ClickProcessor::Process()
{
    const Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    const Handle<InputManager> input = root.Valid() ? root->GetInputManager() : Handle<InputManager>();
    const Handle<SceneManager> scenes = root.Valid() ? root->GetSceneManager() : Handle<SceneManager>();
    const Handle<Scene> scene = scenes.Valid() ? scenes->GetCurrentScene() : Handle<Scene>();
    // Without a scene to test against there is nothing to hover or press; the state waits for one.
    if (!input.Valid() || !scene.Valid())
    {
        return;
    }

    // The input is read once, before any sequence starts, so every test in this pass sees the same
    // pointer and button state.
    const Vector2 delta = input->GetMouseDelta();
    const Vector2 position = input->GetMousePosition();
    const bool up = input->GetMouseButtonUp(0);
    const bool down = input->GetMouseButtonDown(0);
    const bool doubleClick = input->DoubleClick(0);
    const bool held = input->GetMouseButton(0);
    const bool moved = delta.x != 0.0f || delta.y != 0.0f;

    // A pressed object that left the scene is forgotten like a hovered one: no events reach it any more.
    if (mPressedObject.Valid() && !mPressedObject->GetScene().Equal(scene))
    {
        mPressedObject.Clear();
    }

    // While a drag lasts, the dragged object keeps the pointer even outside its bounds.
    Handle<GameObject> hit;
    const Handle<GameObjectReference> dragged =
        mDragProcessor.Valid() ? mDragProcessor->GetDraggedObject() : Handle<GameObjectReference>();
    if (dragged.Valid() && dragged->GetValue() != 0)
    {
        hit = scene->FindObjectByReference(dragged);
    }
    // Also reached when a drag is on but its object cannot be found in the scene; the hit test
    // then decides.
    if (!hit.Valid())
    {
        hit = FindFirstClickableByPoint(*scene.Get(), position, *input.Get());
    }

    std::vector<Handle<ClickableComponent>> clickables;

    // The new object's "Hover On" starts before the old one's "Hover Off".
    const uint64_t current = hit.Valid() ? hit->GetPersistentIdentifier() : 0;
    // Identifiers are compared rather than handles, with 0 for nothing. Moving from object 5 to
    // empty space gives current 0: no "Hover On" runs, 5 gets "Hover Off", and 0 is stored.
    if (current != mHoveredObjectIdentifier)
    {
        if (current != 0)
        {
            hit->GetComponents(clickables);
            for (const Handle<ClickableComponent>& clickable : clickables)
            {
                if (clickable.Valid() && Is(*clickable, ClickType::HoverOn))
                {
                    ExecuteClickable(hit, clickable, "Hover On");
                }
            }
        }
        if (mHoveredObjectIdentifier != 0)
        {
            // The old object is looked up again because only its identifier was kept; one no
            // longer found in the scene gets no "Hover Off".
            const Handle<GameObject> previous = scene->FindObjectByIdentifier(mHoveredObjectIdentifier);
            if (previous.Valid())
            {
                previous->GetComponents(clickables);
                for (const Handle<ClickableComponent>& clickable : clickables)
                {
                    if (clickable.Valid() && Is(*clickable, ClickType::HoverOff))
                    {
                        ExecuteClickable(previous, clickable, "Hover Off");
                    }
                }
            }
        }
        mHoveredObjectIdentifier = current;
    }

    if (hit.Valid())
    {
        hit->GetComponents(clickables);
        for (const Handle<ClickableComponent>& clickable : clickables)
        {
            if (!clickable.Valid())
            {
                continue;
            }
            // A clickable has a single type, so it gets at most one event from this chain. An
            // object that should answer several events carries several clickables, each tested in
            // turn.
            if (Is(*clickable, ClickType::DoubleClick) && doubleClick)
            {
                ExecuteClickable(hit, clickable, "Double Click");
            }
            else if (Is(*clickable, ClickType::ButtonDown) && down)
            {
                ExecuteClickable(hit, clickable, "Button Down");
            }
            else if (Is(*clickable, ClickType::ButtonUp) && up)
            {
                ExecuteClickable(hit, clickable, "Button Up");
            }
            else if (Is(*clickable, ClickType::Click) && up && mPressedObject.Equal(hit) && mPressedObject.Valid())
            {
                ExecuteClickable(hit, clickable, "Click");
            }
            else if (Is(*clickable, ClickType::Drag) && down)
            {
                RunDragSequence(GetPool(), clickable->GetDragStartActions(), "Drag Start", hit);
            }
        }
    }

    // Drag events go to the object of an earlier press; a press made in this frame is recorded below.
    if (mPressedObject.Valid())
    {
        // A copy of the handle keeps the object at hand for the whole loop, whatever happens to
        // the member meanwhile.
        const Handle<GameObject> pressed = mPressedObject;
        pressed->GetComponents(clickables);
        for (const Handle<ClickableComponent>& clickable : clickables)
        {
            if (!clickable.Valid() || !Is(*clickable, ClickType::Drag))
            {
                continue;
            }
            if (held && moved)
            {
                // Goes through the idle test, so movement in successive frames does not restart a
                // drag sequence that is still running.
                ExecuteClickable(pressed, clickable, "Drag");
            }
            else if (up)
            {
                RunDragSequence(GetPool(), clickable->GetDragEndActions(), "Drag End", pressed);
            }
        }
    }

    if (up)
    {
        // The member is cleared before CancelClick, so sequences started there find no press in
        // progress; the copy keeps the object for the call.
        const Handle<GameObject> pressed = mPressedObject;
        mPressedObject.Clear();
        // A release over the pressed object has already run its "Button Up" above. Press on A and
        // release over B: B gets "Button Up" in the loop above, and A gets its own here.
        if (pressed.Valid() && !pressed.Equal(hit))
        {
            CancelClick(pressed);
        }
    }
    else if (down)
    {
        // A press over nothing stores an empty handle, so a later release over some object does
        // not count as a click.
        mPressedObject = hit;
    }
    else if (!held)
    {
        // With the button neither held nor just released, a remembered press is stale and is
        // dropped without running "Button Up".
        mPressedObject.Clear();
    }

    // A pressed object that was disabled meanwhile will never be released over: its press ends now.
    if (mPressedObject.Valid() && !mPressedObject->GetEnabled())
    {
        const Handle<GameObject> pressed = mPressedObject;
        mPressedObject.Clear();
        CancelClick(pressed);
    }
}
} // namespace Tvr
