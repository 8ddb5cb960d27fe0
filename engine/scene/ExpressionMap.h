#pragma once
// Fills an expression map with every name an object's math expressions can see.

#include "engine/core/ExpressionUtils.h"
#include "engine/core/Handle.h"

namespace Tvr
{
class GameObject;

// Empties the map and fills it in visibility order, the first entry of a name hiding the later ones: the
// object's own variables, its parent's and so on up to the root, the object clock's "deltaTime" and
// "time", the running action's parameters, the session-shared variables, the current scene's variables,
// the project's, the global variables, then the common functions. The object may be empty, which leaves
// out the object's entries and its clock. The entries point into live records: refill before compiling.
void SetupExpressionMap(ExpressionMap& map, const Handle<GameObject>& object, int pool);
} // namespace Tvr
