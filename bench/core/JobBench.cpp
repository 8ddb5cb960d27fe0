// Throughput of 100,000 one-item jobs through the worker pool, against the same tiny work done in a plain
// loop on one thread. The job objects are made once and queued again every iteration, so the figure is
// the manager's hand-off (queue, wake-up, handle copies) and not object creation.
#include "engine/core/Handle.h"
#include "engine/core/Job.h"
#include "engine/core/JobManager.h"
#include "engine/core/ObjectTracker.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
constexpr int kJobs = 100000;

// The + 1 keeps index 0 from yielding 0 through every step, which would leave that job without a
// trace in the sum. The products overflow on purpose: unsigned arithmetic wraps by definition.
uint64_t TinyWork(uint64_t index)
{
    uint64_t x = (index + 1) * 0x9E3779B97F4A7C15ull;
    x ^= x >> 29;
    x *= 0xBF58476D1CE4E5B9ull;
    return x ^ (x >> 32);
}

// State shared by the benchmark thread and the workers for one pass over the jobs. The atomics are
// touched without the lock; done belongs to the mutex, because the condition variable waits on it.
struct Round
{
    std::atomic<uint32_t> number{0};
    std::atomic<int> remaining{0};
    std::atomic<uint64_t> sum{0};
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
};

Round gRound;

class TinyJob : public Tvr::Job
{
public:
    uint64_t index = 0;
    std::atomic<uint32_t> finishedRound{0};

    // The order matters: the sum and the job's round are written before remaining is counted down,
    // so whoever sees the count run out also sees all the work. fetch_sub returns the value before
    // the subtraction, from 100,000 down to 1, and just the job that gets 1 wakes the benchmark
    // thread.
    void ProcessSingleItem() override
    {
        gRound.sum.fetch_add(TinyWork(index), std::memory_order_relaxed);
        finishedRound.store(gRound.number.load(std::memory_order_relaxed), std::memory_order_relaxed);
        if (gRound.remaining.fetch_sub(1, std::memory_order_acq_rel) == 1)
        {
            std::lock_guard<std::mutex> lock(gRound.mutex);
            gRound.done = true;
            gRound.finished.notify_one();
        }
    }
    // Comparing round numbers resets all the jobs at once: raising gRound.number from 0 to 1 makes
    // each job whose finishedRound is 0 pending again, without a write to the job itself.
    bool Done() const override
    {
        return IsAborted() || finishedRound.load(std::memory_order_relaxed) == gRound.number.load();
    }
    float PrecentComplete() const override { return Done() ? 1.0f : 0.0f; }
};

void JobThroughputBaseline(benchmark::State& state)
{
    uint64_t checksum = 0;
    for (auto _ : state)
    {
        uint64_t sum = 0;
        for (int i = 0; i < kJobs; ++i)
        {
            sum += TinyWork(static_cast<uint64_t>(i));
            // Forces each partial sum to exist, so the loop cannot be folded or merged into wider
            // steps.
            benchmark::DoNotOptimize(sum);
        }
        checksum = sum;
    }
    // The remainder is small enough for a double to hold exactly; a full 64-bit sum could lose its
    // low digits.
    state.counters["checksum"] = static_cast<double>(checksum % 1000000007u);
    state.counters["items"] = kJobs;
    state.SetItemsProcessed(state.iterations() * kJobs);
}

void JobThroughputTavrel(benchmark::State& state)
{
    Tvr::Handle<Tvr::JobManager> manager(Tvr::ObjectTracker::CreateObject<Tvr::JobManager>(0));
    // Static, because the library may call this function several times while it settles the
    // iteration count: the manager is new in each call, the 100,000 jobs are not.
    static std::vector<Tvr::Handle<Tvr::Job>> sJobs = []
    {
        std::vector<Tvr::Handle<Tvr::Job>> jobs;
        const int pool = Tvr::ObjectTracker::GetInstance()->CreatePool();
        jobs.reserve(kJobs);
        for (int i = 0; i < kJobs; ++i)
        {
            TinyJob* job = Tvr::ObjectTracker::CreateObject<TinyJob>(pool);
            job->index = static_cast<uint64_t>(i);
            jobs.emplace_back(job);
        }
        return jobs;
    }();

    uint64_t checksum = 0;
    for (auto _ : state)
    {
        // The round must be fully set up before the first AddJob, since a worker may run a job
        // while the others are still being queued.
        gRound.number.fetch_add(1);
        gRound.remaining.store(kJobs);
        gRound.sum.store(0);
        {
            std::lock_guard<std::mutex> lock(gRound.mutex);
            gRound.done = false;
        }
        for (const Tvr::Handle<Tvr::Job>& job : sJobs)
        {
            manager->AddJob(job);
        }
        {
            std::unique_lock<std::mutex> lock(gRound.mutex);
            // The predicate covers both a wake-up without cause and workers that finish before the
            // wait begins: done is then already true and the wait returns at once.
            gRound.finished.wait(lock, [] { return gRound.done; });
        }
        // The last items have run, but their workers may still hold the jobs; a job queued again while
        // held would be run twice in the next round.
        for (const Tvr::Handle<Tvr::Job>& job : sJobs)
        {
            while (job->IsActive())
            {
                std::this_thread::yield();
            }
        }
        checksum = gRound.sum.load();
    }
    state.counters["checksum"] = static_cast<double>(checksum % 1000000007u);
    state.counters["items"] = kJobs;
    state.counters["workers"] = manager->GetThreadCount();
    state.SetItemsProcessed(state.iterations() * kJobs);
}
} // namespace

BENCHMARK(JobThroughputBaseline)->Name("JobThroughput/Reference")->Unit(benchmark::kMillisecond)->UseRealTime();
// Wall-clock time is needed here, as the work happens on the workers and the CPU time of the
// waiting benchmark thread would miss it.
BENCHMARK(JobThroughputTavrel)->Name("JobThroughput/Tavrel")->Unit(benchmark::kMillisecond)->UseRealTime();
