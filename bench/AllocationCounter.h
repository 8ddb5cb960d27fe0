#pragma once
// Counts the heap allocations of the calling thread: the benchmark program replaces the global
// operator new with one that counts before it allocates.

#include <cstdint>

namespace Tvr::Bench
{
// Allocations made by this thread so far.
uint64_t AllocationCount();
} // namespace Tvr::Bench
