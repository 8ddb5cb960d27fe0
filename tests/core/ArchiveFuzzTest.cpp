// Seeded mutations of valid archives, decoded from heap arrays of exactly their size: under ASan any
// read past a buffer fails the run. Deterministic: one fixed seed, the generator's raw output only.
#include "engine/core/Archive.h"
#include "engine/core/ObjectTracker.h"
#include "tests/support/ArchiveBytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<unsigned char>;

constexpr int kIterations = 100000;

using Tvr::Test::EncodeArchive;

// Three shapes to start from: one root with 3 bytes (56 bytes encoded), a mixed tree of 15
// entries, and a chain 12 levels deep. Mutate aims at offsets of this layout: a 16-byte header,
// then 32 bytes per record, then the data.
std::vector<Bytes> Seeds()
{
    std::vector<Bytes> seeds;
    {
        Tvr::Archive a;
        a.Add(Tvr::MakeTypeID("ABCD"), -1, "\x01\x02\x03", 3, true);
        seeds.push_back(EncodeArchive(a));
    }
    {
        Tvr::Archive a;
        const int root = a.Add(Tvr::MakeTypeID("DOCU"), -1, nullptr, 0, true);
        a.Add(Tvr::MakeTypeID("NAME"), root, "scene one", 10, true);
        a.AddFlag(Tvr::MakeTypeID("FLAG"), root, true);
        const int list = a.Add(Tvr::MakeTypeID("LIST"), root, nullptr, 0, true);
        for (int i = 0; i < 5; ++i)
        {
            const int item = a.AddValue<int64_t>(Tvr::MakeTypeID("ITEM"), list, i * 1000003);
            a.AddValue<float>(Tvr::MakeTypeID("XPOS"), item, i * 0.5f);
        }
        a.AddValue<double>(Tvr::MakeTypeID("TAIL"), -1, 1.0);
        seeds.push_back(EncodeArchive(a));
    }
    {
        Tvr::Archive a;
        int parent = -1;
        for (int i = 0; i < 12; ++i)
        {
            // Lengths 0, 3, 6 up to 33 leave each remainder modulo 8 at least once, so all padding
            // widths occur. The blob ends with this pass of the loop, hence the copying Add.
            const std::string blob(static_cast<size_t>(i * 3), static_cast<char>('a' + i));
            parent = a.Add(Tvr::MakeTypeID("NEST"), parent, blob.data(), blob.size(), true);
        }
        seeds.push_back(EncodeArchive(a));
    }
    return seeds;
}

// Little-endian, low bytes first. Bytes that would fall past the end are dropped, so callers may
// pass a position outside the buffer; with width 4 the value 1ull << 32 stores four zeros.
void Store(Bytes& bytes, size_t at, uint64_t value, size_t width)
{
    for (size_t i = 0; i < width && at + i < bytes.size(); ++i)
    {
        bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
    }
}

Bytes Mutate(const Bytes& seed, std::mt19937& rng)
{
    // Edges of the format and of the integer types: 7 and 8 around the padding unit, 31 and 32
    // around the record size, sign and range limits, and ~0ull - 7, which wraps to 0 when 8 is
    // added.
    static const uint64_t kInteresting[] = {0,          1,          7,          8,          31,         32,
                                            0x7F,       0xFF,       0xFFFF,     0x7FFFFFFF, 0x80000000, 0xFFFFFFFF,
                                            0xFFFFFFFE, 1ull << 32, 1ull << 63, ~0ull,      ~0ull - 7,  ~0ull - 31};
    Bytes bytes = seed;
    const int steps = 1 + static_cast<int>(rng() % 3);
    // Steps pile up on the same buffer. Once a truncation has emptied it the loop must stop, as
    // the modulo by bytes.size() would divide by zero.
    for (int s = 0; s < steps && !bytes.empty(); ++s)
    {
        const uint64_t value = kInteresting[rng() % std::size(kInteresting)];
        switch (rng() % 7)
        {
        case 0: // flip a bit anywhere
            bytes[rng() % bytes.size()] ^= static_cast<unsigned char>(1u << (rng() % 8));
            break;
        case 1: // a header field: version or count
            Store(bytes, 4 + 4 * (rng() % 2), value, 4);
            break;
        case 2: // a record's type, index or parent
        {
            // Sixteen slots, though the seeds hold 1, 15 and 12 records: higher slots hit the data
            // area or lie past the end, where Store writes nothing.
            const size_t record = 16 + 32 * (rng() % 16);
            Store(bytes, record + 4 * (rng() % 3), value, 4);
            break;
        }
        case 3: // a record's offset or size
        {
            const size_t record = 16 + 32 * (rng() % 16);
            Store(bytes, record + 16 + 8 * (rng() % 2), value, 8);
            break;
        }
        case 4: // small arithmetic on an offset or size, to land just past an edge
        {
            const size_t at = 16 + 32 * (rng() % 16) + 16 + 8 * (rng() % 2);
            // Unlike Store, the read below has no bound of its own, so all 8 bytes must exist.
            if (at + 8 <= bytes.size())
            {
                uint64_t old = 0;
                for (int i = 0; i < 8; ++i)
                {
                    old |= static_cast<uint64_t>(bytes[at + i]) << (8 * i);
                }
                // The shift runs from -8 to +8 and wraps as unsigned: an old 0 with a draw of 0
                // becomes 2^64 - 8.
                Store(bytes, at, old + (rng() % 17) - 8, 8);
            }
            break;
        }
        case 5: // truncate
            bytes.resize(rng() % (bytes.size() + 1));
            break;
        default: // extend with random bytes
            for (uint32_t n = rng() % 40; n > 0; --n)
            {
                bytes.push_back(static_cast<unsigned char>(rng()));
            }
            break;
        }
    }
    return bytes;
}

