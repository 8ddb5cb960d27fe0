/*
 * Pins down the archive format and its accessors by comparing encoded bytes with expectations
 * built by hand, then decoding them and reading the entries back. The usual path is to fill an
 * archive, pass it to EncodeArchive, compare with ByteWriter output, and hand the bytes to Decode,
 * which gives the reader an array of its own. Damaged input is made the same way, with wrong
 * fields written on purpose. Other tests cover lookups, bounded reads, ownership of blobs and the
 * text helpers. Each test builds its own archives, so no state passes between tests.
 */
#include "engine/core/Archive.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/StringObject.h"

#include "tests/support/ArchiveBytes.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<unsigned char>;

// The first letter ends up in the highest byte: kABCD is 0x41424344 and is stored as 44 43 42 41.
constexpr int kABCD = Tvr::MakeTypeID("ABCD");
constexpr int kWXYZ = Tvr::MakeTypeID("WXYZ");
constexpr int kDOCU = Tvr::MakeTypeID("DOCU");
constexpr int kNAME = Tvr::MakeTypeID("NAME");
constexpr int kFLAG = Tvr::MakeTypeID("FLAG");
constexpr int kLIST = Tvr::MakeTypeID("LIST");
constexpr int kITEM = Tvr::MakeTypeID("ITEM");

Tvr::Handle<Tvr::Archive> NewArchive()
{
    return Tvr::Handle<Tvr::Archive>(Tvr::ObjectTracker::CreateObject<Tvr::Archive>(0));
}

// Builds expected bytes field by field, little-endian, independently of the archive's own writer.
struct ByteWriter
{
    Bytes bytes;
    // Shifts, not a memory copy, so the output does not depend on the host's byte order. Returning
    // the writer lets calls chain in field order.
    ByteWriter& U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
        {
            bytes.push_back(static_cast<unsigned char>(v >> (8 * i)));
        }
        return *this;
    }
    ByteWriter& U64(uint64_t v)
    {
        for (int i = 0; i < 8; ++i)
        {
            bytes.push_back(static_cast<unsigned char>(v >> (8 * i)));
        }
        return *this;
    }
    ByteWriter& Raw(std::initializer_list<unsigned char> list)
    {
        bytes.insert(bytes.end(), list);
        return *this;
    }
    ByteWriter& Repeat(unsigned char b, size_t n)
    {
        bytes.insert(bytes.end(), n, b);
        return *this;
    }
    // 16 bytes: magic, version, count and a zero field. The count is not tied to the Record calls
    // that follow, so a test can announce more records than it writes.
    ByteWriter& Header(uint32_t count, uint32_t version = 1)
    {
        return Raw({'R', 'A', 'Z', 'Q'}).U32(version).U32(count).U32(0);
    }
    // 32 bytes: three 4-byte fields, 4 filler bytes so that the 8-byte fields start at 16, then
    // offset and size. The offset counts from the start of the data area, after the last record,
    // not from the start of the buffer. Nothing is checked, and a parent of -1 becomes FF FF FF
    // FF.
    ByteWriter& Record(int type, uint32_t index, int parent, uint64_t offset, uint64_t size)
    {
        return U32(static_cast<uint32_t>(type))
            .U32(index)
            .U32(static_cast<uint32_t>(parent))
            .Repeat(0xEF, 4)
            .U64(offset)
            .U64(size);
    }
};

using Tvr::Test::EncodeArchive;

// DecodeBuffer takes over a heap array of exactly the given size, so reads past it show under ASan.
bool Decode(Tvr::Archive& archive, const Bytes& bytes)
{
    unsigned char* heap = new unsigned char[bytes.size()];
    if (!bytes.empty())
    {
        std::memcpy(heap, bytes.data(), bytes.size());
    }
    return archive.DecodeBuffer(heap, bytes.size());
}

Bytes BlobOf(const Tvr::Archive& archive, int index)
{
    const auto* p = static_cast<const unsigned char*>(archive.Get(index));
    return p == nullptr ? Bytes() : Bytes(p, p + archive.GetLength(index));
}
} // namespace

TEST(Archive, EmptyArchiveEncodesToTheHeaderAloneWhichDoesNotDecode)
{
    auto archive = NewArchive();
    const Bytes expected = ByteWriter().Header(0).bytes;
    EXPECT_EQ(EncodeArchive(*archive), expected);

    auto reader = NewArchive();
    // The 16-byte header is one byte short of the minimum. The extra byte below belongs to no
    // entry; it only lifts the length to 17, and a count of 0 is then accepted.
    EXPECT_FALSE(Decode(*reader, expected)) << "at least 17 bytes are required";
    Bytes seventeen = expected;
    seventeen.push_back(0);
    EXPECT_TRUE(Decode(*reader, seventeen));
    EXPECT_EQ(reader->GetEntryCount(), 0);
}

