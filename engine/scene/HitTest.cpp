#include "engine/scene/HitTest.h"

#include "engine/core/CoreFwd.h"
#include "engine/game/InputManager.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectTransformCache.h"
#include "engine/scene/Scene.h"

#include <cstdint>

namespace Tvr
{
bool TakesPointer(const GameObject& object, const InputManager& input)
{
    // The count answers for most objects without reading their components; an object that holds one is
    // still looked at, since a component of its list may have died.
    if (!object.HoldsPointerComponent() || !input.CanObjectReceiveMouseEvents(object.GetPersistentIdentifier()))
    {
        return false;
    }
    for (const Handle<GameComponent>& component : object.GetComponentList())
    {
        if (component.Valid() && GameObject::IsPointerKind(component->GetTypeIdentifier()))
        {
            return true;
        }
    }
    return false;
}

Handle<GameObject> FindFirstClickable(const std::vector<Handle<GameObject>>& objects, const InputManager& input)
{
    for (const Handle<GameObject>& object : objects)
    {
        if (object.Valid() && TakesPointer(*object, input))
        {
            return object;
        }
    }
    return Handle<GameObject>();
}

Handle<GameObject> FindFirstClickableByPoint(Scene& scene, Vector2 point, const InputManager& input)
{
    // Scene::FindTopmostObjectByPoint with the pointer test asked before the bounds: this runs every frame
    // over every object, most objects take no pointer, and placing the bounds of a moved object in the
    // world costs far more than looking at its components.
    // A scene of sprites and scenery, none of which takes the pointer, is not walked at all.
    if (scene.GetPointerObjectCount() == 0)
    {
        return Handle<GameObject>();
    }
    GameObjectTransformCache& cache = scene.GetTransformCache();
    Handle<GameObject> best;
    for (const Handle<GameObject>& object : scene.GetObjects())
    {
        const GameObject* candidate = object.Get();
        if (candidate == nullptr || (best.Valid() && !Scene::LayerSort(object, best)) ||
            !TakesPointer(*candidate, input) || candidate->GetBounds().GetPointCount() == 0 || !candidate->GetEnabled())
        {
            continue;
        }
        const GameObjectTransformCache::CachedTransformRecord* placed = cache.GetCachedTransform(object);
        if (placed != nullptr && placed->Contains(point))
        {
            best = object;
        }
    }
    return best;
}
} // namespace Tvr
