// Image decoding, alpha dilation and run-length frame coding, each beside a baseline doing the plain
// work of the same size. Checksums (sampled output) must agree within each family.
//   ImageDecodePng: a 1024 x 1024 RGBA PNG, stb_image alone against the image asset's decode.
//   RunLengthDecode: one 1024 x 1024 frame, copying the decoded frame against decoding its stream.
//   DilateAlphaWorst: 2048 x 2048 with one opaque pixel at the bottom right; filling every pixel with its
//     colour against the dilation (which must find that colour for every pixel).
//   DilateAlphaSweep: the same worst case at 256 x 256, the repeated in-place sweeps against the dilation.
//   RunLengthEncode: 100 frames of 512 x 512, each coded against the one before; exact comparison
//     (tolerance 0) against the perceptual one (tolerance 0.7). The frames' colours lie far apart, so
//     both give the same streams.
#include "engine/assets/ImageAsset.h"
#include "engine/assets/ImageUtilities.h"
#include "engine/assets/RunLength.h"
#include "engine/core/Handle.h"
#include "engine/core/ObjectTracker.h"
#include "tests/support/SweepDilate.h"

#include <benchmark/benchmark.h>
#include <stb/stb_image.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;
using Words = std::vector<uint32_t>;

constexpr size_t kSampleStep = 4099;

uint64_t SampleChecksum(const uint8_t* bytes, size_t length)
{
    uint64_t sum = length;
    for (size_t i = 0; i < length; i += kSampleStep)
    {
        sum = sum * 131 + bytes[i];
    }
    return sum % 1000000007u;
}

int BenchPool()
{
    static const int sPool = Tvr::ObjectTracker::GetInstance()->CreatePool();
    return sPool;
}

Tvr::Handle<Tvr::ImageAsset> NewImage()
{
    return Tvr::Handle<Tvr::ImageAsset>(Tvr::ObjectTracker::CreateObject<Tvr::ImageAsset>(BenchPool()));
}

// A picture with smooth areas, edges and noise, so the PNG filters and inflate all work.
const Bytes& PngFile()
{
    static const Bytes sFile = []
    {
        constexpr int kSize = 1024;
        auto* pixels = new uint8_t[size_t(kSize) * kSize * 4];
        std::mt19937 random(5);
        for (int y = 0; y < kSize; ++y)
        {
            for (int x = 0; x < kSize; ++x)
            {
                uint8_t* p = pixels + (size_t(y) * kSize + x) * 4;
                const bool noisy = ((x / 128) + (y / 128)) % 3 == 0;
                p[0] = uint8_t(x / 4);
                p[1] = uint8_t(y / 4);
                p[2] = noisy ? uint8_t(random()) : uint8_t((x ^ y) & 0xF0);
                p[3] = uint8_t(x < 64 ? 0 : 255);
            }
        }
        Tvr::Handle<Tvr::ImageAsset> image = NewImage();
        image->SetRawData(pixels, kSize, kSize, 4);
        uint8_t* png = nullptr;
        size_t size = 0;
        image->CompressPNG(&png, size);
        Bytes file(png, png + size);
        delete[] png;
        return file;
    }();
    return sFile;
}

void PngBaseline(benchmark::State& state)
{
    const Bytes& file = PngFile();
    uint64_t checksum = 0;
    for (auto _ : state)
    {
        int width = 0;
        int height = 0;
        int channels = 0;
        stbi_uc* pixels = stbi_load_from_memory(file.data(), int(file.size()), &width, &height, &channels, 4);
        benchmark::DoNotOptimize(pixels);
        checksum = pixels != nullptr ? SampleChecksum(pixels, size_t(width) * height * 4) : 0;
        stbi_image_free(pixels);
    }
    state.counters["checksum"] = double(checksum);
}

void PngTavrel(benchmark::State& state)
{
    const Bytes& file = PngFile();
    Tvr::Handle<Tvr::ImageAsset> image = NewImage();
    uint64_t checksum = 0;
    for (auto _ : state)
    {
        image->DecodeRawData(file.data(), int(file.size()));
        benchmark::DoNotOptimize(image->GetPixels());
        checksum = image->Loaded()
                       ? SampleChecksum(image->GetPixels(), size_t(image->GetWidth()) * image->GetHeight() * 4)
                       : 0;
        image->Discard();
    }
    state.counters["checksum"] = double(checksum);
}

