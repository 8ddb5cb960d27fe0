#include "mcp/McpTaskPool.h"

McpTaskPool::McpTaskPool(unsigned threadCount)
{
    const unsigned count = threadCount > 0 ? threadCount : 1;
    mWorkers.reserve(count);
    try
    {
        for (unsigned i = 0; i < count; ++i)
        {
            mWorkers.emplace_back([this] { runWorker(); });
        }
    }
    catch (...)
    {
        // The workers already started are stopped and joined before the thread error leaves.
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mStop = true;
        }
        mWake.notify_all();
        for (std::thread& worker : mWorkers)
        {
            worker.join();
        }
        throw;
    }
}

McpTaskPool::~McpTaskPool()
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStop = true;
    }
    mWake.notify_all();
    for (std::thread& worker : mWorkers)
    {
        worker.join();
    }
}

void McpTaskPool::runWorker()
{
    for (;;)
    {
        std::function<void()> task;
        {
            std::unique_lock<std::mutex> lock(mMutex);
            mWake.wait(lock, [this] { return mStop || !mQueue.empty(); });
            if (mStop && mQueue.empty())
            {
                return;
            }
            task = std::move(mQueue.front());
            mQueue.pop();
        }
        // A packaged task keeps its exception in its future: nothing leaves here.
        task();
    }
}
