#pragma once
// Workers that answer the messages posted to the event-stream transport, so that a tool call waiting for
// the editor thread keeps none of the HTTP layer's threads. Tasks start in queue order; destruction runs
// every task still queued, then joins the workers.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <queue>
#include <stdexcept>
#include <thread>
#include <type_traits>
#include <vector>

class McpTaskPool
{
public:
    // At least one worker, whatever is asked for.
    explicit McpTaskPool(unsigned threadCount);
    ~McpTaskPool();
    McpTaskPool(const McpTaskPool&) = delete;
    McpTaskPool& operator=(const McpTaskPool&) = delete;

    // The future gets the task's result or its exception. Throws std::runtime_error once the pool stops.
    template <typename Task> auto enqueue(Task task) -> std::future<std::invoke_result_t<Task>>
    {
        using Result = std::invoke_result_t<Task>;
        auto packaged = std::make_shared<std::packaged_task<Result()>>(std::move(task));
        std::future<Result> future = packaged->get_future();
        {
            std::lock_guard<std::mutex> lock(mMutex);
            if (mStop)
            {
                throw std::runtime_error("Thread pool stopped, cannot add task");
            }
            mQueue.emplace([packaged] { (*packaged)(); });
        }
        mWake.notify_one();
        return future;
    }

    size_t workerCount() const { return mWorkers.size(); }
    // Tasks queued that no worker has begun.
    size_t queuedCount()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mQueue.size();
    }

private:
    void runWorker();

    std::vector<std::thread> mWorkers;
    std::queue<std::function<void()>> mQueue;
    std::mutex mMutex;
    std::condition_variable mWake;
    std::atomic<bool> mStop{false};
};
