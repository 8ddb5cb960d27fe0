#pragma once
// Helpers shared by the processors of this folder.

#include "engine/core/Handle.h"
#include "engine/core/Vector2.h"
#include "engine/render/Mesh.h"
#include "engine/scene/GameComponent.h"
#include "engine/scene/ObjectClock.h"

#include <cstdint>

namespace Tvr
{
class AppRoot;
class ClipViewComponent;
class ComponentProcessor;
class GameObject;
class Scene;
class TimeManager;

// The draw layer of meshes that must cover everything: the screen fade, the pointer marker, editor
// markers. Equal layers keep their queue order, so what is queued later lies on top.
inline constexpr int32_t kOverlayLayer = 2100000000;

// The time manager of the pool's engine instance; empty without one. Processors take it once per pass.
Handle<TimeManager> FindTimeManager(int pool);

// The pool's app root when it has a render context to draw into; empty otherwise.
Handle<AppRoot> FindRenderRoot(int pool);
// The same for a drawing processor's pass: empty too when the processor has no pairs to draw.
Handle<AppRoot> FindRenderRoot(const ComponentProcessor& processor);

// The last frame's delta, in seconds scaled by its time scale, of the object's clock (ResolveObjectClock).
float GetObjectClockDelta(const GameObject& object, TimeManager& time);
// As above through the pool's time manager; 0 without one.
float GetObjectClockDelta(const GameObject& object, int pool);

// Where a drawn item of the object goes: its world position plus its pivot offset, scaled by the world
// scale and turned by the world rotation (unturned at exactly 0 degrees), with that scale and rotation.
struct DrawPlacement
{
    Vector2 position;
    Vector2 scale;
    float rotation = 0.0f;
};
DrawPlacement PlaceAtPivot(const GameObject& object);
// The same from the object's world transform, which the caller already has.
DrawPlacement PlaceAtPivot(const GameObject& object, const Vector2& position, float rotation, const Vector2& scale);

// The object's screen flags as a running game applies them: bit value 2 ignores the camera pan, 4 the zoom.
inline bool IgnoresPan(uint64_t flags)
{
    return (flags & 2u) != 0;
}
inline bool IgnoresZoom(uint64_t flags)
{
    return (flags & 4u) != 0;
}

// A mesh record that carries a render command: every field the back end does not read for it is 0 or false.
Mesh CommandRecord(RenderCommands command, uint64_t identifier);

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
