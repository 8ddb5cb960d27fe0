/*
 * Builds persistent identifiers from a replaceable clock plus random low bits, folds bytes into a
 * 64-bit hash, and maps special reference values to negative object identifiers and back by
 * bitwise complement. Both directions of that mapping rest on one range test, so they accept the
 * same values.
 */
#include "engine/core/ObjectIdentifier.h"

#include "engine/core/TimeManager.h"

#include <atomic>
#include <cstdlib>

namespace
{
std::atomic<Tvr::NanosecondClock> gPersistentIdentifierClock{nullptr};
}

namespace Tvr
{
uint64_t CreatePersistentIdentifier()
{
    // Loaded once, so the null test and the call use the same pointer even if another thread
    // replaces the clock in between.
    const NanosecondClock clock = gPersistentIdentifierClock.load(std::memory_order_acquire);
    const uint64_t nanoseconds = clock != nullptr ? clock() : TimeManager::Nanoseconds();
    return (nanoseconds << 16) | static_cast<uint64_t>(std::rand() % 65536);
}

void SetPersistentIdentifierClock(NanosecondClock clock)
{
    gPersistentIdentifierClock.store(clock, std::memory_order_release);
}

uint64_t AccumulateHash(uint64_t hash, const void* data, int32_t size)
{
    if (data == nullptr)
    {
        return hash;
    }
    const auto* bytes = static_cast<const unsigned char*>(data);
    // Comparing the remainder avoids the overflow that offset + 4 could reach near the largest
    // size.
    for (int32_t offset = 0; size - offset >= 4; offset += 4)
    {
        // Assembling the word from single bytes gives the same hash on any byte order and needs no
        // alignment.
        const uint32_t word = static_cast<uint32_t>(bytes[offset]) | static_cast<uint32_t>(bytes[offset + 1]) << 8 |
                              static_cast<uint32_t>(bytes[offset + 2]) << 16 |
                              static_cast<uint32_t>(bytes[offset + 3]) << 24;
        hash = (hash ^ word) * kHashPrime;
    }
    return hash;
}

bool IsSpecialReferenceValue(uint64_t value)
{
    // Clearing the low seven bits leaves 1024 for 1024 to 1151; 1152 stays 1152 and fails.
    return (value >= 1 && value <= 14) || (value & ~uint64_t(127)) == 1024;
}

bool IsSpecialObjectID(int64_t identifier)
{
    return identifier < -1 && IsSpecialReferenceValue(~static_cast<uint64_t>(identifier));
}

int64_t IndirectReferenceToObjectID(uint64_t value)
{
    return IsSpecialReferenceValue(value) ? static_cast<int64_t>(~value) : kNoObjectID;
}

uint64_t ObjectIDToIndirectReference(int64_t identifier)
{
    return IsSpecialObjectID(identifier) ? ~static_cast<uint64_t>(identifier) : 0;
}
} // namespace Tvr
