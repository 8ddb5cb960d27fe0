/*
 * Runs jobs through the manager's worker threads, its main-thread list and its blocking call, and
 * checks order, threads, aborting, failures and shutdown. Jobs report to a Board: an entry as each
 * item begins, and a final state when the job object is destroyed. The test thread sleeps on the
 * board until the state it needs is there, and can close a gate to hold workers inside an item
 * while it arranges the queue. Jobs write to the board even from their destructor, so it is
 * declared before the manager and the handles and is destroyed after them.
 */
#include "engine/core/JobManager.h"
#include "engine/core/Handle.h"
#include "engine/core/Job.h"
#include "engine/core/ObjectTracker.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace
{
using namespace std::chrono_literals;
constexpr auto kTimeout = 30s; // generous: a fault fails the test instead of hanging it

// What the jobs of one test did, shared with the test thread.
struct Board
{
    // One entry for each item begun, in the order they began. It is written before the gate and
    // before a throw, so an item that fails is listed although the job does not count it as
    // processed.
    struct Item
    {
        int job;
        int item;
        std::thread::id thread;
    };
    // Copied from the job in its destructor, because a test that keeps no handle cannot ask the
    // job itself.
    struct Final
    {
        int processed;
        bool activeAtDestruction;
    };

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Item> items;
    std::map<int, Final> finals; // by job id, written when the job object is destroyed
    // Items begun by all jobs together. When gated jobs bring it up to the number of workers,
    // every worker is occupied.
    int started = 0;
    bool gateOpen = true;

    // The predicate runs with the mutex held, so it may read the fields directly but must not call
    // Order, which locks the same mutex. Returns false if the condition still fails when the time
    // is up.
    template <class Predicate> bool WaitUntil(Predicate predicate)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, kTimeout, predicate);
    }

    void OpenGate()
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Changed under the mutex, so a job cannot test the gate, find it closed and then miss the
        // notification before it sleeps.
        gateOpen = true;
        changed.notify_all();
    }

    // Returns a copy, so the caller can compare it without holding the lock.
    std::vector<std::pair<int, int>> Order()
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::pair<int, int>> order;
        for (const Item& item : items)
        {
            order.emplace_back(item.job, item.item);
        }
        return order;
    }

    size_t DestroyedCount()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return finals.size();
    }
};

// A job whose length, failure and waiting are set from outside. The plain fields are filled in
// before the job is handed to the manager and are then read without a lock; processed is atomic
// because the test thread reads it while a worker runs.
class TestJob : public Tvr::Job
{
public:
    Board* board = nullptr;
    int id = 0;
    int items = 0;
    // Items are numbered from 1, so -1 matches none of them.
    int throwAtItem = -1;
    bool gated = false;           // every item waits for the board's gate
    std::function<void()> onItem; // extra work inside the first item
    std::atomic<int> processed{0};

    void ProcessSingleItem() override
    {
        // The number of the item now starting. Loading here and storing at the end loses nothing,
        // because one thread at a time runs a job.
        const int item = processed.load() + 1;
        {
            // The lock ends before onItem and the throw, so the extra work may take its time or
            // use the board.
            std::unique_lock<std::mutex> lock(board->mutex);
            board->items.push_back({id, item, std::this_thread::get_id()});
            ++board->started;
            board->changed.notify_all();
            if (gated)
            {
                // Waiting releases the mutex, so other jobs can still report. After the timeout
                // the item goes on, and a gate left closed cannot hold a worker for ever.
                board->changed.wait_for(lock, kTimeout, [this] { return board->gateOpen; });
            }
        }
        if (item == 1 && onItem)
        {
            onItem();
        }
        // Comes before the store, so a job that throws at item 2 ends with processed at 1.
        if (item == throwAtItem)
        {
            throw std::runtime_error("disk on fire");
        }
        processed.store(item);
    }

    // An aborted job counts as done whatever is left. A job with 0 items is done before it starts.
    bool Done() const override { return IsAborted() || processed.load() >= items; }
    // A job without items is complete, which also avoids dividing by 0.
    float PrecentComplete() const override { return items > 0 ? static_cast<float>(processed.load()) / items : 1.0f; }

