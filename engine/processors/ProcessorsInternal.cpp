#include "engine/processors/ProcessorsInternal.h"

#include "engine/app/AppRoot.h"
#include "engine/components/ClipViewComponent.h"
#include "engine/core/Region.h"
#include "engine/core/TimeManager.h"
#include "engine/scene/ComponentProcessor.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

#include <algorithm>
#include <iterator>

namespace Tvr
{
Handle<TimeManager> FindTimeManager(int pool)
{
    const Handle<AppRoot> root = AppRoot::GetInstance(pool);
    return root.Valid() ? root->GetTimeManager() : Handle<TimeManager>();
}

Handle<AppRoot> FindRenderRoot(int pool)
{
    Handle<AppRoot> root = AppRoot::GetInstance(pool, true);
    return root.Valid() && root->GetRenderContext().Valid() ? root : Handle<AppRoot>();
}

Handle<AppRoot> FindRenderRoot(const ComponentProcessor& processor)
{
    return processor.GetPairs().empty() ? Handle<AppRoot>() : FindRenderRoot(processor.GetPool());
}

float GetObjectClockDelta(const GameObject& object, TimeManager& time)
{
    return static_cast<float>(time.GetClock(ResolveObjectClock(object)).mDelta);
}

DrawPlacement PlaceAtPivot(const GameObject& object)
{
    Vector2 position;
    float rotation = 0.0f;
    Vector2 scale;
    object.GetWorldTransform(position, rotation, scale);
    return PlaceAtPivot(object, position, rotation, scale);
}

DrawPlacement PlaceAtPivot(const GameObject& object, const Vector2& position, float rotation, const Vector2& scale)
{
    DrawPlacement placement{position, scale, rotation};
    const Vector2 pivot = object.GetOffsetFromPivot();
    if (pivot.x != 0.0f || pivot.y != 0.0f)
    {
        placement.position += GameObject::Rotate(pivot * placement.scale, placement.rotation);
    }
    return placement;
}

float GetObjectClockDelta(const GameObject& object, int pool)
{
    const Handle<TimeManager> time = FindTimeManager(pool);
    return time.Valid() ? GetObjectClockDelta(object, *time.Get()) : 0.0f;
}

Handle<GameObject> ResolveFocalPoint(const Handle<ClipViewComponent>& view, const Handle<Scene>& scene)
{
    if (!view.Valid() || !scene.Valid() || !view->GetFocalPoint().Valid())
    {
        return Handle<GameObject>();
    }
    Handle<GameObject> focal = scene->FindObjectByReference(view->GetFocalPoint());
    return focal.Valid() && focal->GetEnabled() ? focal : Handle<GameObject>();
}

Vector2 RemapWorldPointToFocal(const GameObject& view, const GameObject& focal, Vector2 point)
{
    Vector2 min;
    Vector2 max;
    view.GetBounds().GetExtents(min, max);

    Vector2 position;
    float rotation = 0.0f;
    Vector2 scale;
    view.GetWorldTransform(position, rotation, scale);
    const Vector2 centre = position + GameObject::Rotate(view.GetOffsetFromPivot() * scale, rotation);

    // Back into the view's own unscaled space; a zero scale leaves its axis as it is rather than divide by 0.
    Vector2 local = GameObject::Rotate(point - centre, -rotation);
    if (scale.x != 0.0f)
    {
        local.x /= scale.x;
    }
    if (scale.y != 0.0f)
    {
        local.y /= scale.y;
    }
    // -0.5 to 0.5 across the box; a box without width or height maps that axis to the centre.
    const float u = max.x > min.x ? (local.x - min.x) / (max.x - min.x) - 0.5f : 0.0f;
    const float v = max.y > min.y ? (local.y - min.y) / (max.y - min.y) - 0.5f : 0.0f;
    const Vector2 size = view.LocalToWorldSpace(view.GetBounds()).GetSize();
    return focal.LocalToWorldSpace(Vector2::ZERO) + Vector2(size.x * u, size.y * v);
}
Mesh CommandRecord(RenderCommands command, uint64_t identifier)
{
    Mesh mesh;
    mesh.vertexOffset = static_cast<int32_t>(command);
    mesh.vertexCount = 1;
    mesh.textureId = 0;
    mesh.x = 0.0f;
    mesh.y = 0.0f;
    mesh.scaleX = 0.0f;
    mesh.scaleY = 0.0f;
    mesh.rotation = 0.0f;
    mesh.tint = Color(0.0f, 0.0f, 0.0f, 0.0f);
    std::fill(std::begin(mesh.parameters), std::end(mesh.parameters), 0.0f);
    mesh.identifier = identifier;
    mesh.blendMode = 0;
    mesh.filter = 0;
    return mesh;
}
} // namespace Tvr
