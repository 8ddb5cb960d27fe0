/*
 * Rebuilds the map from scratch, nearest scope first, because an earlier entry hides a later one
 * of the same name. The object's parent chain and clock come before the pool-wide scopes, which
 * are reached through the pool's AppRoot. Each owner is checked before it is asked for its
 * database, so a pool without a root, scene or project gives a shorter map instead of a failure.
 */
#include "engine/scene/ExpressionMap.h"

#include "engine/app/AppRoot.h"
#include "engine/core/TimeManager.h"
#include "engine/data/VariableDatabase.h"
#include "engine/data/VariableScopes.h"
#include "engine/game/Project.h"
#include "engine/network/NetworkSync.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ObjectClock.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

namespace Tvr
{
namespace
{
void Append(ExpressionMap& map, const Handle<VariableDatabase>& database)
{
    if (database.Valid())
    {
        database->AppendExpressionMap(map);
    }
}

// Binds the global variable's canonical name to a value of the object's clock, ahead of the global entry.
void AppendClockValue(ExpressionMap& map, const Handle<VariableDatabase>& globals, const char* name,
                      const double* value)
{
    const uint64_t identifier = globals->GetIdentifier(name);
    const char* canonical = identifier != 0 ? globals->GetCanonicalName(identifier) : nullptr;
    // A name the global database has no identifier for gets no clock entry.
    if (canonical != nullptr)
    {
        map.push_back({canonical, value, TE_VARIABLE, nullptr});
    }
}

void AppendObjectScopes(ExpressionMap& map, const Handle<GameObject>& object, const Handle<AppRoot>& root)
{
    // For C under B under A the order is C, B, A, so a name held by both C and A resolves to C's.
    for (Handle<GameObject> current = object; current.Valid(); current = current->GetParent())
    {
        Append(map, current->GetVariables());
    }

    Handle<Project> project = root.Valid() ? root->GetProject() : Handle<Project>();
    Handle<TimeManager> time = root.Valid() ? root->GetTimeManager() : Handle<TimeManager>();
    Handle<VariableDatabase> globals = project.Valid() ? project->GetGlobalVariables() : Handle<VariableDatabase>();
    if (!time.Valid() || !globals.Valid())
    {
        return;
    }
    // Must stay a reference: the addresses of its fields go into the map, and those of a local
    // copy would dangle after the return.
    TimeManager::Clock& clock = time->GetClock(ResolveObjectClock(*object.Get()));
    AppendClockValue(map, globals, Scene::DeltaTimeVarName(), &clock.mDelta);
    AppendClockValue(map, globals, Scene::TimeVarName(), &clock.mElapsed);
}
} // namespace

void SetupExpressionMap(ExpressionMap& map, const Handle<GameObject>& object, int pool)
{
    ExpressionUtils::ResetExpressionMap(map);
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    if (object.Valid())
    {
        AppendObjectScopes(map, object, root);
    }

    Append(map, VariableScopes::ActionParameters(pool));
    Handle<NetworkSync> sync = root.Valid() ? root->GetNetworkSync() : Handle<NetworkSync>();
    if (sync.Valid())
    {
        Append(map, sync->GetVariables());
    }
    Handle<SceneManager> scenes = root.Valid() ? root->GetSceneManager() : Handle<SceneManager>();
    Handle<Scene> scene = scenes.Valid() ? scenes->GetCurrentScene() : Handle<Scene>();
    if (scene.Valid())
    {
        Append(map, scene->GetSceneVariables());
    }
    Handle<Project> project = root.Valid() ? root->GetProject() : Handle<Project>();
    if (project.Valid())
    {
        Append(map, project->GetProjectVariables());
        // These answer for delta and elapsed time when no object, and so no clock entry, came
        // before them.
        Append(map, project->GetGlobalVariables());
    }
    ExpressionUtils::AddCommonFunctions(map);
}
} // namespace Tvr