    // Runs on whichever thread drops the last reference. The notification is sent under the lock,
    // so a waiting test cannot wake, return and destroy the board before it has been sent.
    ~TestJob() override
    {
        std::lock_guard<std::mutex> lock(board->mutex);
        board->finals[id] = {processed.load(), IsActive()};
        board->changed.notify_all();
    }
};

// The handle returned holds the job's reference. Ids must differ within a board: finals is keyed
// by them, and tests wait for its size to reach the number of jobs.
Tvr::Handle<TestJob> MakeJob(Board& board, int id, int items, int pool = 0)
{
    TestJob* job = Tvr::ObjectTracker::CreateObject<TestJob>(pool);
    job->board = &board;
    job->id = id;
    job->items = items;
    return Tvr::Handle<TestJob>(job);
}

// The result is a second reference to the same job, so the caller's handle stays usable for
// checks.
Tvr::Handle<Tvr::Job> AsJob(const Tvr::Handle<TestJob>& job)
{
    return Tvr::HandleCast<TestJob, Tvr::Job>(job);
}

// A negative thread count stands for one the test did not choose. Replacing it gives the same
// number of workers on every machine.
Tvr::Handle<Tvr::JobManager> MakeManager(Tvr::JobManagerHooks hooks = {})
{
    if (hooks.hardwareThreads < 0)
    {
        hooks.hardwareThreads = 0; // four workers, whatever this machine has
    }
    return Tvr::Handle<Tvr::JobManager>(Tvr::ObjectTracker::CreateObject<Tvr::JobManager>(0, hooks));
}

// For states that nothing announces (a flag the manager raises): look again until it holds or time runs out.
template <class Predicate> bool Eventually(Predicate predicate)
{
    // The steady clock is not moved by changes to the system time, so the limit holds.
    const auto deadline = std::chrono::steady_clock::now() + kTimeout;
    while (!predicate())
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}

// Returns pool 3, creating whatever pools are missing up to it. Repeated calls add nothing.
int PoolThree()
{
    while (Tvr::ObjectTracker::GetInstance()->GetPoolCount() <= 3)
    {
        Tvr::ObjectTracker::GetInstance()->CreatePool();
    }
    return 3;
}
} // namespace

TEST(JobManager, WorkerCountIsHalfTheLogicalProcessorsButAtLeastFour)
{
    // Integer halves with a floor of 4: 9 / 2 = 4, 10 / 2 = 5, and 2 / 2 = 1 is raised to 4. A
    // machine that reports 0 processors gets 4 as well.
    const struct
    {
        int64_t hardware;
        uint32_t workers;
    } rows[] = {{2, 4}, {8, 4}, {9, 4}, {10, 5}, {16, 8}, {0, 4}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.hardware);
        EXPECT_EQ(Tvr::JobManager::ThreadCountFor(static_cast<uint32_t>(row.hardware)), row.workers);
        Tvr::JobManagerHooks hooks;
        hooks.hardwareThreads = row.hardware;
        // Released at the end of each row, so the managers do not pile up threads.
        Tvr::Handle<Tvr::JobManager> manager = MakeManager(hooks);
        EXPECT_TRUE(manager->IsRunning());
        EXPECT_EQ(manager->GetThreadCount(), row.workers);
    }

    // Made without hooks, so the count must follow from the processors of this machine.
    Tvr::Handle<Tvr::JobManager> system(Tvr::ObjectTracker::CreateObject<Tvr::JobManager>(0));
    EXPECT_TRUE(system->IsRunning());
    EXPECT_EQ(system->GetThreadCount(), Tvr::JobManager::ThreadCountFor(std::thread::hardware_concurrency()));
}

