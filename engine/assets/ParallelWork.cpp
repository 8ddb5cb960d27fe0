/*
 * Shares the indices out through one atomic counter that the calling thread and its helpers draw
 * from until it reaches count.
 */
#include "engine/assets/ParallelWork.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace Tvr
{
void RunInParallel(size_t count, unsigned maxThreads, const std::function<void(size_t)>& work)
{
    // The standard lets this be 0 when the number is not known.
    const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    const size_t threads = std::min<size_t>({count, std::max(1u, maxThreads), hardware});
    std::atomic<size_t> next{0};
    const auto loop = [&]()
    {
        for (size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1))
        {
            work(i);
        }
    };
    std::vector<std::thread> pool;
    for (size_t t = 1; t < threads; ++t)
    {
        try
        {
            pool.emplace_back(loop);
        }
        catch (const std::system_error&)
        {
            break;
        }
    }
    // The caller draws too, so the work gets done even if no helper could start.
    loop();
    for (std::thread& thread : pool)
    {
        thread.join();
    }
}
} // namespace Tvr
