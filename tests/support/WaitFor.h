#pragma once
// Waiting in a test for what another thread or a later frame brings (a worker's result, a connection, a file):
// the step (a frame, a pump of the jobs) runs until the condition holds or a deadline in wall time passes. A
// count of steps is no deadline: on a busy machine each step can take far longer, or far less, than thought.

#include <chrono>

namespace Tvr::Test
{
// True once the condition holds; false when it still does not at the deadline.
template <class Condition, class Step>
bool WaitFor(Condition condition, Step step, std::chrono::seconds limit = std::chrono::seconds(60))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() >= deadline)
        {
            return condition();
        }
        step();
    }
    return true;
}
} // namespace Tvr::Test
