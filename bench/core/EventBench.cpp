// One event delivered to 1,000 receivers through the event manager's frame path (queue, then
// FireQueuedEvents), against 1,000 direct calls of a plain virtual function as the baseline. Both add
// the event's payload and each receiver's index to a running sum, so the checksum per delivery agrees.
#include "engine/core/EventManager.h"
#include "engine/core/ObjectTracker.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace
{
constexpr int kReceivers = 1000;
constexpr uint64_t kEventID = Tvr::MakeEventID("BNCH");
constexpr int64_t kPayload = 3;

struct BenchEvent : Tvr::Event
{
    int64_t payload = kPayload;
    uint64_t GetEventIdentifier() const override { return kEventID; }
};

struct BenchReceiver : Tvr::EventManager::EventReceiver
{
    int64_t index;
    int64_t* sum;

    BenchReceiver(int64_t receiverIndex, int64_t* total) : index(receiverIndex), sum(total) {}
    uint64_t GetEventIdentifier() const override { return kEventID; }
    void ReceiveEvent(Tvr::Handle<Tvr::Event> event) override
    {
        *sum += static_cast<BenchEvent*>(event.Get())->payload + index;
    }
};

struct PlainListener
{
    virtual ~PlainListener() = default;
    virtual void Receive(const BenchEvent& event) = 0;
};

struct PlainReceiver : PlainListener
{
    int64_t index;
    int64_t* sum;

    PlainReceiver(int64_t receiverIndex, int64_t* total) : index(receiverIndex), sum(total) {}
    void Receive(const BenchEvent& event) override { *sum += event.payload + index; }
};

// The same per-delivery value for both families: proves every receiver ran once per delivery.
double ChecksumPerDelivery(int64_t sum, benchmark::IterationCount iterations)
{
    return iterations == 0 ? 0.0 : static_cast<double>(sum) / static_cast<double>(iterations);
}

void EventBroadcastBaseline(benchmark::State& state)
{
    int64_t sum = 0;
    std::vector<std::unique_ptr<PlainListener>> listeners;
    for (int i = 0; i < kReceivers; ++i)
    {
        listeners.push_back(std::make_unique<PlainReceiver>(i, &sum));
    }
    BenchEvent event;
    for (auto _ : state)
    {
        for (const std::unique_ptr<PlainListener>& listener : listeners)
        {
            listener->Receive(event);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["checksum"] = ChecksumPerDelivery(sum, state.iterations());
}

void EventBroadcastTavrel(benchmark::State& state)
{
    int64_t sum = 0;
    const int pool = Tvr::ObjectTracker::GetInstance()->CreatePool();
    Tvr::Handle<Tvr::EventManager> manager(Tvr::ObjectTracker::CreateObject<Tvr::EventManager>(pool));
    for (int i = 0; i < kReceivers; ++i)
    {
        manager->Subscribe(Tvr::Handle<Tvr::EventManager::EventReceiver>(
            Tvr::ObjectTracker::CreateObject<BenchReceiver>(pool, i, &sum)));
    }
    Tvr::Handle<Tvr::Event> event(Tvr::ObjectTracker::CreateObject<BenchEvent>(pool));
    for (auto _ : state)
    {
        manager->BroadcastEvent(event);
        manager->FireQueuedEvents();
        benchmark::DoNotOptimize(sum);
    }
    state.counters["checksum"] = ChecksumPerDelivery(sum, state.iterations());
}
} // namespace

BENCHMARK(EventBroadcastBaseline)->Name("EventBroadcast/Baseline");
BENCHMARK(EventBroadcastTavrel)->Name("EventBroadcast/Tavrel");
