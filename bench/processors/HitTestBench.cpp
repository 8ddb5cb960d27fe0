// The pointer's hit test over a 10,000-object scene: the sorted list of every object under the point
// (FindObjectsByPoint, which a press frame builds for the drag processor) and the single pass that picks
// the topmost object taking the pointer without sorting (what the click processor runs every frame,
// input or not). Each beside a baseline of plain structs doing the same tests and ordering.
#include "engine/app/AppRoot.h"
#include "engine/components/ClickableComponent.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/Region.h"
#include "engine/game/InputManager.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/HitTest.h"
#include "engine/scene/Scene.h"
#include "engine/setup/AppRootSetup.h"
#include "engine/setup/RegisterTypes.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace
{
constexpr int kSide = 100;
constexpr int kObjectCount = kSide * kSide;
constexpr float kSpacing = 10.0f;
// Squares 50 units wide on a 10-unit grid: about 25 objects lie under any point inside the grid.
constexpr float kHalf = 25.0f;
const Tvr::Vector2 kPoint(503.0f, 497.0f);

// Distinct layers in an order unrelated to creation (7919 is prime to 10,000); every fourth object
// carries a clickable.
int LayerOf(int index)
{
    return (index * 7919) % kObjectCount;
}
bool ClickableAt(int index)
{
    return index % 4 == 0;
}
Tvr::Vector2 PositionOf(int index)
{
    return Tvr::Vector2(static_cast<float>(index % kSide) * kSpacing, static_cast<float>(index / kSide) * kSpacing);
}

struct PlainObject
{
    Tvr::Vector2 position;
    int layer;
    bool enabled;
    bool clickable;
};

std::vector<PlainObject> MakePlainObjects()
{
    std::vector<PlainObject> objects(kObjectCount);
    for (int i = 0; i < kObjectCount; ++i)
    {
        objects[static_cast<size_t>(i)] = {PositionOf(i), LayerOf(i), true, ClickableAt(i)};
    }
    return objects;
}

bool PlainHit(const PlainObject& object, Tvr::Vector2 point)
{
    return object.enabled && point.x >= object.position.x - kHalf && point.x < object.position.x + kHalf &&
           point.y >= object.position.y - kHalf && point.y < object.position.y + kHalf;
}

Tvr::Handle<Tvr::Scene>& GetScene()
{
    // Lives for the whole run in player 0's instance; persistent identifier = index + 1.
    static Tvr::Handle<Tvr::Scene>* sScene = []
    {
        Tvr::RegisterTypes();
        Tvr::Handle<Tvr::AppRoot> root = Tvr::GetPlayerRoot(true, 0);
        const int pool = root->GetPool();
        auto* scene = new Tvr::Handle<Tvr::Scene>(Tvr::ObjectTracker::CreateObject<Tvr::Scene>(pool));
        for (int i = 0; i < kObjectCount; ++i)
        {
            Tvr::Handle<Tvr::GameObject> object(Tvr::ObjectTracker::CreateObject<Tvr::GameObject>(pool));
            object->SetPersistentIdentifier(static_cast<uint64_t>(i) + 1);
            object->SetLocalPosition(PositionOf(i));
            object->SetLayer(LayerOf(i));
            object->SetBounds(Tvr::Region{{-kHalf, -kHalf}, {-kHalf, kHalf}, {kHalf, kHalf}, {kHalf, -kHalf}});
            (*scene)->AddObject(object);
            if (ClickableAt(i))
            {
                object->AddComponent<Tvr::ClickableComponent>();
            }
        }
        return scene;
    }();
    return *sScene;
}

const Tvr::InputManager& GetInput()
{
    return *Tvr::GetPlayerRoot(true, 0)->GetInputManager().Get();
}

double IndexOf(const Tvr::Handle<Tvr::GameObject>& object)
{
    return object.Valid() ? static_cast<double>(object->GetPersistentIdentifier() - 1) : -1.0;
}

void FindObjectsByPointBaseline(benchmark::State& state)
{
    const std::vector<PlainObject> objects = MakePlainObjects();
    std::vector<const PlainObject*> hits;
    double checksum = 0.0;
    for (auto _ : state)
    {
        hits.clear();
        for (const PlainObject& object : objects)
        {
            if (PlainHit(object, kPoint))
            {
                hits.push_back(&object);
            }
        }
        std::stable_sort(hits.begin(), hits.end(),
                         [](const PlainObject* a, const PlainObject* b) { return a->layer > b->layer; });
        benchmark::DoNotOptimize(hits.data());
        checksum = static_cast<double>(hits.size()) * 100000.0 + static_cast<double>(hits.front() - objects.data());
    }
    state.counters["checksum"] = checksum;
}

void FindObjectsByPointTavrel(benchmark::State& state)
{
    Tvr::Scene& scene = *GetScene();
    std::vector<Tvr::Handle<Tvr::GameObject>> hits;
    double checksum = 0.0;
    for (auto _ : state)
    {
        scene.FindObjectsByPoint(kPoint, hits);
        benchmark::DoNotOptimize(hits.data());
        checksum = static_cast<double>(hits.size()) * 100000.0 + IndexOf(hits.front());
    }
    state.counters["checksum"] = checksum;
}

void FindFirstClickableBaseline(benchmark::State& state)
{
    const std::vector<PlainObject> objects = MakePlainObjects();
    double checksum = 0.0;
    for (auto _ : state)
    {
        const PlainObject* best = nullptr;
        for (const PlainObject& object : objects)
        {
            if (object.clickable && (best == nullptr || object.layer > best->layer) && PlainHit(object, kPoint))
            {
                best = &object;
            }
        }
        benchmark::DoNotOptimize(best);
        checksum = best != nullptr ? static_cast<double>(best - objects.data()) : -1.0;
    }
    state.counters["checksum"] = checksum;
}

void FindFirstClickableTavrel(benchmark::State& state)
{
    Tvr::Scene& scene = *GetScene();
    const Tvr::InputManager& input = GetInput();
    double checksum = 0.0;
    for (auto _ : state)
    {
        const Tvr::Handle<Tvr::GameObject> hit = Tvr::FindFirstClickableByPoint(scene, kPoint, input);
        benchmark::DoNotOptimize(hit.Get());
        checksum = IndexOf(hit);
    }
    state.counters["checksum"] = checksum;
}
} // namespace

BENCHMARK(FindObjectsByPointBaseline)->Name("FindObjectsByPoint/Baseline");
BENCHMARK(FindObjectsByPointTavrel)->Name("FindObjectsByPoint/Tavrel");
BENCHMARK(FindFirstClickableBaseline)->Name("FindFirstClickable/Baseline");
BENCHMARK(FindFirstClickableTavrel)->Name("FindFirstClickable/Tavrel");
