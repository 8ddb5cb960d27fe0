// Opening a 2,000-member, 200 MB data package and loading 1,000 random members through the package storage,
// against reading the same bytes, at the same offsets, from one plain file of the concatenated data.
#include "engine/app/PackageStorage.h"
#include "engine/app/Tar.h"
#include "engine/core/Handle.h"
#include "engine/core/ObjectTracker.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr int kMembers = 2000;
constexpr int kReads = 1000;
// The mean size: members range from 50,000 to 150,000 bytes, so 2,000 of them come to roughly 200
// MB.
constexpr uint32_t kMemberBytes = 100 * 1000;

// Writes the same members twice into a temporary folder, once as a package and once end to end in
// a plain file. The vectors names, offsets and sizes run in parallel, indexed by member number,
// and picks holds such numbers.
struct Fixture
{
    std::string folder;
    std::string packagePath;
    std::string plainPath;
    std::vector<std::string> names;
    std::vector<uint64_t> offsets;
    std::vector<uint32_t> sizes;
    // Members read by every iteration, the same for both sides.
    std::vector<int> picks;
    // Set only at the end of the constructor, so an early return leaves it false and the
    // benchmarks skip with an error.
    bool ready = false;

    Fixture()
    {
        // A writable array, because mkdtemp puts the final name in place of the X characters.
        char pattern[] = "/tmp/tvr-package-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
        {
            return;
        }
        folder = pattern;
        packagePath = folder + "/data.tvk";
        plainPath = folder + "/plain.bin";

        std::mt19937 random(2024);
        std::uniform_int_distribution<uint32_t> sizeOf(kMemberBytes / 2, kMemberBytes * 3 / 2);
        // As long as the largest possible member, so the start chosen below always leaves enough
        // bytes behind it. For a member of 150,000 bytes the modulus is 1 and the start is 0.
        std::vector<unsigned char> bytes(kMemberBytes * 3 / 2);
        for (size_t i = 0; i < bytes.size(); ++i)
        {
            bytes[i] = static_cast<unsigned char>(random());
        }

        Tvr::mtar_t tar;
        std::FILE* plain = std::fopen(plainPath.c_str(), "wb");
        if (plain == nullptr || Tvr::mtar_open(&tar, packagePath.c_str(), "w") != Tvr::MTAR_ESUCCESS)
        {
            return;
        }
        uint64_t offset = 0;
        bool ok = true;
        for (int i = 0; i < kMembers; ++i)
        {
            const uint32_t size = sizeOf(random);
            const std::string name = "Assets/Folder" + std::to_string(i % 20) + "/member" + std::to_string(i) + ".png";
            // Each member starts at a different place in the pattern, so that members differ.
            const unsigned char* data = bytes.data() + (i * 7) % (bytes.size() - size + 1);
            // After the first failure the && chain stops further writing, while the loop still
            // fills the vectors.
            ok = ok && Tvr::mtar_write_file_header(&tar, name.c_str(), size) == Tvr::MTAR_ESUCCESS &&
                 Tvr::mtar_write_data(&tar, data, size) == Tvr::MTAR_ESUCCESS &&
                 std::fwrite(data, 1, size, plain) == size;
            names.push_back(name);
            offsets.push_back(offset);
            sizes.push_back(size);
            // The plain file has no headers or padding, so a member's offset is the sum of the
            // sizes before it: sizes 60,000 and 90,000 put the third member at 150,000.
            offset += size;
        }
        ok = ok && Tvr::mtar_finalize(&tar) == Tvr::MTAR_ESUCCESS;
        // The close call stands before && so that it runs even when ok is already false; the same
        // goes for fclose below.
        ok = Tvr::mtar_close(&tar) == Tvr::MTAR_ESUCCESS && ok;
        ok = std::fclose(plain) == 0 && ok;
        std::uniform_int_distribution<int> pick(0, kMembers - 1);
        for (int i = 0; i < kReads; ++i)
        {
            // Drawn with replacement, so a member can be read more than once in an iteration.
            picks.push_back(pick(random));
        }
        ready = ok;
    }

    ~Fixture()
    {
        // The error_code overload reports a failed removal through ec, not by throwing out of the
        // destructor.
        std::error_code ec;
        if (!folder.empty())
        {
            std::filesystem::remove_all(folder, ec);
        }
    }
};

Fixture& GetFixture()
{
    static Fixture sFixture;
    return sFixture;
}

// Touches the first, middle and last byte, which is cheap yet shows a wrong offset or a short
// read. The bytes 1, 2, 3, 4 give 4 + 1 + 4 + 3 = 12. Size 0 returns early, as data[size - 1]
// would lie outside the buffer.
uint64_t Digest(const uint8_t* data, uint64_t size)
{
    return size == 0 ? 0 : size + data[0] + data[size - 1] + data[size / 2];
}

void PackageReadBaseline(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    if (!fixture.ready)
    {
        state.SkipWithError("the fixture could not be written");
        return;
    }
    uint64_t checksum = 0;
    for (auto _ : state)
    {
        // Opened inside the timed loop, as the counterpart to opening the package on the other
        // side.
        std::FILE* file = std::fopen(fixture.plainPath.c_str(), "rb");
        if (file == nullptr)
        {
            state.SkipWithError("the plain file could not be opened");
            return;
        }
        for (int index : fixture.picks)
        {
            const uint32_t size = fixture.sizes[index];
            uint8_t* data = new uint8_t[size];
            // Offsets stay below 300 MB, which fits even a 32-bit long. A failed seek or read adds
            // nothing, so it shows as a lower checksum.
            if (std::fseek(file, static_cast<long>(fixture.offsets[index]), SEEK_SET) == 0 &&
                std::fread(data, 1, size, file) == size)
            {
                checksum += Digest(data, size);
            }
            delete[] data;
        }
        std::fclose(file);
    }
    // Iterations read the same picks and add the same amount, so dividing by their number makes
    // the figure independent of how many ran.
    state.counters["checksum"] = static_cast<double>(checksum / std::max<uint64_t>(state.iterations(), 1));
    // A nominal figure, reads times mean size, not the exact bytes of the picked members. The
    // other side uses the same one, so the two rates compare.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kReads * kMemberBytes);
}

void PackageReadTavrel(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    if (!fixture.ready)
    {
        state.SkipWithError("the fixture could not be written");
        return;
    }
    const int pool = Tvr::ObjectTracker::GetInstance()->CreatePool();
    uint64_t checksum = 0;
    for (auto _ : state)
    {
        // A new storage for each iteration, so that opening the package is timed again and not
        // just the first time.
        Tvr::Handle<Tvr::PackageStorage> storage(Tvr::ObjectTracker::CreateObject<Tvr::PackageStorage>(pool));
        if (!storage->AddSourcePackage(fixture.packagePath.c_str()))
        {
            state.SkipWithError("the package could not be opened");
            return;
        }
        for (int index : fixture.picks)
        {
            uint8_t* data = nullptr;
            uint64_t size = 0;
            if (storage->Load(fixture.names[index].c_str(), &data, &size))
            {
                checksum += Digest(data, size);
                // The loaded buffer belongs to the caller, who has to free it as an array.
                delete[] data;
            }
        }
    }
    state.counters["checksum"] = static_cast<double>(checksum / std::max<uint64_t>(state.iterations(), 1));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kReads * kMemberBytes);
}
} // namespace

BENCHMARK(PackageReadBaseline)->Name("PackageRead/Baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(PackageReadTavrel)->Name("PackageRead/Tavrel")->Unit(benchmark::kMillisecond);
