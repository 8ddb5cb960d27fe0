#pragma once
// Physics scenes built in code, shared by the physics tests and benchmarks (header-only). They need a
// player instance: the physics world lives in its physics manager.

#include "engine/components/PhysicsComponent.h"
#include "engine/components/PhysicsShapeComponent.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/Region.h"
#include "engine/core/StringObject.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

#include <string>
#include <vector>

namespace Tvr::Test
{
// An object of the scene at a world position, with bounds of the given size about its position.
inline Handle<GameObject> AddSceneObject(const Handle<Scene>& scene, const char* name, Vector2 position,
                                         Vector2 size = Vector2(100.0f, 100.0f))
{
    Handle<GameObject> object(ObjectTracker::CreateObject<GameObject>(scene->GetPool()));
    object->GetName()->Set(name);
    const float w = size.x * 0.5f;
    const float h = size.y * 0.5f;
    object->SetBounds(Region{{-w, -h}, {-w, h}, {w, h}, {w, -h}});
    scene->AddObject(object);
    object->SetPosition(position);
    return object;
}

// A physics shape with explicit sizes (not taken from the bounds): size for rectangles, rounded
// rectangles and capsules, size.x / 2 as a sphere's radius.
inline Handle<PhysicsShapeComponent> AddShape(const Handle<GameObject>& object, int32_t kind, Vector2 size,
                                              double weight = 1.0)
{
    Handle<PhysicsShapeComponent> shape = object->AddComponent<PhysicsShapeComponent>();
    shape->SetSizeToBounds(false);
    shape->SetCollisionShape(kind);
    shape->GetSizeXReference() = ValueReference(size.x);
    shape->GetSizeYReference() = ValueReference(size.y);
    shape->GetRadiusReference() = ValueReference(size.x * 0.5);
    shape->GetWeightReference() = ValueReference(weight);
    return shape;
}

inline Handle<PhysicsComponent> AddBody(const Handle<GameObject>& object, int32_t behaviour)
{
    Handle<PhysicsComponent> body = object->AddComponent<PhysicsComponent>();
    body->SetBehaviour(behaviour);
    return body;
}

// A body of one rectangle or sphere, in one call.
inline Handle<GameObject> AddPhysicsObject(const Handle<Scene>& scene, const char* name, Vector2 position,
                                           int32_t behaviour, int32_t kind, Vector2 size, double weight = 1.0)
{
    Handle<GameObject> object = AddSceneObject(scene, name, position, size);
    AddShape(object, kind, size, weight);
    AddBody(object, behaviour);
    return object;
}

struct BoxStack
{
    Handle<GameObject> ground;
    std::vector<Handle<GameObject>> boxes;
};

// A static floor 2,000 units wide at y = -50 and `count` dynamic 60-unit boxes stacked from y = 100 up,
// each 70 units above the last and shifted 3 units sideways, so the stack settles with contacts, friction
// and some toppling. The positions after a number of frames at a fixed delta are the same on every run.
inline BoxStack BuildFallingBoxStack(const Handle<Scene>& scene, int count)
{
    BoxStack stack;
    stack.ground = AddPhysicsObject(scene, "Ground", Vector2(0.0f, -50.0f), PhysicsComponent::StaticBackground,
                                    PhysicsShapeComponent::Rectangle, Vector2(2000.0f, 100.0f));
    for (int i = 0; i < count; ++i)
    {
        const std::string name = "Box " + std::to_string(i);
        const Vector2 position(static_cast<float>(i % 5) * 3.0f, 100.0f + static_cast<float>(i) * 70.0f);
        stack.boxes.push_back(AddPhysicsObject(scene, name.c_str(), position, PhysicsComponent::Dynamic,
                                               PhysicsShapeComponent::Rectangle, Vector2(60.0f, 60.0f)));
    }
    return stack;
}
} // namespace Tvr::Test
