/*
 * Defines the destructor where Scene, only forward-declared in the header, is complete.
 */
#include "engine/scene/SceneChangedEvent.h"

#include "engine/scene/Scene.h"

namespace Tvr
{
SceneChangedEvent::~SceneChangedEvent() = default;
} // namespace Tvr
