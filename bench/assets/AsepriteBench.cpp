// Reading and compositing an Aseprite file of 64 frames of 256 x 256 over 8 layers into the editor's
// sprite-sheet atlas (AsepriteDecode/Tavrel: the asset's decode, which composites frames on up to 8
// threads), beside inflating the same cels and laying them over each other with the Normal blend in a
// plain loop on one thread (Baseline). The checksum samples the atlas.
#include "bench/assets/AsepriteSample.h"
#include "engine/assets/AsepriteAsset.h"
#include "engine/core/Handle.h"
#include "engine/core/ObjectTracker.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{
using Tvr::Bench::AsepriteSample;

// Samples every 1021st byte. Since 1021 leaves 1 when divided by 4, successive samples step
// through the four channels in turn. The sum starts from the length, so the atlas size counts too,
// and the final remainder is small enough for a double to hold exactly.
uint64_t AtlasChecksum(const uint8_t* bytes, size_t length)
{
    uint64_t sum = length;
    for (size_t i = 0; i < length; i += 1021)
    {
        sum = sum * 131 + bytes[i];
    }
    return sum % 1000000007u;
}

// Product of two 0..255 values divided by 255 and rounded, without a division: 128 and 128 give
// 16512, then (64 + 16512) >> 8 = 64.
int Mul8(int a, int b)
{
    const int t = a * b + 128;
    return ((t >> 8) + t) >> 8;
}

void AsepriteDecodeTavrel(benchmark::State& state)
{
    const AsepriteSample& sample = Tvr::Bench::GetAsepriteSample();
    static const int sPool = Tvr::ObjectTracker::GetInstance()->CreatePool();
    uint64_t checksum = 0;
    for (auto _ : state)
    {
        // A new asset each pass keeps its creation inside the timing, like the atlas allocation in
        // the baseline.
        Tvr::Handle<Tvr::AsepriteAsset> asset(Tvr::ObjectTracker::CreateObject<Tvr::AsepriteAsset>(sPool));
        asset->DecodeRawData(sample.file.data(), static_cast<int>(sample.file.size()));
        checksum = AtlasChecksum(asset->GetPixels(), static_cast<size_t>(asset->GetWidth()) * asset->GetHeight() * 4);
    }
    state.counters["checksum"] = static_cast<double>(checksum);
}

void AsepriteDecodeBaseline(benchmark::State& state)
{
    const AsepriteSample& sample = Tvr::Bench::GetAsepriteSample();
    constexpr int side = AsepriteSample::kSide;
    // 64 square cells: 8 columns.
    constexpr int columns = 8;
    constexpr int atlasWidth = columns * side;
    constexpr int atlasHeight = AsepriteSample::kFrames / columns * side;
    uint64_t checksum = 0;
    std::vector<uint8_t> pixels;
    for (auto _ : state)
    {
        // The trailing parentheses zero the atlas; the blend below takes alpha 0 to mean that
        // nothing covers the pixel yet.
        std::unique_ptr<uint8_t[]> atlas(new uint8_t[static_cast<size_t>(atlasWidth) * atlasHeight * 4]());
        for (int f = 0; f < AsepriteSample::kFrames; ++f)
        {
            uint8_t* cell =
                atlas.get() + (static_cast<size_t>(f / columns) * side * atlasWidth + f % columns * side) * 4;
            for (const AsepriteSample::Cel& cel : sample.frames[static_cast<size_t>(f)])
            {
                pixels.resize(static_cast<size_t>(cel.width) * cel.height * 4);
                // uncompress reads the buffer's room from size and overwrites it with the length
                // produced, so it is set anew for each cel.
                uLongf size = static_cast<uLongf>(pixels.size());
                uncompress(pixels.data(), &size, cel.stream.data(), static_cast<uLong>(cel.stream.size()));
                // Clips the cel to its frame: with cel.y = 177 and height 96, j stops at 79.
                // Unclipped pixels would spill into a neighbouring cell or outside the atlas.
                for (int j = std::max(0, -cel.y); j < std::min(cel.height, side - cel.y); ++j)
                {
                    for (int i = std::max(0, -cel.x); i < std::min(cel.width, side - cel.x); ++i)
                    {
                        const uint8_t* s = &pixels[(static_cast<size_t>(j) * cel.width + i) * 4];
                        uint8_t* d = cell + (static_cast<size_t>(cel.y + j) * atlasWidth + cel.x + i) * 4;
                        const int a = s[3];
                        if (a == 0)
                        {
                            continue;
                        }
                        if (a == 255 || d[3] == 0)
                        {
                            d[0] = s[0];
                            d[1] = s[1];
                            d[2] = s[2];
                            d[3] = static_cast<uint8_t>(a);
                            continue;
                        }
                        // Never less than a, which is above 0 here, so the division below is
                        // defined.
                        const int ra = d[3] + a - Mul8(d[3], a);
                        for (int c = 0; c < 3; ++c)
                        {
                            // Moves the channel towards the source by a / ra, dropping the
                            // fraction: 36 over 100 with a = 128 and ra = 255 adds -8192 / 255 =
                            // -32, giving 68.
                            d[c] = static_cast<uint8_t>(a * (s[c] - d[c]) / ra + d[c]);
                        }
                        d[3] = static_cast<uint8_t>(ra);
                    }
                }
            }
        }
        checksum = AtlasChecksum(atlas.get(), static_cast<size_t>(atlasWidth) * atlasHeight * 4);
    }
    state.counters["checksum"] = static_cast<double>(checksum);
}
} // namespace

// Wall-clock time, because CPU time of the calling thread alone would miss work the asset's decode
// does on other threads.
BENCHMARK(AsepriteDecodeBaseline)->Name("AsepriteDecode/Baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(AsepriteDecodeTavrel)->Name("AsepriteDecode/Tavrel")->Unit(benchmark::kMillisecond)->UseRealTime();
