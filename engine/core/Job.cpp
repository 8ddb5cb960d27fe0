/*
 * Returns a job's own fields to their defaults, dropping any earlier label.
 */
#include "engine/core/Job.h"

namespace Tvr
{
void Job::Init()
{
    mAborted.store(false, std::memory_order_release);
    mActive.store(false, std::memory_order_release);
    mUserValue = 0;
    mName = nullptr;
}
} // namespace Tvr