/* Run-length decoding */

struct CodedFrame
{
    Bytes stream;
    Bytes pixels;
};

// A first frame (coded by itself): flat blocks, gradients that break runs, and a noisy patch.
const CodedFrame& RunLengthFrame()
{
    static const CodedFrame sFrame = []
    {
        constexpr unsigned long kSize = 1024;
        CodedFrame frame;
        frame.pixels.resize(kSize * kSize * 4);
        std::mt19937 random(11);
        for (unsigned long y = 0; y < kSize; ++y)
        {
            for (unsigned long x = 0; x < kSize; ++x)
            {
                uint32_t word = 0xFF000000u | uint32_t(((x / 64) * 37) & 0xFF) | uint32_t(((y / 64) * 53) & 0xFF) << 8;
                if (x >= 512 && y < 256)
                {
                    word = random() | 0xFF000000u;
                }
                else if (y >= 768)
                {
                    word = 0xFF000000u | uint32_t(x & 0xFF) << 16;
                }
                std::memcpy(&frame.pixels[(y * kSize + x) * 4], &word, 4);
            }
        }
        unsigned char* stream = nullptr;
        unsigned long length = 0;
        Tvr::EncodeRLE(frame.pixels.data(), kSize, kSize, 0.0f, &stream, length, nullptr);
        frame.stream.assign(stream, stream + length);
        delete[] stream;
        return frame;
    }();
    return sFrame;
}

