#include "engine/core/ObjectIdentifier.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
// FNV-1 64 over 32-bit words, written out from the definition: byte-wise word assembly and a
// shift-and-add multiplication, so it shares no code path with the engine's.
uint64_t ReferenceHash(uint64_t hash, const std::vector<unsigned char>& bytes)
{
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4)
    {
        uint64_t word = 0;
        for (int b = 3; b >= 0; --b)
        {
            word = word * 256 + bytes[i + b];
        }
        hash ^= word;
        // 1099511628211 = 2^40 + 2^8 + 0xb3
        hash = (hash << 40) + (hash << 8) + hash * 0xb3;
    }
    return hash;
}

uint64_t gFakeNanoseconds = 0;
uint64_t FakeClock()
{
    return gFakeNanoseconds;
}

struct ClockReset
{
    ~ClockReset() { Tvr::SetPersistentIdentifierClock(nullptr); }
};
} // namespace

TEST(ObjectIdentifier, SpecialReferenceValuesTravelAsTheirComplement)
{
    struct Row
    {
        uint64_t reference;
        int64_t objectID;
    };
    // Reference -> object identifier.
    const Row forward[] = {{1, -2},    {2, -3},          {14, -15},     {15, -1},
                           {0, -1},    {1023, -1},       {1024, -1025}, {1151, -1152},
                           {1152, -1}, {1024 + 128, -1}, {~0ull, -1},   {(1ull << 32) | 5, -1}};
    for (const Row& row : forward)
    {
        EXPECT_EQ(row.objectID, Tvr::IndirectReferenceToObjectID(row.reference)) << row.reference;
    }
    // Object identifier -> reference.
    const Row backward[] = {{0, -1},    {1, -2},    {14, -15}, {0, -16}, {1024, -1025},  {1151, -1152},
                            {0, -1153}, {0, -1024}, {0, 0},    {0, 5},   {0, INT64_MIN}, {0, INT64_MAX}};
    for (const Row& row : backward)
    {
        EXPECT_EQ(row.reference, Tvr::ObjectIDToIndirectReference(row.objectID)) << row.objectID;
    }
    // Every special value survives the round trip, and no object identifier of a real object (>= 0) or
    // "no object" is taken for one.
    for (uint64_t value = 0; value < 2048; ++value)
    {
        const int64_t id = Tvr::IndirectReferenceToObjectID(value);
        if (Tvr::IsSpecialReferenceValue(value))
        {
            EXPECT_LT(id, -1);
            EXPECT_EQ(value, Tvr::ObjectIDToIndirectReference(id));
        }
        else
        {
            EXPECT_EQ(Tvr::kNoObjectID, id) << value;
        }
    }
}

TEST(ObjectIdentifier, AccumulateHashFoldsWholeLittleEndianWords)
{
    std::vector<unsigned char> bytes(37);
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        bytes[i] = static_cast<unsigned char>(i * 37 + 201);
    }
    for (int32_t size = 0; size <= static_cast<int32_t>(bytes.size()); ++size)
    {
        const std::vector<unsigned char> prefix(bytes.begin(), bytes.begin() + size);
        EXPECT_EQ(ReferenceHash(Tvr::kHashOffsetBasis, prefix),
                  Tvr::AccumulateHash(Tvr::kHashOffsetBasis, bytes.data(), size))
            << size;
    }
    EXPECT_EQ(14695981039346656037ull, Tvr::kHashOffsetBasis);

    // Three bytes change nothing; of seven only the first four count; data need not be aligned.
    EXPECT_EQ(12345u, Tvr::AccumulateHash(12345, bytes.data(), 3));
    EXPECT_EQ(Tvr::AccumulateHash(99, bytes.data(), 4), Tvr::AccumulateHash(99, bytes.data(), 7));
    EXPECT_EQ(ReferenceHash(5, {bytes.begin() + 1, bytes.begin() + 9}), Tvr::AccumulateHash(5, bytes.data() + 1, 8));

    // Object identifiers are folded as two words: low half first.
    const int64_t id = (int64_t(2) << 32) | 9;
    unsigned char raw[8];
    std::memcpy(raw, &id, 8);
    EXPECT_EQ(ReferenceHash(Tvr::kHashOffsetBasis, {raw, raw + 8}),
              Tvr::AccumulateHash(Tvr::kHashOffsetBasis, &id, sizeof(id)));

    EXPECT_EQ(7u, Tvr::AccumulateHash(7, nullptr, 16));
    EXPECT_EQ(7u, Tvr::AccumulateHash(7, bytes.data(), -8));
}

TEST(ObjectIdentifier, PersistentIdentifierIsTheClockAboveSixteenRandomBits)
{
    ClockReset reset;
    Tvr::SetPersistentIdentifierClock(FakeClock);

    gFakeNanoseconds = 0xABCD123456789ull;
    std::srand(42);
    const int first = std::rand() % 65536;
    const int second = std::rand() % 65536;
    std::srand(42);
    EXPECT_EQ((0xABCD123456789ull << 16) | static_cast<uint64_t>(first), Tvr::CreatePersistentIdentifier());
    // Same nanosecond: only the random bits differ.
    EXPECT_EQ((0xABCD123456789ull << 16) | static_cast<uint64_t>(second), Tvr::CreatePersistentIdentifier());

    // The clock's top 16 bits are lost.
    gFakeNanoseconds = 0xFFFF000000000001ull;
    EXPECT_EQ(1u, Tvr::CreatePersistentIdentifier() >> 16);

    // The real monotonic clock: identifiers made apart in time differ above the random bits.
    Tvr::SetPersistentIdentifierClock(nullptr);
    const uint64_t a = Tvr::CreatePersistentIdentifier();
    const uint64_t b = Tvr::CreatePersistentIdentifier();
    EXPECT_NE(a >> 16, 0u);
    EXPECT_NE(a, b);
}
