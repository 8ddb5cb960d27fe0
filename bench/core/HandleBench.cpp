// Handle copy and release, against a shared_ptr copy as the plain reference-counting baseline.
// Both run single-threaded and contended (several threads copying handles to the same objects).
#include "engine/core/Handle.h"
#include "engine/core/ObjectTracker.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
struct BenchObject : Tvr::Object
{
    // One per object, so the sum over the copies must equal the number of iterations.
    int value = 1;
};

constexpr int kObjects = 64;

// The function-local static is built once, by the first caller, and C++ makes other threads wait
// for it. The contended run therefore has its threads share the same 64 objects and their counts.
// Callers fetch the vector before their timed loop, which leaves the building out of the figure.
std::vector<Tvr::Handle<BenchObject>>& Handles()
{
    static std::vector<Tvr::Handle<BenchObject>> sHandles = []
    {
        std::vector<Tvr::Handle<BenchObject>> handles;
        const int pool = Tvr::ObjectTracker::GetInstance()->CreatePool();
        for (int i = 0; i < kObjects; ++i)
        {
            handles.emplace_back(Tvr::ObjectTracker::CreateObject<BenchObject>(pool));
        }
        return handles;
    }();
    return sHandles;
}

std::vector<std::shared_ptr<BenchObject>>& SharedPointers()
{
    static std::vector<std::shared_ptr<BenchObject>> sPointers = []
    {
        std::vector<std::shared_ptr<BenchObject>> pointers;
        for (int i = 0; i < kObjects; ++i)
        {
            pointers.push_back(std::make_shared<BenchObject>());
        }
        return pointers;
    }();
    return sPointers;
}

void HandleCopyBaseline(benchmark::State& state)
{
    auto& pointers = SharedPointers();
    int64_t checksum = 0;
    size_t i = 0;
    for (auto _ : state)
    {
        // The copy dies at the end of the pass, so each iteration times one count up and one count
        // down. Every thread starts at index 0 and wraps after 63, which makes contending threads
        // meet on the same objects.
        std::shared_ptr<BenchObject> copy = pointers[i++ % kObjects];
        checksum += copy->value;
        benchmark::DoNotOptimize(copy);
    }
    // 1 when every copy reached its object, else 0. Google Benchmark adds counters up over
    // threads, so the run with four threads shows 4.
    state.counters["checksum"] = static_cast<double>(checksum == static_cast<int64_t>(state.iterations()));
}

void HandleCopyTavrel(benchmark::State& state)
{
    auto& handles = Handles();
    int64_t checksum = 0;
    size_t i = 0;
    for (auto _ : state)
    {
        Tvr::Handle<BenchObject> copy = handles[i++ % kObjects];
        checksum += copy->value;
        benchmark::DoNotOptimize(copy);
    }
    state.counters["checksum"] = static_cast<double>(checksum == static_cast<int64_t>(state.iterations()));
}
} // namespace

BENCHMARK(HandleCopyBaseline)->Name("HandleCopy/Baseline");
BENCHMARK(HandleCopyTavrel)->Name("HandleCopy/Tavrel");
BENCHMARK(HandleCopyBaseline)->Name("HandleCopyContended/Baseline")->Threads(4)->UseRealTime();
BENCHMARK(HandleCopyTavrel)->Name("HandleCopyContended/Tavrel")->Threads(4)->UseRealTime();
