#include "engine/core/JobManager.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <exception>
#include <mutex>

namespace Tvr
{
namespace
{
// Raised on a worker whose own job let go of the last reference to its manager: the manager is gone
// once that job item returns, so the worker must leave without touching it again.
thread_local bool tManagerEndedOnThisWorker = false;

// One item, then the done test. A job that throws is over: the failure is logged and the job reported
// done, so that nothing waits for ever on a job that will never move again.
bool RunOneItem(Job& job)
{
    try
    {
        job.ProcessSingleItem();
        return job.Done();
    }
    catch (const std::exception& error)
    {
        TVR_LOG_MESSAGE("Job \"%s\" failed and was dropped: %s", job.GetName(), error.what());
    }
    catch (...)
    {
        TVR_LOG_MESSAGE("Job \"%s\" failed and was dropped: unknown exception", job.GetName());
    }
    return true;
}

// A job about to run starts afresh: active, and no longer aborted from an earlier run.
void MarkStarted(Job& job)
{
    job.SetActive(true);
    job.SetAborted(false);
}

// False, with the refusal logged, for an empty handle; else the job is marked started.
bool StartJob(const Handle<Job>& job, const char* refusal)
{
    if (!job.Valid())
    {
        TVR_LOG_MESSAGE("%s", refusal);
        return false;
    }
    MarkStarted(*job);
    return true;
}
} // namespace

JobManager::~JobManager()
{
    // Normally Shutdown has joined the workers already; a joinable std::thread must never be destroyed.
    StopWorkers();
    mPendingMainThreadJobs.clear();
    mRunningMainThreadJobs.clear();
    mWorkerQueue.clear();
}

uint32_t JobManager::ThreadCountFor(uint32_t hardwareThreads)
{
    return std::max(hardwareThreads / 2, 4u);
}

void JobManager::Init()
{
    mRunning = false;
    uint32_t hardwareThreads = 0;
    if (mHooks.hardwareThreads >= 0)
    {
        hardwareThreads = static_cast<uint32_t>(std::min<int64_t>(mHooks.hardwareThreads, UINT32_MAX));
    }
    else
    {
        hardwareThreads = std::thread::hardware_concurrency();
    }
    mThreadCount = ThreadCountFor(hardwareThreads);
    mStop.store(false, std::memory_order_release);
    mThreads.clear();

    mRunning = true;
    uint32_t index = 0;
    try
    {
        mThreads.reserve(mThreadCount);
        for (; index < mThreadCount; ++index)
        {
            if (mHooks.beforeThreadStart != nullptr)
            {
                mHooks.beforeThreadStart(index);
            }
            mThreads.emplace_back(&JobManager::WorkerEntry, this, index);
        }
        return;
    }
    catch (const std::exception& error)
    {
        TVR_LOG_MESSAGE("Job manager could not start worker thread %u of %u (%s): jobs will run on the main thread",
                        index + 1, mThreadCount, error.what());
    }
    catch (...)
    {
        TVR_LOG_MESSAGE("Job manager could not start worker thread %u of %u: jobs will run on the main thread",
                        index + 1, mThreadCount);
    }
    // The workers that did start are all waiting for work: stop them before anything is queued, since
    // from now on Update runs the queue on the main thread.
    mRunning = false;
    StopWorkers();
    mStop.store(false, std::memory_order_release);
}

void JobManager::Shutdown()
{
    if (!mRunning)
    {
        return;
    }
    // Queued jobs are left where they are; the destructor releases them unprocessed.
    StopWorkers();
}

void JobManager::StopWorkers()
{
    {
        // Raised and broadcast under the queue mutex: a worker between its look at the flag and its
        // wait cannot miss the wake-up.
        std::lock_guard<std::mutex> lock(mQueueMutex.Native());
        mStop.store(true, std::memory_order_release);
        mWakeUp.notify_all();
    }
    const std::thread::id caller = std::this_thread::get_id();
    for (std::thread& thread : mThreads)
    {
        if (thread.get_id() == caller)
        {
            // A job on this worker released the last reference (a job may hold the manager through
            // the engine instance): a thread cannot wait for itself, so it is let go and ends on its own
            // as soon as the job item returns.
            tManagerEndedOnThisWorker = true;
            thread.detach();
        }
        else if (thread.joinable())
        {
            thread.join();
        }
    }
    mThreads.clear();
}

void JobManager::AddJob(const Handle<Job>& job)
{
    if (!StartJob(job, "AddJob was given an empty job handle; nothing was queued"))
    {
        return;
    }
    std::lock_guard<std::mutex> lock(mQueueMutex.Native());
    // Built from the object, not copied from the handle: the caller's handle keeps it alive, and a copy
    // would look it up in the object tracker under its process-wide lock.
    mWorkerQueue.emplace_back(job.Get());
    if (mIdleWorkers > 0)
    {
        mWakeUp.notify_one();
    }
}

void JobManager::ExecuteBlocking(const Handle<Job>& job)
{
    if (!StartJob(job, "ExecuteBlocking was given an empty job handle; nothing was run"))
    {
        return;
    }
    try
    {
        while (!job->Done())
        {
            job->ProcessSingleItem();
        }
    }
    catch (const std::exception& error)
    {
        TVR_LOG_MESSAGE("Job \"%s\" failed and was dropped: %s", job->GetName(), error.what());
    }
    catch (...)
    {
        TVR_LOG_MESSAGE("Job \"%s\" failed and was dropped: unknown exception", job->GetName());
    }
    job->SetActive(false);
}

void JobManager::RunOnMainThread(const Handle<Job>& job)
{
    if (!job.Valid())
    {
        TVR_LOG_MESSAGE("%s", "RunOnMainThread was given an empty job handle; nothing was queued");
        return;
    }
    {
        ScopedObjectMutex lock(mMainThreadMutex);
        mPendingMainThreadJobs.emplace_back(job.Get());
    }
    WakeMainThread();
}

void JobManager::WakeMainThread()
{
    if (void (*wake)() = sMainThreadWake; wake != nullptr)
    {
        wake();
    }
}

bool JobManager::HasMainThreadJobs()
{
    if (!mRunningMainThreadJobs.empty())
    {
        return true;
    }
    if (!mRunning)
    {
        // Without workers the main thread's Update works through the worker queue too.
        ScopedObjectMutex lock(mQueueMutex);
        if (!mWorkerQueue.empty())
        {
            return true;
        }
    }
    ScopedObjectMutex lock(mMainThreadMutex);
    return !mPendingMainThreadJobs.empty();
}

void JobManager::Update()
{
    // Posted main-thread jobs run in both states: their posters (asset notifications among them) wait
    // for them on the main thread whether or not workers exist.
    {
        ScopedObjectMutex lock(mMainThreadMutex);
        for (Handle<Job>& job : mPendingMainThreadJobs)
        {
            MarkStarted(*job);
        }
        mRunningMainThreadJobs.splice(mRunningMainThreadJobs.end(), mPendingMainThreadJobs);
    }
    ExecuteJobsOnMainThread(mRunningMainThreadJobs);

    if (!mRunning)
    {
        // No worker exists, so the queue advances here, one item per job. It is taken out of the
        // queue while it runs, because its jobs may queue more jobs (or other threads may); what is
        // left goes back in front of those, in its old order.
        std::list<Handle<Job>> jobs;
        {
            std::lock_guard<std::mutex> lock(mQueueMutex.Native());
            jobs.splice(jobs.end(), mWorkerQueue);
        }
        ExecuteJobsOnMainThread(jobs);
        std::lock_guard<std::mutex> lock(mQueueMutex.Native());
        mWorkerQueue.splice(mWorkerQueue.begin(), jobs);
    }
}

void JobManager::ExecuteJobsOnMainThread(std::list<Handle<Job>>& jobs)
{
    for (auto it = jobs.begin(); it != jobs.end();)
    {
        Job* job = it->Get();
        if (job == nullptr || RunOneItem(*job))
        {
            if (job != nullptr)
            {
                job->SetActive(false);
            }
            it = jobs.erase(it);
        }
        else
        {
            ++it;
        }
    }
}

void JobManager::AbortAllJobsFromPool(int pool)
{
    std::lock_guard<std::mutex> lock(mQueueMutex.Native());
    for (Handle<Job>& job : mWorkerQueue)
    {
        if (job.Get() != nullptr && job->GetPool() == pool)
        {
            job->SetAborted(true);
        }
    }
}

Handle<Job> JobManager::GetNextJob()
{
    Job* next = nullptr;
    {
        std::unique_lock<std::mutex> lock(mQueueMutex.Native());
        ++mIdleWorkers;
        mWakeUp.wait(lock, [this] { return !mWorkerQueue.empty() || mStop.load(std::memory_order_acquire); });
        --mIdleWorkers;
        if (!mStop.load(std::memory_order_acquire))
        {
            // Our own reference is taken before the queue's goes, so the job cannot die in between (and
            // is never destroyed under the queue mutex).
            next = mWorkerQueue.front().Get();
            next->AddReference();
            mWorkerQueue.pop_front();
        }
    }
    Handle<Job> job(next);
    if (next != nullptr)
    {
        next->ReleaseReference();
    }
    return job;
}

void JobManager::WorkerLoop()
{
    // A worker keeps its job until the job is done, and looks at the stop flag between items, so a
    // stopping manager waits only for the items in progress.
    while (!mStop.load(std::memory_order_acquire))
    {
        Handle<Job> job = GetNextJob();
        if (job.Get() == nullptr)
        {
            return;
        }
        // The held handle counts a reference, so the job stays alive: no tracker look-up per item.
        for (;;)
        {
            const bool done = RunOneItem(*job);
            if (done)
            {
                job->SetActive(false);
                WakeMainThread();
            }
            if (tManagerEndedOnThisWorker)
            {
                return;
            }
            if (done)
            {
                break;
            }
            if (mStop.load(std::memory_order_acquire))
            {
                return;
            }
        }
    }
}

void JobManager::WorkerEntry(JobManager* manager, uint32_t index)
{
    // Failures of a job end only that job (RunOneItem); what reaches here ends this worker, never the
    // process, and is logged so that the lost worker does not go unnoticed.
    try
    {
        manager->WorkerLoop();
    }
    catch (const std::exception& error)
    {
        TVR_LOG_MESSAGE("Job worker thread %u ended: %s", index, error.what());
    }
    catch (...)
    {
        TVR_LOG_MESSAGE("Job worker thread %u ended: unknown exception", index);
    }
}
} // namespace Tvr
