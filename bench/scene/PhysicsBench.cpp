// One fixed step of a world with 1,000 dynamic bodies through the physics manager, against the same
// number of plain position integrations. Bodies drift apart at constant velocity without gravity, so
// neither side pays for contacts and both checksums are the summed velocity the positions advanced by.
#include "engine/core/ObjectTracker.h"
#include "engine/scene/PhysicsManager.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int kBodies = 1000;
constexpr int kColumns = 40;
constexpr float kSpacing = 4.0f;
constexpr float kStep = Tvr::PhysicsManager::kFixedStep;

Tvr::Vector2 StartOf(int i)
{
    return {static_cast<float>(i % kColumns) * kSpacing, static_cast<float>(i / kColumns) * kSpacing};
}

// Every body moves the same way, so the spacing never closes and no contact ever forms.
Tvr::Vector2 VelocityOf(int)
{
    return {1.0f, 0.5f};
}

struct Position
{
    double x = 0.0;
    double y = 0.0;
};

// Rounded to a tenth: the world integrates in floats, so its last digits drift with the step count.
double DisplacementPerSecond(const std::vector<Position>& positions, int steps)
{
    double sum = 0.0;
    for (int i = 0; i < kBodies; ++i)
    {
        const Tvr::Vector2 start = StartOf(i);
        sum += (positions[static_cast<size_t>(i)].x - start.x) + (positions[static_cast<size_t>(i)].y - start.y);
    }
    const double perSecond = steps > 0 ? sum / (static_cast<double>(steps) * kStep) : 0.0;
    return std::round(perSecond * 10.0) / 10.0;
}

void PhysicsStepBaseline(benchmark::State& state)
{
    // Doubles, so that a million iterations do not drift the checksum.
    std::vector<Position> positions(kBodies);
    std::vector<Tvr::Vector2> velocities(kBodies);
    for (int i = 0; i < kBodies; ++i)
    {
        positions[static_cast<size_t>(i)] = {StartOf(i).x, StartOf(i).y};
        velocities[static_cast<size_t>(i)] = VelocityOf(i);
    }
    int steps = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < kBodies; ++i)
        {
            Position& p = positions[static_cast<size_t>(i)];
            const Tvr::Vector2& v = velocities[static_cast<size_t>(i)];
            p.x += v.x * kStep;
            p.y += v.y * kStep;
        }
        benchmark::DoNotOptimize(positions.data());
        benchmark::ClobberMemory();
        ++steps;
    }
    state.counters["checksum"] = DisplacementPerSecond(positions, steps);
}

void PhysicsStepTavrel(benchmark::State& state)
{
    const int pool = Tvr::ObjectTracker::GetInstance()->CreatePool();
    Tvr::Handle<Tvr::PhysicsManager> physics(Tvr::ObjectTracker::CreateObject<Tvr::PhysicsManager>(pool));
    physics->CreateWorld();
    physics->SetGravity(0.0f, 0.0f);
    const Tvr::b2WorldId world = physics->GetWorld();
    std::vector<Tvr::b2BodyId> bodies;
    bodies.reserve(kBodies);
    const Tvr::b2Polygon box = Tvr::b2MakeBox(0.5f, 0.5f);
    const Tvr::b2ShapeDef shape = Tvr::b2DefaultShapeDef();
    for (int i = 0; i < kBodies; ++i)
    {
        Tvr::b2BodyDef body = Tvr::b2DefaultBodyDef();
        body.type = Tvr::b2_dynamicBody;
        body.position = StartOf(i);
        body.linearVelocity = VelocityOf(i);
        body.enableSleep = false;
        bodies.push_back(Tvr::b2CreateBody(world, &body));
        Tvr::b2CreatePolygonShape(bodies.back(), &shape, &box);
    }
    const uint32_t firstStep = physics->GetStepCount();
    for (auto _ : state)
    {
        physics->Advance(kStep);
    }
    const int steps = static_cast<int>(physics->GetStepCount() - firstStep);
    std::vector<Position> positions;
    positions.reserve(kBodies);
    for (const Tvr::b2BodyId& body : bodies)
    {
        const Tvr::Vector2 p = Tvr::b2Body_GetPosition(body);
        positions.push_back({p.x, p.y});
    }
    state.counters["checksum"] = DisplacementPerSecond(positions, steps);
    state.counters["steps/iteration"] =
        static_cast<double>(steps) / static_cast<double>(state.iterations() > 0 ? state.iterations() : 1);
    physics->DestroyWorld();
}
} // namespace

BENCHMARK(PhysicsStepBaseline)->Name("PhysicsStep/Reference");
BENCHMARK(PhysicsStepTavrel)->Name("PhysicsStep/Tavrel");
