// One frame of 1,000 dynamic bodies through the physics processor (create-once, enable check, locks,
// shape refresh, pending pushes, one fixed step, interpolated write-back into the objects) against the
// same fixed step of the same world alone, through the physics manager. The difference is the
// processors' own share of a frame. Bodies drift apart at constant velocity without gravity, so neither
// side pays for contacts; both checksums are the summed velocity the bodies advanced by, per second.
#include "engine/app/AppRoot.h"
#include "engine/components/PhysicsComponent.h"
#include "engine/components/PhysicsShapeComponent.h"
#include "engine/core/TimeManager.h"
#include "engine/processors/PhysicsProcessor.h"
#include "engine/scene/PhysicsManager.h"
#include "engine/setup/AppRootSetup.h"
#include "tests/physics/PhysicsScenes.h"
#include "tests/support/Instances.h"
#include "tests/support/SceneBuilder.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int kBodies = 1000;
constexpr int kColumns = 40;
constexpr float kSpacing = 400.0f; // stage units: 4 m apart
constexpr float kStep = Tvr::PhysicsManager::kFixedStep;
const Tvr::Vector2 kVelocity(100.0f, 50.0f); // stage units per second: (1, 0.5) m/s

Tvr::Vector2 StartOf(int i)
{
    return {static_cast<float>(i % kColumns) * kSpacing, static_cast<float>(i / kColumns) * kSpacing};
}

// Metres per second summed over the bodies, rounded to a tenth (floats drift in the last digits).
double Checksum(const std::vector<Tvr::Vector2>& before, const std::vector<Tvr::Vector2>& after, int steps)
{
    double sum = 0.0;
    for (size_t i = 0; i < before.size(); ++i)
    {
        sum += static_cast<double>(after[i].x - before[i].x) + static_cast<double>(after[i].y - before[i].y);
    }
    const double perSecond = steps > 0 ? sum / (static_cast<double>(steps) * kStep) : 0.0;
    return std::round(perSecond * 10.0) / 10.0;
}

std::vector<Tvr::Vector2> BodyPositions(const std::vector<Tvr::b2BodyId>& bodies)
{
    std::vector<Tvr::Vector2> positions;
    positions.reserve(bodies.size());
    for (const Tvr::b2BodyId& body : bodies)
    {
        positions.push_back(Tvr::b2Body_GetPosition(body));
    }
    return positions;
}

// The baseline: the same world, made straight through the adapter, stepped by the physics manager.
void PhysicsProcessorsBaseline(benchmark::State& state)
{
    Tvr::Handle<Tvr::AppRoot> root = Tvr::GetPlayerRoot(true, 0);
    {
        const Tvr::Handle<Tvr::PhysicsManager> physics = root->GetPhysicsManager();
        physics->CreateWorld();
        physics->SetGravity(0.0f, 0.0f);
        std::vector<Tvr::b2BodyId> bodies;
        const Tvr::b2Polygon box = Tvr::b2MakeBox(0.25f, 0.25f);
        Tvr::b2ShapeDef shape = Tvr::b2DefaultShapeDef();
        shape.density = 1.0f / 0.25f;
        for (int i = 0; i < kBodies; ++i)
        {
            Tvr::b2BodyDef def = Tvr::b2DefaultBodyDef();
            def.type = Tvr::b2_dynamicBody;
            def.position = physics->WorldToPhysicsPoint(StartOf(i));
            def.linearVelocity = physics->WorldToPhysicsPoint(kVelocity);
            bodies.push_back(Tvr::b2CreateBody(physics->GetWorld(), &def));
            Tvr::b2CreatePolygonShape(bodies.back(), &shape, &box);
        }
        physics->Advance(kStep); // the first step sets up the broad phase's pairs
        const std::vector<Tvr::Vector2> before = BodyPositions(bodies);
        const uint32_t first = physics->GetStepCount();
        for (auto _ : state)
        {
            physics->Advance(kStep);
        }
        state.counters["checksum"] =
            Checksum(before, BodyPositions(bodies), static_cast<int>(physics->GetStepCount() - first));
        physics->DestroyWorld();
    }
    Tvr::Test::ReleaseInstance(root);
}

void PhysicsProcessorsTavrel(benchmark::State& state)
{
    Tvr::Handle<Tvr::AppRoot> root = Tvr::GetPlayerRoot(true, 0);
    {
        const Tvr::Handle<Tvr::Scene> scene = Tvr::Test::MakeCurrentScene(root);
        const Tvr::Handle<Tvr::PhysicsManager> physics = root->GetPhysicsManager();
        physics->SetGravity(0.0f, 0.0f);
        const Tvr::Handle<Tvr::TimeManager> time = root->GetTimeManager();
        time->SetFixedDelta(kStep);
        std::vector<Tvr::Handle<Tvr::PhysicsComponent>> components;
        for (int i = 0; i < kBodies; ++i)
        {
            const Tvr::Handle<Tvr::GameObject> object =
                Tvr::Test::AddPhysicsObject(scene, "Body", StartOf(i), Tvr::PhysicsComponent::Dynamic,
                                            Tvr::PhysicsShapeComponent::Rectangle, Tvr::Vector2(50.0f, 50.0f));
            components.push_back(object->GetComponent<Tvr::PhysicsComponent>());
            components.back()->SetVelocity(kVelocity.x, kVelocity.y);
        }
        const Tvr::Handle<Tvr::PhysicsProcessor> processor = scene->FindProcessor<Tvr::PhysicsProcessor>();
        // Frame 1 makes the bodies, frame 2 hands them their velocities.
        for (int frame = 0; frame < 2; ++frame)
        {
            time->NextFrame();
            processor->Process();
        }
        std::vector<Tvr::b2BodyId> bodies;
        for (const Tvr::Handle<Tvr::PhysicsComponent>& component : components)
        {
            bodies.push_back(component->GetBodyId());
        }
        const std::vector<Tvr::Vector2> before = BodyPositions(bodies);
        const uint32_t first = physics->GetStepCount();
        for (auto _ : state)
        {
            time->NextFrame();
            processor->Process();
        }
        state.counters["checksum"] =
            Checksum(before, BodyPositions(bodies), static_cast<int>(physics->GetStepCount() - first));
    }
    Tvr::Test::ReleaseInstance(root);
}
} // namespace

BENCHMARK(PhysicsProcessorsBaseline)->Name("PhysicsProcessors/Baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(PhysicsProcessorsTavrel)->Name("PhysicsProcessors/Tavrel")->Unit(benchmark::kMillisecond);