TEST(Archive, SingleRootEncodesToTheDocumentedBytes)
{
    auto archive = NewArchive();
    const unsigned char blob[] = {1, 2, 3};
    EXPECT_EQ(archive->Add(kABCD, -1, blob, 3, true), 0);

    // Bytes 0 to 15 are the header, 16 to 47 the record, 48 to 55 the data: three blob bytes and
    // five of filler. Written out in full, this also checks the layout that ByteWriter assumes.
    const Bytes expected = {'R',  'A',  'Z',  'Q',  1,    0,    0, 0, 1, 0,    0,    0,    0,    0,
                            0,    0,    0x44, 0x43, 0x42, 0x41, 0, 0, 0, 0,    0xFF, 0xFF, 0xFF, 0xFF,
                            0xEF, 0xEF, 0xEF, 0xEF, 0,    0,    0, 0, 0, 0,    0,    0,    3,    0,
                            0,    0,    0,    0,    0,    0,    1, 2, 3, 0xEF, 0xEF, 0xEF, 0xEF, 0xEF};
    ASSERT_EQ(expected.size(), 56u);
    EXPECT_EQ(EncodeArchive(*archive), expected);

    auto reader = NewArchive();
    ASSERT_TRUE(Decode(*reader, expected));
    ASSERT_EQ(reader->GetEntryCount(), 1);
    EXPECT_EQ(reader->GetType(0), kABCD);
    EXPECT_EQ(reader->GetParent(0), -1);
    EXPECT_EQ(BlobOf(*reader, 0), Bytes({1, 2, 3}));
}

TEST(Archive, BlobsArePaddedToEightBytesAndEmptyBlobsTakeNoSpace)
{
    // Each padding is the distance to the next multiple of 8: 9 needs 7 to reach 16, while 0, 8
    // and 16 need none.
    const std::pair<size_t, size_t> paddings[] = {{0, 0}, {1, 7}, {7, 1}, {8, 0}, {9, 7}, {16, 0}, {17, 7}};
    for (auto [size, padding] : paddings)
    {
        EXPECT_EQ(Tvr::Archive::ComputePadding(size), padding) << size;
    }

    auto archive = NewArchive();
    const Bytes eight(8, 0x11), nine(9, 0x22);
    archive->Add(kABCD, -1, nullptr, 0, true);
    archive->Add(kABCD, -1, eight.data(), eight.size(), false);
    archive->Add(kABCD, -1, nine.data(), nine.size(), true);

    ByteWriter expected;
    // The empty first entry and the second both have offset 0, as an empty blob moves nothing on.
    // The 8 bytes need no padding, so the third starts at 8 and takes 16, giving 24. The sizes
    // stay unpadded: 9, not 16.
    expected.Header(3).Record(kABCD, 0, -1, 0, 0).Record(kABCD, 1, -1, 0, 8).Record(kABCD, 2, -1, 8, 9);
    expected.Repeat(0x11, 8).Repeat(0x22, 9).Repeat(0xEF, 7);
    const Bytes encoded = EncodeArchive(*archive);
    EXPECT_EQ(encoded.size(), 16u + 3 * 32 + 24) << "the data area is 24 bytes";
    EXPECT_EQ(encoded, expected.bytes);
}

TEST(Archive, TreeWithStringAndFlagEntriesEncodesByteExactly)
{
    auto archive = NewArchive();
    const int root = archive->Add(kDOCU, -1, nullptr, 0, true);
    EXPECT_EQ(Tvr::CopyStringToArchive(archive, kNAME, "Hi", root), 1);
    EXPECT_EQ(archive->AddFlag(kFLAG, root, true), 2);

    ByteWriter expected;
    // "Hi" is stored with its NUL, 3 bytes padded to 8, so the flag's single byte sits at offset
    // 8.
    expected.Header(3).Record(kDOCU, 0, -1, 0, 0).Record(kNAME, 1, 0, 0, 3).Record(kFLAG, 2, 0, 8, 1);
    expected.Raw({'H', 'i', 0}).Repeat(0xEF, 5).Raw({1}).Repeat(0xEF, 7);
    EXPECT_EQ(EncodeArchive(*archive), expected.bytes);

    auto reader = NewArchive();
    ASSERT_TRUE(Decode(*reader, expected.bytes));
    std::string name;
    bool flag = false;
    EXPECT_TRUE(reader->ReadFirstString(kNAME, name));
    EXPECT_EQ(name, "Hi");
    EXPECT_TRUE(reader->ReadFirstFlag(kFLAG, flag));
    EXPECT_TRUE(flag);
    EXPECT_EQ(reader->GetChildCount(0), 2);
    EXPECT_EQ(reader->FindChildIDByType(kFLAG, 0), 2);
}

