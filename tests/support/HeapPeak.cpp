#include "tests/support/HeapPeak.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TVR_HEAP_HOOKS 1
// The sanitizer runtime's allocator interface; its header is not installed with the compiler here.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));
extern "C" size_t __sanitizer_get_allocated_size(const volatile void* pointer);
#endif

namespace Tvr::Test
{
namespace
{
std::atomic<bool> sCounting{false};
std::atomic<int64_t> sHeld{0};
std::atomic<int64_t> sPeak{0};

[[maybe_unused]] void CountAllocation(const volatile void*, size_t size)
{
    if (!sCounting.load(std::memory_order_relaxed))
    {
        return;
    }
    const int64_t held =
        sHeld.fetch_add(static_cast<int64_t>(size), std::memory_order_relaxed) + static_cast<int64_t>(size);
    int64_t peak = sPeak.load(std::memory_order_relaxed);
    while (held > peak && !sPeak.compare_exchange_weak(peak, held, std::memory_order_relaxed))
    {
    }
}

// A block allocated before the count began lowers the count when freed: the peak is then measured from
// below the start, which only ever understates it by what was freed.
[[maybe_unused]] void CountFree(const volatile void* pointer)
{
#ifdef TVR_HEAP_HOOKS
    if (sCounting.load(std::memory_order_relaxed) && pointer != nullptr)
    {
        sHeld.fetch_sub(static_cast<int64_t>(__sanitizer_get_allocated_size(pointer)), std::memory_order_relaxed);
    }
#else
    (void)pointer;
#endif
}
} // namespace

bool HeapPeak::Available()
{
#ifdef TVR_HEAP_HOOKS
    static const bool sInstalled = __sanitizer_install_malloc_and_free_hooks(&CountAllocation, &CountFree) != 0;
    return sInstalled;
#else
    return false;
#endif
}

HeapPeak::HeapPeak()
{
    Available();
    sHeld.store(0);
    sPeak.store(0);
    sCounting.store(true);
}

HeapPeak::~HeapPeak()
{
    sCounting.store(false);
}

size_t HeapPeak::Bytes() const
{
    return static_cast<size_t>(std::max<int64_t>(sPeak.load(), 0));
}
} // namespace Tvr::Test
