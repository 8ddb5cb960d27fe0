// One frame of the action processor with 10,000 running sequences of three non-blocking actions that
// keep running: every frame each sequence updates its three actions, asks them Complete and the last one
// Blocking. The baseline makes the same 30,000 Update and Complete calls and 10,000 Blocking calls on the
// same action objects directly, without sequences, contexts or the monitor.
#include "engine/app/AppRoot.h"
#include "engine/core/ObjectTracker.h"
#include "engine/processors/ActionProcessor.h"
#include "engine/sequence/Action.h"
#include "engine/sequence/ActionMonitor.h"
#include "engine/sequence/ActionSequence.h"
#include "engine/setup/AppRootSetup.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace
{
constexpr int kSequenceCount = 10000;
constexpr int kActionsPerSequence = 3;

// A non-blocking step that never completes, counting its updates.
class StepAction : public Tvr::Action
{
public:
    void Run() override {}
    void Update() override { ++updates; }
    bool Blocking() override { return false; }
    bool Complete() override { return false; }
    FieldInstance* GetInfo(bool) override { return nullptr; }
    void UpdateInfo(const FieldInstance*) override {}
    uint32_t GetTypeIdentifier() const override { return 0x53544550u; }
    const Tvr::ActionDescription* Describe() override { return nullptr; }

    uint64_t updates = 0;
};

struct Setup
{
    Tvr::Handle<Tvr::ActionProcessor> processor;
    std::vector<Tvr::Handle<Tvr::ActionSequence>> sequences;
    std::vector<Tvr::Handle<StepAction>> actions;
};

Setup& GetSetup()
{
    // Player 0's instance, as in a game; the sequences stay held, like their components hold them.
    static Setup* sSetup = []
    {
        auto* setup = new Setup();
        Tvr::Handle<Tvr::AppRoot> root = Tvr::GetPlayerRoot(true, 0);
        const int pool = root->GetPool();
        setup->processor =
            Tvr::Handle<Tvr::ActionProcessor>(Tvr::ObjectTracker::CreateObject<Tvr::ActionProcessor>(pool));
        for (int i = 0; i < kSequenceCount; ++i)
        {
            Tvr::Handle<Tvr::ActionSequence> sequence(Tvr::ObjectTracker::CreateObject<Tvr::ActionSequence>(pool));
            for (int a = 0; a < kActionsPerSequence; ++a)
            {
                setup->actions.push_back(sequence->AddAction<StepAction>());
            }
            root->GetActionMonitor()->RunAction(sequence, "Start", Tvr::Handle<Tvr::GameObject>(), DebugTag::Start);
            setup->sequences.push_back(sequence);
        }
        return setup;
    }();
    return *sSetup;
}

uint64_t TotalUpdates(const Setup& setup)
{
    uint64_t total = 0;
    for (const Tvr::Handle<StepAction>& action : setup.actions)
    {
        total += action->updates;
    }
    return total;
}

void ActionFrameBaseline(benchmark::State& state)
{
    Setup& setup = GetSetup();
    std::vector<Tvr::Action*> actions;
    for (const Tvr::Handle<StepAction>& action : setup.actions)
    {
        actions.push_back(action.Get());
    }
    const uint64_t before = TotalUpdates(setup);
    uint64_t frames = 0;
    for (auto _ : state)
    {
        int waiting = 0;
        for (size_t i = 0; i < actions.size(); ++i)
        {
            actions[i]->Update();
            waiting += actions[i]->Complete() ? 0 : 1;
            if (i % kActionsPerSequence == kActionsPerSequence - 1)
            {
                waiting += actions[i]->Blocking() ? 1 : 0;
            }
        }
        benchmark::DoNotOptimize(waiting);
        ++frames;
    }
    // Updates per frame: the same figure as the monitor's.
    state.counters["checksum"] = frames > 0 ? static_cast<double>((TotalUpdates(setup) - before) / frames) : 0.0;
}

void ActionFrameTavrel(benchmark::State& state)
{
    Setup& setup = GetSetup();
    const uint64_t before = TotalUpdates(setup);
    uint64_t frames = 0;
    for (auto _ : state)
    {
        setup.processor->Process();
        ++frames;
    }
    state.counters["checksum"] = frames > 0 ? static_cast<double>((TotalUpdates(setup) - before) / frames) : 0.0;
    state.counters["running"] = static_cast<double>(
        Tvr::AppRoot::GetInstance(setup.processor->GetPool())->GetActionMonitor()->GetRunningActions().size());
}
} // namespace

BENCHMARK(ActionFrameBaseline)->Name("ActionFrame/Baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(ActionFrameTavrel)->Name("ActionFrame/Tavrel")->Unit(benchmark::kMicrosecond);
