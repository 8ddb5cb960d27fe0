/*
 * Replaces the global operator new and delete, so that allocations made through them raise a
 * counter of the calling thread, which AllocationCount reads back. The throwing forms go through
 * Allocate or AllocateAligned, while the nothrow forms count and call malloc themselves. Memory
 * comes from malloc or aligned_alloc throughout, which is why each delete form can simply hand it
 * to free.
 */
#include "bench/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
// Per thread, so that counting costs no shared cache line between workers.
thread_local uint64_t tAllocations = 0;

void* Allocate(std::size_t size)
{
    ++tAllocations;
    // malloc may answer a request for zero bytes with null, which would pass for a failure below,
    // so one byte is asked for instead.
    void* memory = std::malloc(size != 0 ? size : 1);
    if (memory == nullptr)
    {
        throw std::bad_alloc();
    }
    return memory;
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment)
{
    ++tAllocations;
    const std::size_t align = static_cast<std::size_t>(alignment);
    // aligned_alloc expects a multiple of the alignment, so the size is rounded up: 100 bytes at
    // 64 become 163 / 64 * 64 = 128.
    void* memory = std::aligned_alloc(align, (size + align - 1) / align * align);
    if (memory == nullptr)
    {
        throw std::bad_alloc();
    }
    return memory;
}
} // namespace

namespace Tvr::Bench
{
uint64_t AllocationCount()
{
    return tAllocations;
}
} // namespace Tvr::Bench

void* operator new(std::size_t size)
{
    return Allocate(size);
}

void* operator new[](std::size_t size)
{
    return Allocate(size);
}

// Failure must come back as null here. Going through Allocate would let bad_alloc reach the
// noexcept boundary and end the program.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    ++tAllocations;
    return std::malloc(size != 0 ? size : 1);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    ++tAllocations;
    return std::malloc(size != 0 ? size : 1);
}

void* operator new(std::size_t size, std::align_val_t alignment)
{
    return AllocateAligned(size, alignment);
}

void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return AllocateAligned(size, alignment);
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::align_val_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::align_val_t) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t, std::align_val_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept
{
    std::free(memory);
}
