// World transform of the leaf of a 10-deep chain of game objects, against the same ten 2D transforms
// composed directly from plain structs.
#include "engine/core/ObjectTracker.h"
#include "engine/scene/GameObject.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <vector>

namespace
{
// Composes position, rotation and scale down a parent chain, once with plain structs and once
// through linked game objects. Locals supplies the same ten local transforms to both sides, and
// each writes its result into a World whose Checksum can be compared. The plain side repeats the
// composition by hand, so its formulas, including the turning direction in Turn, have to agree
// with GetWorldTransform for the checksums to match.
constexpr int kDepth = 10;

struct Local
{
    Tvr::Vector2 position;
    float rotation;
    Tvr::Vector2 scale;
};

const std::array<Local, kDepth>& Locals()
{
    static const std::array<Local, kDepth> sLocals = []
    {
        // The values vary by level so that a skipped or swapped level shows in the result. Level 0
        // is at (1.5, -2) with rotation -20, level 9 at (10.5, 2.5) with rotation 43.
        std::array<Local, kDepth> locals{};
        for (int i = 0; i < kDepth; ++i)
        {
            const float f = static_cast<float>(i);
            locals[static_cast<size_t>(i)] = {
                {1.5f + f, -2.0f + 0.5f * f}, 7.0f * f - 20.0f, {1.0f + 0.01f * f, 0.98f}};
        }
        return locals;
    }();
    return sLocals;
}

struct Chain
{
    std::vector<Tvr::Handle<Tvr::GameObject>> objects;

    Chain()
    {
        const int pool = Tvr::ObjectTracker::GetInstance()->CreatePool();
        for (const Local& local : Locals())
        {
            Tvr::Handle<Tvr::GameObject> object(Tvr::ObjectTracker::CreateObject<Tvr::GameObject>(pool));
            if (!objects.empty())
            {
                // The parent is the object made just before, so the first one is the root and
                // objects.back() ends up as the leaf.
                object->SetParent(objects.back(), -1);
            }
            object->SetLocalPosition(local.position);
            object->SetLocalRotation(local.rotation);
            object->SetLocalScale(local.scale);
            objects.push_back(object);
        }
    }
};

Chain& GetChain()
{
    // Lives for the whole run: the chain's parent links are never broken.
    static Chain* sChain = new Chain();
    return *sChain;
}

// Positive angles turn from +x towards -y: (1, 0) turned by 90 degrees gives about (0, -1).
Tvr::Vector2 Turn(const Tvr::Vector2& v, float degrees)
{
    if (degrees == 0.0f)
    {
        return v;
    }
    const float theta = degrees * 0.017453292f;
    const float c = std::cos(theta);
    const float s = std::sin(theta);
    return {v.x * c + v.y * s, -v.x * s + v.y * c};
}

struct World
{
    Tvr::Vector2 position;
    float rotation = 0.0f;
    Tvr::Vector2 scale;

    // The first cast makes the whole sum run in double.
    double Checksum() const { return static_cast<double>(position.x) + position.y + rotation + scale.x + scale.y; }
};

void TransformPropagationBaseline(benchmark::State& state)
{
    // A mutable copy, declared changed on every pass, so that the chain is composed anew each time.
    std::array<Local, kDepth> locals = Locals();
    World world;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(locals);
        world.position = locals[0].position;
        world.rotation = locals[0].rotation;
        world.scale = locals[0].scale;
        for (int i = 1; i < kDepth; ++i)
        {
            const Local& local = locals[static_cast<size_t>(i)];
            // Position comes first because it needs the parent's rotation and scale, which the
            // next two lines overwrite. At level 1, (2.5, -1.5) is scaled to (2.5, -1.47), turned
            // by -20 and added to (1.5, -2); the rotation then becomes -33. Angles are summed
            // without wrapping and reach 115 at the leaf.
            world.position = world.position + Turn(local.position * world.scale, world.rotation);
            world.rotation = local.rotation + world.rotation;
            world.scale = local.scale * world.scale;
        }
        benchmark::DoNotOptimize(world);
    }
    state.counters["checksum"] = world.Checksum();
}

void TransformPropagationTavrel(benchmark::State& state)
{
    const Tvr::GameObject& leaf = *GetChain().objects.back();
    World world;
    for (auto _ : state)
    {
        leaf.GetWorldTransform(world.position, world.rotation, world.scale);
        benchmark::DoNotOptimize(world);
    }
    state.counters["checksum"] = world.Checksum();
}
} // namespace

BENCHMARK(TransformPropagationBaseline)->Name("TransformPropagation/Baseline");
BENCHMARK(TransformPropagationTavrel)->Name("TransformPropagation/Tavrel");
