#pragma once
// A small scene for running motion in a player: a path of three points with a character following it
// in a loop, and a box tweening its rotation and height back and forth. Written as a scene file's
// archive (player form), so it can be stored as a .sne in a package or read back with ShowSceneArchive.

#include "engine/app/AppRoot.h"
#include "engine/components/AnimationComponent.h"
#include "engine/components/FollowPathComponent.h"
#include "engine/components/PathComponent.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/StringObject.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneFile.h"
#include "tests/support/SceneBuilder.h"

namespace Tvr::Test
{
inline Handle<Archive> BuildMotionDemoScene(const Handle<AppRoot>& root)
{
    const int pool = root->GetPool();
    // Spline points are objects of the current scene: the scene is made current while it is built.
    Handle<Scene> scene = MakeCurrentScene(root);
    auto add = [&](const char* name, Vector2 at)
    {
        Handle<GameObject> object(ObjectTracker::CreateObject<GameObject>(pool));
        object->GetName()->Set(name);
        object->SetLocalPosition(at);
        scene->AddObject(object);
        return object;
    };

    Handle<GameObject> track = add("Track", {200.0f, 300.0f});
    Handle<PathComponent> path = track->AddComponent<PathComponent>();
    path->SetPoints(track, {{200.0f, 300.0f}, {640.0f, 500.0f}, {1080.0f, 300.0f}});
    path->SetDraw(true);

    Handle<GameObject> walker = add("Walker", {200.0f, 300.0f});
    Handle<FollowPathComponent> follow = walker->AddComponent<FollowPathComponent>();
    follow->SetPathReference(GameObjectReference::CreateMonitoredReference(track->GetPersistentIdentifier(), pool));
    follow->GetSpeed() = ValueReference(150.0);
    follow->SetSpeedUnits(FollowPathComponent::kWorldUnitsPerSecond);
    follow->SetLoopType(FollowPathComponent::kLoopPingPong);

    Handle<GameObject> box = add("Box", {640.0f, 150.0f});
    Handle<AnimationComponent> spin = box->AddComponent<AnimationComponent>();
    spin->SetTarget(AnimationComponent::Target::Rotation);
    spin->SetEasingType(3);
    spin->SetLoopType(AnimationComponent::kLoopPingPong);
    spin->GetDuration() = ValueReference(2.0);
    spin->GetEndValue() = ValueReference(360.0);
    Handle<AnimationComponent> bob = box->AddComponent<AnimationComponent>();
    bob->SetTarget(AnimationComponent::Target::YPosition);
    bob->SetEasingType(7);
    bob->SetLoopType(AnimationComponent::kLoopLoop);
    bob->GetDuration() = ValueReference(1.5);
    bob->GetStartValue() = ValueReference(150.0);
    bob->GetEndValue() = ValueReference(250.0);

    return SceneFile::Write(scene, true, nullptr);
}
} // namespace Tvr::Test