TEST(JobManager, WorkersRunEveryJobToTheEndOnOneThreadFromAnyProducer)
{
    Board board;
    Tvr::Handle<Tvr::JobManager> manager = MakeManager();
    constexpr int kProducers = 4;
    constexpr int kJobsEach = 50;
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
    {
        producers.emplace_back(
            [&, p]
            {
                for (int i = 0; i < kJobsEach; ++i)
                {
                    // Gives every job its own id from 0 to 199. Producer 2 with i = 7 makes job
                    // 107, which gets 1 + 107 % 5 = 3 items.
                    const int id = p * kJobsEach + i;
                    Tvr::Handle<TestJob> job = MakeJob(board, id, 1 + id % 5);
                    // A stale abort flag from earlier use must not cut the new run short.
                    job->SetAborted(id % 10 == 0);
                    manager->AddJob(AsJob(job));
                }
            });
    }
    for (std::thread& producer : producers)
    {
        producer.join();
    }
    // The test keeps no job handle: each job is destroyed when its worker lets go of it.
    ASSERT_TRUE(board.WaitUntil([&] { return board.finals.size() == kProducers * kJobsEach; }));

    std::lock_guard<std::mutex> lock(board.mutex);
    // Entries of different jobs are mixed in the board. Grouping them keeps the order within each
    // job, which the checks on item numbers rely on.
    std::map<int, std::vector<Board::Item>> byJob;
    for (const Board::Item& item : board.items)
    {
        byJob[item.job].push_back(item);
    }
    for (const auto& [id, final] : board.finals)
    {
        SCOPED_TRACE(id);
        EXPECT_EQ(final.processed, 1 + id % 5);
        // The manager has to lower the active flag before it lets go of its handle, since the
        // destructor reads the flag.
        EXPECT_FALSE(final.activeAtDestruction);
        const std::vector<Board::Item>& items = byJob[id];
        ASSERT_EQ(items.size(), static_cast<size_t>(1 + id % 5));
        for (size_t i = 0; i < items.size(); ++i)
        {
            EXPECT_EQ(items[i].item, static_cast<int>(i) + 1);
            EXPECT_EQ(items[i].thread, items[0].thread) << "a worker keeps its job until the job is done";
        }
        EXPECT_NE(items[0].thread, std::this_thread::get_id());
    }
}

TEST(JobManager, ExecuteBlockingRunsOnTheCallerAndSkipsAJobAlreadyDone)
{
    Board board;
    Tvr::Test::LogCapture log;
    Tvr::Handle<Tvr::JobManager> manager = MakeManager();

    // With 0 items the job is done from the start, so a loop that processed first and asked
    // afterwards would show 1 here.
    Tvr::Handle<TestJob> finished = MakeJob(board, 1, 0);
    manager->ExecuteBlocking(AsJob(finished));
    EXPECT_EQ(finished->processed.load(), 0);
    EXPECT_FALSE(finished->IsActive());

    Tvr::Handle<TestJob> three = MakeJob(board, 2, 3);
    // Done is true for an aborted job, so without a reset at the start none of the three items
    // would run.
    three->SetAborted(true);
    // Checked from inside the first item, the moment at which the flag must be up.
    three->onItem = [&] { EXPECT_TRUE(three->IsActive()); };
    manager->ExecuteBlocking(AsJob(three));
    EXPECT_EQ(three->processed.load(), 3);
    EXPECT_FALSE(three->IsActive());
    EXPECT_FALSE(three->IsAborted());
    // No lock is needed: these jobs ran on this thread, inside the calls above.
    for (const Board::Item& item : board.items)
    {
        EXPECT_EQ(item.thread, std::this_thread::get_id());
    }

    // A failing job is logged and ends; the caller carries on.
    Tvr::Handle<TestJob> failing = MakeJob(board, 3, 5);
    // Item 1 is counted and item 2 throws before it is, which leaves processed at 1.
    failing->throwAtItem = 2;
    manager->ExecuteBlocking(AsJob(failing));
    EXPECT_EQ(failing->processed.load(), 1);
    EXPECT_FALSE(failing->IsActive());
    EXPECT_TRUE(log.Contains("disk on fire"));

    manager->ExecuteBlocking(Tvr::Handle<Tvr::Job>());
    manager->AddJob(Tvr::Handle<Tvr::Job>());
    manager->RunOnMainThread(Tvr::Handle<Tvr::Job>());
    // An empty handle that had been let into the main-thread list would be met here.
    manager->Update();
    EXPECT_TRUE(log.Contains("empty job handle"));
}

