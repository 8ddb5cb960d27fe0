#pragma once
// Helpers shared by the processors of this folder.

#include "engine/core/Handle.h"
#include "engine/core/Vector2.h"
#include "engine/scene/GameComponent.h"

namespace Tvr
{
class ClipViewComponent;
class GameObject;
class Scene;
class TimeManager;

// The time manager of the pool's engine instance; empty without one. Processors take it once per pass.
Handle<TimeManager> FindTimeManager(int pool);

// The last frame's delta, in seconds scaled by its time scale, of the object's clock: the first non-zero
// clock identifier from the object up through its ancestors, or the default clock 0 when none has one.
float GetObjectClockDelta(const GameObject& object, TimeManager& time);
// As above through the pool's time manager; 0 without one.
float GetObjectClockDelta(const GameObject& object, int pool);

// The pair's component as the processor's kind; null when another class was registered under its type.
template <class Kind> Kind* ComponentAs(const HandleBase& component)
{
    return component.Valid() ? dynamic_cast<Kind*>(static_cast<GameComponent*>(component.Get())) : nullptr;
}

// The focal object of a clipped view: the scene's object for the view's focal reference when it exists and
// is enabled; otherwise an empty handle.
Handle<GameObject> ResolveFocalPoint(const Handle<ClipViewComponent>& view, const Handle<Scene>& scene);
// The world point that a world point over the view stands for around the focal object. The view's bounds
// box maps onto a window of the view's world size centred on the focal object, without rotation; points
// outside the box are extrapolated.
Vector2 RemapWorldPointToFocal(const GameObject& view, const GameObject& focal, Vector2 point);
} // namespace Tvr
