/*
 * Routes questions about an engine instance's current scene through one replaceable table of
 * function pointers. The initial table answers from the pool's SceneManager, and each lookup goes
 * from pool to manager and on to the answer, giving an empty handle as soon as a step is missing.
 * InstallSceneAccess swaps the single table that GetSceneAccess exposes.
 */
#include "engine/scene/SceneAccess.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/scene/ReferenceMonitor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

namespace Tvr
{
namespace
{
Handle<GameObject> FindCurrentSceneObject(int pool, uint64_t persistentIdentifier)
{
    Handle<SceneManager> manager = SceneManager::GetForPool(pool);
    Handle<Scene> scene = manager.Valid() ? manager->GetCurrentScene() : Handle<Scene>();
    return scene.Valid() ? scene->FindObjectByIdentifier(persistentIdentifier) : Handle<GameObject>();
}

Handle<GameObject> GetCurrentSceneColorChannel(int pool, uint64_t channel)
{
    Handle<SceneManager> manager = SceneManager::GetForPool(pool);
    Handle<Scene> scene = manager.Valid() ? manager->GetCurrentScene() : Handle<Scene>();
    return scene.Valid() ? scene->GetColorChannel(static_cast<GameObjectReference::SpecialReferenceValues>(channel))
                         : Handle<GameObject>();
}

Handle<ReferenceMonitor> GetTopReferenceMonitor(int pool)
{
    Handle<SceneManager> manager = SceneManager::GetForPool(pool);
    return manager.Valid() ? manager->GetReferenceMonitor() : Handle<ReferenceMonitor>();
}

Handle<Scene> GetManagedSceneByID(int pool, int64_t sceneIdentifier)
{
    Handle<SceneManager> manager = SceneManager::GetForPool(pool);
    return manager.Valid() ? manager->GetSceneByID(static_cast<uint64_t>(sceneIdentifier)) : Handle<Scene>();
}

// Has to stay constexpr because gSceneAccess is constinit. The entries not assigned here keep
// their null defaults.
constexpr SceneAccess MakeSceneManagerAccess()
{
    SceneAccess access;
    access.findCurrentSceneObject = &FindCurrentSceneObject;
    access.getColorChannel = &GetCurrentSceneColorChannel;
    access.getReferenceMonitor = &GetTopReferenceMonitor;
    access.getSceneByID = &GetManagedSceneByID;
    return access;
}

// Constant-initialised, so the lookups are in place before any static constructor can ask for them.
constinit SceneAccess gSceneAccess = MakeSceneManagerAccess();
} // namespace

// Copies the whole table, so entries left null in the argument also erase those installed before.
void InstallSceneAccess(const SceneAccess& access)
{
    gSceneAccess = access;
}

// Refers to the live table, so a reference kept by a caller shows later installs too.
const SceneAccess& GetSceneAccess()
{
    return gSceneAccess;
}

SceneAccess GetSceneManagerAccess()
{
    return MakeSceneManagerAccess();
}
} // namespace Tvr
