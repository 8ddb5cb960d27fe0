#include "engine/scene/HitTest.h"

#include "engine/core/CoreFwd.h"
#include "engine/game/InputManager.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

#include <cstdint>

namespace Tvr
{
namespace
{
// The component kinds that make an object a pointer target. The scene includes no component kind, so
// they are known here by type identifier only.
constexpr uint32_t kClickableType = static_cast<uint32_t>(MakeTypeID("CLIK"));
constexpr uint32_t kDraggableType = static_cast<uint32_t>(MakeTypeID("DRAG"));
constexpr uint32_t kButtonType = static_cast<uint32_t>(MakeTypeID("BUTT"));
} // namespace

bool TakesPointer(const GameObject& object, const InputManager& input)
{
    if (!input.CanObjectReceiveMouseEvents(object.GetPersistentIdentifier()))
    {
        return false;
    }
    for (const Handle<GameComponent>& component : object.GetComponentList())
    {
        if (!component.Valid())
        {
            continue;
        }
        const uint32_t type = component->GetTypeIdentifier();
        if (type == kClickableType || type == kDraggableType || type == kButtonType)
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
    return scene.FindTopmostObjectByPoint(point, [&input](const Handle<GameObject>& object)
                                          { return TakesPointer(*object, input); });
}
} // namespace Tvr
