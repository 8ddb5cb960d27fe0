#pragma once
// How game objects and references reach the scenes of an engine instance. The table starts out with the
// scene manager's lookups (GetSceneManagerAccess); the scene fills in the component and removal entries
// when the first scene starts. Replacing the table is for tests, on the main thread, while no frame
// runs. An accessor left null answers "none": no current scene, no object, no monitor, and registering
// a component with a scene does nothing.

#include "engine/core/Handle.h"

#include <cstdint>

namespace Tvr
{
class GameComponent;
class GameObject;
class ReferenceMonitor;
class Scene;

struct SceneAccess
{
    // The object of the pool's current scene (the one built from the current scene asset) whose
    // persistent identifier is the value; empty when there is no such scene or object.
    Handle<GameObject> (*findCurrentSceneObject)(int pool, uint64_t persistentIdentifier) = nullptr;
    // The current scene's object on a colour channel (5 to 14, or 1024 plus a custom channel index).
    Handle<GameObject> (*getColorChannel)(int pool, uint64_t channel) = nullptr;
    // The top of the scene manager's monitor stack; empty when the stack is empty.
    Handle<ReferenceMonitor> (*getReferenceMonitor)(int pool) = nullptr;
    // The scene manager's scene with that unique identifier; empty when none.
    Handle<Scene> (*getSceneByID)(int pool, int64_t sceneIdentifier) = nullptr;
    // Hand a component to, or take it from, the processors of its kind in the scene.
    void (*registerComponent)(const Handle<Scene>& scene, const Handle<GameComponent>& component,
                              const Handle<GameObject>& object) = nullptr;
    void (*unregisterComponent)(const Handle<Scene>& scene, const Handle<GameComponent>& component,
                                const Handle<GameObject>& object) = nullptr;
    // Takes the object (and, through RemoveChildren, its descendants) out of the scene.
    void (*removeObject)(const Handle<Scene>& scene, const Handle<GameObject>& object) = nullptr;
};

// Replaces every accessor at once; a default-constructed SceneAccess removes them all.
void InstallSceneAccess(const SceneAccess& access);
const SceneAccess& GetSceneAccess();
// The scene manager's lookups: the current scene of the pool's engine instance, its objects and colour
// channels, the top of the manager's reference monitor stack. The other entries are null.
SceneAccess GetSceneManagerAccess();
} // namespace Tvr
