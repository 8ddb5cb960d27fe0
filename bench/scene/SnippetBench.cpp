// Placing a 1,000-object snippet into a scene (reading every record, fresh identities, reconnecting the
// tree, layers, adding to the scene) against creating 1,000 plain game objects and adding them to a scene.
#include "engine/app/AppRoot.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/components/SnippetComponent.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/TypeMap.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SnippetAsset.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// Times two ways of filling an empty scene with kObjectCount objects. GetWorld does its setup on
// the first call, before the timed loop, and both benchmarks then create objects in its pool,
// though only SnippetPlaceTavrel reads the archived snippet. Each benchmark keeps one scene for
// all its iterations and empties it after each of them with the timer paused, so every iteration
// starts from the same state. The checksum is the average number of objects per iteration, which
// makes the two results comparable.
constexpr int kObjectCount = 1000;
// Ten groups of a hundred under one root, like a level section.
constexpr int kGroupCount = 10;

struct SnippetBenchWorld
{
    int pool = 0;
    Tvr::Handle<Tvr::AppRoot> root;
    Tvr::Handle<Tvr::SnippetAsset> snippet;
};

SnippetBenchWorld& GetWorld()
{
    // An engine instance of its own, in document form, so the snippet's records carry their tags as a
    // saved ".snip" file does. Lives for the whole run.
    static SnippetBenchWorld* sWorld = []
    {
        auto* world = new SnippetBenchWorld();
        world->pool = Tvr::ObjectTracker::GetInstance()->CreatePool();
        world->root = Tvr::Handle<Tvr::AppRoot>(Tvr::ObjectTracker::CreateObject<Tvr::AppRoot>(world->pool));
        world->root->SharedSetup();
        world->root->GetSceneManager()->PushNewReferenceMonitor();
        Tvr::TypeMap::RegisterType(static_cast<int>(Tvr::SnippetComponent::kTypeIdentifier),
                                   Tvr::SnippetComponent::Factory);
        world->snippet = world->root->GetAssetDatabase()->CreateAsset<Tvr::SnippetAsset>("Bench.snip");

        std::vector<Tvr::Handle<Tvr::GameObject>> source;
        // Every object goes into source, so source.size() serves both as the running total and as
        // the index of the next object. An invalid parent handle makes a root.
        auto make = [&](const Tvr::Handle<Tvr::GameObject>& parent, int layer)
        {
            Tvr::Handle<Tvr::GameObject> object(Tvr::ObjectTracker::CreateObject<Tvr::GameObject>(world->pool));
            object->SetLayer(layer);
            object->SetLocalPosition({static_cast<float>(layer), 1.0f});
            if (parent.Valid())
            {
                object->SetParent(parent, -1);
            }
            source.push_back(object);
            return object;
        };
        Tvr::Handle<Tvr::GameObject> top = make(Tvr::Handle<Tvr::GameObject>(), 0);
        std::vector<Tvr::Handle<Tvr::GameObject>> groups;
        for (int g = 0; g < kGroupCount - 1; ++g)
        {
            groups.push_back(make(top, g + 1));
        }
        // Starts at size 10, the top object plus nine groups, and adds 990 leaves in turn, 110 to
        // each group. The object at index 10 goes under groups[1], since 10 % 9 is 1, and gets
        // layer 10; the last one has index and layer 999.
        while (static_cast<int>(source.size()) < kObjectCount)
        {
            make(groups[source.size() % groups.size()], static_cast<int>(source.size()));
        }
        // Only the top object is passed in, so the parent links must still be intact here; they
        // are broken afterwards, once the snippet holds the records.
        world->snippet->ArchiveObjectHierarchy(top);
        for (const Tvr::Handle<Tvr::GameObject>& object : source)
        {
            object->BreakFromHierarchy();
        }
        return world;
    }();
    return *sWorld;
}

void SnippetPlaceBaseline(benchmark::State& state)
{
    SnippetBenchWorld& world = GetWorld();
    Tvr::Handle<Tvr::Scene> scene(Tvr::ObjectTracker::CreateObject<Tvr::Scene>(world.pool));
    int64_t created = 0;
    for (auto _ : state)
    {
        std::vector<Tvr::Handle<Tvr::GameObject>> objects;
        objects.reserve(kObjectCount);
        for (int i = 0; i < kObjectCount; ++i)
        {
            objects.emplace_back(Tvr::ObjectTracker::CreateObject<Tvr::GameObject>(world.pool));
            scene->AddObject(objects.back());
        }
        created += static_cast<int64_t>(objects.size());
        benchmark::DoNotOptimize(objects.data());
        // Removal and the release of the handles stay untimed, while reserving the vector's
        // storage counts as part of the baseline.
        state.PauseTiming();
        for (const Tvr::Handle<Tvr::GameObject>& object : objects)
        {
            scene->RemoveObject(object);
        }
        objects.clear();
        state.ResumeTiming();
    }
    state.counters["checksum"] = static_cast<double>(created) / static_cast<double>(state.iterations());
    state.counters["items"] = kObjectCount;
    scene->Shutdown();
}

void SnippetPlaceTavrel(benchmark::State& state)
{
    SnippetBenchWorld& world = GetWorld();
    Tvr::Handle<Tvr::Scene> scene(Tvr::ObjectTracker::CreateObject<Tvr::Scene>(world.pool));
    int64_t created = 0;
    for (auto _ : state)
    {
        Tvr::Handle<Tvr::GameObject> placed = world.snippet->CreateInstance(scene, "Placed");
        benchmark::DoNotOptimize(placed.Get());
        state.PauseTiming();
        // Counts what really arrived in the scene, not what was asked for. This relies on the
        // removal below: if an instance of 1,000 objects stayed behind, the next pass would add
        // 2,000 and raise the average.
        created += scene->GetObjectCount();
        // Removing the root takes the whole instance out of the scene.
        scene->RemoveObject(placed);
        placed.Clear();
        state.ResumeTiming();
    }
    state.counters["checksum"] = static_cast<double>(created) / static_cast<double>(state.iterations());
    state.counters["items"] = kObjectCount;
    scene->Shutdown();
}
} // namespace

BENCHMARK(SnippetPlaceBaseline)->Name("SnippetPlace/Reference")->Unit(benchmark::kMicrosecond);
BENCHMARK(SnippetPlaceTavrel)->Name("SnippetPlace/Tavrel")->Unit(benchmark::kMicrosecond);
