#pragma once
// Roles that several component kinds play for another's processor: every drawing component takes the
// object's tint. The kinds implement the role beside GameComponent; users find them on an object through
// the role and never include the kinds.

#include "engine/core/Color.h"
#include "engine/core/Handle.h"
#include "engine/scene/ComponentInterfaces.h"

namespace Tvr
{
class GameObject;

// Every drawing component of the object takes the colour (or the opacity); an object without one is left
// alone.
void SetTintColor(const Handle<GameObject>& object, const Color& color);
void SetOpacity(const Handle<GameObject>& object, float opacity);
// The tint of the object's first drawing component; white when it has none.
Color GetTintColor(const Handle<GameObject>& object);
} // namespace Tvr
