/*
 * Moves keyboard focus when Tab goes down. With nothing focused, Process picks the topmost and
 * then leftmost object among its pairs; otherwise it asks the focused component for its next
 * neighbour, or the previous one while Shift is held. Both ways give a persistent identifier,
 * which is looked up in the current scene. Only when that finds an object does focus move, and
 * then RunIfIdle starts the lost and acquired actions.
 */
#include "engine/processors/FocusProcessor.h"

#include "engine/app/AppRoot.h"
#include "engine/components/FocusableComponent.h"
#include "engine/core/DebugManager.h"
#include "engine/game/InputManager.h"
#include "engine/scene/FocusManager.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/sequence/ActionMonitor.h"
#include "engine/sequence/ActionSequence.h"

#include <cmath>

namespace Tvr
{
namespace
{
// Objects whose Y differs by less than this count as one row, and the row is read from the left.
constexpr float kSameRow = 1e-5f;

// Starts a sequence only while its current index is negative, so quick tabbing does not start one
// again that is partway through. A missing monitor or sequence is passed over silently.
void RunIfIdle(const AppRoot& root, const Handle<ActionSequence>& sequence, const char* name,
               const Handle<GameObject>& object)
{
    const Handle<ActionMonitor> monitor = root.GetActionMonitor();
    if (monitor.Valid() && sequence.Valid() && sequence->GetCurrentIndex() < 0)
    {
        monitor->RunAction(sequence, name, object, DebugTag::Focus);
    }
}
} // namespace

void FocusProcessor::Process()
{
    const Handle<AppRoot> root = AppRoot::GetInstance(GetPool());
    const Handle<FocusManager> focus = root.Valid() ? root->GetFocusManager() : Handle<FocusManager>();
    const Handle<InputManager> input = root.Valid() ? root->GetInputManager() : Handle<InputManager>();
    if (!focus.Valid() || !input.Valid())
    {
        return;
    }
    const Handle<GameObject> focused = focus->GetFocusedObject();
    if (!input->GetKeyDown(Keycode::Tab))
    {
        return;
    }

    uint64_t target = 0;
    Handle<FocusableComponent> focusedComponent;
    if (!focused.Valid())
    {
        // Nothing focused yet: start at the top, and within the top row at the left.
        Handle<GameObject> best;
        Vector2 bestPosition;
        for (int i = 0; i < GetPairCount(); ++i)
        {
            const Handle<GameObject> object = GetObjectAt(i);
            if (!object.Valid())
            {
                continue;
            }
            const Vector2 position = object->LocalToWorldSpace(Vector2::ZERO);
            const bool sameRow = best.Valid() && std::fabs(position.y - bestPosition.y) < kSameRow;
            // The larger Y wins, and X decides only within a row. With the best at (5, 10), an
            // object at (3, 10) replaces it, while one at (1, 8) does not, although it is further
            // left.
            if (!best.Valid() || (sameRow && position.x < bestPosition.x) || (!sameRow && position.y > bestPosition.y))
            {
                best = object;
                bestPosition = position;
            }
        }
        if (!best.Valid())
        {
            return;
        }
        target = best->GetPersistentIdentifier();
    }
    else
    {
        focusedComponent = focused->GetComponent<FocusableComponent>();
        // A focused object without a focusable component has no neighbours to offer, so Tab leaves
        // the focus where it is.
        if (!focusedComponent.Valid())
        {
            return;
        }
        const bool backwards = input->GetKey(Keycode::Shift);
        target = focusedComponent->GetNeighbour(backwards ? FocusableComponent::Previous : FocusableComponent::Next);
    }

    // Identifier 0 stands for no neighbour in that direction; the focus stays.
    if (target == 0)
    {
        return;
    }
    const Handle<SceneManager> scenes = root->GetSceneManager();
    const Handle<Scene> scene = scenes.Valid() ? scenes->GetCurrentScene() : Handle<Scene>();
    const Handle<GameObject> next = scene.Valid() ? scene->FindObjectByIdentifier(target) : Handle<GameObject>();
    if (!next.Valid())
    {
        return;
    }

    // Focus is handed over before either sequence starts, so the actions run after the change. The
    // old object is still at hand in its own handle for the lost actions.
    focus->SetFocus(next);
    if (focusedComponent.Valid())
    {
        RunIfIdle(*root.Get(), focusedComponent->GetLostActions(), "Lost Focus", focused);
    }
    const Handle<FocusableComponent> nextComponent = next->GetComponent<FocusableComponent>();
    if (nextComponent.Valid())
    {
        RunIfIdle(*root.Get(), nextComponent->GetAcquiredActions(), "Acquired Focus", next);
    }
}
} // namespace Tvr
