#pragma once
// The most heap memory a piece of code held at once: the bytes allocated and not yet freed, above what was
// held when the count began, at their highest. Counted through the sanitizer runtime's allocation hooks
// (every test build runs under ASan or TSan), on every thread, so that work spread over threads counts
// too. One count at a time.

#include <cstddef>

namespace Tvr::Test
{
class HeapPeak
{
public:
    // Whether this build can count; without a sanitizer runtime a test skips its check.
    static bool Available();

    // Counts from construction to destruction.
    HeapPeak();
    ~HeapPeak();
    HeapPeak(const HeapPeak&) = delete;
    HeapPeak& operator=(const HeapPeak&) = delete;

    // The highest count so far, in bytes.
    size_t Bytes() const;
};
} // namespace Tvr::Test