TEST(JobManager, MainThreadJobsAdvanceOneItemPerUpdateInPostingOrder)
{
    Board board;
    Tvr::Handle<Tvr::JobManager> manager = MakeManager();
    Tvr::Handle<TestJob> longJob = MakeJob(board, 1, 3);
    Tvr::Handle<TestJob> shortJob = MakeJob(board, 2, 1);
    Tvr::Handle<TestJob> posted = MakeJob(board, 3, 1);
    // A job may post another main-thread job while it runs; that one starts at the next Update.
    shortJob->onItem = [&] { manager->RunOnMainThread(AsJob(posted)); };
    longJob->SetAborted(true);

    // Joining the poster before the first Update fixes the order of the two jobs and shows that
    // posting runs nothing by itself.
    std::thread poster(
        [&]
        {
            manager->RunOnMainThread(AsJob(longJob));
            manager->RunOnMainThread(AsJob(shortJob));
        });
    poster.join();
    EXPECT_FALSE(longJob->IsActive()) << "flags are set when Update takes the job";
    EXPECT_TRUE(board.Order().empty());

    manager->Update();
    // One item from each job in the list. The job posted during the second one has to wait,
    // although this Update was still running when it arrived.
    EXPECT_EQ(board.Order(), (std::vector<std::pair<int, int>>{{1, 1}, {2, 1}}));
    EXPECT_TRUE(longJob->IsActive());
    EXPECT_FALSE(longJob->IsAborted());
    EXPECT_FALSE(shortJob->IsActive());

    manager->Update();
    // The long job's second item comes first, then the first item of the newly posted job, which
    // joined at the end.
    EXPECT_EQ(board.Order(), (std::vector<std::pair<int, int>>{{1, 1}, {2, 1}, {1, 2}, {3, 1}}));
    EXPECT_TRUE(longJob->IsActive());

    manager->Update();
    EXPECT_EQ(longJob->processed.load(), 3);
    EXPECT_FALSE(longJob->IsActive());
    EXPECT_FALSE(posted->IsActive());

    // Nothing is left, so the total stays at 3 + 1 + 1 = 5 items.
    manager->Update();
    EXPECT_EQ(board.Order().size(), 5u);
    for (const Board::Item& item : board.items)
    {
        EXPECT_EQ(item.thread, std::this_thread::get_id());
    }
}

TEST(JobManager, AbortFlagsOnlyTheQueuedJobsOfThePoolWhichThenEndAfterOneItem)
{
    Board board;
    const int pool = PoolThree();
    const int otherPool = Tvr::ObjectTracker::GetInstance()->CreatePool();
    Tvr::Handle<Tvr::JobManager> manager = MakeManager();
    const int workers = static_cast<int>(manager->GetThreadCount());

    // Occupy every worker with a job of the same pool, held at its first item.
    board.gateOpen = false;
    std::vector<Tvr::Handle<TestJob>> held, queuedSamePool, queuedOtherPool;
    for (int i = 0; i < workers; ++i)
    {
        // Two items each: a wrongly aborted job would stop after the first, which the totals at
        // the end would show.
        held.push_back(MakeJob(board, 100 + i, 2, pool));
        held.back()->gated = true;
        manager->AddJob(AsJob(held.back()));
    }
    // A worker held at the gate cannot take another job, so whatever is added from here on stays
    // in the queue until the gate opens.
    ASSERT_TRUE(board.WaitUntil([&] { return board.started == workers; }));
    for (int i = 0; i < 3; ++i)
    {
        queuedSamePool.push_back(MakeJob(board, 200 + i, 5, pool));
        manager->AddJob(AsJob(queuedSamePool.back()));
        queuedOtherPool.push_back(MakeJob(board, 300 + i, 5, otherPool));
        manager->AddJob(AsJob(queuedOtherPool.back()));
    }
    Tvr::Handle<TestJob> mainThreadJob = MakeJob(board, 400, 1, pool);
    manager->RunOnMainThread(AsJob(mainThreadJob));
    // Finishes the main-thread job on this thread while all workers are held, so it is over before
    // the abort.
    manager->Update();

    manager->AbortAllJobsFromPool(pool);
    for (const auto& job : held)
    {
        EXPECT_FALSE(job->IsAborted()) << "a job already taken by a worker is not touched";
    }
    for (const auto& job : queuedSamePool)
    {
        EXPECT_TRUE(job->IsAborted());
    }
    for (const auto& job : queuedOtherPool)
    {
        EXPECT_FALSE(job->IsAborted());
    }

    board.OpenGate();
    // The test drops its own handles so that the jobs can be destroyed and report their final
    // state.
    held.clear();
    queuedSamePool.clear();
    queuedOtherPool.clear();
    mainThreadJob.Clear();
    // The 7 are three queued jobs from each pool and the main-thread job.
    ASSERT_TRUE(board.WaitUntil([&] { return board.finals.size() == static_cast<size_t>(workers) + 7; }));
    std::lock_guard<std::mutex> lock(board.mutex);
    for (const auto& [id, final] : board.finals)
    {
        SCOPED_TRACE(id);
        // Held jobs (100 and up) finish both items, aborted ones (200) end after 1, those of the
        // other pool (300) do all 5 and the main-thread job (400) its 1. The flag raised in the
        // queue must therefore still be up when a worker takes the job.
        const int expected = id < 200 ? 2 : id < 300 ? 1 : id < 400 ? 5 : 1;
        EXPECT_EQ(final.processed, expected) << "aborted jobs stay queued and end after one more item";
        EXPECT_FALSE(final.activeAtDestruction);
    }
}

