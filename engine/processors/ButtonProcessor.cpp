/*
 * Turns the pointer position and the state of mouse button 0 into idle, hover or down on the
 * registered buttons. Process compares both inputs with those of the last handled frame and
 * returns early when neither changed; otherwise it walks the pairs and sets a state on each
 * enabled button. Down needs no press edge: a pointer dragged onto a button with the mouse held
 * sets it down too.
 */
#include "engine/processors/ButtonProcessor.h"

#include "engine/app/AppRoot.h"
#include "engine/components/ButtonComponent.h"
#include "engine/game/InputManager.h"
#include "engine/processors/ProcessorsInternal.h"
#include "engine/scene/GameObject.h"

#include <cmath>

namespace Tvr
{
namespace
{
// Pointer movement below this on both axes does not count as movement.
constexpr float kStillPointer = 1e-5f;
} // namespace

void ButtonProcessor::Init()
{
    mLastPointerPosition = Vector2::ZERO;
    mLastButtonHeld = false;
}

void ButtonProcessor::Process()
{
    const Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    const Handle<InputManager> input = root.Valid() ? root->GetInputManager() : Handle<InputManager>();
    if (!input.Valid())
    {
        return;
    }
    const Vector2 pointer = input->GetMousePosition();
    const bool held = input->GetMouseButton(0);
    const bool moved = std::fabs(pointer.x - mLastPointerPosition.x) >= kStillPointer ||
                       std::fabs(pointer.y - mLastPointerPosition.y) >= kStillPointer;
    if (!moved && held == mLastButtonHeld)
    {
        return;
    }
    // Stored only past the early return, so slow drift adds up against the last handled position
    // until it reaches the threshold.
    mLastPointerPosition = pointer;
    mLastButtonHeld = held;

    // By index and checked against the size each time: a button's action may change the pairs.
    for (size_t i = 0; i < componentPairs.size(); ++i)
    {
        // Owning handles, not references into the list, keep both alive if an action removes the
        // pair.
        const Handle<ButtonComponent> button(ComponentAs<ButtonComponent>(componentPairs[i].first));
        const Handle<GameObject> object = componentPairs[i].second;
        if (!button.Valid() || !object.Valid() || !object->GetEnabled())
        {
            continue;
        }
        if (button->InBounds(pointer.x, pointer.y) &&
            input->CanObjectReceiveMouseEvents(object->GetPersistentIdentifier()))
        {
            if (held)
            {
                button->SetDown(object);
            }
            else
            {
                button->SetHover(object);
            }
        }
        else
        {
            button->SetIdle(object);
        }
    }
}
} // namespace Tvr
