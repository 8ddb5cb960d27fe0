/*
 * Turns a stored request into points on another object's path and plans them again when the
 * navigation space changes. Init creates the two references, SetRequest fills them in along with
 * the target and radius, and CreatePath resolves them in the current scene and has the space plan
 * the route. CreatePath also records the route's end and the space's version: Arrived measures
 * against the first, and RebuildPathIfSpaceChanged compares the second.
 */
#include "engine/components/NavigationComponent.h"

#include "engine/app/AppRoot.h"
#include "engine/components/FollowPathComponent.h"
#include "engine/components/NavigationSpaceComponent.h"
#include "engine/components/PathComponent.h"
#include "engine/core/DebugManager.h"
#include "engine/core/StringObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

namespace Tvr
{
namespace
{
Handle<Scene> CurrentScene(int pool)
{
    const Handle<AppRoot> root = AppRoot::GetInstance(pool);
    const Handle<SceneManager> scenes = root.Valid() ? root->GetSceneManager() : Handle<SceneManager>();
    return scenes.Valid() ? scenes->GetCurrentScene() : Handle<Scene>();
}

// Falls back to an empty string so that the log call can pass an object without testing it or its
// name.
const char* NameOf(const Handle<GameObject>& object)
{
    return object.Valid() && object->GetName().Valid() ? object->GetName()->CString() : "";
}
} // namespace

const SettingTable<NavigationComponent>& NavigationComponent::Settings()
{
    static const SettingTable<NavigationComponent> table(
        ComponentFacts(static_cast<int32_t>(kTypeIdentifier), nullptr, nullptr, SettingEntryForm::TypeIdentifier));
    return table;
}

void NavigationComponent::Init()
{
    ComponentKind::Init();
    // SetRequest writes through both references without testing them, so they have to exist before
    // it is called.
    mSpace = GameObjectReference::CreateMonitoredReference(0, GetPool());
    mPathObject = GameObjectReference::CreateMonitoredReference(0, GetPool());
}

// Only stores the request. The path's points, the destination and the recorded version stay those
// of the previous route until CreatePath runs.
void NavigationComponent::SetRequest(const Handle<GameObject>& spaceObject, const Handle<GameObject>& pathObject,
                                     const Vector2& target, float radius, bool stayAwayFromWalls)
{
    mSpace->SetValue(spaceObject.Valid() ? spaceObject->GetPersistentIdentifier() : 0);
    mPathObject->SetValue(pathObject.Valid() ? pathObject->GetPersistentIdentifier() : 0);
    mTarget = target;
    mRadius = radius;
    mStayAwayFromWalls = stayAwayFromWalls;
}

void NavigationComponent::CreatePath(const Handle<GameObject>& character)
{
    const Handle<Scene> scene = CurrentScene(GetPool());
    if (!scene.Valid() || !character.Valid())
    {
        return;
    }
    const Handle<GameObject> spaceObject = scene->FindObjectByReference(mSpace);
    const Handle<GameObject> pathObject = scene->FindObjectByReference(mPathObject);
    const Handle<NavigationSpaceComponent> space = spaceObject.Valid()
                                                       ? spaceObject->GetComponent<NavigationSpaceComponent>()
                                                       : Handle<NavigationSpaceComponent>();
    const Handle<PathComponent> path =
        pathObject.Valid() ? pathObject->GetComponent<PathComponent>() : Handle<PathComponent>();
    if (!space.Valid() || !path.Valid())
    {
        return;
    }
    const Vector2 start = character->GetPosition();
    // Comes before both FindPath and GetVersion, so the route and the version recorded with it
    // belong to the same grid.
    space->Refresh(spaceObject);
    std::vector<Vector2> points;
    if (!space->FindPath(start, mTarget, mRadius, mStayAwayFromWalls, points))
    {
        LogAuthoringError(GetPool(),
                          "** The navigation space '%s' has nowhere for '%s' to stand, so it stays in place.",
                          NameOf(spaceObject), NameOf(character));
        // Keeps the list non-empty for points.back() below. The destination becomes the start, so
        // Arrived holds at once for a character that has not moved.
        points.assign({start, start});
    }
    path->SetPoints(pathObject, points);
    mDestination = points.back();
    // Recorded for a failed plan too, so RebuildPathIfSpaceChanged does not plan and log again
    // until the space is rebuilt.
    mSpaceVersion = space->GetVersion();
    const Handle<FollowPathComponent> follower = character->GetComponent<FollowPathComponent>();
    if (follower.Valid() && follower->Playing())
    {
        follower->Rewind();
    }
}

void NavigationComponent::RebuildPathIfSpaceChanged(const Handle<GameObject>& character)
{
    const Handle<Scene> scene = CurrentScene(GetPool());
    if (!scene.Valid())
    {
        return;
    }
    const Handle<GameObject> spaceObject = scene->FindObjectByReference(mSpace);
    const Handle<NavigationSpaceComponent> space = spaceObject.Valid()
                                                       ? spaceObject->GetComponent<NavigationSpaceComponent>()
                                                       : Handle<NavigationSpaceComponent>();
    if (!space.Valid())
    {
        return;
    }
    space->Refresh(spaceObject);
    if (space->GetVersion() != mSpaceVersion)
    {
        CreatePath(character);
    }
}

bool NavigationComponent::Arrived(const Handle<GameObject>& character) const
{
    if (!character.Valid())
    {
        return false;
    }
    // Compares squares, which saves a square root. An offset of (0.006, 0.006) gives 0.000072 and
    // has arrived; (0.008, 0.008) gives 0.000128 and has not, though each axis is below 0.01.
    const Vector2 d = character->GetPosition() - mDestination;
    return d.x * d.x + d.y * d.y <= kArrivalDistanceSquared;
}
} // namespace Tvr