TEST(JobManager, ShutdownFinishesOnlyCurrentItemsAndLeavesQueuedJobsUnprocessed)
{
    Board board;
    Tvr::Handle<Tvr::JobManager> manager = MakeManager();
    const int workers = static_cast<int>(manager->GetThreadCount());
    // Lets the test watch the stop flag without holding a reference, so the handle cleared below
    // is the last one.
    Tvr::JobManager* raw = manager.Get();

    // Closed before the first job is added, or a worker could pass the gate before the test is
    // ready.
    board.gateOpen = false;
    for (int i = 0; i < workers; ++i)
    {
        // With 100 items there is plenty left, so a worker that ignored the stop request would
        // show in the counts.
        Tvr::Handle<TestJob> job = MakeJob(board, i, 100);
        job->gated = true;
        manager->AddJob(AsJob(job));
    }
    ASSERT_TRUE(board.WaitUntil([&] { return board.started == workers; }));
    for (int i = 0; i < 5; ++i)
    {
        manager->AddJob(AsJob(MakeJob(board, 100 + i, 1)));
    }
    manager->RunOnMainThread(AsJob(MakeJob(board, 200, 1)));

    // The last reference goes on another thread; Shutdown runs there and waits for the workers.
    std::thread releaser([&] { manager.Clear(); });
    // The manager cannot be deleted before its workers end, and they are held at the gate.
    ASSERT_TRUE(Eventually([&] { return raw->IsStopRequested(); }));
    board.OpenGate();
    releaser.join();

    std::lock_guard<std::mutex> lock(board.mutex);
    // The 6 are the five queued jobs and the one for the main thread, none of which has started.
    EXPECT_EQ(board.finals.size(), static_cast<size_t>(workers) + 6) << "destruction releases every job";
    EXPECT_EQ(board.items.size(), static_cast<size_t>(workers));
    for (const auto& [id, final] : board.finals)
    {
        SCOPED_TRACE(id);
        EXPECT_EQ(final.processed, id < 100 ? 1 : 0);
    }
}