// Touches every byte each accessor claims to be readable, and checks the tree's invariants.
uint64_t Walk(const Tvr::Archive& archive, const unsigned char* buffer, size_t length)
{
    uint64_t checksum = 0;
    const int count = archive.GetEntryCount();
    for (int i = 0; i < count; ++i)
    {
        const auto* blob = static_cast<const unsigned char*>(archive.Get(i));
        const uint64_t size = archive.GetLength(i);
        // size <= length is tested before length - size, which would otherwise wrap. For 3 bytes
        // at position 48 of 56, 48 <= 53 holds.
        EXPECT_TRUE(blob >= buffer && size <= length && blob - buffer <= static_cast<ptrdiff_t>(length - size));
        for (uint64_t b = 0; b < size; ++b)
        {
            checksum += blob[b];
        }
        EXPECT_LT(archive.GetParent(i), i);
        for (int n = 0; n < archive.GetChildCount(i); ++n)
        {
            const int child = archive.GetChildID(i, n);
            EXPECT_GT(child, i);
            EXPECT_EQ(archive.GetParent(child), i);
        }
        std::string text;
        archive.ReadString(i, text);
        checksum += text.size();
        // A null result means no NUL lies within the entry, so strlen runs only on text that ends
        // inside it.
        const char* cString = archive.GetString(i);
        checksum += cString == nullptr ? 0 : std::strlen(cString);
        uint64_t number = 0;
        archive.ReadValue(i, number);
        checksum += number;
        bool flag = false;
        archive.ReadFlag(i, flag);
        checksum += flag ? 1 : 0;
    }
    return checksum;
}
} // namespace

TEST(ArchiveFuzz, MutatedArchivesDecodeSafelyAndAcceptedOnesRoundTrip)
{
    const std::vector<Bytes> seeds = Seeds();
    std::mt19937 rng(0x7A5E1);
    int accepted = 0;
    uint64_t checksum = 0;
    for (int iteration = 0; iteration < kIterations; ++iteration)
    {
        const Bytes bytes = Mutate(seeds[static_cast<size_t>(iteration) % seeds.size()], rng);
        unsigned char* heap = new unsigned char[bytes.size()];
        if (!bytes.empty())
        {
            std::memcpy(heap, bytes.data(), bytes.size());
        }
        Tvr::Archive archive;
        const bool ok = archive.DecodeBuffer(heap, bytes.size());
        // Walked before the result is looked at: a refused decode can leave the entries before the
        // bad record, and these must be readable too.
        checksum += Walk(archive, heap, bytes.size());
        if (!ok)
        {
            continue;
        }
        ++accepted;
        // What was accepted re-encodes into an archive that decodes to the same entries.
        const Bytes reencoded = EncodeArchive(archive);
        unsigned char* again = new unsigned char[reencoded.size()];
        std::memcpy(again, reencoded.data(), reencoded.size());
        Tvr::Archive copy;
        const bool reread = copy.DecodeBuffer(again, reencoded.size());
        // A count mutated to 0 or below is accepted with no entries and re-encodes to the bare
        // 16-byte header, which a decode refuses; both archives are then empty, so the comparison
        // still holds.
        EXPECT_TRUE(reread || reencoded.size() == 16) << "iteration " << iteration;
        ASSERT_EQ(copy.GetEntryCount(), archive.GetEntryCount()) << "iteration " << iteration;
        for (int i = 0; i < archive.GetEntryCount(); ++i)
        {
            ASSERT_EQ(copy.GetType(i), archive.GetType(i));
            ASSERT_EQ(copy.GetParent(i), archive.GetParent(i));
            ASSERT_EQ(copy.GetLength(i), archive.GetLength(i));
            ASSERT_EQ(0, std::memcmp(copy.Get(i), archive.Get(i), static_cast<size_t>(archive.GetLength(i))));
        }
        // 97 shares no factor with the three seeds, so the dump gets its turn on each of them;
        // DumpArchive wants a handle, hence the pooled archive with its own array.
        if (iteration % 97 == 0)
        {
            Tvr::Handle<Tvr::Archive> pooled(Tvr::ObjectTracker::CreateObject<Tvr::Archive>(0));
            unsigned char* third = new unsigned char[reencoded.size()];
            std::memcpy(third, reencoded.data(), reencoded.size());
            pooled->DecodeBuffer(third, reencoded.size());
            checksum += Tvr::DumpArchive(pooled)->GetStdString().size();
        }
    }
    // Both outcomes must be well represented, or the mutations exercise only one path.
    EXPECT_GT(accepted, kIterations / 20);
    // With 100000 iterations the accepted count must lie between 5001 and 94999.
    EXPECT_LT(accepted, kIterations - kIterations / 20);
    EXPECT_NE(checksum, 0u);
}
