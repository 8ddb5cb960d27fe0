#pragma once
// Short bursts of independent work spread over a few threads of their own, for the image work of one
// decode or one build step (compositing frames, coding frames) that would otherwise keep one core busy.

#include <cstddef>
#include <functional>

namespace Tvr
{
// Calls work(i) for every i in [0, count), on up to maxThreads threads including the caller's, and returns
// when all calls have returned. Indices are handed out in order; a thread that cannot be started leaves
// its share to the others.
void RunInParallel(size_t count, unsigned maxThreads, const std::function<void(size_t)>& work);
} // namespace Tvr