TEST(JobManager, AThrowingJobEndsAloneAndIsLogged)
{
    Board board;
    Tvr::Test::LogCapture log;
    Tvr::Handle<Tvr::JobManager> manager = MakeManager();
    // Twice as many failures as workers: were a failure to end its worker, the good jobs would starve.
    const int failing = 2 * static_cast<int>(manager->GetThreadCount());
    for (int i = 0; i < failing; ++i)
    {
        Tvr::Handle<TestJob> job = MakeJob(board, i, 3);
        // Fails at its first item, so processed stays at 0.
        job->throwAtItem = 1;
        manager->AddJob(AsJob(job));
    }
    for (int i = 0; i < failing; ++i)
    {
        manager->AddJob(AsJob(MakeJob(board, 100 + i, 3)));
    }
    // With four workers these are 8 failing and 8 good jobs, 16 in all.
    ASSERT_TRUE(board.WaitUntil([&] { return board.finals.size() == 2u * failing; }));
    {
        std::lock_guard<std::mutex> lock(board.mutex);
        for (const auto& [id, final] : board.finals)
        {
            SCOPED_TRACE(id);
            EXPECT_EQ(final.processed, id < 100 ? 0 : 3);
            EXPECT_FALSE(final.activeAtDestruction) << "a failed job must not look busy for ever";
        }
    }
    size_t reported = 0;
    for (const std::string& line : log.Messages())
    {
        // The comparison adds 1 for each message that contains the text, so the sum shows that
        // each failure is logged once and not repeated.
        reported += line.find("disk on fire") != std::string::npos;
    }
    EXPECT_EQ(reported, static_cast<size_t>(failing));

    // On the main thread the failing job leaves the list and the others go on.
    Tvr::Handle<TestJob> bad = MakeJob(board, 500, 2);
    bad->throwAtItem = 1;
    Tvr::Handle<TestJob> good = MakeJob(board, 501, 2);
    // Posted ahead of the good job, so the failure happens while the list still has a job to go
    // through.
    manager->RunOnMainThread(AsJob(bad));
    manager->RunOnMainThread(AsJob(good));
    manager->Update();
    EXPECT_FALSE(bad->IsActive());
    manager->Update();
    // The good job is finished after two updates; the third would reveal a failed job still in the
    // list.
    manager->Update();
    EXPECT_EQ(bad->processed.load(), 0);
    EXPECT_EQ(good->processed.load(), 2);
    EXPECT_EQ(board.Order().back(), std::make_pair(501, 2)) << "the failed job was not run again";
}

namespace
{
// Global because the hook is a plain function and can capture nothing.
std::atomic<int> gStartAttempts{0};

// The index starts at 0, so 2 is the third thread. The exception is the one std::thread throws
// when the system cannot start another thread.
void RefuseThirdThread(uint32_t index)
{
    ++gStartAttempts;
    if (index == 2)
    {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again), "no threads left");
    }
}
} // namespace

TEST(JobManager, AThreadThatCannotStartSendsTheQueueToTheMainThread)
{
    Board board;
    Tvr::Test::LogCapture log;
    // Reset so that the count is right when the test runs more than once in a process.
    gStartAttempts = 0;
    Tvr::JobManagerHooks hooks;
    hooks.beforeThreadStart = &RefuseThirdThread;
    Tvr::Handle<Tvr::JobManager> manager = MakeManager(hooks);
    EXPECT_FALSE(manager->IsRunning());
    // Two threads started and the third was refused. After that the manager does not try the
    // fourth.
    EXPECT_EQ(gStartAttempts.load(), 3);
    EXPECT_TRUE(log.Contains("could not start worker thread 3 of 4"));

    const int pool = PoolThree();
    Tvr::Handle<TestJob> twoItems = MakeJob(board, 1, 2);
    Tvr::Handle<TestJob> aborted = MakeJob(board, 2, 5, pool);
    Tvr::Handle<TestJob> later = MakeJob(board, 4, 1);
    // Queued from inside a running job: joins the queue behind the jobs still in it.
    twoItems->onItem = [&] { manager->AddJob(AsJob(later)); };
    manager->AddJob(AsJob(twoItems));
    // Added from another thread, which must not run it either. The join places it behind the first
    // job.
    std::thread producer([&] { manager->AddJob(AsJob(aborted)); });
    producer.join();
    Tvr::Handle<TestJob> mainThreadJob = MakeJob(board, 3, 1);
    manager->RunOnMainThread(AsJob(mainThreadJob));
    // The flag must reach jobs in the queue even though no worker serves it.
    manager->AbortAllJobsFromPool(pool);

    manager->Update();
    // The main-thread list goes first, then the queue, with one item per job. The aborted job ends
    // after its single item, and the job added during {1, 1} waits for the next Update.
    EXPECT_EQ(board.Order(), (std::vector<std::pair<int, int>>{{3, 1}, {1, 1}, {2, 1}}));
    EXPECT_FALSE(aborted->IsActive());
    EXPECT_FALSE(mainThreadJob->IsActive());
    manager->Update();
    // Job 1 does its second item ahead of job 4, which joined the queue behind it.
    EXPECT_EQ(board.Order(), (std::vector<std::pair<int, int>>{{3, 1}, {1, 1}, {2, 1}, {1, 2}, {4, 1}}));
    EXPECT_FALSE(twoItems->IsActive());
    EXPECT_FALSE(later->IsActive());
    for (const Board::Item& item : board.items)
    {
        EXPECT_EQ(item.thread, std::this_thread::get_id()) << "the workers that had started were stopped";
    }
}

