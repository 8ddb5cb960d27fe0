// Encoding and decoding a 10 MB archive of 100,000 entries, against copying the same bytes.
// Decode: the baseline copies the encoded document into a ready buffer; the decoder builds its entry
// table over a buffer it takes over (the copy that hands it that buffer is outside the timing).
// Encode: both sides produce a new buffer of the document's size, so the baseline allocates as well.
#include "engine/core/Archive.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr int kParents = 1000;
constexpr int kChildrenPerParent = 99; // with the parents: 100,000 entries
constexpr size_t kSampleStep = 4093;

struct Document
{
    std::unique_ptr<Tvr::Archive> archive;
    std::vector<unsigned char> encoded;
};

// Blob sizes 0 to 136 bytes, about 10 MB in all with the entry table.
const Document& GetDocument()
{
    static const Document sDocument = []
    {
        Document document;
        document.archive = std::make_unique<Tvr::Archive>();
        std::vector<unsigned char> bytes(256);
        for (size_t i = 0; i < bytes.size(); ++i)
        {
            bytes[i] = static_cast<unsigned char>(i * 31 + 7);
        }
        const int list = Tvr::MakeTypeID("LIST");
        const int item = Tvr::MakeTypeID("ITEM");
        for (int p = 0; p < kParents; ++p)
        {
            const int parent = document.archive->Add(list, -1, bytes.data(), 16, true);
            for (int c = 0; c < kChildrenPerParent; ++c)
            {
                const size_t size = static_cast<size_t>((p * 7 + c * 13) % 137);
                document.archive->Add(item, parent, bytes.data() + c, size, true);
            }
        }
        unsigned char* out = nullptr;
        size_t length = 0;
        document.archive->EncodeBuffer(&out, length);
        document.encoded.assign(out, out + length);
        delete[] out;
        return document;
    }();
    return sDocument;
}

// Length plus a sample of the bytes: proves both sides produced the same document.
uint64_t SampleChecksum(const unsigned char* bytes, size_t length)
{
    uint64_t sum = length;
    for (size_t i = 0; i < length; i += kSampleStep)
    {
        sum = sum * 131 + bytes[i];
    }
    return sum;
}

void ArchiveEncodeBaseline(benchmark::State& state)
{
    const Document& document = GetDocument();
    const size_t length = document.encoded.size();
    uint64_t checksum = 0;
    for (auto _ : state)
    {
        unsigned char* copy = new unsigned char[length];
        std::memcpy(copy, document.encoded.data(), length);
        benchmark::DoNotOptimize(copy);
        checksum = SampleChecksum(copy, length);
        delete[] copy;
    }
    state.counters["checksum"] = static_cast<double>(checksum % 1000000007);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * length));
}

void ArchiveEncodeTavrel(benchmark::State& state)
{
    const Document& document = GetDocument();
    uint64_t checksum = 0;
    size_t length = 0;
    for (auto _ : state)
    {
        unsigned char* out = nullptr;
        document.archive->EncodeBuffer(&out, length);
        benchmark::DoNotOptimize(out);
        checksum = SampleChecksum(out, length);
        delete[] out;
    }
    state.counters["checksum"] = static_cast<double>(checksum % 1000000007);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * length));
}

void ArchiveDecodeBaseline(benchmark::State& state)
{
    const Document& document = GetDocument();
    const size_t length = document.encoded.size();
    std::vector<unsigned char> target(length);
    uint64_t checksum = 0;
    for (auto _ : state)
    {
        std::memcpy(target.data(), document.encoded.data(), length);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
        // The entry count from the copied header, and the length.
        uint32_t count = 0;
        std::memcpy(&count, target.data() + 8, 4);
        checksum = length + count;
    }
    state.counters["checksum"] = static_cast<double>(checksum);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * length));
}

void ArchiveDecodeTavrel(benchmark::State& state)
{
    const Document& document = GetDocument();
    const size_t length = document.encoded.size();
    uint64_t checksum = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        unsigned char* buffer = new unsigned char[length];
        std::memcpy(buffer, document.encoded.data(), length);
        auto archive = std::make_unique<Tvr::Archive>();
        state.ResumeTiming();

        const bool ok = archive->DecodeBuffer(buffer, length);
        benchmark::DoNotOptimize(ok);

        state.PauseTiming();
        // The encoded length rebuilt from the decoded entries, and their count.
        uint64_t total = 16;
        for (int i = 0; i < archive->GetEntryCount(); ++i)
        {
            const uint64_t size = archive->GetLength(i);
            total += 32 + size + Tvr::Archive::ComputePadding(static_cast<size_t>(size));
        }
        checksum = ok ? total + static_cast<uint64_t>(archive->GetEntryCount()) : 0;
        archive.reset();
        state.ResumeTiming();
    }
    state.counters["checksum"] = static_cast<double>(checksum);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * length));
}
} // namespace

BENCHMARK(ArchiveEncodeBaseline)->Name("ArchiveEncode/Baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(ArchiveEncodeTavrel)->Name("ArchiveEncode/Tavrel")->Unit(benchmark::kMillisecond);
BENCHMARK(ArchiveDecodeBaseline)->Name("ArchiveDecode/Baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(ArchiveDecodeTavrel)->Name("ArchiveDecode/Tavrel")->Unit(benchmark::kMillisecond);
