#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Job.h"
#include "engine/core/Object.h"
#include "engine/core/ObjectMutex.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <thread>
#include <vector>

namespace Tvr
{
// Stand-ins for what the system decides, so that tests can reach every start-up path.
struct JobManagerHooks
{
    // Logical processor count used in place of the system's; negative asks the system.
    int64_t hardwareThreads = -1;
    // Runs just before worker `index` is started; a throw stands for a thread the system refused.
    void (*beforeThreadStart)(uint32_t index) = nullptr;
};

// Runs jobs on its own pool of worker threads, and main-thread jobs one item each per Update. Created
// through ObjectTracker::CreateObject; Init starts the workers, Shutdown (last reference gone) stops
// and joins them. When the workers cannot be started the manager is "not running" and Update works
// through the worker queue on the main thread instead.
class JobManager : public Object
{
public:
    JobManager() = default;
    explicit JobManager(const JobManagerHooks& hooks) : mHooks(hooks) {}
    ~JobManager() override;

    void Init() override;
    void Shutdown() override;

    // Safe from any thread, workers included. Sets the active flag and clears the abort flag.
    void AddJob(const Handle<Job>& job);
    // Runs the job to the end on the calling thread; a job that is already done does no work.
    void ExecuteBlocking(const Handle<Job>& job);
    // Safe from any thread. The job gets one item per Update, starting at the next one.
    void RunOnMainThread(const Handle<Job>& job);
    // Main thread, once per frame.
    void Update();
    // Flags the queued jobs of the pool as aborted; they stay queued and end at their next item.
    // Jobs already taken by a worker and main-thread jobs are not touched.
    void AbortAllJobsFromPool(int pool);

    // Main thread: main-thread jobs are queued or under way, or the worker queue waits for Update (no workers).
    bool HasMainThreadJobs();
    // Any thread's RunOnMainThread calls it after queueing, and a worker after finishing a job (a host that
    // sleeps while idle wakes up to show what the job left: a loaded picture, a finished build).
    static void SetMainThreadWake(void (*wake)()) { sMainThreadWake = wake; }
    // Any thread: the set wake, if any (work that is not a job, such as progress reported by one, wakes the
    // host this way).
    static void WakeMainThread();

    bool IsRunning() const { return mRunning; }
    uint32_t GetThreadCount() const { return mThreadCount; }
    bool IsStopRequested() const { return mStop.load(std::memory_order_acquire); }

    // max(hardware threads / 2, 4): at least four workers even where the system cannot tell (0).
    static uint32_t ThreadCountFor(uint32_t hardwareThreads);

private:
    Handle<Job> GetNextJob();
    void WorkerLoop();
    static void WorkerEntry(JobManager* manager, uint32_t index);
    // One item for every job of the list; the jobs that are done leave it.
    static void ExecuteJobsOnMainThread(std::list<Handle<Job>>& jobs);
    // Stops and joins every started worker. The queue mutex is taken only to raise the stop flag.
    void StopWorkers();

    static inline void (*sMainThreadWake)() = nullptr;
    JobManagerHooks mHooks;
    std::list<Handle<Job>> mWorkerQueue;
    bool mRunning = false;
    uint32_t mThreadCount = 0;
    ObjectMutex mQueueMutex;
    ObjectMutex mMainThreadMutex;
    std::atomic<bool> mStop{false};
    std::condition_variable mWakeUp;
    std::vector<std::thread> mThreads;
    // Workers waiting in GetNextJob, guarded by the queue mutex: AddJob wakes one only when one waits.
    uint32_t mIdleWorkers = 0;
    // Touched only by the main thread.
    std::list<Handle<Job>> mRunningMainThreadJobs;
    std::list<Handle<Job>> mPendingMainThreadJobs;
};
} // namespace Tvr
