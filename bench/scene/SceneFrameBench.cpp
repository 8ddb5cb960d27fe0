// One frame of a 10,000-object scene whose objects carry no components: the frame's fixed cost (time,
// built-in variables, 31 processors over empty lists) against a plain walk over as many objects.
#include "engine/app/AppRoot.h"
#include "engine/core/ObjectTracker.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/setup/AppRootSetup.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr int kObjectCount = 10000;

struct PlainObject
{
    int layer;
    bool enabled;
};

Tvr::Handle<Tvr::Scene>& GetScene()
{
    // Lives for the whole run, in player 0's instance, like a game's current scene.
    static Tvr::Handle<Tvr::Scene>* sScene = []
    {
        Tvr::Handle<Tvr::AppRoot> root = Tvr::GetPlayerRoot(true, 0);
        const int pool = root->GetPool();
        auto* scene = new Tvr::Handle<Tvr::Scene>(Tvr::ObjectTracker::CreateObject<Tvr::Scene>(pool));
        for (int i = 0; i < kObjectCount; ++i)
        {
            (*scene)->AddObject(Tvr::Handle<Tvr::GameObject>(Tvr::ObjectTracker::CreateObject<Tvr::GameObject>(pool)));
        }
        return scene;
    }();
    return *sScene;
}

void SceneRunFrameBaseline(benchmark::State& state)
{
    std::vector<PlainObject> objects(kObjectCount);
    for (int i = 0; i < kObjectCount; ++i)
    {
        objects[static_cast<size_t>(i)] = {i, true};
    }
    int visited = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(objects.data());
        visited = 0;
        for (const PlainObject& object : objects)
        {
            visited += object.enabled ? 1 : 0;
        }
        benchmark::DoNotOptimize(visited);
    }
    state.counters["checksum"] = visited;
}

void SceneRunFrameTavrel(benchmark::State& state)
{
    Tvr::Scene& scene = *GetScene();
    for (auto _ : state)
    {
        scene.RunFrame();
        benchmark::ClobberMemory();
    }
    state.counters["checksum"] = scene.GetObjectCount();
}
} // namespace

BENCHMARK(SceneRunFrameBaseline)->Name("SceneRunFrame/Reference");
BENCHMARK(SceneRunFrameTavrel)->Name("SceneRunFrame/Tavrel");