TEST(JobManager, AJobThatLetsGoOfTheLastReferenceEndsTheManagerOnItsOwnWorker)
{
    // A job may hold its manager (through the engine instance) when everything else has let go of it.
    Board board;
    Tvr::Handle<Tvr::JobManager> manager = MakeManager();
    // A second reference, which stands in for the one a running job would hold.
    Tvr::Handle<Tvr::JobManager> heldByJob = manager;
    std::atomic<bool> released{false};
    Tvr::Handle<TestJob> job = MakeJob(board, 1, 2);
    job->gated = true;
    job->onItem = [&]
    {
        // Runs on the worker and drops the last reference, so the manager's Shutdown is carried
        // out by one of the threads it would normally wait for.
        heldByJob.Clear();
        released.store(true);
    };
    board.gateOpen = false;
    manager->AddJob(AsJob(job));
    // The job has to be under way before the test lets go; otherwise the manager could be shut
    // down before it has begun.
    ASSERT_TRUE(board.WaitUntil([&] { return board.started == 1; }));
    // From here on heldByJob alone keeps the manager alive.
    manager.Clear();
    board.OpenGate();

    // The worker shuts the manager down itself without waiting for itself, finishes the item in hand
    // and leaves; the rest of the job stays unprocessed, as with any shutdown.
    ASSERT_TRUE(Eventually([&] { return released.load() && job->processed.load() == 1; }));
    EXPECT_FALSE(heldByJob.Valid());

    // The let-go worker still holds the job and destroys it on its way out, writing to the board: the
    // board must outlive that, or the next test in this process finds its memory reused.
    job.Clear();
    ASSERT_TRUE(board.WaitUntil([&] { return board.finals.count(1) == 1; }));
}

// A host that sleeps while idle is woken when work may have left something to show: a worker finishing a
// job (not each of its items), a job queued for the main thread, and progress reported from any thread.
TEST(JobManager, FinishedJobsAndMainThreadWorkWakeTheMainThread)
{
    // Static so that the lambda below can reach it without a capture.
    static std::atomic<int> wakes{0};
    wakes = 0;
    Tvr::JobManager::SetMainThreadWake([] { ++wakes; });
    Board board;
    Tvr::Handle<Tvr::JobManager> manager = MakeManager();
    Tvr::Handle<TestJob> job = MakeJob(board, 1, 3);
    job->gated = true;
    board.gateOpen = false;
    manager->AddJob(AsJob(job));
    ASSERT_TRUE(board.WaitUntil([&] { return board.started == 1; }));
    // The job sits in its first item, so neither adding it nor starting it may have called the
    // hook.
    EXPECT_EQ(wakes, 0) << "a job under way wakes no one";
    board.OpenGate();
    // Three items bring one wake. A further wake for another item would spoil the exact counts
    // that follow.
    EXPECT_TRUE(Eventually([] { return wakes == 1; })) << "the finished job woke the main thread";
    // The wake comes when the job is queued, without any Update.
    manager->RunOnMainThread(AsJob(MakeJob(board, 2, 1)));
    EXPECT_EQ(wakes, 2);
    std::thread reporter([] { Tvr::JobManager::WakeMainThread(); });
    reporter.join();
    EXPECT_EQ(wakes, 3);
    // The hook belongs to the class and not to this manager, so leaving it set would let managers
    // of later tests call it.
    Tvr::JobManager::SetMainThreadWake(nullptr);
    // With no hook set the call does nothing.
    Tvr::JobManager::WakeMainThread();
    EXPECT_EQ(wakes, 3);
}