TEST(Archive, RoundTripKeepsIndexesTypesParentsBytesAndChildOrderWithoutCopying)
{
    auto archive = NewArchive();
    // Children of one parent interleave with other entries, so child order is not plain index order.
    const int a = archive->AddValue<int32_t>(kABCD, -1, 7);
    // Indexes follow the calls: a is 0, b is 1, then 2 under a, 3 under b and 4 under a. So a has
    // the children 2 and 4 with b's child between them.
    const int b = archive->AddValue<double>(kWXYZ, -1, 2.5);
    const int a1 = archive->AddValue<uint64_t>(kITEM, a, 0x0102030405060708ull);
    const int b1 = Tvr::CopyStringToArchive(archive, kNAME, "child of b", b);
    const int a2 = archive->AddFlag(kFLAG, a, false);
    archive->Add(kITEM, a1, nullptr, 0, false);
    archive->AddValue<float>(kITEM, b1, -1.25f);
    archive->AddValue<int16_t>(kLIST, -1, 3);
    (void)a2;

    const Bytes encoded = EncodeArchive(*archive);
    auto reader = NewArchive();
    // Decode is not used here, as the array's address is needed to check where the blobs point.
    // The reader takes the array over, so there is no delete.
    unsigned char* heap = new unsigned char[encoded.size()];
    std::memcpy(heap, encoded.data(), encoded.size());
    ASSERT_TRUE(reader->DecodeBuffer(heap, encoded.size()));

    ASSERT_EQ(reader->GetEntryCount(), archive->GetEntryCount());
    for (int i = 0; i < archive->GetEntryCount(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(reader->GetType(i), archive->GetType(i));
        EXPECT_EQ(reader->GetParent(i), archive->GetParent(i));
        EXPECT_EQ(reader->GetLength(i), archive->GetLength(i));
        EXPECT_EQ(BlobOf(*reader, i), BlobOf(*archive, i));
        ASSERT_EQ(reader->GetChildCount(i), archive->GetChildCount(i));
        for (int n = 0; n < archive->GetChildCount(i); ++n)
        {
            EXPECT_EQ(reader->GetChildID(i, n), archive->GetChildID(i, n));
        }
        // Decoded blobs point into the held buffer, at multiples of 8 from its start.
        const auto* blob = static_cast<const unsigned char*>(reader->Get(i));
        // With 8 entries the data area starts at 16 + 32 * 8 = 272, itself a multiple of 8, so
        // padded offsets keep blobs aligned within the buffer.
        EXPECT_GE(blob, heap + 16 + 32 * archive->GetEntryCount());
        EXPECT_LE(blob, heap + encoded.size());
        EXPECT_EQ((blob - heap) % 8, 0);
    }
    ASSERT_EQ(reader->GetChildCount(-1), 3);
    EXPECT_EQ(reader->GetChildID(-1, 2), 7);
    EXPECT_EQ(EncodeArchive(*reader), encoded) << "re-encoding a decoded archive reproduces it";
}

TEST(Archive, VersionAndMagicRules)
{
    struct Row
    {
        const char* name;
        uint32_t version;
        bool magicOk;
        bool accepted;
    };
    // The version is compared as a signed number with upper limit 1: 0xFFFFFFFF counts as -1 and
    // passes, while 2 and 0x7FFFFFFF fail.
    const Row rows[] = {
        {"version 0", 0, true, true},
        {"version 1", 1, true, true},
        {"version 2", 2, true, false},
        {"version 0x7FFFFFFF", 0x7FFFFFFF, true, false},
        {"version read as signed: -1", 0xFFFFFFFF, true, true},
        {"wrong magic", 1, false, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        ByteWriter w;
        w.Header(1, row.version).Record(kABCD, 0, -1, 0, 1).Raw({9}).Repeat(0xEF, 7);
        if (!row.magicOk)
        {
            w.bytes[3] = 'R';
        }
        auto reader = NewArchive();
        EXPECT_EQ(Decode(*reader, w.bytes), row.accepted);
        EXPECT_EQ(reader->GetEntryCount(), row.accepted ? 1 : 0);
    }
}

TEST(Archive, DamagedBuffersAreRefusedWithoutReadingOutsideThem)
{
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    struct Row
    {
        const char* name;
        Bytes bytes;
        bool result;
        int entries; // the entries before the first bad record stay
    };
    const Bytes tail = ByteWriter().Raw({1, 2, 3, 4, 5, 6, 7, 8, 9}).Repeat(0xEF, 7).bytes;
    // Builds 96 bytes: header, two records and a 16-byte data area at position 80. The first
    // record is valid, taking data bytes 0 to 7; offset, size and parent shape the second. A
    // different count changes the header alone, never the number of records.
    auto two = [&](uint64_t offset, uint64_t size, int parent = -1, uint32_t count = 2)
    {
        ByteWriter w;
        w.Header(count).Record(kABCD, 0, -1, 0, 8).Record(kWXYZ, 1, parent, offset, size);
        w.bytes.insert(w.bytes.end(), tail.begin(), tail.end());
        return w.bytes;
    };
    Bytes truncatedRecord = two(8, 8);
    // Leaves 68 bytes, while two records would put the data area at 80.
    truncatedRecord.resize(16 + 32 + 20);
    Bytes shortHeader = ByteWriter().Header(1).bytes;

    // The data area has 16 bytes, so 8 + 9 = 17 is refused, and an empty blob may start at 16 but
    // not at 17. With kMax - 3, which is 2^64 - 4, adding 8 gives 4 after wrapping, so a check on
    // the plain sum would let it through. A count of 3 moves the data area to 112, beyond the 96
    // bytes, and fails before an entry is taken. A parent must have a lower index than its child,
    // so entry 1 may name 0 but not 1 or 5.
    const Row rows[] = {
        {"valid", two(8, 8), true, 2},
        {"second blob ends one byte past the end", two(8, 9), false, 1},
        {"second blob starts past the end", two(17, 0), false, 1},
        {"empty blob exactly at the end", two(16, 0), true, 2},
        {"offset near 2^64 would wrap", two(kMax - 3, 8), false, 1},
        {"size near 2^64 would wrap", two(8, kMax - 3), false, 1},
        {"offset and size both huge", two(kMax, kMax), false, 1},
        {"count far beyond the records", two(8, 8, -1, 0x7FFFFFFF), false, 0},
        {"count one more than the records", two(8, 8, -1, 3), false, 0},
        {"record cut short: the data area lies past the end", truncatedRecord, false, 0},
        {"header of 16 bytes", shortHeader, false, 0},
        {"negative count", ByteWriter().Header(0xFFFFFFFF).Repeat(0, 8).bytes, true, 0},
        {"parent names the entry itself", two(8, 8, 1), false, 1},
        {"parent names a later entry", two(8, 8, 5), false, 1},
        {"parent far out of range", two(8, 8, 0x7FFFFFFF), false, 1},
        {"child of the first entry", two(8, 8, 0), true, 2},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Tvr::Test::LogCapture log;
        auto reader = NewArchive();
        EXPECT_EQ(Decode(*reader, row.bytes), row.result);
        EXPECT_EQ(reader->GetEntryCount(), row.entries);
        EXPECT_TRUE(log.Messages().empty()) << "decoding never logs";
        for (int i = 0; i < reader->GetEntryCount(); ++i)
        {
            // Every blob the reader reports lies inside the buffer: touch each byte (ASan checks).
            unsigned sum = 0;
            for (unsigned char c : BlobOf(*reader, i))
            {
                sum += c;
            }
            EXPECT_GE(sum, 0u);
        }
    }
}

TEST(Archive, NullBufferIsRefused)
{
    auto reader = NewArchive();
    EXPECT_FALSE(reader->DecodeBuffer(nullptr, 100));
    EXPECT_EQ(reader->GetEntryCount(), 0);
}

TEST(Archive, RootsKeepTheirRecordedNegativeParent)
{
    // Only -1 is looked up by readers; a root stored with another negative parent stays what it was.
    ByteWriter w;
    // The closing byte belongs to no entry, so re-encoding drops it; it is taken off the expected
    // bytes further down.
    w.Header(2).Record(kABCD, 0, -5, 0, 0).Record(kABCD, 1, -1, 0, 0).Raw({0});
    auto reader = NewArchive();
    ASSERT_TRUE(Decode(*reader, w.bytes));
    EXPECT_EQ(reader->GetChildCount(-1), 2);
    // Both entries count as roots, but the search by type compares the recorded parent: -1 skips
    // entry 0, which holds -5, and finds entry 1.
    EXPECT_EQ(reader->FindChildIDByType(kABCD, -1), 1);
    EXPECT_EQ(reader->FindChildIDByType(kABCD, -5), 0);
    Bytes reencoded = EncodeArchive(*reader);
    w.bytes.pop_back();
    EXPECT_EQ(reencoded, w.bytes);
}

TEST(Archive, QueriesByTypeAndByChildAnswerNullZeroOrMinusOneOutOfRange)
{
    auto archive = NewArchive();
    // The tree is 0 (ABCD), its child 1 (WXYZ), that one's child 2 (ABCD), and a second root 3
    // (WXYZ). Index 4 is thus the first out of range.
    const int root = archive->AddValue<int32_t>(kABCD, -1, 1);
    const int child = archive->AddValue<int32_t>(kWXYZ, root, 2);
    archive->AddValue<int32_t>(kABCD, child, 3);
    const int secondRoot = archive->AddValue<int32_t>(kWXYZ, -1, 4);

    EXPECT_EQ(archive->GetCount(kABCD), 2);
    EXPECT_EQ(archive->GetCount(kNAME), 0);
    // The second argument is a position among the entries of that type, from 0: the ABCD entries
    // are 0 and 2, so position 1 gives index 2.
    EXPECT_EQ(archive->FindEntryIndex(kABCD, 1), 2);
    EXPECT_EQ(archive->GetID(kWXYZ, 1), secondRoot);
    EXPECT_EQ(archive->FindEntryIndex(kABCD, 2), -1);
    EXPECT_EQ(archive->FindEntryIndex(kABCD, -1), -1);
    EXPECT_EQ(archive->GetAtIndex(kABCD, 1), archive->Get(2));
    EXPECT_EQ(archive->GetAtIndex(kNAME, 0), nullptr);

    for (int bad : {-1, -100, 4, 1000})
    {
        SCOPED_TRACE(bad);
        EXPECT_EQ(archive->Get(bad), nullptr);
        EXPECT_EQ(archive->GetByID(bad), nullptr);
        EXPECT_EQ(archive->GetLength(bad), 0u);
    }
    // As a parent, -1 stands for the roots; as an entry index, just above, it is out of range and
    // gives null or 0.
    EXPECT_EQ(archive->GetChildCount(-1), 2);
    EXPECT_EQ(archive->GetChildID(-1, 1), secondRoot);
    EXPECT_EQ(archive->GetChildID(-1, 2), -1) << "one past the roots";
    EXPECT_EQ(archive->GetChildType(-1, 2), -1);
    EXPECT_EQ(archive->GetChildType(root, 0), kWXYZ);
    EXPECT_EQ(archive->GetChildID(root, -1), -1);
    EXPECT_EQ(archive->GetChildCount(1000), 0);
    EXPECT_EQ(archive->GetChildID(1000, 0), -1);
    EXPECT_EQ(archive->FindChildIDByType(kABCD, -1), root);
    EXPECT_EQ(archive->FindChildIDByType(kWXYZ, -1), secondRoot);
    EXPECT_EQ(archive->FindChildIDByType(kABCD, root), -1);
    EXPECT_EQ(archive->FindChildIDByType(kABCD, child), 2);
    EXPECT_EQ(archive->FindChildIDByType(kABCD, 1000), -1);
}

TEST(Archive, SingleValuesComeFromTheFirstEntryAnywhereAndListsFromTheFirstParent)
{
    auto archive = NewArchive();
    // A NAME nested inside the first list comes before the root NAME in index order.
    const int firstList = archive->Add(kLIST, -1, nullptr, 0, true);
    archive->AddValue<int32_t>(kITEM, firstList, 10);
    Tvr::CopyStringToArchive(archive, kNAME, "nested", firstList);
    archive->AddValue<int32_t>(kITEM, firstList, 11);
    Tvr::CopyStringToArchive(archive, kNAME, "root", -1);
    const int secondList = archive->Add(kLIST, -1, nullptr, 0, true);
    archive->AddValue<int32_t>(kITEM, secondList, 20);

    auto reader = NewArchive();
    ASSERT_TRUE(Decode(*reader, EncodeArchive(*archive)));
    std::string name;
    EXPECT_TRUE(reader->ReadFirstString(kNAME, name));
    EXPECT_EQ(name, "nested");

    const int list = reader->FindEntryIndex(kLIST, 0);
    std::vector<int32_t> items;
    for (int n = 0; n < reader->GetChildCount(list); ++n)
    {
        int32_t value = 0;
        // A NAME sits between the two items of this list, so the children are filtered by type.
        // GetChildID turns the position n into the entry index that ReadValue takes.
        if (reader->GetChildType(list, n) == kITEM && reader->ReadValue(reader->GetChildID(list, n), value))
        {
            items.push_back(value);
        }
    }
    EXPECT_EQ(items, (std::vector<int32_t>{10, 11}));
    EXPECT_EQ(reader->GetCount(kITEM), 3) << "the count by type sees every list";
}

TEST(Archive, BoundedReadersTreatShortPayloadsAsAbsentAndLeaveTheDefault)
{
    auto archive = NewArchive();
    const unsigned char three[] = {1, 2, 3};
    const unsigned char noNul[] = {'a', 'b', 'c'};
    const unsigned char withNul[] = {'x', 'y', 0, 'z'};
    const int e3 = archive->Add(kABCD, -1, three, 3, true);
    const int e0 = archive->Add(kABCD, -1, nullptr, 0, true);
    const int eInt = archive->AddValue<int32_t>(kABCD, -1, -123456);
    const int eU64 = archive->AddValue<uint64_t>(kABCD, -1, 0xFEDCBA9876543210ull);
    const int eFloat = archive->AddValue<float>(kABCD, -1, 3.5f);
    const int eTwo = archive->Add(kABCD, -1, &three[1], 1, true); // the byte 2
    const int eNoNul = archive->Add(kABCD, -1, noNul, 3, true);
    const int eNul = archive->Add(kABCD, -1, withNul, 4, true);

    int32_t i = 99;
    EXPECT_FALSE(archive->ReadValue(e3, i)) << "3 bytes are not an int";
    EXPECT_FALSE(archive->ReadValue(e0, i));
    EXPECT_FALSE(archive->ReadValue(-1, i));
    EXPECT_FALSE(archive->ReadValue(1000, i));
    EXPECT_EQ(i, 99);
    EXPECT_TRUE(archive->ReadValue(eInt, i));
    EXPECT_EQ(i, -123456);

    uint64_t u = 5;
    EXPECT_FALSE(archive->ReadValue(eInt, u)) << "a 4-byte entry holds no u64";
    EXPECT_EQ(u, 5u);
    EXPECT_TRUE(archive->ReadValue(eU64, u));
    EXPECT_EQ(u, 0xFEDCBA9876543210ull);
    uint32_t high = 0;
    // The third argument is a byte offset into the entry. Bytes 4 to 7 of the little-endian value
    // are its upper half, FEDCBA98; offset 5 would need 9 bytes of 8, and the largest offset must
    // not pass by wrapping to 3.
    EXPECT_TRUE(archive->ReadValue(eU64, high, 4));
    EXPECT_EQ(high, 0xFEDCBA98u);
    EXPECT_FALSE(archive->ReadValue(eU64, high, 5));
    EXPECT_FALSE(archive->ReadValue(eU64, high, std::numeric_limits<uint64_t>::max()));
    // Zero bytes at offset 8 end exactly at the entry's end and are allowed; offset 9 is past it
    // even for a length of 0.
    EXPECT_EQ(archive->BoundedPointer(eU64, 8, 0), static_cast<const unsigned char*>(archive->Get(eU64)) + 8);
    EXPECT_EQ(archive->BoundedPointer(eU64, 9, 0), nullptr);

    float f = 0;
    EXPECT_TRUE(archive->ReadValue(eFloat, f));
    EXPECT_EQ(f, 3.5f);

    bool flag = false;
    EXPECT_FALSE(archive->ReadFlag(e0, flag)) << "an empty entry is no flag";
    EXPECT_TRUE(archive->ReadFlag(eTwo, flag));
    EXPECT_TRUE(flag) << "any byte but 0 is true";

    std::string text = "default";
    EXPECT_FALSE(archive->ReadString(e0, text));
    EXPECT_EQ(text, "default");
    EXPECT_TRUE(archive->ReadString(eNoNul, text));
    EXPECT_EQ(text, "abc") << "a string without NUL is bounded by its entry";
    EXPECT_TRUE(archive->ReadString(eNul, text));
    EXPECT_EQ(text, "xy");
    // GetString hands out a pointer without a length, so it gives null when the entry has no NUL;
    // ReadString copies, and can stop at the entry's end instead.
    EXPECT_EQ(archive->GetString(eNoNul), nullptr);
    EXPECT_STREQ(archive->GetString(eNul), "xy");

    auto target = Tvr::StringObject::CreateFromCString("old", 0);
    EXPECT_TRUE(archive->ReadString(eNul, target));
    EXPECT_STREQ(target->CString(), "xy");
    EXPECT_FALSE(archive->ReadString(e0, target));
    EXPECT_STREQ(target->CString(), "xy");

    int32_t absent = 42;
    EXPECT_FALSE(archive->ReadFirstValue(kNAME, absent));
    EXPECT_EQ(absent, 42);
}

TEST(Archive, AddBorrowsOrCopiesAndRefusesAMissingParent)
{
    auto archive = NewArchive();
    unsigned char borrowed[4] = {1, 1, 1, 1};
    unsigned char copied[4] = {2, 2, 2, 2};
    EXPECT_EQ(archive->Add(kABCD, -1, borrowed, 4, false), 0);
    EXPECT_EQ(archive->Add(kABCD, 0, copied, 4, true), 1);
    borrowed[0] = 9;
    copied[0] = 9;
    EXPECT_EQ(BlobOf(*archive, 0)[0], 9) << "without copy the archive keeps the caller's pointer";
    EXPECT_EQ(BlobOf(*archive, 1)[0], 2);

    Tvr::Test::LogCapture log;
    // Two entries exist, so 2 is the index this entry itself would get; a parent needs a lower
    // one.
    EXPECT_EQ(archive->Add(kABCD, 2, copied, 4, true), -1) << "a parent must exist first";
    EXPECT_EQ(archive->Add(kABCD, 100, copied, 4, true), -1);
    // A size of 4 without data is refused, while null with size 0 is a normal empty entry.
    EXPECT_EQ(archive->Add(kABCD, -1, nullptr, 4, true), -1);
    EXPECT_EQ(archive->GetEntryCount(), 2);
    EXPECT_FALSE(log.Messages().empty());
    EXPECT_EQ(EncodeArchive(*archive).size(), 16u + 2 * 32 + 16) << "refused entries add nothing to the totals";
}

// A copied blob below the size that gets its own allocation but above the next chunk's doubled size (a
// second chunk of 8 KiB after the first of 4 KiB) used to be written past the end of that chunk.
TEST(Archive, CopiedBlobLargerThanTheNextChunkKeepsItsBytes)
{
    for (const size_t size : {size_t{9000}, size_t{12000}, size_t{16383}})
    {
        auto archive = NewArchive();
        const unsigned char small[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        // Puts the first chunk in use, so the big blob has to go into a later one.
        ASSERT_EQ(archive->Add(kABCD, -1, small, sizeof(small), true), 0);
        Bytes big(size);
        for (size_t i = 0; i < big.size(); ++i)
        {
            big[i] = static_cast<unsigned char>(i * 7 + 3);
        }
        ASSERT_EQ(archive->Add(kABCD, 0, big.data(), big.size(), true), 1);
        ASSERT_EQ(archive->Add(kABCD, 0, small, sizeof(small), true), 2) << size;
        EXPECT_TRUE(BlobOf(*archive, 1) == big) << size;
        EXPECT_EQ(BlobOf(*archive, 2), Bytes(std::begin(small), std::end(small))) << size;
    }
}

TEST(Archive, DecodingIntoAFilledArchiveReplacesItsEntries)
{
    // Entries of the first buffer would dangle once it is freed, and totals reset beside old entries
    // would make encoding write past its buffer: a new decode starts from an empty archive.
    auto source = NewArchive();
    source->AddValue<uint64_t>(kWXYZ, -1, 77);
    const Bytes small = EncodeArchive(*source);

    auto archive = NewArchive();
    const Bytes big(1000, 0x55);
    archive->Add(kABCD, -1, big.data(), big.size(), true);
    // One copied and one borrowed entry, so the first decode has to replace both kinds; the second
    // replaces entries that point into a held buffer.
    archive->Add(kABCD, 0, big.data(), big.size(), false);
    Bytes first = EncodeArchive(*archive);
    ASSERT_TRUE(Decode(*archive, first));
    ASSERT_TRUE(Decode(*archive, small));

    EXPECT_EQ(archive->GetEntryCount(), 1);
    EXPECT_EQ(archive->GetChildCount(-1), 1);
    EXPECT_EQ(EncodeArchive(*archive), small);
    // Twenty zero bytes fail on the magic, yet the old entry is gone: a refused decode leaves the
    // archive empty, not as it was.
    EXPECT_FALSE(Decode(*archive, Bytes(20, 0)));
    EXPECT_EQ(archive->GetEntryCount(), 0);
    EXPECT_EQ(EncodeArchive(*archive).size(), 16u);
}

TEST(Archive, CopyStringToArchiveStoresTextAndNulButNoEmptyCharacterText)
{
    auto archive = NewArchive();
    EXPECT_EQ(Tvr::CopyStringToArchive(archive, kNAME, "", -1), -1);
    EXPECT_EQ(Tvr::CopyStringToArchive(archive, kNAME, static_cast<const char*>(nullptr), -1), -1);
    EXPECT_EQ(archive->GetEntryCount(), 0);

    auto empty = Tvr::StringObject::CreateFromCString("", 0);
    // Unlike empty character text, an empty string object is stored, as a lone NUL byte, so a
    // reader can tell it from a missing entry.
    const int e = Tvr::CopyStringToArchive(archive, kNAME, empty, -1);
    ASSERT_EQ(e, 0);
    EXPECT_EQ(BlobOf(*archive, e), Bytes({0}));

    auto text = Tvr::StringObject::CreateFromCString("abc", 0);
    const int t = Tvr::CopyStringToArchive(archive, kNAME, text, e);
    EXPECT_EQ(BlobOf(*archive, t), Bytes({'a', 'b', 'c', 0}));
    text->Set("changed");
    EXPECT_STREQ(archive->GetString(t), "abc") << "the text is copied";
    EXPECT_EQ(BlobOf(*archive, Tvr::CopyStringToArchive(archive, kNAME, "hi", -1)), Bytes({'h', 'i', 0}));

    EXPECT_EQ(Tvr::CopyStringToArchive(archive, kNAME, Tvr::Handle<Tvr::StringObject>(), -1), -1);
    EXPECT_EQ(Tvr::CopyStringToArchive(Tvr::Handle<Tvr::Archive>(), kNAME, text, -1), -1);
    EXPECT_EQ(Tvr::CopyStringToArchive(Tvr::Handle<Tvr::Archive>(), kNAME, "x", -1), -1);
}

TEST(Archive, DumpOutlinesTheTreeWithDashesPerDepth)
{
    auto archive = NewArchive();
    const int root = archive->Add(kABCD, -1, "12345", 5, true);
    const int child = archive->Add(kWXYZ, root, nullptr, 0, true);
    archive->AddValue<int32_t>(kITEM, child, 1);
    archive->AddFlag(kFLAG, -1, true);

    auto outline = Tvr::DumpArchive(archive);
    ASSERT_TRUE(outline.Valid());
    EXPECT_EQ(outline->GetPool(), archive->GetPool());
    // Each line holds type, index and size. Roots have no dash and each level adds one.
    EXPECT_EQ(outline->GetStdString(), "ABCD (0, size: 5)\n"
                                       "- WXYZ (1, size: 0)\n"
                                       "-- ITEM (2, size: 4)\n"
                                       "FLAG (3, size: 1)\n");

    auto out = Tvr::StringObject::CreateFromCString("> ", 0);
    // VisitNode writes the nodes below the given one, not that node itself: root is missing from
    // the output. The depth is the number of dashes for the direct children, so 2 gives two for
    // WXYZ and three for ITEM.
    Tvr::VisitNode(archive, root, 2, out);
    EXPECT_EQ(out->GetStdString(), "> -- WXYZ (1, size: 0)\n--- ITEM (2, size: 4)\n") << "VisitNode appends";
    EXPECT_FALSE(Tvr::DumpArchive(Tvr::Handle<Tvr::Archive>()).Valid());
}

TEST(Archive, ShutdownFreesOwnedBlobsAndTheHeldBuffer)
{
    // Run under ASan's leak checker: nothing of either archive may remain.
    Bytes encoded;
    {
        auto archive = NewArchive();
        archive->Add(kABCD, -1, "owned", 5, true);
        encoded = EncodeArchive(*archive);
    }
    {
        auto reader = NewArchive();
        ASSERT_TRUE(Decode(*reader, encoded));
        EXPECT_EQ(BlobOf(*reader, 0), Bytes({'o', 'w', 'n', 'e', 'd'}));
    }
    Tvr::Archive loose; // never in a pool: its destructor still frees what it owns
    loose.Add(kABCD, -1, "x", 1, true);
    // The decode replaces an entry whose blob was copied, so both that storage and the new buffer
    // are the archive's to free.
    EXPECT_TRUE(Decode(loose, encoded));
}

// Copied blobs are kept together and written out in stretches: the bytes must still come out entry by
// entry, whatever is mixed in between (borrowed bytes, large copies, blobs that start a new stretch of
// storage), and again after a decode.
TEST(Archive, MixedCopiedBorrowedAndLargeBlobsEncodeEntryByEntry)
{
    // Sizes on both sides of 8, 4096 and 16384, plus 0 and one far larger.
    const size_t sizes[] = {0, 1, 7, 8, 9, 136, 4095, 4096, 4097, 16383, 16384, 70000};
    Bytes pattern(70000);
    for (size_t i = 0; i < pattern.size(); ++i)
    {
        pattern[i] = static_cast<unsigned char>(i * 37 + 11);
    }

    auto archive = NewArchive();
    // Records and data grow side by side but are stored one after the other, so they are gathered
    // apart and joined once the count is known.
    ByteWriter records;
    ByteWriter data;
    uint32_t index = 0;
    uint64_t offset = 0;
    auto add = [&](size_t size, size_t start, bool copy)
    {
        // A failed ASSERT leaves just this lambda, not the test, so a mismatch can be followed by
        // others.
        ASSERT_EQ(archive->Add(kITEM, -1, pattern.data() + start, size, copy), static_cast<int>(index));
        records.Record(kITEM, index++, -1, offset, size);
        data.bytes.insert(data.bytes.end(), pattern.begin() + static_cast<long>(start),
                          pattern.begin() + static_cast<long>(start + size));
        data.Repeat(0xEF, Tvr::Archive::ComputePadding(size));
        offset += size + Tvr::Archive::ComputePadding(size);
    };
    // Three rounds so that the copied blobs run over several stretches of storage.
    for (int round = 0; round < 3; ++round)
    {
        for (size_t i = 0; i < std::size(sizes); ++i)
        {
            const size_t size = sizes[i];
            // Keeps the slice inside the pattern: for 70000 bytes the modulus is 1 and start is 0.
            // Otherwise the start moves on by one each round.
            const size_t start = (i * 13 + round) % (pattern.size() - size + 1);
            add(size, start, true);
            if (i % 3 == 0)
            {
                // Borrowed bytes between copies; for a copy just made, the very bytes it holds.
                add(size, start, false);
            }
        }
    }
    ByteWriter expected;
    // Twelve copies and four borrowed entries per round, at i of 0, 3, 6 and 9, make 48 entries.
    expected.Header(index);
    expected.bytes.insert(expected.bytes.end(), records.bytes.begin(), records.bytes.end());
    expected.bytes.insert(expected.bytes.end(), data.bytes.begin(), data.bytes.end());
    const Bytes encoded = EncodeArchive(*archive);
    ASSERT_EQ(encoded.size(), expected.bytes.size());
    EXPECT_TRUE(encoded == expected.bytes);

    // Entries copied after a decode sit beside the borrowed ones of the decoded buffer.
    auto decoded = NewArchive();
    ASSERT_TRUE(Decode(*decoded, encoded));
    const Bytes tail = {1, 2, 3};
    ASSERT_GE(decoded->Add(kNAME, 0, tail.data(), tail.size(), true), 0);
    const Bytes again = EncodeArchive(*decoded);
    // The new entry adds a 32-byte record and 3 bytes padded to 8. Offsets count from the data
    // area, so the records before it stay the same though the data moves by 32.
    ASSERT_EQ(again.size(), encoded.size() + 32 + 8);
    // index still holds the entry count before this Add, which is the new entry's index.
    EXPECT_EQ(BlobOf(*decoded, static_cast<int>(index)), tail);
    EXPECT_TRUE(std::equal(again.end() - 8, again.end(), Bytes({1, 2, 3, 0xEF, 0xEF, 0xEF, 0xEF, 0xEF}).begin()));
}