void RunLengthDecodeBaseline(benchmark::State& state)
{
    const CodedFrame& frame = RunLengthFrame();
    Bytes target(frame.pixels.size());
    uint64_t checksum = 0;
    for (auto _ : state)
    {
        std::memcpy(target.data(), frame.pixels.data(), target.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
        checksum = SampleChecksum(target.data(), target.size());
    }
    state.counters["checksum"] = double(checksum);
    state.counters["stream_kb"] = double(frame.stream.size()) / 1024.0;
}

void RunLengthDecodeTavrel(benchmark::State& state)
{
    const CodedFrame& frame = RunLengthFrame();
    Bytes target(frame.pixels.size());
    uint64_t checksum = 0;
    for (auto _ : state)
    {
        Tvr::DecodeRLE(frame.stream.data(), frame.stream.size(), target.data(), target.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
        checksum = SampleChecksum(target.data(), target.size());
    }
    state.counters["checksum"] = double(checksum);
}

/* Alpha dilation */

constexpr uint32_t kOpaque = 0xFF3080C0u;

// Transparent pixels of varying colour and one opaque pixel at the bottom right.
Bytes WorstCase(int size)
{
    Words words(size_t(size) * size);
    for (size_t i = 0; i < words.size(); ++i)
    {
        words[i] = uint32_t(i * 2654435761u) & 0x00FFFFFFu;
    }
    words.back() = kOpaque;
    Bytes bytes(words.size() * 4);
    std::memcpy(bytes.data(), words.data(), bytes.size());
    return bytes;
}

// The repeated in-place sweeps that define the dilation.
void SweepDilate(uint8_t* bytes, int width, int height)
{
    const size_t count = size_t(width) * height;
    Words words(count);
    std::memcpy(words.data(), bytes, count * 4);
    Tvr::Test::SweepDilate(words, width, height);
    std::memcpy(bytes, words.data(), count * 4);
}

// The answer for one opaque pixel, written directly: every pixel takes its colour, alpha kept.
void FlatFill(uint8_t* bytes, int width, int height)
{
    const size_t count = size_t(width) * height;
    for (size_t i = 0; i < count; ++i)
    {
        uint32_t word = 0;
        std::memcpy(&word, bytes + i * 4, 4);
        word = (kOpaque & 0x00FFFFFFu) | (word & 0xFF000000u);
        std::memcpy(bytes + i * 4, &word, 4);
    }
}

template <void (*Dilate)(uint8_t*, int, int)> void DilateCase(benchmark::State& state)
{
    const int size = int(state.range(0));
    const Bytes source = WorstCase(size);
    Bytes work(source.size());
    uint64_t checksum = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        std::memcpy(work.data(), source.data(), work.size());
        state.ResumeTiming();
        Dilate(work.data(), size, size);
        benchmark::DoNotOptimize(work.data());
        checksum = SampleChecksum(work.data(), work.size());
    }
    state.counters["checksum"] = double(checksum);
}

/* Run-length encoding */

struct Animation
{
    std::vector<Bytes> frames;
};

// 100 frames: a block pattern that scrolls every tenth frame, a square that moves every frame and a
// blinking stripe. Neighbouring colours differ by far more than 0.7.
const Animation& EncodeFrames()
{
    static const Animation sAnimation = []
    {
        constexpr int kSize = 512;
        Animation animation;
        for (int f = 0; f < 100; ++f)
        {
            Words words(size_t(kSize) * kSize);
            for (int y = 0; y < kSize; ++y)
            {
                for (int x = 0; x < kSize; ++x)
                {
                    const int bx = (x + (f / 10) * 8) / 16;
                    const int by = y / 16;
                    uint32_t word = 0xFF000000u | uint32_t((bx * 40) & 0xF0) | uint32_t((by * 24) & 0xF0) << 8 |
                                    uint32_t(((bx + by) * 56) & 0xF0) << 16;
                    if (x >= 100 + f * 3 && x < 164 + f * 3 && y >= 200 && y < 264)
                    {
                        word = 0xFF00FFFFu;
                    }
                    if (y >= 400 && y < 408 && (f % 2) == 0)
                    {
                        word = 0xFFFFFFFFu;
                    }
                    words[size_t(y) * kSize + x] = word;
                }
            }
            Bytes bytes(words.size() * 4);
            std::memcpy(bytes.data(), words.data(), bytes.size());
            animation.frames.push_back(std::move(bytes));
        }
        return animation;
    }();
    return sAnimation;
}

template <int kToleranceTenths> void EncodeCase(benchmark::State& state)
{
    const Animation& animation = EncodeFrames();
    const float tolerance = float(kToleranceTenths) / 10.0f;
    uint64_t checksum = 0;
    for (auto _ : state)
    {
        uint64_t total = 0;
        for (size_t f = 0; f < animation.frames.size(); ++f)
        {
            unsigned char* stream = nullptr;
            unsigned long length = 0;
            Tvr::EncodeRLE(animation.frames[f].data(), 512, 512, tolerance, &stream, length,
                           f > 0 ? animation.frames[f - 1].data() : nullptr);
            benchmark::DoNotOptimize(stream);
            total = total * 31 + SampleChecksum(stream, length);
            delete[] stream;
        }
        checksum = total % 1000000007u;
    }
    state.counters["checksum"] = double(checksum);
}
} // namespace

BENCHMARK(PngBaseline)->Name("ImageDecodePng/Baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(PngTavrel)->Name("ImageDecodePng/Tavrel")->Unit(benchmark::kMillisecond);
BENCHMARK(RunLengthDecodeBaseline)->Name("RunLengthDecode/Baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(RunLengthDecodeTavrel)->Name("RunLengthDecode/Tavrel")->Unit(benchmark::kMillisecond);
BENCHMARK(DilateCase<&FlatFill>)->Name("DilateAlphaWorst/Baseline")->Arg(2048)->Unit(benchmark::kMillisecond);
BENCHMARK(DilateCase<&Tvr::DilateTransparentPixels>)
    ->Name("DilateAlphaWorst/Tavrel")
    ->Arg(2048)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(DilateCase<&SweepDilate>)->Name("DilateAlphaSweep/Baseline")->Arg(256)->Unit(benchmark::kMillisecond);
BENCHMARK(DilateCase<&Tvr::DilateTransparentPixels>)
    ->Name("DilateAlphaSweep/Tavrel")
    ->Arg(256)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(EncodeCase<0>)->Name("RunLengthEncode/Baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(EncodeCase<7>)->Name("RunLengthEncode/Tavrel")->Unit(benchmark::kMillisecond);
