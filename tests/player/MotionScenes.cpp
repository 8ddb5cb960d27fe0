// Motion in tavrel-player from an engine-written scene: a stack of boxes falling onto the ground, a walker
// following a path, and a hero walking the route a navigation space planned for it. Run twice, the two
// reports must be the same.

#include "engine/components/FollowPathComponent.h"
#include "engine/components/NavigationComponent.h"
#include "engine/components/NavigationSpaceComponent.h"
#include "engine/components/PathComponent.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "tests/physics/PhysicsScenes.h"
#include "tests/support/PlayerSceneCase.h"

#include <cmath>
#include <string>

namespace
{
using namespace Tvr;
using Tvr::Test::AddSceneObject;
using Tvr::Test::PlayerReport;
using Tvr::Test::PlayerSceneContext;
using Tvr::Test::ReportChecks;

constexpr int kBoxes = 5;
constexpr Vector2 kWalkerStart(200.0f, 300.0f);
constexpr Vector2 kHeroStart(-950.0f, 100.0f);
// The walkable area: a hall and a tower rising from its right end; the hero's target is at the top of the
// tower, so its route has to turn the corner.
constexpr Vector2 kHallCentre(-800.0f, 100.0f);
constexpr Vector2 kHallSize(400.0f, 200.0f);
constexpr Vector2 kTowerCentre(-650.0f, 400.0f);
constexpr Vector2 kTowerSize(100.0f, 400.0f);
constexpr Vector2 kHeroTarget(-650.0f, 550.0f);

float BoxStart(int i)
{
    return 100.0f + 70.0f * static_cast<float>(i);
}

Handle<FollowPathComponent> Follow(const Handle<GameObject>& walker, const Handle<GameObject>& pathObject, double speed)
{
    Handle<FollowPathComponent> follow = walker->AddComponent<FollowPathComponent>();
    follow->SetPathReference(
        GameObjectReference::CreateMonitoredReference(pathObject->GetPersistentIdentifier(), walker->GetPool()));
    follow->GetSpeed() = ValueReference(speed);
    follow->SetSpeedUnits(FollowPathComponent::kWorldUnitsPerSecond);
    return follow;
}

void Build(PlayerSceneContext& context)
{
    const Handle<Scene>& scene = context.scene;
    // A static floor whose top is y = 0 and boxes of 60 dropped from 100 up, 70 apart, so that they land
    // on one another and settle into a stack.
    Tvr::Test::AddPhysicsObject(scene, "Ground", Vector2(0.0f, -50.0f), PhysicsComponent::StaticBackground,
                                PhysicsShapeComponent::Rectangle, Vector2(2000.0f, 100.0f));
    for (int i = 0; i < kBoxes; ++i)
    {
        const std::string name = "Box " + std::to_string(i);
        Tvr::Test::AddPhysicsObject(scene, name.c_str(), Vector2(0.0f, BoxStart(i)), PhysicsComponent::Dynamic,
                                    PhysicsShapeComponent::Rectangle, Vector2(60.0f, 60.0f));
    }

    Handle<GameObject> track = AddSceneObject(scene, "Track", kWalkerStart);
    track->AddComponent<PathComponent>()->SetPoints(
        track, {kWalkerStart, kWalkerStart + Vector2(300.0f, 200.0f), kWalkerStart + Vector2(600.0f, 0.0f)});
    Handle<GameObject> walker = AddSceneObject(scene, "Walker", kWalkerStart, Vector2(20.0f, 20.0f));
    Follow(walker, track, 150.0)->SetLoopType(FollowPathComponent::kLoopPingPong);

    Handle<GameObject> spaceObject = AddSceneObject(scene, "Space", kHallCentre, Vector2(10.0f, 10.0f));
    Handle<NavigationSpaceComponent> space = spaceObject->AddComponent<NavigationSpaceComponent>();
    space->AddRegion(AddSceneObject(scene, "Hall", kHallCentre, kHallSize));
    space->AddRegion(AddSceneObject(scene, "Tower", kTowerCentre, kTowerSize));
    Handle<GameObject> route = AddSceneObject(scene, "Route", kHeroStart);
    route->AddComponent<PathComponent>();
    Handle<GameObject> hero = AddSceneObject(scene, "Hero", kHeroStart, Vector2(20.0f, 20.0f));
    Follow(hero, route, 100.0);
    // A scene file keeps no navigation request: the route is planned now, through the space, into the
    // route's path, which the file keeps and the hero's follower walks.
    Handle<NavigationComponent> navigation = hero->AddComponent<NavigationComponent>();
    navigation->SetRequest(spaceObject, route, kHeroTarget, 5.0f, false);
    navigation->CreatePath(hero);
}

bool Inside(float x, float y, Vector2 centre, Vector2 size)
{
    constexpr float kSlack = 0.5f;
    return std::fabs(x - centre.x) <= size.x * 0.5f + kSlack && std::fabs(y - centre.y) <= size.y * 0.5f + kSlack;
}

void Check(const PlayerReport& report, ReportChecks& checks)
{
    if (const auto* ground = checks.Object(report, "Ground"))
    {
        checks.Expect(ground->x == 0.0f && ground->y == -50.0f, "the ground stays: " + ground->line);
    }
    for (int i = 0; i < kBoxes; ++i)
    {
        const auto* box = checks.Object(report, "Box " + std::to_string(i));
        if (box == nullptr)
        {
            continue;
        }
        // Settled in the order they were dropped: box i sits on i boxes of 60 on the floor, each contact
        // leaving the physics skin (about 1.3 units) between them.
        const float rest = 30.0f + 60.0f * static_cast<float>(i);
        checks.Expect(box->y < BoxStart(i) - 5.0f, "the box fell: " + box->line);
        checks.Expect(box->y > rest && box->y < rest + 1.5f * static_cast<float>(i + 1) && std::fabs(box->x) < 1.0f,
                      "the box rests in its place in the stack: " + box->line);
    }
    if (const auto* walker = checks.Object(report, "Walker"))
    {
        checks.Expect(std::hypot(walker->x - kWalkerStart.x, walker->y - kWalkerStart.y) > 10.0f,
                      "the walker left the start of its path: " + walker->line);
    }
    if (const auto* hero = checks.Object(report, "Hero"))
    {
        checks.Expect(std::hypot(hero->x - kHeroStart.x, hero->y - kHeroStart.y) > 10.0f,
                      "the hero walks its route: " + hero->line);
        checks.Expect(Inside(hero->x, hero->y, kHallCentre, kHallSize) ||
                          Inside(hero->x, hero->y, kTowerCentre, kTowerSize),
                      "the hero keeps to the walkable area: " + hero->line);
    }
}

const Tvr::Test::PlayerSceneRegistration kMotion{{.name = "motion", .build = Build, .check = Check}};
} // namespace
