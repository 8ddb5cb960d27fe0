/*
 * Hands identifier lookups to the scene behind its handle, testing that handle on each call
 * because the scene can be gone while the finder still exists.
 */
#include "engine/scene/SceneGameObjectFinder.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace Tvr
{
SceneGameObjectFinder::SceneGameObjectFinder(const Handle<Scene>& scene) : mScene(scene) {}

SceneGameObjectFinder::~SceneGameObjectFinder() = default;

Handle<GameObject> SceneGameObjectFinder::FindByIdentifier(uint64_t identifier) const
{
    if (!mScene.Valid())
    {
        return Handle<GameObject>();
    }
    return mScene->FindObjectByIdentifier(identifier);
}
} // namespace Tvr
