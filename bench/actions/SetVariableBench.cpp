// One frame's worth of Set Variable: a sequence of 10,000 Set Variable actions, each evaluating a
// ten-term expression over the owner's and the scene's variables and storing the result, started as an
// event starts it. The compiled expressions are reused from frame to frame. The baseline does the same
// ten-term arithmetic in C++ 10,000 times over plain doubles and stores each result.
#include "engine/actions/SetVariableAction.h"
#include "engine/app/AppRoot.h"
#include "engine/core/Archive.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/StringObject.h"
#include "engine/data/VariableDatabase.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneAsset.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"
#include "engine/sequence/ActionMonitor.h"
#include "engine/sequence/ActionSequence.h"
#include "engine/setup/AppRootSetup.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace
{
constexpr int kActionCount = 10000;
constexpr const char* kExpression = "a + b * c - d / e + f * g - h + i * j";
constexpr std::array<double, 10> kValues = {1.5, 2.0, 3.0, 8.0, 4.0, 0.5, 6.0, 7.0, 2.5, 4.0};

struct Setup
{
    Tvr::Handle<Tvr::ActionMonitor> monitor;
    Tvr::Handle<Tvr::GameObject> owner;
    Tvr::Handle<Tvr::ActionSequence> sequence;
    Tvr::Handle<Tvr::VariableDatabase> sceneVariables;
    uint64_t result = 0;
};

Setup& GetSetup()
{
    static Setup* sSetup = []
    {
        auto* setup = new Setup();
        Tvr::Handle<Tvr::AppRoot> root = Tvr::GetPlayerRoot(true, 0);
        const int pool = root->GetPool();
        // An empty scene made current the way a player gets its scenes: through a scene asset.
        Tvr::Handle<Tvr::Scene> empty(Tvr::ObjectTracker::CreateObject<Tvr::Scene>(pool));
        uint8_t* bytes = nullptr;
        size_t size = 0;
        Tvr::SceneFile::Write(empty, false, nullptr)->EncodeBuffer(&bytes, size);
        Tvr::Handle<Tvr::SceneAsset> asset(Tvr::ObjectTracker::CreateObject<Tvr::SceneAsset>(pool));
        if (asset->DecodeRawData(bytes, static_cast<int>(size)))
        {
            delete[] bytes;
        }
        asset->ConstructScene();
        root->GetSceneManager()->SelectScene(asset);
        Tvr::Handle<Tvr::Scene> scene = root->GetSceneManager()->GetCurrentScene();
        setup->monitor = root->GetActionMonitor();
        setup->owner = Tvr::Handle<Tvr::GameObject>(Tvr::ObjectTracker::CreateObject<Tvr::GameObject>(pool));
        setup->owner->SetPersistentIdentifier(0x5E7A);
        scene->AddObject(setup->owner);
        setup->sceneVariables = scene->GetSceneVariables();
        // Half the names on the owner, half in the scene: both scopes are searched when compiling.
        const char* names[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
        for (size_t n = 0; n < kValues.size(); ++n)
        {
            (n % 2 == 0 ? setup->owner->GetVariables() : setup->sceneVariables)->Create(names[n], kValues[n]);
        }
        setup->result = setup->sceneVariables->Create("Result", 0.0);
        setup->sequence = Tvr::Handle<Tvr::ActionSequence>(Tvr::ObjectTracker::CreateObject<Tvr::ActionSequence>(pool));
        for (int i = 0; i < kActionCount; ++i)
        {
            Tvr::Handle<Tvr::SetVariableAction> set = setup->sequence->AddAction<Tvr::SetVariableAction>();
            set->GetTarget().LinkToVariable(setup->result, Tvr::Handle<Tvr::GameObjectReference>());
            set->SetExpression(kExpression);
        }
        // The first frame compiles every expression; the frames timed reuse them.
        setup->monitor->RunAction(setup->sequence, "Start", setup->owner, DebugTag::Start);
        return setup;
    }();
    return *sSetup;
}

void SetVariableFrameBaseline(benchmark::State& state)
{
    Setup& setup = GetSetup();
    std::array<double, 10> v = kValues;
    double stored = 0.0;
    for (auto _ : state)
    {
        for (int i = 0; i < kActionCount; ++i)
        {
            benchmark::DoNotOptimize(v.data());
            stored = v[0] + v[1] * v[2] - v[3] / v[4] + v[5] * v[6] - v[7] + v[8] * v[9];
            benchmark::DoNotOptimize(stored);
        }
    }
    static_cast<void>(setup);
    state.counters["checksum"] = stored;
    state.SetItemsProcessed(state.iterations() * kActionCount);
}

void SetVariableFrameTavrel(benchmark::State& state)
{
    Setup& setup = GetSetup();
    for (auto _ : state)
    {
        setup.monitor->RunAction(setup.sequence, "Start", setup.owner, DebugTag::Start);
    }
    state.counters["checksum"] = setup.sceneVariables->Get(setup.result);
    state.SetItemsProcessed(state.iterations() * kActionCount);
}
} // namespace

BENCHMARK(SetVariableFrameBaseline)->Name("SetVariableFrame/Baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(SetVariableFrameTavrel)->Name("SetVariableFrame/Tavrel")->Unit(benchmark::kMicrosecond);
