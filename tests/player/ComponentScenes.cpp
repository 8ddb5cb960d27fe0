// Every component kind placed from a scene file the engine wrote, run in tavrel-player: the scene with
// settings of tests/support/ComponentScene.h plus one object for each kind that needs a running scene,
// saved once as the editor saves scenes and once as an export saves them for play.

#include "engine/components/AnimationComponent.h"
#include "engine/components/FollowPathComponent.h"
#include "engine/components/PathComponent.h"
#include "engine/components/PhysicsComponent.h"
#include "engine/components/PhysicsShapeComponent.h"
#include "engine/core/StringObject.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectReference.h"
#include "tests/support/ComponentScene.h"
#include "tests/support/PlayerSceneCase.h"

#include <cmath>
#include <string>
#include <vector>

namespace
{
using namespace Tvr;
using Tvr::Test::PlayerReport;
using Tvr::Test::PlayerSceneContext;
using Tvr::Test::ReportChecks;

// The kinds the component scene leaves out; with its 16 they make the whole catalogue of 33.
const char* const kRunningKinds[] = {"ANIM", "CNIM", "CSHK", "DGFL", "FLIP", "FOPA", "FRAN", "NVCH", "NVSP",
                                     "PART", "PHYS", "PSCN", "PSHP", "PTHC", "SNDC", "TEXT", "TIME"};
// Kinds only the editor keeps: a scene saved for play holds their objects without them.
const char* const kEditorOnlyKinds[] = {"HTRG", "NTSC", "RBND", "SNIP"};

constexpr Vector2 kPathStart(100.0f, 600.0f);

void Build(PlayerSceneContext& context)
{
    Tvr::Test::FillComponentScene(context.scene);
    // Spread out, and away from the origin, where an empty navigation request would count as arrived.
    for (size_t i = 0; i < context.scene->GetObjects().size(); ++i)
    {
        context.scene->GetObjects()[i]->SetPosition(
            Vector2(100.0f + 100.0f * static_cast<float>(i % 8), 100.0f + 100.0f * static_cast<float>(i / 8)));
    }
    Handle<GameObject> pathObject;
    Handle<GameObject> bodyObject;
    Handle<GameObject> shapeObject;
    for (size_t i = 0; i < std::size(kRunningKinds); ++i)
    {
        const char* kind = kRunningKinds[i];
        Handle<GameObject> object(ObjectTracker::CreateObject<GameObject>(context.root->GetPool()));
        object->GetName()->Set(kind);
        context.scene->AddObject(object);
        object->SetPosition(
            Vector2(100.0f + 100.0f * static_cast<float>(i % 8), 400.0f + 100.0f * static_cast<float>(i / 8)));
        char letters[5] = {};
        std::copy(kind, kind + 4, letters);
        object->AddComponentOfType(static_cast<uint32_t>(MakeTypeID(letters)));
        if (Handle<AnimationComponent> animation = object->GetComponent<AnimationComponent>(); animation.Valid())
        {
            animation->SetTarget(AnimationComponent::Target::Rotation);
            animation->GetDuration() = ValueReference(1.0);
            animation->GetEndValue() = ValueReference(90.0);
        }
        else if (Handle<PathComponent> path = object->GetComponent<PathComponent>(); path.Valid())
        {
            object->SetPosition(kPathStart);
            path->SetPoints(object, {kPathStart, kPathStart + Vector2(400.0f, 0.0f)});
            pathObject = object;
        }
        else if (Handle<PhysicsComponent> body = object->GetComponent<PhysicsComponent>(); body.Valid())
        {
            body->SetBehaviour(PhysicsComponent::Dynamic);
            bodyObject = object;
        }
        else if (Handle<PhysicsShapeComponent> shape = object->GetComponent<PhysicsShapeComponent>(); shape.Valid())
        {
            shape->SetSizeToBounds(false);
            shape->SetCollisionShape(PhysicsShapeComponent::Rectangle);
            shape->GetSizeXReference() = ValueReference(40.0);
            shape->GetSizeYReference() = ValueReference(40.0);
            shapeObject = object;
        }
    }
    // A body without a shape has no mass and stays put: the shape's object is a child of the body's, whose
    // body gathers its children's shapes.
    context.scene->ChangeParent(shapeObject, bodyObject, -1);
    shapeObject->SetLocalPosition(Vector2());
    // The follower's object comes before the path's: the reference is made once both exist.
    for (const Handle<GameObject>& object : context.scene->GetObjects())
    {
        if (Handle<FollowPathComponent> follow = object->GetComponent<FollowPathComponent>(); follow.Valid())
        {
            object->SetPosition(kPathStart);
            follow->SetPathReference(GameObjectReference::CreateMonitoredReference(
                pathObject->GetPersistentIdentifier(), context.root->GetPool()));
            follow->GetSpeed() = ValueReference(100.0);
            follow->SetSpeedUnits(FollowPathComponent::kWorldUnitsPerSecond);
        }
    }
}

void Check(const PlayerReport& report, ReportChecks& checks, bool forPlay)
{
    // One object per kind, and the path's two spline points.
    checks.Expect(report.objectCount == 35, "35 objects; the report has " + std::to_string(report.objectCount));
    std::vector<std::string> kinds(std::begin(Tvr::Test::kComponentSceneKinds),
                                   std::end(Tvr::Test::kComponentSceneKinds));
    kinds.insert(kinds.end(), std::begin(kRunningKinds), std::end(kRunningKinds));
    for (const std::string& kind : kinds)
    {
        const auto* object = checks.Object(report, kind);
        if (object == nullptr)
        {
            continue;
        }
        bool editorOnly = false;
        for (const char* only : kEditorOnlyKinds)
        {
            editorOnly = editorOnly || kind == only;
        }
        const std::vector<std::string> expected =
            forPlay && editorOnly ? std::vector<std::string>{} : std::vector<std::string>{kind};
        checks.Expect(object->components == expected,
                      "the object of " + kind + " holds what it should: " + object->line);
    }
    // The kinds that run did run in the player.
    if (const auto* animation = checks.Object(report, "ANIM"))
    {
        checks.Expect(std::fabs(animation->rotation - 90.0f) < 0.01f,
                      "the tween turned its object: " + animation->line);
    }
    if (const auto* follower = checks.Object(report, "FOPA"))
    {
        checks.Expect(follower->x > kPathStart.x + 1.0f && std::fabs(follower->y - kPathStart.y) < 0.01f,
                      "the follower walked its path: " + follower->line);
    }
    const auto* body = checks.Object(report, "PHYS");
    const auto* shape = checks.Object(report, "PSHP");
    if (body != nullptr && shape != nullptr)
    {
        checks.Expect(body->y < 500.0f - 1.0f, "the dynamic body fell: " + body->line);
        checks.Expect(shape->x == body->x && shape->y == body->y, "its shape's object went with it: " + shape->line);
    }
}

const Tvr::Test::PlayerSceneRegistration kEditorForm{
    {.name = "components-editor",
     .build = Build,
     .forPlay = false,
     .check = [](const PlayerReport& report, ReportChecks& checks) { Check(report, checks, false); }}};
const Tvr::Test::PlayerSceneRegistration kPlayForm{
    {.name = "components-play",
     .build = Build,
     .forPlay = true,
     .check = [](const PlayerReport& report, ReportChecks& checks) { Check(report, checks, true); }}};
} // namespace
