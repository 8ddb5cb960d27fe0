#pragma once
// The pointer's hit test, shared by the input processors: which object a press or hover reaches.

#include "engine/core/Handle.h"
#include "engine/core/Vector2.h"

#include <vector>

namespace Tvr
{
class GameObject;
class InputManager;
class Scene;

// Whether the object may take the pointer: it may receive mouse events (no exclusive receivers, or it is
// one of them) and carries a clickable, draggable or button component.
bool TakesPointer(const GameObject& object, const InputManager& input);
// The first object of the list (topmost first, as Scene::FindObjectsByPoint fills it) that takes the
// pointer; an empty handle when none does.
Handle<GameObject> FindFirstClickable(const std::vector<Handle<GameObject>>& objects, const InputManager& input);
// The same object as FindFirstClickable of Scene::FindObjectsByPoint, without building or sorting the list.
Handle<GameObject> FindFirstClickableByPoint(Scene& scene, Vector2 point, const InputManager& input);
} // namespace Tvr
