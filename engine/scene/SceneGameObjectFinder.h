#pragma once

#include "engine/core/Handle.h"
#include "engine/scene/GameObjectFinder.h"

#include <cstdint>

namespace Tvr
{
class GameObject;
class Scene;

// Finds objects of one scene, also those whose addition waits for the end of the frame.
class SceneGameObjectFinder : public GameObjectFinder
{
public:
    explicit SceneGameObjectFinder(const Handle<Scene>& scene);
    ~SceneGameObjectFinder() override;
    // Empty when the scene is gone or holds no such object.
    Handle<GameObject> FindByIdentifier(uint64_t identifier) const override;

private:
    Handle<Scene> mScene;
};
} // namespace Tvr
